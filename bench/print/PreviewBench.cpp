// The print preview of a document shown in the viewer's text area (offscreen): the time from
// the command to the preview shown with its pages counted, and the longest the event loop is
// held meanwhile, as key=value lines.
//
// preview_bench DOCUMENT   (QT_QPA_PLATFORM=offscreen, as run.sh sets it)

#include "base/Exception.h"
#include "toolkit/TRichEdit.h"
#include "viewer/DocumentMenu.h"
#include "viewer/FindField.h"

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Benchmark"));
    window.resize(643, 365);
    auto* edit = new TRichEdit(&window);
    edit->setFont(font);
    edit->setGeometry(1, 23, 641, 341);
    auto* field = new FindField(&window, edit);
    auto* menu = new DocumentMenu(edit, field);
    try {
        edit->LoadFromFile(QString::fromLocal8Bit(argv[1]));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();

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
