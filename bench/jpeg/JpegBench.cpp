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

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    const bool ok = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    std::printf("%-28s %10lld bytes\n", qPrintable(path.section('/', -1)),
                static_cast<long long>(bytes.size()));
    return ok;
}

int make(const QString& dir) {
    const auto at = [&](const char* name) { return dir + '/' + name; };
    bool ok = write(at("photo-4000x3000.jpg"), CompressPicture({4000, 3000}));
    // At the pixel bound, and in the layout that needs the most memory: progressive, 4:4:4.
    ok &= write(at("bound-10950x10958-prog.jpg"),
                AssembleFlatJpeg({10950, 10958, 3, FixtureCoding::Progressive}));
    ok &= write(at("photo-12000x8334.jpg"), CompressPicture({12000, 8334}));
    ok &= write(at("hostile-16384-baseline.jpg"), AssembleFlatJpeg({16384, 16384, 3}));
    ok &= write(at("hostile-65500-prog.jpg"),
                AssembleFlatJpeg({65500, 65500, 1, FixtureCoding::Progressive}));
    ok &= write(at("hostile-3000-scans.jpg"),
                AssembleFlatJpeg({4000, 3000, 1, FixtureCoding::Progressive, 3000}));
    ok &= write(at("limit-1000-scans.jpg"),
                AssembleFlatJpeg({4000, 3000, 1, FixtureCoding::Progressive, kJpegMaxScans}));
    // The slowest picture the limits let through: every scan revisits all 1.9 million blocks.
    ok &= write(at("limit-1000-scans-120mp.jpg"),
                AssembleFlatJpeg({10950, 10958, 1, FixtureCoding::Progressive, kJpegMaxScans}));
    return ok ? 0 : 1;
}

// What the control does on FileName: read the whole file, decode it in memory.
double decodeOnce(const QString& path) {
    const auto start = Clock::now();
    const QImage picture = DecodeJpeg(ReadWholeFile(path));
    const double t = secondsSince(start);
    if (picture.isNull())
        std::exit(1);
    return t;
}

double djpegOnce(const QString& path) {
    const QByteArray file = path.toLocal8Bit();
    const char* argv[] = {"djpeg", "-colors",  "256",       "-dither",        "fs",   "-dct", "int",
                          "-bmp",  "-outfile", "/dev/null", file.constData(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        std::exit(1);
    int status = 0;
    waitpid(pid, &status, 0);
    const double t = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
    return t;
}

int compare(const QString& path, int runs) {
    std::vector<double> ours, theirs;
    decodeOnce(path); // warm the page cache and the allocator
    djpegOnce(path);
    for (int i = 0; i < runs; ++i) {
        ours.push_back(decodeOnce(path));
        theirs.push_back(djpegOnce(path));
    }
    const double a = median(ours), b = median(theirs);
    std::printf("%s: picture %.1f ms, djpeg %.1f ms (median of %d), ratio %.3f\n",
                qPrintable(path.section('/', -1)), a * 1000, b * 1000, runs, a / b);
    return 0;
}

int decode(const QString& path) {
    const auto start = Clock::now();
    try {
        const QImage picture = DecodeJpeg(ReadWholeFile(path));
        std::printf("%s: decoded %d x %d in %.2f s\n", qPrintable(path.section('/', -1)),
                    picture.width(), picture.height(), secondsSince(start));
    } catch (const Exception& e) {
        std::printf("%s: refused in %.3f s: %s\n", qPrintable(path.section('/', -1)),
                    secondsSince(start), qPrintable(e.Message()));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QString mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc == 3)
        return make(argv[2]);
    if (mode == "compare" && argc >= 3)
        return compare(argv[2], argc > 3 ? std::atoi(argv[3]) : 15);
    if (mode == "decode" && argc == 3)
        return decode(argv[2]);
    std::fprintf(stderr, "usage: jpeg_bench make DIR | compare FILE [RUNS] | decode FILE\n");
    return 2;
}
