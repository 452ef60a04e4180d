#pragma once

#include "reading/TextMatch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextDocument>
#include <QTimer>
#include <vector>

// Finds every occurrence of a text in a document by the program's matching rule (TextMatch), in
// slices of a few milliseconds run from the event loop, so that even a document of many megabytes
// never holds the window up. Matches lie within one paragraph and do not overlap; they are found in
// document order. A line the loader cut into several blocks is searched as the file holds it: a
// match may run across a cut.
class DocumentSearch : public QObject {
    Q_OBJECT
public:
    explicit DocumentSearch(QObject* parent);

    // Drops the previous search and starts one for needle (an empty needle finds nothing
    // and is finished at once). The document must stay alive until Stop() or the next Start().
    void Start(const QTextDocument* document, const QString& needle);
    // Drops the search, its document, needle and matches: it is finished and found nothing.
    void Stop();
    // Runs the rest of the search at once (tests and benchmarks).
    void RunToEnd();

    bool IsFinished() const { return finished_; }
    const QString& Needle() const { return needle_; }
    const QTextDocument* Document() const { return document_; }
    // The document positions where the matches found so far start, and where each ends: a
    // match across a cut spans the cut's separator too.
    const std::vector<int>& Matches() const { return matches_; }
    int MatchEnd(int index) const { return ends_[size_t(index)]; }
    // The index of the first match found so far that starts at or after position, or -1.
    int FirstAtOrAfter(int position) const;

    // The longest a slice runs before it yields to the event loop.
    static constexpr int kSliceMilliseconds = 15;
    // A shorter slice, for tests that must see a search still running on a small document.
    void SetSliceMilliseconds(int milliseconds) { slice_ = milliseconds; }

signals:
    // After each slice that found a match, and once at the end.
    void Progressed();

private:
    void RunSlice(int milliseconds);

    QPointer<const QTextDocument> document_;
    QString needle_;
    TextMatch match_;
    std::vector<int> matches_;
    std::vector<int> ends_;
    // The end of the block searched last, as long as a match may reach back into it, and the
    // document position of each of its characters: the start of a match across a cut.
    QString carry_;
    std::vector<int> carryPositions_;
    int next_ = 0; // the position of the next paragraph to search
    bool finished_ = true;
    int slice_ = kSliceMilliseconds;
    QTimer timer_;
};
