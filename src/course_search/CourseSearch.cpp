#include "course_search/CourseSearch.h"

#include "reading/TextMatch.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace {
// Progress goes to the window at most this often.
constexpr qint64 kReadingReportMs = 50;
} // namespace

CourseSearch::CourseSearch(const Catalogue& catalogue, QObject* parent)
    : QObject(parent), catalogue_(catalogue), thread_([this] { Run(); }) {}

CourseSearch::~CourseSearch() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CourseSearch::Find(const QString& needle) {
    needle_ = needle;
    {
        std::lock_guard lock(mutex_);
        ++requested_;
        requestedNeedle_ = needle;
    }
    wake_.notify_all();
}

bool CourseSearch::Superseded(std::uint64_t request) const {
    std::lock_guard lock(mutex_);
    return quit_ || requested_ != request;
}

qsizetype CourseSearch::IndexTextLength() const {
    std::lock_guard lock(mutex_);
    return indexLength_;
}

qsizetype CourseSearch::IndexTextBytes() const {
    std::lock_guard lock(mutex_);
    return indexBytes_;
}

void CourseSearch::Post(std::uint64_t request, CourseHits hits) {
    // Queued to the window's thread, and dropped there when a later search was asked for
    // meanwhile (or when this object is gone).
    QMetaObject::invokeMethod(
        this,
        [this, request, hits = std::move(hits)] {
            std::unique_lock lock(mutex_);
            const bool latest = requested_ == request;
            lock.unlock();
            if (latest)
                emit Found(hits);
        },
        Qt::QueuedConnection);
}

void CourseSearch::PostReading(int done, int total) {
    // The reading serves every search from now on, whichever started it: always reported.
    // Queued before the results of the search it serves, so it never follows them.
    QMetaObject::invokeMethod(
        this, [this, done, total] { emit Reading(done, total); }, Qt::QueuedConnection);
}

void CourseSearch::Run() {
    bool indexed = false;
    for (;;) {
        std::uint64_t request = 0;
        QString needle;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return quit_ || requested_ != taken_; });
            if (quit_)
                return;
            request = taken_ = requested_;
            needle = requestedNeedle_;
        }
        try {
            if (!Serve(request, needle, indexed))
                return;
        } catch (const std::exception&) {
            // Short of memory (or of threads): this search gives nothing, the index is left as
            // it was, and the next keystroke tries again. Nothing may leave this thread.
            previous_.clear();
        }
    }
}

// One search: the index brought up to date, then searched. False when the object is going.
bool CourseSearch::Serve(std::uint64_t request, const QString& needle, bool& indexed) {
    const TextMatch match(needle);
    if (match.FindsNothing() && !indexed) {
        // Nothing to find: the index waits for the first real search.
        Post(request, CourseHits{needle, {}, 0});
        return true;
    }
    const std::vector<CourseDocument> documents = CourseDocuments(catalogue_);
    QElapsedTimer sinceReport;
    sinceReport.start();
    bool quit = false;
    indexed = true;
    if (index_.Refresh(documents, [&](int done, int total) {
            {
                std::lock_guard lock(mutex_);
                quit = quit_;
            }
            if (done == total || sinceReport.elapsed() >= kReadingReportMs) {
                sinceReport.restart();
                PostReading(done, total);
            }
            return !quit;
        }))
        previous_.clear(); // the documents are numbered anew
    if (quit)
        return false;
    {
        std::lock_guard lock(mutex_);
        indexLength_ = index_.TextLength();
        indexBytes_ = index_.TextBytes();
        // A later search waits: it is taken up at once.
        if (requested_ != request)
            return true;
    }
    // A needle that goes on from the last one finds only in the documents that one did.
    const bool narrower = !previous_.isEmpty() && needle.startsWith(previous_);
    std::vector<char> matched;
    CourseHits hits = index_.Search(
        match, [&] { return Superseded(request); }, narrower ? &previousMatched_ : nullptr,
        &matched);
    if (Superseded(request))
        return true;
    previous_ = needle;
    previousMatched_ = std::move(matched);
    Post(request, std::move(hits));
    return true;
}
