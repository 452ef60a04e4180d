// The RTF reader alone: reads a file into memory, then reads it RUNS times into a sink that
// keeps nothing, and prints each run's time and the median as key=value. The document sink
// and Qt's layout are left out, so that this measures the reader's own share of a load.
#include "richtext/RtfReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Counts what it is given, so that nothing the reader hands out is optimised away.
class CountingSink : public RtfSink {
public:
    qint64 characters = 0;
    qint64 breaks = 0;
    void SetDefaultFont(const RtfCharFormat&) override {}
    void SetDefaultTab(int) override {}
    void TableContext(bool) override {}
    void Text(QStringView text, const RtfCharFormat&) override { characters += text.size(); }
    bool Picture(const RtfPicture&, const RtfCharFormat&) override { return true; }
    void Paragraph(const RtfParaFormat&, const RtfCharFormat&) override { ++breaks; }
    void Cell(const RtfParaFormat&, const RtfCharFormat&) override { ++breaks; }
    void Row(const RtfRowFormat&) override { ++breaks; }
    void Finish(const RtfParaFormat&, const RtfCharFormat&) override {}
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: richtext_reader_bench FILE [RUNS]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
    std::vector<double> times;
    CountingSink sink;
    for (int i = 0; i < runs; ++i) {
        sink = CountingSink{};
        QElapsedTimer clock;
        clock.start();
        RtfReader reader(sink);
        reader.Read(bytes);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("runs_ms=");
    for (double t : times)
        std::printf("%.1f ", t);
    std::sort(times.begin(), times.end());
    std::printf("\nreader_median_ms=%.1f reader_min_ms=%.1f characters=%lld breaks=%lld\n",
                times[times.size() / 2], times.front(), sink.characters, sink.breaks);
    return 0;
}
