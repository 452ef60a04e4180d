#pragma once

#include "base/FilePath.h"
#include "course/Catalogue.h"
#include "course_search/CourseHits.h"
#include "course_search/IndexedText.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class TextMatch;

// A document of the course: a lab's line in the catalogue, which of its three, and the file.
struct CourseDocument {
    int line = 0;
    DocumentKind kind = DocumentKind::Theory;
    FilePath path;
};

// The documents the main window's buttons open, in catalogue order: those whose file exists,
// each once (lines that share a title lead to the same files, listed under the first).
std::vector<CourseDocument> CourseDocuments(const Catalogue& catalogue);

// The text of every document of the course, held in memory only, as the viewer's find sees
// it. Not thread-safe: one thread refreshes and searches it.
class CourseIndex {
public:
    // How many matches of a document are given with their lines.
    static constexpr int kFirstLines = 3;

    // How many threads read and search the documents at once.
    static constexpr int kThreads = 4;

    // Reads every document that is new, or whose size or modification time changed since it
    // was read; drops those no longer listed. `progress` is told (read so far, to read) after
    // each document read, from one thread at a time, and may stop the refresh by returning
    // false: what is read stays. True when the index changed (Search's documents renumbered).
    bool Refresh(const std::vector<CourseDocument>& documents,
                 const std::function<bool(int done, int total)>& progress);
    // Searches the documents of the last refresh; stops early, with what it has, when
    // `stopped` says so (checked between documents, from several threads). With candidates,
    // only the documents marked there are searched (those that matched a needle this one
    // begins with); `matched` is given the documents that match, by their number.
    CourseHits Search(const TextMatch& match, const std::function<bool()>& stopped,
                      const std::vector<char>* candidates = nullptr,
                      std::vector<char>* matched = nullptr) const;

    // The characters held, and the memory their strings take.
    qsizetype TextLength() const;
    qsizetype TextBytes() const;

private:
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0; // nanoseconds
        quint64 inode = 0;
        bool operator==(const Stamp& o) const {
            return size == o.size && modified == o.modified && inode == o.inode;
        }
    };
    struct Entry {
        CourseDocument document;
        Stamp stamp;
        bool readable = false;
        bool pending = false; // still to be read: a stopped refresh left it
        IndexedText text;     // blocks, each ended by a paragraph separator
    };
    static Stamp StampOf(const FilePath& path);

    std::vector<Entry> entries_;
};

// The excerpt of a paragraph shown for a match: a few words before it, and what fits after.
// It reads no further than kExcerptReach characters before the match and after it.
inline constexpr qsizetype kExcerptReach = 200;
MatchLine MatchExcerpt(QStringView text, qsizetype at, qsizetype length);
