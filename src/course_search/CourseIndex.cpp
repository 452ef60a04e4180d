#include "course_search/CourseIndex.h"

#include "base/Exception.h"
#include "base/FileIO.h"
#include "course/Lab.h"
#include "course_search/DocumentText.h"
#include "reading/TextMatch.h"

#include <QSet>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace {

constexpr DocumentKind kKinds[] = {DocumentKind::Theory, DocumentKind::Tasks,
                                   DocumentKind::Questions};
// The excerpt: this many characters before the match at most, and this many in all.
constexpr qsizetype kBefore = 40;
constexpr qsizetype kExcerpt = 160;
static_assert(kBefore < kExcerptReach && kExcerpt < kExcerptReach);

bool IsBreak(QChar c) {
    return c == QChar::ParagraphSeparator;
}

// Runs work on up to `threads` threads, this one among them; those that cannot be had (short
// of memory, or past the process's limit) are done without.
void RunOnThreads(int threads, const std::function<void()>& work) {
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

std::vector<CourseDocument> CourseDocuments(const Catalogue& catalogue) {
    std::vector<CourseDocument> documents;
    QSet<QByteArray> seen;
    const int lines = catalogue.LineCount();
    for (int line = 0; line < lines; ++line) {
        const Lab lab = Lab::Find(catalogue, line);
        for (DocumentKind kind : kKinds) {
            const FilePath& path = lab.Path(kind);
            if (seen.contains(path.Native()) || !FileExists(path))
                continue;
            seen.insert(path.Native());
            documents.push_back({line, kind, path});
        }
    }
    return documents;
}

CourseIndex::Stamp CourseIndex::StampOf(const FilePath& path) {
    struct stat st {};
    if (::stat(path.Native().constData(), &st) != 0)
        return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            quint64(st.st_ino)};
}

bool CourseIndex::Refresh(const std::vector<CourseDocument>& documents,
                          const std::function<bool(int, int)>& progress) {
    QHash<QByteArray, std::size_t> old;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        old.insert(entries_[i].document.path.Native(), i);
    bool changed = documents.size() != entries_.size();
    std::vector<Entry> entries;
    entries.reserve(documents.size());
    std::vector<std::size_t> toRead;
    for (const CourseDocument& document : documents) {
        Entry entry;
        const Stamp stamp = StampOf(document.path);
        const auto found = old.constFind(document.path.Native());
        if (found != old.constEnd() && entries_[*found].stamp == stamp) {
            changed = changed || *found != entries.size();
            entry = std::move(entries_[*found]);
        } else {
            entry.stamp = stamp;
            toRead.push_back(entries.size());
        }
        entry.document = document;
        entries.push_back(std::move(entry));
    }
    entries_ = std::move(entries);
    if (toRead.empty())
        return changed;

    // Documents are read on a few threads at once: each load is independent of the others.
    const int total = int(toRead.size());
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex reported;
    int done = 0;
    auto read = [&] {
        for (int k = next++; k < total && !stop; k = next++) {
            Entry& entry = entries_[toRead[std::size_t(k)]];
            try {
                entry.text = IndexedText(ReadDocumentText(entry.document.path));
                entry.readable = true;
            } catch (const Exception&) {
                entry.readable = false;
            } catch (const std::exception&) {
                entry.readable = false; // short of memory or of a thread: as the viewer fails
            }
            entry.pending = false;
            const std::lock_guard lock(reported);
            try {
                if (!progress(++done, total))
                    stop = true;
            } catch (const std::exception&) {
                // A report that could not be made: the reading goes on.
            }
        }
    };
    for (std::size_t k : toRead)
        entries_[k].pending = true;
    RunOnThreads(std::min(kThreads, total), read);
    // Those not read yet are read on the next refresh.
    for (std::size_t k : toRead)
        if (entries_[k].pending)
            entries_[k].stamp = Stamp{};
    return true;
}

CourseHits CourseIndex::Search(const TextMatch& match, const std::function<bool()>& stopped,
                               const std::vector<char>* candidates,
                               std::vector<char>* matched) const {
    CourseHits hits;
    hits.needle = match.Needle();
    const TextMatch::Narrow narrow = match.ForAlphabet(IndexedText::Alphabet());
    const int count = int(entries_.size());
    std::vector<DocumentHits> found(entries_.size());
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    auto search = [&] {
        for (int k = next++; k < count && !stop; k = next++) {
            const Entry& entry = entries_[std::size_t(k)];
            if (!entry.readable || match.FindsNothing() ||
                (candidates && !(*candidates)[std::size_t(k)]))
                continue;
            if (stopped()) {
                stop = true;
                return;
            }
            DocumentHits& hit = found[std::size_t(k)];
            hit.line = entry.document.line;
            hit.kind = entry.document.kind;
            try {
                hit.count = entry.text.Find(match, narrow, kFirstLines, hit.first);
            } catch (const std::bad_alloc&) {
                failed = true; // raised on the calling thread, once all have stopped
                stop = true;
                return;
            }
        }
    };
    RunOnThreads(std::min(kThreads, count), search);
    if (failed)
        throw std::bad_alloc();
    if (matched)
        matched->assign(entries_.size(), 0);
    for (int k = 0; k < count; ++k) {
        const Entry& entry = entries_[std::size_t(k)];
        if (!entry.readable && !entry.pending)
            ++hits.unreadable;
        if (found[std::size_t(k)].count > 0) {
            if (matched)
                (*matched)[std::size_t(k)] = 1;
            hits.documents.push_back(std::move(found[std::size_t(k)]));
        }
    }
    return hits;
}

qsizetype CourseIndex::TextLength() const {
    qsizetype length = 0;
    for (const Entry& entry : entries_)
        length += entry.text.Length();
    return length;
}

qsizetype CourseIndex::TextBytes() const {
    qsizetype bytes = 0;
    for (const Entry& entry : entries_)
        bytes += entry.text.Bytes();
    return bytes;
}

MatchLine MatchExcerpt(QStringView text, qsizetype at, qsizetype length) {
    qsizetype begin = at;
    while (begin > 0 && !IsBreak(text[begin - 1]))
        --begin;
    qsizetype end = at + length;
    while (end < text.size() && !IsBreak(text[end]))
        ++end;
    // A few words before the match, cut at a space where one is near.
    qsizetype from = begin;
    if (at - begin > kBefore) {
        from = at - kBefore;
        for (qsizetype i = from; i < at - kBefore / 2; ++i)
            if (text[i].isSpace()) {
                from = i + 1;
                break;
            }
    }
    const qsizetype to = std::min(end, std::max(at + length, from + kExcerpt));
    MatchLine line;
    const QString ellipsis = QStringLiteral("…");
    if (from > begin)
        line.text = ellipsis;
    line.at = line.text.size() + (at - from);
    line.length = length;
    line.text += text.mid(from, to - from);
    if (to < end)
        line.text += ellipsis;
    // On one line: line breaks, tabs and pictures as spaces.
    for (QChar& c : line.text)
        if (c == QChar::LineSeparator || c == u'\t' || c == QChar::ObjectReplacementCharacter ||
            c == QChar::Nbsp)
            c = u' ';
    return line;
}
