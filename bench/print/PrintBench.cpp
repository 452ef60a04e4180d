// Prints a document file to PDF as the viewer does: the time to read it, then to write
// its first page (what a preview needs to show something) and its first N pages.
//
// print_bench DOCUMENT OUT.pdf [PAGES]   (QT_QPA_PLATFORM=offscreen, as run.sh sets it)

#include "reading/PrintDocument.h"
#include "reading/ShownDocument.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: print_bench DOCUMENT OUT.pdf [PAGES]\n");
        return 2;
    }
    const int pages = argc > 3 ? std::atoi(argv[3]) : 100;
    QElapsedTimer timer;
    timer.start();
    const auto document = LoadShownDocument(FilePath(argv[1]), QFont("MS Sans Serif"), 1.0);
    const qint64 loaded = timer.restart();

    const auto print = [&](int last) {
        QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
        pdf.setResolution(1200);
        PrintRange range;
        range.lastPage = last;
        QElapsedTimer t;
        t.start();
        const int total = PrintDocument(*document, QStringLiteral("Benchmark"), range, pdf);
        return std::pair<qint64, int>(t.elapsed(), total);
    };
    const auto [first, total] = print(1);
    const auto [many, total2] = print(pages);
    (void)total2;
    std::printf("read %lld ms; document %d pages; first page %lld ms; first %d pages %lld ms\n",
                static_cast<long long>(loaded), total, static_cast<long long>(first), pages,
                static_cast<long long>(many));
    return 0;
}
