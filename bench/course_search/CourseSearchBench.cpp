// The course search on a generated course: the first search with the index built (to the
// complete results), then a word typed letter by letter (each keystroke to its results, the
// results model filled as the window fills it), the longest the window's event loop went
// without a turn meanwhile, and the memory the index added (peak and held), against the
// index's own text. Prints key=value lines.
#include "course/Catalogue.h"
#include "course/ProgramFolder.h"
#include "course_search/CourseSearch.h"
#include "search_window/SearchResultsModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A field of /proc/self/status in kB.
long StatusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The event loop's longest gap between turns while the benchmark waits: a timer every
// 5 ms notes how late each tick comes.
class LoopWatch : public QObject {
public:
    LoopWatch() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        timer_.start();
    }
    qint64 Longest() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: course_search_bench COURSE_FOLDER WORD\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString word = QString::fromUtf8(argv[2]);
    SetProgramFolder(FilePath(folder));
    Catalogue catalogue;
    catalogue.Load(FindContentPath(QStringLiteral("Descript.map")));

    const long rssBefore = StatusKb("VmRSS:");
    CourseSearch search(catalogue);
    SearchResultsModel model(nullptr, [](int line) { return QString::number(line); });
    LoopWatch watch;
    QEventLoop loop;
    CourseHits last;
    QObject::connect(&search, &CourseSearch::Found, [&](const CourseHits& hits) {
        last = hits;
        model.SetHits(hits);
        loop.quit();
    });
    QElapsedTimer clock;

    // The whole word at once, as the first search: the index is built.
    clock.start();
    search.Find(word);
    loop.exec();
    const qint64 first = clock.elapsed();
    const long peakAfterBuild = StatusKb("VmHWM:");
    int matches = 0;
    for (const DocumentHits& d : last.documents)
        matches += d.count;
    std::printf("documents_with_matches=%zu matches=%d unreadable=%d\n", last.documents.size(),
                matches, last.unreadable);
    std::printf("first_search_ms=%lld\n", static_cast<long long>(first));

    // Then the word typed again from its first letter, each keystroke to its results.
    std::vector<qint64> keys;
    for (qsizetype n = 1; n <= word.size(); ++n) {
        clock.restart();
        search.Find(word.left(n));
        loop.exec();
        keys.push_back(clock.elapsed());
    }
    std::printf("keystroke_ms=");
    for (qint64 k : keys)
        std::printf("%lld ", static_cast<long long>(k));
    std::printf("\nkeystroke_max_ms=%lld\n",
                static_cast<long long>(*std::max_element(keys.begin(), keys.end())));
    std::printf("longest_loop_gap_ms=%lld\n", static_cast<long long>(watch.Longest()));
    const long rssAfter = StatusKb("VmRSS:");
    std::printf("index_text_chars=%lld index_text_kb=%lld\n",
                static_cast<long long>(search.IndexTextLength()),
                static_cast<long long>(search.IndexTextBytes() / 1024));
    std::printf("rss_before_kb=%ld rss_after_kb=%ld peak_kb=%ld added_held_kb=%ld "
                "added_peak_kb=%ld\n",
                rssBefore, rssAfter, peakAfterBuild, rssAfter - rssBefore,
                peakAfterBuild - rssBefore);
    return 0;
}
