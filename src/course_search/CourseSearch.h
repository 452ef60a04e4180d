#pragma once

#include "course/Catalogue.h"
#include "course_search/CourseHits.h"
#include "course_search/CourseIndex.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Searches every document of a course on a thread of its own, so that the window never
// waits for it. The first search reads the documents into the index (and says how far it
// has got); every search reads again those changed since. A new search drops the one
// still running. The catalogue must outlive the object.
class CourseSearch : public QObject {
    Q_OBJECT
public:
    explicit CourseSearch(const Catalogue& catalogue, QObject* parent = nullptr);
    ~CourseSearch() override;

    void Find(const QString& needle);
    // The needle of the last Find; Found carries a search's own.
    const QString& Needle() const { return needle_; }

    // The index's text after its last refresh, in characters and in bytes of memory.
    qsizetype IndexTextLength() const;
    qsizetype IndexTextBytes() const;

signals:
    // While documents are read for the index: how many of how many (for whichever search
    // started the reading).
    void Reading(int done, int total);
    // What the latest search found; earlier searches never report.
    void Found(const CourseHits& hits);

private:
    void Run();
    bool Serve(std::uint64_t request, const QString& needle, bool& indexed);
    bool Superseded(std::uint64_t request) const;
    void Post(std::uint64_t request, CourseHits hits);
    void PostReading(int done, int total);

    const Catalogue& catalogue_;
    QString needle_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t requested_ = 0; // the latest request's number
    std::uint64_t taken_ = 0;     // the latest the thread has taken up
    QString requestedNeedle_;
    bool quit_ = false;
    qsizetype indexLength_ = 0, indexBytes_ = 0; // the index's figures after its last refresh
    CourseIndex index_;                          // the thread's alone
    // The thread's: the last completed search's needle and the documents it found in.
    QString previous_;
    std::vector<char> previousMatched_;
    std::thread thread_;
};
