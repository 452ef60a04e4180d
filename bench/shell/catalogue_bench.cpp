// Loads a generated catalogue of a million lines into the main window and reports the
// time from the load to a filled list, to the first paint, and the peak memory.
#include "about/Unit2.h"
#include "course/ProgramFolder.h"
#include "main_window/Main.h"
#include "toolkit/Application.h"
#include "toolkit/TListBox.h"
#include "viewer/Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir dir;
    {
        QFile f(dir.path() + "/Descript.map");
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray chunk;
        for (int i = 0; i < lines; ++i) {
            // "Лабораторная работа №i=labi" in Windows-1251, about 40 bytes a line
            chunk +=
                "\xCB\xE0\xE1\xEE\xF0\xE0\xF2\xEE\xF0\xED\xE0\xFF \xF0\xE0\xE1\xEE\xF2\xE0 \xB9";
            chunk += QByteArray::number(i) + "=lab" + QByteArray::number(i) + "\r\n";
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    const qint64 fileSize = QFile(dir.path() + "/Descript.map").size();
    SetExecutablePathForTesting(dir.path() + "/labdesk");
    InitProgramFolder();
    Application::SetFailureReporter(
        [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); });

    QElapsedTimer t;
    t.start();
    TMainForm form;
    const double filled = t.nsecsElapsed() / 1e6;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.grab(); // forces the first paint of the list
    const double painted = t.nsecsElapsed() / 1e6;
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("lines=%d file_bytes=%lld filled_ms=%.1f first_paint_ms=%.1f peak_rss_bytes=%lld "
                "rss_per_file_byte=%.2f entries=%d\n",
                lines, (long long)fileSize, filled, painted, (long long)ru.ru_maxrss * 1024,
                ru.ru_maxrss * 1024.0 / double(fileSize), form.ListBox1->Items().Count());
    return 0;
}
