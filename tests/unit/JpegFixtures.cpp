#include "JpegFixtures.h"

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

QByteArray CompressPicture(const FixturePicture& p) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err); // a fixture that cannot be made ends the test run
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);

    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    switch (p.colour) {
    case FixtureColour::Grey:
        c.input_components = 1;
        c.in_color_space = JCS_GRAYSCALE;
        break;
    case FixtureColour::Colour:
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        break;
    case FixtureColour::Cmyk:
    case FixtureColour::Ycck:
        c.input_components = 4;
        c.in_color_space = JCS_CMYK;
        break;
    case FixtureColour::TwoChannel:
        c.input_components = 2;
        c.in_color_space = JCS_UNKNOWN;
        break;
    }
    jpeg_set_defaults(&c);
    if (p.colour == FixtureColour::Ycck)
        jpeg_set_colorspace(&c, JCS_YCCK);
    jpeg_set_quality(&c, p.quality, TRUE);
    if (p.colour == FixtureColour::Colour && p.chroma == FixtureChroma::Full) {
        c.comp_info[0].h_samp_factor = 1;
        c.comp_info[0].v_samp_factor = 1;
    }
    if (p.coding == FixtureCoding::Progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);

    const int n = c.input_components;
    std::vector<JSAMPLE> row(static_cast<size_t>(p.width) * n);
    unsigned noiseState = 12345;
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < p.width; ++x) {
            for (int k = 0; k < n; ++k) {
                noiseState = noiseState * 1103515245u + 12345u;
                const int noise = static_cast<int>((noiseState >> 16) & 31) - 16;
                int v = 0;
                switch (k) {
                case 0:
                    v = x * 255 / (p.width > 1 ? p.width - 1 : 1);
                    break;
                case 1:
                    v = y * 255 / (p.height > 1 ? p.height - 1 : 1);
                    break;
                case 2:
                    v = ((x / 16 + y / 16) % 2) ? 200 : 40;
                    break;
                default:
                    v = (x + y) % 256;
                    break;
                }
                v += noise;
                row[static_cast<size_t>(x) * n + k] = static_cast<JSAMPLE>(v < 0     ? 0
                                                                           : v > 255 ? 255
                                                                                     : v);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
    std::free(out);
    return bytes;
}

QByteArray CompressImage(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = static_cast<JDIMENSION>(rgb.width());
    c.image_height = static_cast<JDIMENSION>(rgb.height());
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {
            const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(c.next_scanline)))};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
    std::free(out);
    return bytes;
}

QByteArray TablesOnlyStream() {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_write_tables(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
    std::free(out);
    return bytes;
}

namespace {

// Entropy-coded data: bits most significant first, 0xFF stuffed, the last byte padded with 1s.
class BitWriter {
public:
    explicit BitWriter(QByteArray& out) : out_(out) {}
    void Put(unsigned code, int length) {
        for (int i = length - 1; i >= 0; --i)
            PutBit((code >> i) & 1u);
    }
    void Zeros(qint64 count) {
        while (count > 0 && filled_ != 0) {
            PutBit(0);
            --count;
        }
        out_.append(QByteArray(static_cast<qsizetype>(count / 8), '\0'));
        for (qint64 i = 0; i < count % 8; ++i)
            PutBit(0);
    }
    void Flush() {
        while (filled_ != 0)
            PutBit(1);
    }

private:
    void PutBit(unsigned bit) {
        byte_ = static_cast<unsigned char>((byte_ << 1) | bit);
        if (++filled_ == 8) {
            out_.append(static_cast<char>(byte_));
            if (byte_ == 0xFF)
                out_.append('\0');
            byte_ = 0;
            filled_ = 0;
        }
    }
    QByteArray& out_;
    unsigned char byte_ = 0;
    int filled_ = 0;
};

void Marker(QByteArray& out, int code, const QByteArray& payload) {
    out.append('\xFF');
    out.append(static_cast<char>(code));
    const int length = static_cast<int>(payload.size()) + 2;
    out.append(static_cast<char>(length >> 8));
    out.append(static_cast<char>(length & 0xFF));
    out.append(payload);
}

// One Huffman table: class (0 DC, 1 AC), id 0; `count` symbols all of code length `length`.
QByteArray HuffmanTable(int tableClass, int length, const QByteArray& symbols) {
    QByteArray t;
    t.append(static_cast<char>(tableClass << 4));
    for (int l = 1; l <= 16; ++l)
        t.append(static_cast<char>(l == length ? symbols.size() : 0));
    t.append(symbols);
    return t;
}

QByteArray ScanHeader(const std::vector<int>& componentIds, int ss, int se) {
    QByteArray s;
    s.append(static_cast<char>(componentIds.size()));
    for (int id : componentIds) {
        s.append(static_cast<char>(id));
        s.append('\0'); // DC table 0, AC table 0
    }
    s.append(static_cast<char>(ss));
    s.append(static_cast<char>(se));
    s.append('\0'); // Ah = Al = 0
    return s;
}

// An AC first scan of zeros over `blocks` blocks: end-of-band runs of up to 32767 blocks.
void EndOfBandRuns(QByteArray& out, qint64 blocks) {
    BitWriter bits(out);
    while (blocks > 0) {
        const int run = static_cast<int>(blocks < 32767 ? blocks : 32767);
        int r = 0;
        while ((2 << r) <= run)
            ++r;
        bits.Put(static_cast<unsigned>(r), 4); // symbol r<<4 has code r (15 codes of 4 bits)
        bits.Put(static_cast<unsigned>(run - (1 << r)), r);
        blocks -= run;
    }
    bits.Flush();
}

} // namespace

QByteArray AssembleFlatJpeg(const FlatPicture& p) {
    const bool progressive = p.coding == FixtureCoding::Progressive;
    const qint64 blocks = qint64((p.width + 7) / 8) * ((p.height + 7) / 8);
    QByteArray out("\xFF\xD8", 2);

    QByteArray dqt(1, '\0');
    dqt.append(QByteArray(64, '\1'));
    Marker(out, 0xDB, dqt);

    QByteArray sof;
    sof.append('\x08');
    sof.append(static_cast<char>(p.height >> 8)).append(static_cast<char>(p.height & 0xFF));
    sof.append(static_cast<char>(p.width >> 8)).append(static_cast<char>(p.width & 0xFF));
    sof.append(static_cast<char>(p.components));
    for (int i = 1; i <= p.components; ++i)
        sof.append(static_cast<char>(i)).append('\x11').append('\0');
    Marker(out, progressive ? 0xC2 : 0xC0, sof);

    Marker(out, 0xC4, HuffmanTable(0, 1, QByteArray(1, '\0'))); // DC: category 0 is "0"
    if (progressive) {
        QByteArray runs;
        for (int r = 0; r < 15; ++r)
            runs.append(static_cast<char>(r << 4));
        Marker(out, 0xC4, HuffmanTable(1, 4, runs));
    } else {
        Marker(out, 0xC4, HuffmanTable(1, 1, QByteArray(1, '\0'))); // AC: end of block is "0"
    }

    std::vector<int> all;
    for (int i = 1; i <= p.components; ++i)
        all.push_back(i);
    if (!progressive) {
        Marker(out, 0xDA, ScanHeader(all, 0, 63));
        BitWriter bits(out);
        bits.Zeros(blocks * 2 * p.components);
        bits.Flush();
    } else {
        Marker(out, 0xDA, ScanHeader(all, 0, 0));
        BitWriter bits(out);
        bits.Zeros(blocks * p.components);
        bits.Flush();
        int scans = 1;
        for (int i = 1; i <= p.components; ++i, ++scans) {
            Marker(out, 0xDA, ScanHeader({i}, 1, 63));
            EndOfBandRuns(out, blocks);
        }
        for (; scans < p.scans; ++scans) {
            Marker(out, 0xDA, ScanHeader({1}, 1, 63));
            EndOfBandRuns(out, blocks);
        }
    }
    out.append("\xFF\xD9", 2);
    return out;
}

qsizetype ScanDataOffset(const QByteArray& jpeg) {
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (sos < 0)
        return -1;
    const int length = (static_cast<uchar>(jpeg[sos + 2]) << 8) | static_cast<uchar>(jpeg[sos + 3]);
    return sos + 2 + length;
}
