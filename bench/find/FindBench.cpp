// Finds a few needles in one document shown in the viewer's text area (offscreen), as the
// find field does when the needle is typed; prints, for each, the time to the first match
// shown, the time to the full count, the count and the longest the event loop was held,
// as key=value lines. Then the same for one zoom step. Run it through run.sh.
#include "BenchViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The longest gap between two turns of the event loop while it runs.
class Heartbeat {
public:
    Heartbeat() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double LongestMs() {
        timer_.stop();
        return longest_ / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: find_bench FILE NEEDLE...\n");
        return 2;
    }
    Bench::UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    Bench::ViewerWindow viewer;
    if (!viewer.Show(argv[1]))
        return 1;
    TRichEdit* edit = viewer.edit;
    FindField* field = viewer.field;

    // What the event loop does anyway with this document: Qt lays it out in steps of its own.
    Heartbeat heartbeat;
    heartbeat.Start();
    QTimer::singleShot(2000, &app, &QCoreApplication::quit);
    app.exec();
    std::printf("idle_longest_hold_ms=%.1f\n", heartbeat.LongestMs());

    for (int i = 2; i < argc; ++i) {
        const QString needle = QString::fromLocal8Bit(argv[i]);
        field->Open();
        field->Edit()->clear();
        edit->moveCursor(QTextCursor::Start);
        QElapsedTimer clock;
        qint64 first = -1;
        qint64 count = -1;
        auto progressed = QObject::connect(&field->Search(), &DocumentSearch::Progressed, [&] {
            if (first < 0 && field->Current() >= 0)
                first = clock.nsecsElapsed();
            if (field->Search().IsFinished()) {
                count = clock.nsecsElapsed();
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
            }
        });
        heartbeat.Start();
        clock.start();
        field->Edit()->setText(needle);
        if (!field->Search().IsFinished())
            app.exec();
        const double longest = heartbeat.LongestMs();
        QObject::disconnect(progressed);
        std::printf("needle=%s first_match_ms=%.1f count_ms=%.1f count=%zu longest_hold_ms=%.1f\n",
                    argv[i], first < 0 ? -1.0 : first / 1e6, count / 1e6,
                    field->Search().Matches().size(), longest);
    }
    field->Close();

    // The search alone, in one go: what the slices above add up to.
    for (int i = 2; i < argc; ++i) {
        DocumentSearch search(nullptr);
        QElapsedTimer clock;
        clock.start();
        search.Start(edit->document(), QString::fromLocal8Bit(argv[i]));
        search.RunToEnd();
        std::printf("needle=%s search_alone_ms=%.1f count=%zu\n", argv[i],
                    clock.nsecsElapsed() / 1e6, search.Matches().size());
    }

    QElapsedTimer clock;
    clock.start();
    edit->SetZoomPercent(110);
    const qint64 zoomed = clock.nsecsElapsed();
    clock.restart();
    edit->SetZoomPercent(100);
    const qint64 back = clock.nsecsElapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("zoom_step_ms=%.1f zoom_back_ms=%.1f maxrss_kb=%ld\n", zoomed / 1e6, back / 1e6,
                usage.ru_maxrss);
    return 0;
}
