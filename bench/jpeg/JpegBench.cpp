// jpeg_bench make DIR          writes the benchmark's pictures into DIR
// jpeg_bench compare FILE [N]  decodes FILE N times into the picture and with djpeg, in turn
// jpeg_bench decode FILE       decodes FILE once and prints the outcome and the time
#include "JpegFixtures.h"
#include "base/Exception.h"
#include "base/FileIO.h"
#include "jpeg/EJPEGException.h"
#include "jpeg/JpegDecoder.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    std::printf("%-28s %10lld bytes\n", qPrintable(path.section('/', -1)),
                static_cast<long long>(bytes.size()));
    return ok;
}

int Make(const QString& dir) {
    const auto at = [&](const char* name) { return dir + '/' + name; };
    bool ok = Write(at("photo-4000x3000.jpg"), CompressPicture({4000, 3000}));
    // At the pixel bound, and in the layout that needs the most memory: progressive, 4:4:4.
    ok &= Write(at("bound-5656x5657-prog.jpg"),
                AssembleFlatJpeg({5656, 5657, 3, FixtureCoding::Progressive}));
    // The 120 megapixels the bound once allowed: refused now.
    ok &= Write(at("past-10950x10958-prog.jpg"),
                AssembleFlatJpeg({10950, 10958, 3, FixtureCoding::Progressive}));
    ok &= Write(at("photo-6000x5333.jpg"), CompressPicture({6000, 5333}));
    // A busy photograph in the costliest layout: progressive, 4:4:4, high quality.
    ok &= Write(at("photo-prog444-6000x5000.jpg"),
                CompressPicture({6000, 5000, FixtureColour::Colour, FixtureCoding::Progressive,
                                 FixtureChroma::Full, 95}));
    ok &= Write(at("hostile-16384-baseline.jpg"), AssembleFlatJpeg({16384, 16384, 3}));
    ok &= Write(at("hostile-65500-prog.jpg"),
                AssembleFlatJpeg({65500, 65500, 1, FixtureCoding::Progressive}));
    ok &= Write(at("hostile-3000-scans.jpg"),
                AssembleFlatJpeg({4000, 3000, 1, FixtureCoding::Progressive, 3000}));
    ok &= Write(at("limit-1000-scans.jpg"),
                AssembleFlatJpeg({4000, 3000, 1, FixtureCoding::Progressive, kJpegMaxScans}));
    // A thousand scans over the pixel bound: refused once the scanning bound is reached.
    ok &= Write(at("limit-1000-scans-32mp.jpg"),
                AssembleFlatJpeg({5656, 5657, 1, FixtureCoding::Progressive, kJpegMaxScans}));
    return ok ? 0 : 1;
}

// What the control does on FileName: read the whole file, decode it in memory.
double DecodeOnce(const QString& path) {
    const auto start = Clock::now();
    const QImage picture = DecodeJpeg(ReadWholeFile(path));
    const double t = SecondsSince(start);
    if (picture.isNull())
        std::exit(1);
    return t;
}

double DjpegOnce(const QString& path) {
    const QByteArray file = path.toLocal8Bit();
    const char* argv[] = {"djpeg", "-colors",  "256",       "-dither",        "fs",   "-dct", "int",
                          "-bmp",  "-outfile", "/dev/null", file.constData(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        std::exit(1);
    int status = 0;
    waitpid(pid, &status, 0);
    const double t = SecondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
    return t;
}

int Compare(const QString& path, int runs) {
    std::vector<double> ours, theirs;
    DecodeOnce(path); // warm the page cache and the allocator
    DjpegOnce(path);
    for (int i = 0; i < runs; ++i) {
        ours.push_back(DecodeOnce(path));
        theirs.push_back(DjpegOnce(path));
    }
    const double a = Median(ours), b = Median(theirs);
    std::printf("%s: picture %.1f ms, djpeg %.1f ms (median of %d), ratio %.3f\n",
                qPrintable(path.section('/', -1)), a * 1000, b * 1000, runs, a / b);
    return 0;
}

int Decode(const QString& path) {
    const auto start = Clock::now();
    try {
        const QImage picture = DecodeJpeg(ReadWholeFile(path));
        std::printf("%s: decoded %d x %d in %.2f s\n", qPrintable(path.section('/', -1)),
                    picture.width(), picture.height(), SecondsSince(start));
    } catch (const Exception& e) {
        std::printf("%s: refused in %.3f s: %s\n", qPrintable(path.section('/', -1)),
                    SecondsSince(start), qPrintable(e.Message()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 3)
        return Make(argv[2]);
    if (mode == "compare" && argc >= 3)
        return Compare(argv[2], argc > 3 ? std::atoi(argv[3]) : 15);
    if (mode == "decode" && argc == 3)
        return Decode(argv[2]);
    std::fprintf(stderr, "usage: jpeg_bench make DIR | compare FILE [RUNS] | decode FILE\n");
    return 2;
}
