// The metafile player: our fixtures (tests/data/metafile, written by make_fixtures.py)
// rendered and sampled, bitmaps of every layout, cut and hostile input, and the limits.
#include "GuiTestEnvironment.h"

#include "metafile/DibDecoder.h"
#include "metafile/DrawingCost.h"
#include "metafile/MetafileRenderer.h"
#include "metafile/PictureClip.h"
#include "metafile/RenderBudget.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <gtest/gtest.h>
#include <memory>

namespace {

[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment("metafile_renderer_test"));

QByteArray Fixture(const char* name) {
    QFile f(QStringLiteral(LABDESK_TEST_DATA "/metafile/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

constexpr QRgb kNothing = 0; // transparent: nothing drawn there
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00A000, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
               kBlack = 0xFF000000, kPurple = 0xFF800080, kOrange = 0xFFFF8000;

struct Sample {
    int x, y;
    QRgb colour;
};

struct RenderCase {
    const char* name;
    const char* fixture;
    PictureKind kind;
    QSize size;
    std::vector<Sample> samples;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.name;
}

class Rendering : public ::testing::TestWithParam<RenderCase> {};

// Each colour within a little of the expected one: edges are antialiased, bitmaps scaled
// smoothly.
TEST_P(Rendering, SampledPixels) {
    const RenderCase& c = GetParam();
    const auto result = MetafileRenderer().Render(Fixture(c.fixture), c.kind, c.size);
    ASSERT_EQ(result.outcome, MetafileRenderer::Outcome::Complete);
    ASSERT_EQ(result.image.size(), c.size);
    const QImage image = result.image.convertToFormat(QImage::Format_ARGB32);
    for (const Sample& s : c.samples) {
        const QRgb got = image.pixel(s.x, s.y);
        // Where nothing should show only the alpha counts: a nearly clear pixel may carry any
        // colour.
        const int d = qAlpha(s.colour) == 0 ? qAlpha(got)
                                            : std::max({std::abs(qRed(got) - qRed(s.colour)),
                                                        std::abs(qGreen(got) - qGreen(s.colour)),
                                                        std::abs(qBlue(got) - qBlue(s.colour)),
                                                        std::abs(qAlpha(got) - qAlpha(s.colour))});
        EXPECT_LE(d, 24) << c.name << " at " << s.x << "," << s.y << ": " << std::hex << got
                         << " for " << s.colour;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Rendering,
    ::testing::Values(
        // The window fills the picture: the left half red, an ellipse on the right, a line
        // along the bottom drawn with the pen made in the slot the red brush freed.
        RenderCase{"wmf",
                   "shapes.wmf",
                   PictureKind::Wmf,
                   {200, 100},
                   {{50, 50, kRed},
                    {150, 50, kBlue},
                    {104, 4, kNothing},
                    {150, 96, kBlack},
                    {20, 96, kBlack}}},
        // Stretched to another shape, the window still fills it.
        RenderCase{"wmf stretched",
                   "shapes.wmf",
                   PictureKind::Wmf,
                   {400, 50},
                   {{100, 20, kRed}, {300, 20, kBlue}, {205, 3, kNothing}}},
        // The placeable header's box, filled by a 2 x 2 bitmap (rows stored bottom first).
        RenderCase{"wmf bitmap",
                   "placeable.wmf",
                   PictureKind::Wmf,
                   {96, 96},
                   {{10, 10, kRed}, {86, 10, kGreen}, {10, 86, kBlue}, {86, 86, kYellow}}},
        // The frame fills the picture; a world transform moves the triangle; a path is
        // stroked over the rectangle.
        RenderCase{"emf",
                   "shapes.emf",
                   PictureKind::Emf,
                   {192, 96},
                   {{48, 48, kGreen},
                    {144, 70, kBlue},
                    {100, 20, kNothing},
                    {48, 4, kRed},
                    {150, 4, kRed}}},
        RenderCase{"emf halved",
                   "shapes.emf",
                   PictureKind::Emf,
                   {96, 48},
                   {{24, 24, kGreen}, {72, 35, kBlue}, {50, 10, kNothing}}},
        // Dual EMF+: the EMF+ records draw, the EMF ones are the stand-in for readers
        // without EMF+ ...
        RenderCase{"emf+", "plus.emf", PictureKind::Emf, {192, 96}, {{96, 48, kPurple}}},
        // ... unless EMF+ holds a record the player does not draw: then EMF shows it whole.
        RenderCase{"emf+ unknown record",
                   "plus_unknown.emf",
                   PictureKind::Emf,
                   {192, 96},
                   {{96, 48, kOrange}}},
        // Transfers that leave parts of their squares clear: the paper shows there, not
        // black. ALPHABLEND with the bitmap's alpha; a mask by SRCAND then the image by
        // SRCPAINT; MASKBLT keeping the destination where its mask is 0; TRANSPARENTBLT
        // leaving magenta out; PLGBLT turning a red-then-blue row a quarter clockwise.
        RenderCase{"emf transfers",
                   "blits.emf",
                   PictureKind::Emf,
                   {192, 96},
                   {{12, 12, kRed},
                    {36, 12, kNothing},
                    {12, 36, kBlue},
                    {36, 36, kNothing},
                    {60, 12, kGreen},
                    {84, 12, kNothing},
                    {60, 36, kNothing},
                    {84, 36, kYellow},
                    {108, 12, kRed},
                    {132, 12, kNothing},
                    {108, 36, kNothing},
                    {132, 36, kRed},
                    {156, 12, kNothing},
                    {180, 12, kBlue},
                    {156, 36, kBlue},
                    {180, 36, kNothing},
                    {24, 60, kRed},
                    {24, 84, kBlue},
                    {72, 72, kNothing}}},
        // An icon by a 1-bit mask with SRCPAINT then the image with SRCAND, and a 1-bit
        // label by SRCAND: black text where its bits are 0, the paper where they are 1.
        RenderCase{"wmf masks",
                   "masks.wmf",
                   PictureKind::Wmf,
                   {200, 100},
                   {{25, 25, kRed},
                    {75, 25, kNothing},
                    {25, 75, kNothing},
                    {75, 75, kBlue},
                    {125, 25, kBlack},
                    {175, 25, kNothing},
                    {125, 75, kNothing},
                    {175, 75, kBlack}}},
        // Region records: FILLRGN of an L with a brush object, PAINTRGN with the selected
        // brush, FRAMERGN four pixels wide, INVERTRGN over half a black square.
        RenderCase{"emf regions",
                   "regions.emf",
                   PictureKind::Emf,
                   {192, 96},
                   {{12, 12, kRed},
                    {12, 36, kRed},
                    {36, 36, kNothing},
                    {72, 24, kBlue},
                    {98, 24, kGreen},
                    {120, 24, kNothing},
                    {150, 24, 0xFFFFFFFF},
                    {180, 24, kBlack},
                    {96, 72, kNothing}}},
        // QuickDraw, version 2: a painted rectangle and oval, a line of a two-point pen;
        // an indexed PackBitsRect and a direct DirectBitsRect packed by component.
        RenderCase{"pict v2",
                   "shapes2.pict",
                   PictureKind::Pict,
                   {200, 200},
                   {{50, 50, kRed},
                    {150, 50, kBlue},
                    {100, 20, kNothing},
                    {100, 98, kBlack},
                    {25, 125, kRed},
                    {75, 125, kGreen},
                    {25, 175, kBlue},
                    {75, 175, kYellow},
                    {125, 125, kYellow},
                    {175, 125, kRed},
                    {125, 175, kGreen},
                    {175, 175, kBlue}}},
        // Version 1, shown at twice its size: a frame two points thick inside its rectangle.
        RenderCase{"pict v1",
                   "text1.pict",
                   PictureKind::Pict,
                   {200, 100},
                   {{102, 50, kBlack}, {197, 50, kBlack}, {150, 50, kNothing}, {150, 2, kBlack}}},
        // EMF+ curves: a Bézier arch, a cardinal curve through its middle point, a pie from
        // 3 o'clock clockwise to 6.
        RenderCase{"emf+ curves",
                   "plus_curves.emf",
                   PictureKind::Emf,
                   {192, 96},
                   {{45, 27, kBlack},
                    {45, 50, kNothing},
                    {48, 60, kBlack},
                    {165, 65, kRed},
                    {125, 25, kNothing}}},
        // EMF+ images: 32-bit ARGB pixels by DrawImage (a clear quadrant stays clear), a PNG
        // by DrawImagePoints.
        RenderCase{"emf+ images",
                   "plus_image.emf",
                   PictureKind::Emf,
                   {192, 96},
                   {{12, 12, kRed},
                    {84, 12, kNothing},
                    {12, 84, kBlue},
                    {84, 84, kGreen},
                    {110, 48, kYellow},
                    {180, 48, kPurple}}},
        RenderCase{"dib",
                   "quadrants.dib",
                   PictureKind::Dib,
                   {2, 2},
                   {{0, 0, kRed}, {1, 0, kGreen}, {0, 1, kBlue}, {1, 1, kYellow}}}));

// TEXTOUT puts "Hi" with its top left at (10, 40), in white over the red half.
TEST(MetafileText, DrawnWhereTheRecordPutsIt) {
    const QImage image = MetafileRenderer()
                             .Render(Fixture("shapes.wmf"), PictureKind::Wmf, {200, 100})
                             .image.convertToFormat(QImage::Format_ARGB32);
    int inside = 0, outside = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 100; ++x) {
            const QRgb p = image.pixel(x, y);
            const bool light = qGreen(p) > 128; // white or nearly: red has no green
            (x >= 10 && x < 40 && y >= 40 && y < 60 ? inside : outside) += light;
        }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

// Chart axis labels: "HHH" turned a quarter counter-clockwise from (40, 90), running up with
// the letters' tops to the left, and a quarter clockwise from (160, 10), running down. Each
// lies in its band beside its reference point, and nothing lies elsewhere.
TEST(MetafileText, TurnedByTheFontsEscapement) {
    const QImage image = MetafileRenderer()
                             .Render(Fixture("rotated.wmf"), PictureKind::Wmf, {200, 100})
                             .image.convertToFormat(QImage::Format_ARGB32);
    const QRect up(20, 25, 24, 67), down(156, 8, 24, 67);
    int inUp = 0, inDown = 0, elsewhere = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) < 128)
                continue;
            (up.contains(x, y) ? inUp : down.contains(x, y) ? inDown : elsewhere) += 1;
        }
    EXPECT_GT(inUp, 60);
    EXPECT_GT(inDown, 60);
    EXPECT_EQ(elsewhere, 0);
}

// PS_DOT and PS_DASH as GDI draws them: a thin pen's dots three pixels on and three off,
// dashes eighteen on and six off, black rather than antialiased into grey; also when the
// picture is shown at half size, where the dashed pen is half a pixel wide.
TEST(MetafilePens, DotsAndDashesShowAsGdiDrawsThem) {
    for (const QSize size : {QSize(100, 20), QSize(50, 10)}) {
        const QImage image = MetafileRenderer()
                                 .Render(Fixture("dotted.wmf"), PictureKind::Wmf, size)
                                 .image.convertToFormat(QImage::Format_ARGB32);
        // The columns in which a line's rows hold a black pixel.
        const auto inked = [&](int fromRow, int toRow) {
            int columns = 0;
            for (int x = 0; x < image.width(); ++x) {
                bool dark = false;
                for (int y = fromRow; y <= toRow; ++y) {
                    const QRgb p = image.pixel(x, y);
                    dark = dark || (qAlpha(p) > 200 && qGray(p) < 60);
                }
                columns += dark;
            }
            return double(columns) / image.width();
        };
        const int h = size.height();
        const double dots = inked(h / 4 - 1, h / 4 + 1),
                     dashes = inked(3 * h / 4 - 1, 3 * h / 4 + 1);
        EXPECT_NEAR(dots, 0.5, 0.1) << size.width();
        EXPECT_NEAR(dashes, 0.75, 0.1) << size.width();
    }
}

// "Hi" in Helvetica 20 points, its baseline at (10, 35) points: shown at twice the size, its
// ink lies right of x = 20 and above y = 70, the letters' height up from there.
TEST(MetafileText, QuickDrawTextOnItsBaseline) {
    const QImage image = MetafileRenderer()
                             .Render(Fixture("text1.pict"), PictureKind::Pict, {200, 100})
                             .image.convertToFormat(QImage::Format_ARGB32);
    const QRect letters(18, 30, 60, 44);
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 98; ++x)
            if (qAlpha(image.pixel(x, y)) >= 128)
                (letters.contains(x, y) ? inside : outside) += 1;
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST(MetafileSizes, WhatThePicturesSayOfThemselves) {
    EXPECT_EQ(MetafileRenderer::NaturalSize(Fixture("placeable.wmf"), PictureKind::Wmf),
              QSizeF(96, 96));
    EXPECT_EQ(MetafileRenderer::NaturalSize(Fixture("shapes.emf"), PictureKind::Emf),
              QSizeF(192, 96));
    EXPECT_EQ(MetafileRenderer::NaturalSize(Fixture("quadrants.dib"), PictureKind::Dib),
              QSizeF(2, 2));
    // QuickDraw's points at 72 an inch.
    EXPECT_EQ(MetafileRenderer::NaturalSize(Fixture("text1.pict"), PictureKind::Pict),
              QSizeF(100, 50) * (96.0 / 72));
    // A metafile without the placeable header gives no size: the document must.
    EXPECT_TRUE(MetafileRenderer::NaturalSize(Fixture("shapes.wmf"), PictureKind::Wmf).isEmpty());
    DeviceBitmapInfo info;
    info.width = 4;
    info.height = 2;
    EXPECT_EQ(MetafileRenderer::NaturalSize({}, PictureKind::DeviceBitmap, info), QSizeF(4, 2));
}

// A packed DIB: a BITMAPINFOHEADER, the colour table, the bits.
QByteArray Dib(int width, int height, int bits, uint32_t compression,
               const std::vector<uint32_t>& table, const QByteArray& pixels) {
    QByteArray out(40, '\0');
    auto put32 = [&](int at, uint32_t v) { qToLittleEndian(v, out.data() + at); };
    auto put16 = [&](int at, uint16_t v) { qToLittleEndian(v, out.data() + at); };
    put32(0, 40);
    put32(4, uint32_t(width));
    put32(8, uint32_t(height));
    put16(12, 1);
    put16(14, uint16_t(bits));
    put32(16, compression);
    put32(32, uint32_t(compression == 3 ? 0 : table.size()));
    for (uint32_t v : table) {
        char entry[4];
        qToLittleEndian(v, entry);
        out.append(entry, 4);
    }
    return out + pixels;
}

struct DibCase {
    const char* name;
    QByteArray dib;
    std::vector<QRgb> topRow; // empty: must not decode
};

void PrintTo(const DibCase& c, std::ostream* os) {
    *os << c.name;
}

class DibLayouts : public ::testing::TestWithParam<DibCase> {};

TEST_P(DibLayouts, TopRowOrRefusal) {
    const DibCase& c = GetParam();
    const QImage image = DibDecoder(1 << 20).DecodePacked(c.dib);
    if (c.topRow.empty()) {
        EXPECT_TRUE(image.isNull()) << c.name;
        return;
    }
    ASSERT_FALSE(image.isNull()) << c.name;
    ASSERT_EQ(image.width(), int(c.topRow.size()));
    for (int x = 0; x < image.width(); ++x)
        EXPECT_EQ(image.pixel(x, 0), c.topRow[size_t(x)]) << c.name << " x=" << x;
}

const uint32_t kBlueEntry = 0x0000FF, kRedEntry = 0xFF0000; // colour table: B, G, R, 0

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, DibLayouts,
    ::testing::Values(
        // 3 x 2, 1 bit: rows padded to 4 bytes, the bottom row first.
        DibCase{"1 bit",
                Dib(3, 2, 1, 0, {kBlueEntry, kRedEntry},
                    QByteArray("\x00\x00\x00\x00\xA0\x00\x00\x00", 8)),
                {0xFFFF0000, 0xFF0000FF, 0xFFFF0000}},
        DibCase{"4 bit",
                Dib(2, 1, 4, 0, {kBlueEntry, kRedEntry}, QByteArray("\x10\0\0\0", 4)),
                {0xFFFF0000, 0xFF0000FF}},
        // A negative height: the top row first.
        DibCase{"8 bit top-down",
                Dib(2, -2, 8, 0, {kBlueEntry, kRedEntry},
                    QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00", 8)),
                {0xFFFF0000, 0xFF0000FF}},
        DibCase{"16 bit 555", Dib(1, 1, 16, 0, {}, QByteArray("\x00\x7C\0\0", 4)), {0xFFFF0000}},
        DibCase{"32 bit bit fields",
                Dib(1, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000},
                    QByteArray("\xFF\x00\x00\x00", 4)),
                {0xFFFF0000}},
        // RLE8: a run of two index-1 pixels, end of line, end of bitmap.
        DibCase{"rle8",
                Dib(2, 1, 8, 1, {kBlueEntry, kRedEntry}, QByteArray("\x02\x01\x00\x00\x00\x01", 6)),
                {0xFFFF0000, 0xFFFF0000}},
        DibCase{"bits cut short", Dib(4, 4, 24, 0, {}, QByteArray(20, '\0')), {}},
        DibCase{"palette cut short", Dib(1, 1, 8, 0, {kBlueEntry}, QByteArray()).left(44), {}},
        DibCase{
            "past the pixel limit", Dib(1 << 15, 1 << 15, 1, 0, {0, 0}, QByteArray(16, '\0')), {}},
        DibCase{"bit count 7", Dib(1, 1, 7, 0, {}, QByteArray(4, '\0')), {}},
        DibCase{"jpeg inside", Dib(1, 1, 0, 4, {}, QByteArray(4, '\0')), {}}));

TEST(DeviceBitmaps, MonochromeRowsFromTheTop) {
    DeviceBitmapInfo info;
    info.width = 4;
    info.height = 2;
    info.widthBytes = 2;
    const auto result = MetafileRenderer().Render(QByteArray("\xA0\x00\x50\x00", 4),
                                                  PictureKind::DeviceBitmap, {4, 2}, info);
    ASSERT_EQ(result.outcome, MetafileRenderer::Outcome::Complete);
    const QImage& image = result.image;
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFF);
    EXPECT_EQ(image.pixel(1, 0), 0xFF000000);
    EXPECT_EQ(image.pixel(1, 1), 0xFFFFFFFF);
    info.widthBytes = 1; // one byte holds a row of four one-bit pixels
    EXPECT_EQ(MetafileRenderer()
                  .Render(QByteArray(2, '\0'), PictureKind::DeviceBitmap, {4, 2}, info)
                  .outcome,
              MetafileRenderer::Outcome::Complete);
    info.bitsPerPixel = 8; // no palette to read it with
    EXPECT_EQ(MetafileRenderer()
                  .Render(QByteArray(8, '\0'), PictureKind::DeviceBitmap, {4, 2}, info)
                  .outcome,
              MetafileRenderer::Outcome::Failed);
}

// Every prefix of every fixture, and each with its record sizes and counts made hostile,
// renders at the size asked or is refused: nothing reads past the bytes or runs away. Every
// record takes at least 6 bytes (a WMF record's size and function; EMF and EMF+ records are
// larger; a QuickDraw opcode at least one), so a player that counts more has looped.
TEST(HostileInput, CutAndCorruptedFixturesStayInBounds) {
    const MetafileRenderer renderer;
    const QSize size(64, 32);
    int drawn = 0;
    const auto check = [&](const QByteArray& bytes, PictureKind kind, const char* what) {
        const auto result = renderer.Render(bytes, kind, size);
        if (result.outcome == MetafileRenderer::Outcome::Failed) {
            EXPECT_TRUE(result.image.isNull()) << what;
            return;
        }
        ++drawn;
        EXPECT_EQ(result.image.size(), size) << what;
        EXPECT_LE(result.records, bytes.size() / (kind == PictureKind::Pict ? 1 : 6) + 1) << what;
        EXPECT_LE(result.cost, MetafileLimits{}.maxDrawingCost) << what;
        EXPECT_EQ(result.outcome, MetafileRenderer::Outcome::Complete) << what;
    };
    for (const char* name : {"shapes.wmf", "placeable.wmf", "shapes.emf", "plus.emf", "blits.emf",
                             "masks.wmf", "shapes2.pict", "text1.pict"}) {
        const QByteArray whole = Fixture(name);
        const QByteArray n(name);
        const PictureKind kind = n.endsWith(".wmf")    ? PictureKind::Wmf
                                 : n.endsWith(".pict") ? PictureKind::Pict
                                                       : PictureKind::Emf;
        for (qsizetype n = 0; n < whole.size(); ++n)
            check(whole.left(n), kind, name);
        for (qsizetype at = 0; at + 4 <= whole.size(); at += 2) {
            for (uint32_t v : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x00010000u}) {
                QByteArray bad = whole;
                qToLittleEndian(v, bad.data() + at);
                check(bad, kind, name);
            }
        }
    }
    EXPECT_GT(drawn, 100); // most of the damaged copies still play
}

// Pictures whose single records once took seconds or gigabytes at the sizes documents show
// them at (the inputs longer fuzzing found, and two built the same way): each plays to its
// end, the costly record left out by the cost model rather than drawn, and the decoded
// bitmaps stay within the picture's share.
TEST(CostlyRecords, BoundedByTheirCostNotByTheClock) {
    const MetafileLimits limits;
    const struct {
        const char* fixture;
        PictureKind kind;
        QSize size;
    } cases[] = {
        {"costly-stroke.emf", PictureKind::Emf, {4000, 4000}}, // 50 points, a 1.6 px pen
        {"costly-fill.emf", PictureKind::Emf, {4000, 4000}},   // 48 points across the picture
        {"costly-clip.emf", PictureKind::Emf, {2000, 2000}},   // a clip path of 300 points
        {"costly-text.emf", PictureKind::Emf, {1000, 500}},    // 2000 glyphs, huge and stacked
        {"costly-brushes.wmf", PictureKind::Wmf, {800, 800}},  // 400 brushes of 16 M pixels
    };
    for (const auto& c : cases) {
        const auto result = MetafileRenderer(limits).Render(Fixture(c.fixture), c.kind, c.size);
        EXPECT_EQ(result.outcome, MetafileRenderer::Outcome::Complete) << c.fixture;
        EXPECT_EQ(result.image.size(), c.size) << c.fixture;
        EXPECT_LE(result.cost, DrawingCost::kMaxShapeCost) << c.fixture;
        EXPECT_LE(result.bitmapPixels, limits.maxPicturePixelsDecoded) << c.fixture;
    }
    // A picture that draws more than its budget stops, with what was drawn, and says so.
    MetafileLimits tight;
    tight.maxDrawingCost = 100;
    const auto stopped =
        MetafileRenderer(tight).Render(Fixture("shapes.emf"), PictureKind::Emf, {192, 96});
    EXPECT_EQ(stopped.outcome, MetafileRenderer::Outcome::Stopped);
    EXPECT_LE(stopped.cost, tight.maxDrawingCost);
}

// A shape reaching far past the picture is filled, and a clip set, as its part near the
// picture (Qt's antialiased rasteriser walks every row its edges cross, drawn or not): the
// pixels are those of the whole shape, under either fill rule and a turned mapping, and the
// part stays within a picture's size of the picture.
TEST(FarReach, FillsAndClipsTakeTheirPartNearThePicture) {
    const QSize picture(64, 48);
    QPainterPath sliver; // the record that once took seconds, in small
    sliver.moveTo(32, 0);
    sliver.lineTo(-20000, -150000);
    sliver.lineTo(-20000, 150000);
    QPainterPath star(QPointF(32, -90000)); // crosses itself: the rule decides its middle
    for (int i = 1; i <= 5; ++i) {
        const double a = i * 4 * M_PI / 5;
        star.lineTo(32 + 90000 * std::sin(a), 24 - 90000 * std::cos(a));
    }
    QPainterPath inside;
    inside.addEllipse(QRectF(4, 4, 50, 30));
    QTransform turned;
    turned.translate(32, 24).rotate(30).scale(3, 0.5).translate(-32, -24);
    const struct {
        const char* name;
        QPainterPath shape;
        Qt::FillRule rule;
        QTransform transform;
        bool shows; // whether the picture shows any of it
    } cases[] = {
        {"sliver", sliver, Qt::OddEvenFill, {}, true},
        {"star, odd-even", star, Qt::OddEvenFill, {}, false}, // the picture is in its middle
        {"star, winding", star, Qt::WindingFill, {}, true},
        {"sliver, turned", sliver, Qt::WindingFill, turned, true},
        {"inside", inside, Qt::OddEvenFill, {}, true},
    };
    const auto filled = [&](const QPainterPath& shape, const QTransform& t) {
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t);
        p.fillPath(shape, QColor(kBlue));
        return image;
    };
    for (auto c : cases) {
        c.shape.setFillRule(c.rule);
        const QPainterPath near = DrawingCost::NearPicture(c.shape, c.transform, picture);
        EXPECT_EQ(near.fillRule(), c.rule) << c.name;
        const QRectF band(-64, -48, 3 * 64, 3 * 48);
        EXPECT_TRUE(band.contains(c.transform.map(near).boundingRect().adjusted(1, 1, -1, -1)))
            << c.name;
        if (QByteArray(c.name) == "inside") {
            EXPECT_EQ(near, c.shape);
        }
        const QImage whole = filled(c.shape, c.transform), part = filled(near, c.transform);
        int differing = 0, blue = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb a = whole.pixel(x, y), b = part.pixel(x, y);
                differing += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qBlue(a) - qBlue(b)) > 2;
                blue += a == kBlue;
            }
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_EQ(blue > 100, c.shows) << c.name << ": " << blue << " blue";
    }
    const QTransform flat(1, 0, 0, 0, 0, 0); // everything on one line: nothing to fill
    EXPECT_TRUE(DrawingCost::NearPicture(sliver, flat, picture).isEmpty());

    const auto clipped = [&](bool ours, QRectF* reach) {
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        RenderBudget budget{MetafileLimits{}};
        if (ours)
            PictureClip::Apply(p, sliver, picture, budget);
        else
            p.setClipPath(sliver);
        *reach = p.clipBoundingRect();
        p.fillRect(QRect(QPoint(0, 0), picture), QColor(kBlue));
        return image;
    };
    QRectF reach, wholeReach;
    const QImage apart = clipped(true, &reach), whole = clipped(false, &wholeReach);
    EXPECT_TRUE(QRectF(-64, -48, 3 * 64, 3 * 48).contains(reach));
    EXPECT_FALSE(QRectF(-64, -48, 3 * 64, 3 * 48).contains(wholeReach));
    int differing = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            differing += std::abs(qBlue(apart.pixel(x, y)) - qBlue(whole.pixel(x, y))) > 2 ||
                         std::abs(qRed(apart.pixel(x, y)) - qRed(whole.pixel(x, y))) > 2;
    EXPECT_EQ(differing, 0);
    EXPECT_NE(apart.pixel(2, 24), apart.pixel(62, 24)); // the clip does cut the picture
}

// A metafile that loops over many records: the record limit ends it, with what was drawn.
TEST(Limits, RecordsPixelsAndSize) {
    QByteArray wmf = Fixture("shapes.wmf");
    const QByteArray rectangle("\x07\x00\x00\x00\x1B\x04\x64\x00\x64\x00\x00\x00\x00\x00", 14);
    QByteArray many = wmf.left(wmf.size() - 6); // without META_EOF
    for (int i = 0; i < 5000; ++i)
        many += rectangle;
    MetafileLimits limits;
    limits.maxRecords = 1000;
    const auto stopped = MetafileRenderer(limits).Render(many, PictureKind::Wmf, {200, 100});
    EXPECT_EQ(stopped.outcome, MetafileRenderer::Outcome::Stopped);
    EXPECT_FALSE(stopped.image.isNull());

    limits = MetafileLimits{};
    limits.maxPixels = 100 * 100;
    EXPECT_EQ(MetafileRenderer(limits).Render(wmf, PictureKind::Wmf, {101, 100}).outcome,
              MetafileRenderer::Outcome::Failed);
    EXPECT_EQ(MetafileRenderer(limits).Render(wmf, PictureKind::Wmf, {100, 100}).outcome,
              MetafileRenderer::Outcome::Complete);
    EXPECT_EQ(MetafileRenderer().Render(wmf, PictureKind::Wmf, {0, 10}).outcome,
              MetafileRenderer::Outcome::Failed);
    // A polygon whose thousands of points zigzag across the whole picture would take the
    // rasteriser seconds: it is left unfilled. Its first few points, filled, show the same
    // records draw otherwise.
    auto zigzag = [&](int points) {
        // The header, the mapping, the red brush and the null pen made and selected.
        const QByteArray records = wmf.left(18 + 8 + 10 + 10 + 14 + 16 + 8 + 8);
        QByteArray polygon;
        auto put16 = [&](int v) {
            char b[2];
            qToLittleEndian(int16_t(v), b);
            polygon.append(b, 2);
        };
        put16(points);
        for (int i = 0; i < points; ++i) {
            put16(i % 2 ? 200 : i * 200 / points);
            put16(i % 2 ? i * 100 / points : 0);
        }
        QByteArray record(4, '\0');
        qToLittleEndian(uint32_t(3 + polygon.size() / 2), record.data());
        record += QByteArray("\x24\x03", 2) + polygon;
        return records + record + QByteArray("\x03\x00\x00\x00\x00\x00", 6);
    };
    for (auto [points, filled] : {std::pair{16000, false}, std::pair{6, true}}) {
        const QImage image = MetafileRenderer()
                                 .Render(zigzag(points), PictureKind::Wmf, {200, 100})
                                 .image.convertToFormat(QImage::Format_ARGB32);
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixel(x, y) == kRed;
        EXPECT_EQ(red > 100, filled) << points << " points, " << red << " red";
    }

    // Not what it claims to be.
    EXPECT_EQ(MetafileRenderer().Render(wmf, PictureKind::Emf, {10, 10}).outcome,
              MetafileRenderer::Outcome::Failed);
}

} // namespace
