#include "jpeg/JpegDecoder.h"
#include "JpegFixtures.h"
#include "jpeg/EJPEGException.h"
#include "jpeg/JpegMessage.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

std::string Str(const QString& s) {
    return s.toStdString();
}

// --- Message formatting -----------------------------------------------------------------

struct MessageCase {
    const char* name;
    const char* format;
    std::vector<int> numbers;
    const char* text;
    const char* expected;
};
void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegMessageFormat : public testing::TestWithParam<MessageCase> {};

TEST_P(JpegMessageFormat, RewritesTheLibraryTemplate) {
    const MessageCase& c = GetParam();
    int numbers[8] = {};
    std::copy(c.numbers.begin(), c.numbers.end(), numbers);
    EXPECT_EQ(Str(FormatJpegMessage(c.format, numbers, c.text)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, JpegMessageFormat,
    testing::Values(
        MessageCase{"HexBytes",
                    "Not a JPEG file: starts with 0x%02x 0x%02x",
                    {0x42, 0x4D},
                    "",
                    "Not a JPEG file: starts with $42 $4D"},
        MessageCase{"WidthPadsWithBlanks",
                    "Not a JPEG file: starts with 0x%02x 0x%02x",
                    {0, 10},
                    "",
                    "Not a JPEG file: starts with $ 0 $ A"},
        MessageCase{"HexWithoutWidth", "Bogus DAC value 0x%x", {0xab}, "", "Bogus DAC value $AB"},
        MessageCase{"WideHex", "flags 0x%04x 0x%04x", {0x1f, 0x8000}, "", "flags $  1F $8000"},
        MessageCase{"DecimalWidth",
                    "Warning: unknown JFIF revision number %d.%02d",
                    {1, 5},
                    "",
                    "Warning: unknown JFIF revision number 1. 5"},
        MessageCase{"UnsignedThenHex",
                    "Corrupt JPEG data: %u extraneous bytes before marker 0x%02x",
                    {3, 0xd9},
                    "",
                    "Corrupt JPEG data: 3 extraneous bytes before marker $D9"},
        MessageCase{"NegativeDecimal", "Bogus message code %d", {-7}, "", "Bogus message code -7"},
        MessageCase{"Character", "ratio %d:%d, %c", {2, 1, 'h'}, "", "ratio 2:1, h"},
        MessageCase{"String",
                    "Failed to create temporary file %s",
                    {},
                    "/tmp/x",
                    "Failed to create temporary file /tmp/x"},
        MessageCase{"PercentAndPlainZeroX", "100%% 0x in text", {}, "", "100% 0x in text"},
        MessageCase{"LeftAligned", "[%-4d]", {7}, "", "[7   ]"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Decoding against djpeg ---------------------------------------------------------------

// The 8-bit BMP that djpeg writes: palette and pixel indices, rows top to bottom.
struct IndexedBitmap {
    int width = 0;
    int height = 0;
    std::vector<QRgb> palette;
    std::vector<uchar> pixels;
};

IndexedBitmap ParseBmp(const QByteArray& bmp) {
    IndexedBitmap b;
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bmp.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bmp.constData() + at); };
    if (bmp.size() < 54 || !bmp.startsWith("BM") || u16(28) != 8 || u32(30) != 0)
        return b;
    const quint32 dataOffset = u32(10);
    const quint32 headerSize = u32(14);
    b.width = static_cast<int>(u32(18));
    b.height = static_cast<int>(u32(22));
    const quint32 used = u32(46) != 0 ? u32(46) : 256;
    for (quint32 i = 0; i < used; ++i) {
        const auto* e = reinterpret_cast<const uchar*>(bmp.constData()) + 14 + headerSize + 4 * i;
        b.palette.push_back(qRgb(e[2], e[1], e[0]));
    }
    const int stride = (b.width + 3) & ~3;
    b.pixels.resize(static_cast<size_t>(b.width) * b.height);
    for (int y = 0; y < b.height; ++y) {
        const char* row =
            bmp.constData() + dataOffset + static_cast<qsizetype>(b.height - 1 - y) * stride;
        std::copy(row, row + b.width, b.pixels.begin() + static_cast<qsizetype>(y) * b.width);
    }
    return b;
}

IndexedBitmap RunDjpeg(const QByteArray& jpeg, const QStringList& options) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.jpg");
    const QString out = dir.filePath("out.bmp");
    QFile f(in);
    if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size())
        return {};
    f.close();
    QProcess djpeg;
    djpeg.start("djpeg", options + QStringList{"-bmp", "-outfile", out, in});
    if (!djpeg.waitForFinished(60000) || djpeg.exitCode() != 0)
        return {};
    QFile r(out);
    if (!r.open(QIODevice::ReadOnly))
        return {};
    return ParseBmp(r.readAll());
}

struct DecodeCase {
    const char* name;
    FixturePicture picture;
    std::function<void(TJPEGSettings&)> settings;
    QStringList djpegOptions;
};
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

const QStringList kDefaultOptions{"-colors", "256", "-dither", "fs", "-dct", "int"};

class JpegDecodeMatchesDjpeg : public testing::TestWithParam<DecodeCase> {};

TEST_P(JpegDecodeMatchesDjpeg, PaletteAndPixelsAreTheSame) {
    const DecodeCase& c = GetParam();
    const QByteArray jpeg = CompressPicture(c.picture);
    TJPEGSettings settings;
    if (c.settings)
        c.settings(settings);
    const QImage picture = DecodeJpeg(jpeg, settings);
    const IndexedBitmap expected = RunDjpeg(jpeg, c.djpegOptions);
    ASSERT_EQ(expected.width, c.picture.width) << "djpeg did not write an 8-bit BMP";

    ASSERT_EQ(picture.format(), QImage::Format_Indexed8);
    ASSERT_EQ(picture.width(), c.picture.width);
    ASSERT_EQ(picture.height(), c.picture.height);
    ASSERT_EQ(picture.colorCount(), 256);
    ASSERT_EQ(expected.palette.size(), 256u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(picture.color(i), expected.palette[i]) << "palette entry " << i;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        const uchar* want = expected.pixels.data() + static_cast<size_t>(y) * picture.width();
        ASSERT_TRUE(std::equal(row, row + picture.width(), want)) << "row " << y;
    }
}

auto Colour(int w, int h) {
    return FixturePicture{w, h};
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegDecodeMatchesDjpeg,
    testing::Values(
        DecodeCase{"Colour200x150", Colour(200, 150), {}, kDefaultOptions},
        DecodeCase{"Colour500x600", Colour(500, 600), {}, kDefaultOptions},
        DecodeCase{"OddSize37x23", Colour(37, 23), {}, kDefaultOptions},
        DecodeCase{"Progressive",
                   {120, 90, FixtureColour::Colour, FixtureCoding::Progressive},
                   {},
                   kDefaultOptions},
        DecodeCase{"FullChroma",
                   {120, 90, FixtureColour::Colour, FixtureCoding::Baseline, FixtureChroma::Full},
                   {},
                   kDefaultOptions},
        DecodeCase{"Grey", {160, 120, FixtureColour::Grey}, {}, kDefaultOptions},
        DecodeCase{"GreyProgressive",
                   {160, 120, FixtureColour::Grey, FixtureCoding::Progressive},
                   {},
                   kDefaultOptions},
        // The settings other than the program's defaults map to the library as djpeg's do.
        DecodeCase{"OnePass", Colour(120, 90), [](TJPEGSettings& s) { s.OnePass = true; },
                   kDefaultOptions + QStringList{"-onepass"}},
        DecodeCase{"OrderedDither",
                   Colour(120, 90),
                   [](TJPEGSettings& s) { s.Dither = TJPEGDither::Ordered; },
                   {"-colors", "256", "-dither", "ordered", "-dct", "int"}},
        DecodeCase{"NoDither",
                   Colour(120, 90),
                   [](TJPEGSettings& s) { s.Dither = TJPEGDither::None; },
                   {"-colors", "256", "-dither", "none", "-dct", "int"}},
        DecodeCase{"FastDct",
                   Colour(120, 90),
                   [](TJPEGSettings& s) { s.DCTMethod = TJPEGDCTMethod::IFast; },
                   {"-colors", "256", "-dither", "fs", "-dct", "fast"}},
        DecodeCase{"FloatDct",
                   Colour(120, 90),
                   [](TJPEGSettings& s) { s.DCTMethod = TJPEGDCTMethod::Float; },
                   {"-colors", "256", "-dither", "fs", "-dct", "float"}},
        DecodeCase{"NoSmooth", Colour(120, 90), [](TJPEGSettings& s) { s.NoSmooth = true; },
                   kDefaultOptions + QStringList{"-nosmooth"}},
        DecodeCase{"GrayScale", Colour(120, 90), [](TJPEGSettings& s) { s.GrayScale = true; },
                   kDefaultOptions + QStringList{"-grayscale"}},
        DecodeCase{"SixtyFourColours",
                   Colour(120, 90),
                   [](TJPEGSettings& s) { s.NumOfColors = TJPEGColors::_64; },
                   {"-colors", "64", "-dither", "fs", "-dct", "int"}},
        DecodeCase{"FastProcessing",
                   Colour(120, 90),
                   [](TJPEGSettings& s) { s.FastProcessing = true; },
                   {"-colors", "256", "-fast"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecode, GreyPictureHasTheGreyRamp) {
    const QImage picture = DecodeJpeg(CompressPicture({64, 64, FixtureColour::Grey}));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(picture.color(i), qRgb(i, i, i)) << "entry " << i;
}

TEST(JpegDecode, UnusedPaletteEntriesAreBlack) {
    // A flat grey picture needs one colour; the other 255 entries must be black, not left over.
    const QImage picture = DecodeJpeg(AssembleFlatJpeg({40, 24, 3}));
    ASSERT_EQ(picture.colorCount(), 256);
    EXPECT_EQ(picture.pixelIndex(39, 23), 0);
    EXPECT_EQ(qRed(picture.color(0)), qBlue(picture.color(0)));
    EXPECT_GT(qRed(picture.color(0)), 100);
    for (int i = 1; i < 256; ++i)
        ASSERT_EQ(picture.color(i), qRgb(0, 0, 0)) << "entry " << i;
}

TEST(JpegDecode, ThousandScansStillDecode) {
    const QImage picture =
        DecodeJpeg(AssembleFlatJpeg({64, 48, 1, FixtureCoding::Progressive, kJpegMaxScans}));
    EXPECT_EQ(picture.size(), QSize(64, 48));
}

// --- Failures ------------------------------------------------------------------------------

QByteArray BmpFile() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray WithoutTail(QByteArray bytes, int count) {
    bytes.chop(count);
    return bytes;
}

// Four stuffed 0xFF bytes put 32 one-bits in the entropy-coded data: no Huffman code is that
// long. The damage sits near the end, where the library decodes code by code and reports it;
// its fast path, used while a few kilobytes of data remain, takes such a code as zero silently.
QByteArray DamagedHuffmanData() {
    QByteArray jpeg = CompressPicture(Colour(200, 150));
    const qsizetype at = jpeg.size() - 300;
    jpeg.replace(at, 8, QByteArray("\xFF\x00\xFF\x00\xFF\x00\xFF\x00", 8));
    return jpeg;
}

QByteArray JunkBeforeFrameMarker() {
    QByteArray jpeg = CompressPicture(Colour(48, 32));
    jpeg.insert(jpeg.indexOf(QByteArray("\xFF\xC0", 2)), QByteArray("\x01\x02\x03", 3));
    return jpeg;
}

struct FailureCase {
    const char* name;
    std::function<QByteArray()> bytes;
    const char* message;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegDecodeFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(JpegDecodeFailure, RaisesTheMessage) {
    const FailureCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    try {
        DecodeJpeg(bytes);
        FAIL() << "decoded without a failure";
    } catch (const EJPEGException& e) {
        EXPECT_EQ(Str(e.Message()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegDecodeFailure,
    testing::Values(
        FailureCase{"BmpFile", BmpFile, "Not a JPEG file: starts with $42 $4D"},
        FailureCase{"ZeroAndTen", [] { return QByteArray("\x00\x0A\x01\x02", 4); },
                    "Not a JPEG file: starts with $ 0 $ A"},
        FailureCase{"Empty", [] { return QByteArray(); }, "Empty input file"},
        FailureCase{"Truncated", [] { return CompressPicture(Colour(200, 150)).left(2000); },
                    "Premature end of JPEG file"},
        FailureCase{"NoEndMarker", [] { return WithoutTail(CompressPicture(Colour(200, 150)), 2); },
                    "Premature end of JPEG file"},
        FailureCase{"DamagedHuffmanData", DamagedHuffmanData,
                    "Corrupt JPEG data: bad Huffman code"},
        FailureCase{"JunkBeforeFrameMarker", JunkBeforeFrameMarker,
                    "Corrupt JPEG data: 3 extraneous bytes before marker $C0"},
        FailureCase{"TablesOnly", TablesOnlyStream, "JPEG datastream contains no image"},
        FailureCase{"Cmyk",
                    [] {
                        return CompressPicture({32, 32, FixtureColour::Cmyk});
                    },
                    "BMP output must be grayscale or RGB"},
        FailureCase{"Ycck",
                    [] {
                        return CompressPicture({32, 32, FixtureColour::Ycck});
                    },
                    "BMP output must be grayscale or RGB"},
        FailureCase{"TwoChannels",
                    [] {
                        return CompressPicture({32, 32, FixtureColour::TwoChannel});
                    },
                    "BMP output must be grayscale or RGB"},
        // A valid 3 MB file whose two-pass decoding would hold 800 MB and take seconds.
        FailureCase{"Baseline16384Squared",
                    [] {
                        return AssembleFlatJpeg({16384, 16384, 3});
                    },
                    "Picture too large: 16384 x 16384 pixels exceed the limit of 32000000 pixels"},
        FailureCase{"JustOverTheBound",
                    [] {
                        return AssembleFlatJpeg({8000, 4001, 1, FixtureCoding::Progressive});
                    },
                    "Picture too large: 8000 x 4001 pixels exceed the limit of 32000000 pixels"},
        FailureCase{"WiderThanTheLibraryTakes",
                    [] {
                        return AssembleFlatJpeg({65535, 8}).left(200);
                    },
                    "Maximum supported image dimension is 65500 pixels"},
        FailureCase{
            "TooManyScans",
            [] {
                return AssembleFlatJpeg({64, 48, 1, FixtureCoding::Progressive, kJpegMaxScans + 1});
            },
            "Progressive JPEG file has more than 1000 scans"},
        // 100 scans over 25 megapixels: within the scan count, past the scanning bound.
        FailureCase{
            "TooMuchScanning",
            [] {
                return AssembleFlatJpeg({5000, 5000, 1, FixtureCoding::Progressive, 100});
            },
            "Progressive JPEG file has too many scans for a picture of 5000 x 5000 pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
