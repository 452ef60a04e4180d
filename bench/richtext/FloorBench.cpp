// The floor under an RTF load: what QTextDocument takes to hold the same characters, built
// without the reader. The file is loaded once the viewer's way; its blocks and fragments are
// taken out, and then inserted RUNS times into fresh documents, detached and in one edit
// block: once as one string (the characters and block breaks alone), once fragment by
// fragment with their formats (the same blocks and runs, tables flattened). The whole load
// from the same bytes is timed alongside, in the same process. Prints key=value lines.
#include "richtext/DocumentLoader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Fragment {
    QString text;
    QTextCharFormat format;
};
struct Block {
    QTextBlockFormat format;
    QTextCharFormat charFormat;
    std::vector<Fragment> fragments;
};

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Report(const char* name, int runs, const std::function<void()>& once) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        once();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%s_runs_ms=", name);
    for (double t : times)
        std::printf("%.1f ", t);
    std::printf("\n%s_median_ms=%.1f %s_min_ms=%.1f\n", name, Median(times), name,
                *std::min_element(times.begin(), times.end()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: richtext_floor_bench FILE [RUNS]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);

    std::vector<Block> blocks;
    QString whole;
    QTextDocumentFragment fragment;
    {
        const std::unique_ptr<QTextDocument> loaded = LoadDocumentBytes(bytes, font);
        fragment = QTextDocumentFragment(loaded.get());
        for (QTextBlock b = loaded->begin(); b.isValid(); b = b.next()) {
            Block block{b.blockFormat(), b.charFormat(), {}};
            for (auto it = b.begin(); !it.atEnd(); ++it)
                block.fragments.push_back({it.fragment().text(), it.fragment().charFormat()});
            blocks.push_back(std::move(block));
            if (!whole.isEmpty() || blocks.size() > 1)
                whole += QChar(QChar::ParagraphSeparator);
            whole += b.text();
        }
        std::printf("characters=%lld blocks=%zu\n", qlonglong(whole.size()), blocks.size());
    }

    Report("load", runs, [&] { LoadDocumentBytes(bytes, font); });
    Report("floor_text", runs, [&] {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        cursor.insertText(whole);
        cursor.endEditBlock();
    });
    Report("floor_runs", runs, [&] {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        bool first = true;
        for (const Block& block : blocks) {
            if (first)
                cursor.setBlockFormat(block.format);
            else
                cursor.insertBlock(block.format, block.charFormat);
            first = false;
            for (const Fragment& f : block.fragments)
                cursor.insertText(f.text, f.format);
        }
        cursor.endEditBlock();
    });
    Report("floor_fragment", runs, [&] {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        QTextCursor cursor(&document);
        cursor.beginEditBlock();
        cursor.insertFragment(fragment);
        cursor.endEditBlock();
    });
    return 0;
}
