// The print preview of a document shown in the viewer's text area (offscreen): the time from
// the command to the preview shown with its pages counted, and the longest the event loop is
// held meanwhile, as key=value lines.
//
// preview_bench DOCUMENT   (QT_QPA_PLATFORM=offscreen, as run.sh sets it)

#include "BenchViewer.h"
#include "viewer/DocumentMenu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_bench DOCUMENT\n");
        return 2;
    }
    Bench::UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    Bench::ViewerWindow viewer;
    viewer.window.setWindowTitle(QStringLiteral("Benchmark"));
    auto* menu = new DocumentMenu(viewer.edit, viewer.field);
    if (!viewer.Show(argv[1]))
        return 1;
    QWidget& window = viewer.window;

    QElapsedTimer clock;
    qint64 shown = -1;
    int pages = 0;
    // The first turn of the preview's own event loop: it is on the screen, its pages made.
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* preview = window.findChild<QPrintPreviewDialog*>();
        if (!preview || !preview->isVisible() || shown >= 0)
            return;
        shown = clock.nsecsElapsed();
        pages = preview->findChild<QPrintPreviewWidget*>()->pageCount();
        preview->reject();
    });
    poll.start();
    clock.start();
    menu->Preview();
    const qint64 closed = clock.nsecsElapsed();
    std::printf("preview_shown_ms=%.1f pages=%d closed_ms=%.1f\n", shown / 1e6, pages,
                closed / 1e6);
    return 0;
}
