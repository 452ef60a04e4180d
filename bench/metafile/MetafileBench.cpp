// metafile_bench render KIND IN OUT W H   one picture to PNG, with its time and outcome
// metafile_bench svg IN OUT W H           an SVG file rasterised by QtSvg (when built in)
// metafile_bench hostile                  pictures built to cost (WMF at 800 x 600, PICT at
//                                         4000 x 4000): time and outcome of each
// metafile_bench model                    the drawing cost model against Qt's raster engine
#include "metafile/DrawingCost.h"
#include "metafile/MetafileRenderer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#ifdef LABDESK_BENCH_SVG
#include <QSvgRenderer>
#endif

namespace {

const char* OutcomeName(MetafileRenderer::Outcome o) {
    switch (o) {
    case MetafileRenderer::Outcome::Complete:
        return "complete";
    case MetafileRenderer::Outcome::Stopped:
        return "stopped by a limit";
    case MetafileRenderer::Outcome::Failed:
        return "refused";
    }
    return "?";
}

void Put16(QByteArray& out, int v) {
    char b[2];
    qToLittleEndian(uint16_t(v), b);
    out.append(b, 2);
}

void Put32(QByteArray& out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A WMF record: its size in words, its function, its parameter words.
void Record(QByteArray& out, int function, const std::vector<int>& words) {
    Put32(out, uint32_t(3 + words.size()));
    Put16(out, function);
    for (int w : words)
        Put16(out, w);
}

QByteArray Wmf(const QByteArray& records) {
    QByteArray out;
    Put16(out, 1);
    Put16(out, 9);
    Put16(out, 0x300);
    Put32(out, uint32_t((18 + records.size() + 6) / 2));
    Put16(out, 4);
    Put32(out, 0);
    Put16(out, 0);
    out += records;
    Record(out, 0, {});
    return out;
}

QByteArray Window(int w, int h) {
    QByteArray r;
    Record(r, 0x020C, {h, w});
    return r;
}

// Pictures that ask for much: each must stay within the player's limits.
std::vector<std::pair<const char*, QByteArray>> Hostile() {
    std::vector<std::pair<const char*, QByteArray>> out;
    {
        QByteArray r = Window(1000, 1000);
        for (int i = 0; i < 400000; ++i)
            Record(r, 0x041B, {1000, 1000, 0, 0}); // full-picture rectangles
        out.emplace_back("400,000 full-picture rectangles", Wmf(r));
    }
    {
        // The largest polygon a WMF record holds, 16,383 points, spiking across the picture,
        // again and again.
        QByteArray r = Window(32767, 32767);
        QByteArray polygon;
        std::vector<int> words{16383};
        for (int i = 0; i < 16383; ++i) {
            words.push_back(i % 2 ? 32767 : (i * 2) % 32767);
            words.push_back(i % 2 ? (i * 2) % 32767 : 0);
        }
        for (int i = 0; i < 200; ++i)
            Record(r, 0x0324, words);
        out.emplace_back("200 polygons of 16,383 points", Wmf(r));
    }
    {
        // A dashed pen over lines far past the picture's edges.
        QByteArray r = Window(10, 10);
        Record(r, 0x02FA, {1, 0, 0, 0, 0}); // a dashed pen
        Record(r, 0x012D, {0});
        for (int i = 0; i < 2000; ++i) {
            Record(r, 0x0214, {-32768, -32768});
            Record(r, 0x0213, {32767, 32767});
        }
        out.emplace_back("2,000 dashed lines 6,500 pictures long", Wmf(r));
    }
    {
        // Text in a font as high as the window can name, many times.
        QByteArray r = Window(10, 10);
        std::vector<int> font{-32768, 0, 900, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0};
        Record(r, 0x02FB, font);
        Record(r, 0x012D, {0});
        std::vector<int> text{64};
        for (int i = 0; i < 32; ++i)
            text.push_back(0x5757);
        text.push_back(5);
        text.push_back(5);
        for (int i = 0; i < 2000; ++i)
            Record(r, 0x0521, text);
        out.emplace_back("2,000 texts of 64 letters 32,768 units high", Wmf(r));
    }
    {
        // Clips that build a region rect by rect, with saved states in between.
        QByteArray r = Window(30000, 30000);
        for (int i = 0; i < 50000; ++i) {
            Record(r, 0x001E, {});
            Record(r, 0x0415,
                   {(i * 7) % 30000 + 5, (i * 13) % 30000 + 5, (i * 7) % 30000, (i * 13) % 30000});
        }
        Record(r, 0x041B, {30000, 30000, 0, 0});
        out.emplace_back("50,000 saved states and excluded rectangles", Wmf(r));
    }
    return out;
}

// Shapes of each kind the cost model prices, drawn as the player draws them: the model's
// estimate beside the time Qt takes, in microseconds.
void Model() {
    std::printf("%-44s %12s %12s\n", "shape", "model us", "measured us");
    const auto zigzag = [](int edges, int size, double reach) {
        QPainterPath p(QPointF(0, size * reach));
        for (int i = 1; i < edges; ++i)
            p.lineTo(i * 15.0, i % 2 ? 0 : size * reach);
        return p;
    };
    const auto report = [](const char* what, int size, double model, const auto& draw) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QElapsedTimer clock;
        clock.start();
        draw(painter);
        painter.end();
        std::printf("%-36s at %4d %12.0f %12.0f\n", what, size, model, clock.nsecsElapsed() / 1e3);
    };
    for (int size : {1000, 2000, 4000}) {
        const QSize picture(size, size);
        for (int edges : {8, 24, 48}) {
            QPainterPath shape = zigzag(edges, size, 1);
            shape.closeSubpath();
            const DrawingCost::Reach reach = DrawingCost::Measure(shape, {}, picture);
            char what[64];
            std::snprintf(what, sizeof what, "fill, zigzag of %d edges", edges);
            report(what, size, DrawingCost::FillCost(reach.crossings),
                   [&](QPainter& p) { p.fillPath(shape, Qt::red); });
            std::snprintf(what, sizeof what, "clip, zigzag of %d edges", edges);
            report(what, size, DrawingCost::ClipCost(reach.crossings), [&](QPainter& p) {
                p.setClipPath(shape);
                p.fillRect(QRect(QPoint(0, 0), picture), Qt::red);
            });
            const QPainterPath line = zigzag(edges, size, 1);
            const DrawingCost::Reach lineReach = DrawingCost::Measure(line, {}, picture);
            for (double width : {1.0, 1.6, 8.0}) {
                std::snprintf(what, sizeof what, "stroke %.1f px, zigzag of %d edges", width,
                              edges);
                const auto kind = width <= 1 ? DrawingCost::Pen::Thin : DrawingCost::Pen::Wide;
                report(what, size, DrawingCost::StrokeCost(lineReach, kind),
                       [&](QPainter& p) { p.strokePath(line, QPen(Qt::black, width)); });
            }
        }
        for (int glyphs : {16, 64}) {
            for (double pixels : {40.0, 400.0, 4000.0}) {
                char what[64];
                std::snprintf(what, sizeof what, "text, %d glyphs %.0f px stacked", glyphs, pixels);
                report(what, size, DrawingCost::TextCost(glyphs, pixels, picture),
                       [&](QPainter& p) {
                           QFont font(QStringLiteral("Liberation Sans"));
                           font.setPixelSize(int(pixels));
                           p.setFont(font);
                           for (int i = 0; i < glyphs; ++i)
                               p.drawText(QPointF(0, size / 2), QStringLiteral("W"));
                       });
            }
        }
    }
}

// QuickDraw pictures that ask for much, version 2, 3000 points a side (4000 pixels shown).
void Be16(QByteArray& out, int v) {
    out.append(char((v >> 8) & 255));
    out.append(char(v & 255));
}

QByteArray Pict(const QByteArray& opcodes) {
    QByteArray out;
    Be16(out, 0);
    for (int v : {0, 0, 3000, 3000})
        Be16(out, v);
    Be16(out, 0x0011);
    Be16(out, 0x02FF);
    Be16(out, 0x0C00);
    out += QByteArray(24, '\0');
    out += opcodes;
    Be16(out, 0x00FF);
    return out;
}

std::vector<std::pair<const char*, QByteArray>> HostilePict() {
    std::vector<std::pair<const char*, QByteArray>> out;
    {
        QByteArray ops;
        for (int k = 0; k < 1000; ++k) {
            Be16(ops, 0x0071); // paintPoly: 48 points from top to bottom and back
            Be16(ops, 10 + 48 * 4);
            for (int v : {0, 0, 3000, 3000})
                Be16(ops, v);
            for (int i = 0; i < 48; ++i) {
                Be16(ops, i % 2 ? 3000 : 0);
                Be16(ops, i * 60 + k % 60);
            }
        }
        out.emplace_back("PICT: 1,000 polygons of 48 edges over it all", Pict(ops));
    }
    {
        QByteArray ops;
        for (int k = 0; k < 100000; ++k) {
            Be16(ops, 0x0051); // paintOval
            for (int v : {0, 0, 3000, 3000})
                Be16(ops, v);
        }
        out.emplace_back("PICT: 100,000 ovals the size of the picture", Pict(ops));
    }
    {
        QByteArray ops;
        Be16(ops, 0x0098); // PackBitsRect of a 16384 x 16384 pixmap
        Be16(ops, 0x8000 | 16384);
        for (int v : {0, 0, 16384, 16384})
            Be16(ops, v);
        ops += QByteArray(36, '\0');
        ops += QByteArray(8, '\0'); // an empty colour table
        for (int v : {0, 0, 16384, 16384, 0, 0, 3000, 3000, 0})
            Be16(ops, v);
        ops += QByteArray(4096, '\x7F');
        out.emplace_back("PICT: a pixmap of 16,384 x 16,384", Pict(ops));
    }
    {
        QByteArray ops;
        Be16(ops, 0x009A); // DirectBitsRect, 4000 x 4000, every row in runs
        Be16(ops, 0);
        Be16(ops, 0xFF);
        Be16(ops, 0x8000 | 16000);
        for (int v : {0, 0, 4000, 4000, 0, 4, 0, 0, 0x48, 0, 0x48, 0, 16, 32, 3, 8})
            Be16(ops, v);
        ops += QByteArray(12, '\0');
        for (int v : {0, 0, 4000, 4000, 0, 0, 3000, 3000, 0})
            Be16(ops, v);
        QByteArray row;
        for (int n = 0; n < 12000; n += 128) {
            row.append(char(-127));
            row.append(char(n / 50));
        }
        for (int y = 0; y < 4000; ++y) {
            Be16(ops, int(row.size()));
            ops += row;
        }
        out.emplace_back("PICT: 4000 x 4000 direct pixels in runs", Pict(ops));
    }
    {
        QByteArray ops;
        Be16(ops, 0x000D);
        Be16(ops, 2000); // 2000-point text
        for (int k = 0; k < 50000; ++k) {
            Be16(ops, 0x0028);
            Be16(ops, 2000);
            Be16(ops, 10);
            ops.append(char(64));
            ops += QByteArray(64, 'W');
            ops.append('\0');
        }
        out.emplace_back("PICT: 50,000 texts of 64 letters, 2000 points", Pict(ops));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 7 && std::strcmp(argv[1], "render") == 0) {
        QFile f(QString::fromLocal8Bit(argv[3]));
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = f.readAll();
        const QByteArray kind(argv[2]);
        const PictureKind k = kind == "wmf"    ? PictureKind::Wmf
                              : kind == "emf"  ? PictureKind::Emf
                              : kind == "pict" ? PictureKind::Pict
                                               : PictureKind::Dib;
        QElapsedTimer clock;
        clock.start();
        const auto result =
            MetafileRenderer().Render(bytes, k, QSize(std::atoi(argv[5]), std::atoi(argv[6])));
        std::printf("%s, %.1f ms\n", OutcomeName(result.outcome), clock.nsecsElapsed() / 1e6);
        if (!result.image.isNull())
            result.image.save(QString::fromLocal8Bit(argv[4]));
        return result.outcome == MetafileRenderer::Outcome::Failed ? 1 : 0;
    }
#ifdef LABDESK_BENCH_SVG
    if (argc == 6 && std::strcmp(argv[1], "svg") == 0) {
        QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
        if (!svg.isValid())
            return 1;
        QImage image(std::atoi(argv[4]), std::atoi(argv[5]), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            svg.render(&painter);
        }
        return image.save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
#endif
    if (argc == 2 && std::strcmp(argv[1], "model") == 0) {
        Model();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "hostile") == 0) {
        for (const auto& [name, bytes] : Hostile()) {
            QElapsedTimer clock;
            clock.start();
            const auto result = MetafileRenderer().Render(bytes, PictureKind::Wmf, {800, 600});
            std::printf("%-48s %7.0f ms  %s  (%lld bytes)\n", name, clock.nsecsElapsed() / 1e6,
                        OutcomeName(result.outcome), static_cast<long long>(bytes.size()));
        }
        for (const auto& [name, bytes] : HostilePict()) {
            QElapsedTimer clock;
            clock.start();
            const auto result = MetafileRenderer().Render(bytes, PictureKind::Pict, {4000, 4000});
            std::printf("%-48s %7.0f ms  %s  (%lld bytes, at 4000 x 4000)\n", name,
                        clock.nsecsElapsed() / 1e6, OutcomeName(result.outcome),
                        static_cast<long long>(bytes.size()));
        }
        return 0;
    }
    std::fprintf(stderr, "usage: see the top of MetafileBench.cpp\n");
    return 2;
}
