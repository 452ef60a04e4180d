// One timed load of a document into a QTextEdit, from the start of the load until the first
// paint of the document has finished; prints the figures as key=value. Run it through
// run.sh, which gives each run its own process so that the peak memory is the run's own.
#include "BenchSetup.h"
#include "base/Exception.h"
#include "toolkit/TRichEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

class PaintWatch : public TRichEdit {
public:
    PaintWatch() : TRichEdit(nullptr) {}
    QElapsedTimer* clock = nullptr;
    qint64 firstPaint = -1;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTextEdit::paintEvent(event);
        if (clock && firstPaint < 0 && document()->characterCount() > 1) {
            firstPaint = clock->nsecsElapsed();
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: richtext_bench FILE\n");
        return 2;
    }
    Bench::UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    const QFont font = Bench::ViewerFont();

    // The viewer's text area as it stands before a load: created, sized, not yet shown.
    PaintWatch edit;
    edit.setFont(font);
    edit.resize(641, 342);

    QElapsedTimer clock;
    clock.start();
    try {
        edit.LoadFromFile(FilePath::FromNative(argv[1]));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const qint64 loaded = clock.nsecsElapsed();
    edit.clock = &clock;
    edit.show();
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("load_ms=%.1f first_paint_ms=%.1f maxrss_kb=%ld blocks=%d\n", loaded / 1e6,
                edit.firstPaint / 1e6, usage.ru_maxrss, edit.document()->blockCount());
    return edit.firstPaint < 0 ? 1 : 0;
}
