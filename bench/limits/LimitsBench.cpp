// One file of a hostile shape, opened the way the program opens it, in a process of its own:
//   limits_bench document FILE   loaded into the viewer's text area until its first paint
//   limits_bench catalogue DIR   DIR/Descript.map loaded by the main window until its first paint
// Prints key=value: the time to the first paint or to the failure the program reports, the
// failure's text, and the peak memory. A run that has not ended after a minute is reported
// as such and stopped.
#include "BenchSetup.h"
#include "about/Unit2.h"
#include "base/Exception.h"
#include "course/ProgramFolder.h"
#include "main_window/Main.h"
#include "toolkit/Application.h"
#include "toolkit/TListBox.h"
#include "toolkit/TRichEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kGiveUpSeconds = 60;

QElapsedTimer Clock;
double LoadedMs = -1; // the document built, before the text area lays it out

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void Report(const char* outcome, const QString& message) {
    std::printf("outcome=%s ms=%.1f loaded_ms=%.1f maxrss_kb=%ld message=\"%s\"\n", outcome,
                Clock.nsecsElapsed() / 1e6, LoadedMs, PeakKb(), qPrintable(message));
    std::fflush(stdout);
}

class PaintWatch : public TRichEdit {
public:
    PaintWatch() : TRichEdit(nullptr) {}
    bool loaded = false;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTextEdit::paintEvent(event);
        if (loaded && !painted) {
            painted = true;
            Report("shown", QStringLiteral("%1 blocks").arg(document()->blockCount()));
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }
};

int Document(const QString& path) {
    const QFont font = Bench::ViewerFont();
    // The viewer's text area as it stands before a load: created, sized, not yet shown.
    PaintWatch edit;
    edit.setFont(font);
    edit.resize(641, 342);
    Clock.start();
    try {
        edit.LoadFromFile(path);
    } catch (const Exception& e) {
        Report("refused", e.Message());
        return 0;
    }
    LoadedMs = Clock.nsecsElapsed() / 1e6;
    edit.loaded = true;
    edit.show();
    qApp->exec();
    return edit.painted ? 0 : 1;
}

int CatalogueFolder(const QString& folder) {
    SetExecutablePathForTesting(folder + QStringLiteral("/labdesk"));
    InitProgramFolder();
    QString failure;
    Application::SetFailureReporter([&](const QString& m) { failure = m; });
    Clock.start();
    TMainForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.grab(); // forces the first paint
    Report(failure.isEmpty() ? "shown" : "refused",
           failure.isEmpty() ? QStringLiteral("%1 entries").arg(form.ListBox1->Items().Count())
                             : failure);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "document") && std::strcmp(argv[1], "catalogue"))) {
        std::fprintf(stderr, "usage: limits_bench document FILE | catalogue DIR\n");
        return 2;
    }
    Bench::UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    std::thread([] {
        sleep(kGiveUpSeconds);
        Report("timeout", QStringLiteral("not done after %1 s").arg(kGiveUpSeconds));
        _exit(3);
    }).detach();
    const QString target = QString::fromLocal8Bit(argv[2]);
    return std::strcmp(argv[1], "document") == 0 ? Document(target) : CatalogueFolder(target);
}
