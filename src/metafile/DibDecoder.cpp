#include "metafile/DibDecoder.h"

#include "metafile/ByteReader.h"

#include <QRgb>
#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

struct Header {
    int width = 0, height = 0;
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kRgb;
    int paletteEntries = 0;
    int paletteEntrySize = 4;
    qsizetype paletteAt = 0;
    qsizetype bitsAt = 0; // in a packed DIB: where the bits start
    uint32_t masks[3] = {0, 0, 0};
    bool valid = false;
};

Header ReadHeader(QByteArrayView info) {
    const ByteReader r(info);
    Header h;
    const uint32_t size = r.U32(0);
    if (size == 12) {
        h.width = r.U16(4);
        h.height = r.I16(6);
        h.bitCount = r.U16(10);
        h.paletteEntrySize = 3;
        h.paletteAt = 12;
        h.paletteEntries = h.bitCount <= 8 ? 1 << h.bitCount : 0;
    } else if (size >= 40 && size <= 1024) {
        h.width = r.I32(4);
        const int32_t height = r.I32(8);
        h.topDown = height < 0;
        h.height = height == INT32_MIN ? 0 : (height < 0 ? -height : height);
        h.bitCount = r.U16(14);
        h.compression = r.U32(16);
        const uint32_t used = r.U32(32);
        h.paletteAt = size;
        if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
            for (int i = 0; i < 3; ++i)
                h.masks[i] = r.U32(40 + 4 * i);
            if (size == 40)
                h.paletteAt += h.compression == kAlphaBitFields ? 16 : 12;
        }
        if (h.bitCount <= 8)
            h.paletteEntries = used > 0 && used < (1u << h.bitCount) ? int(used) : 1 << h.bitCount;
        else
            h.paletteEntries = used <= 256 ? int(used) : 0; // an optional table, skipped
    } else {
        return h;
    }
    h.bitsAt = h.paletteAt + qsizetype(h.paletteEntries) * h.paletteEntrySize;
    h.valid = !r.Short() && h.width > 0 && h.height > 0;
    return h;
}

int Shift(uint32_t mask) {
    int s = 0;
    while (s < 32 && !(mask & (1u << s)))
        ++s;
    return s;
}

// A channel under a bit mask, widened to 8 bits.
int Channel(uint32_t pixel, uint32_t mask) {
    if (!mask)
        return 0;
    const int shift = Shift(mask);
    const uint32_t max = mask >> shift;
    return int(uint64_t((pixel & mask) >> shift) * 255 / max);
}

// Expands RLE-coded rows into one byte (RLE8) or nibble (RLE4) per pixel, bottom row
// first. Runs past a row's end are cut; what the bits leave out stays index 0.
std::vector<uint8_t> ExpandRle(QByteArrayView bits, int width, int height, bool four) {
    std::vector<uint8_t> out(size_t(width) * size_t(height), 0);
    int x = 0, y = 0;
    qsizetype i = 0;
    auto put = [&](uint8_t v) {
        if (x < width && y < height)
            out[size_t(y) * size_t(width) + size_t(x)] = v;
        ++x;
    };
    while (i + 1 < bits.size() && y < height) {
        const int count = uint8_t(bits[i]);
        const uint8_t value = uint8_t(bits[i + 1]);
        i += 2;
        if (count > 0) {
            for (int k = 0; k < count && x < width; ++k)
                put(four ? uint8_t(k % 2 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (i + 1 >= bits.size())
                break;
            x += uint8_t(bits[i]);
            y += uint8_t(bits[i + 1]);
            i += 2;
        } else { // an absolute run of `value` pixels, padded to 16 bits
            const int n = value;
            const qsizetype bytes = four ? (n + 1) / 2 : n;
            if (i + bytes > bits.size())
                break;
            for (int k = 0; k < n; ++k) {
                const uint8_t b = uint8_t(bits[i + (four ? k / 2 : k)]);
                put(four ? uint8_t(k % 2 ? b & 15 : b >> 4) : b);
            }
            i += (bytes + 1) & ~qsizetype(1);
        }
    }
    return out;
}

} // namespace

QSize DibDecoder::SizeOf(QByteArrayView dib) {
    const Header h = ReadHeader(dib);
    return h.valid ? QSize(h.width, h.height) : QSize();
}

QImage DibDecoder::Decode(QByteArrayView info, QByteArrayView bits, Layout layout,
                          Alpha alpha) const {
    const Header h = ReadHeader(info);
    if (!h.valid || qint64(h.width) * h.height > maxPixels_)
        return {};
    if (layout == Layout::Packed)
        bits = h.bitsAt <= bits.size() ? bits.sliced(h.bitsAt) : QByteArrayView();

    const ByteReader r(info);
    std::array<QRgb, 256> palette{};
    for (int i = 0; i < h.paletteEntries && i < 256; ++i) {
        const qsizetype at = h.paletteAt + qsizetype(i) * h.paletteEntrySize;
        palette[size_t(i)] = qRgb(r.U8(at + 2), r.U8(at + 1), r.U8(at));
    }
    if (h.bitCount <= 8 && r.Short())
        return {};

    const bool withAlpha = alpha == Alpha::Premultiplied && h.bitCount == 32;
    QImage image(h.width, h.height,
                 withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    auto rowOf = [&](int stored) { return h.topDown ? stored : h.height - 1 - stored; };

    if (h.compression == kRle8 || h.compression == kRle4) {
        if (h.bitCount != (h.compression == kRle8 ? 8 : 4) || h.topDown)
            return {};
        const auto indices = ExpandRle(bits, h.width, h.height, h.compression == kRle4);
        for (int y = 0; y < h.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(rowOf(y)));
            for (int x = 0; x < h.width; ++x)
                line[x] = palette[indices[size_t(y) * size_t(h.width) + size_t(x)]];
        }
        return image;
    }

    const bool fields = h.compression == kBitFields || h.compression == kAlphaBitFields;
    if (h.compression != kRgb && !fields)
        return {};
    if (fields && h.bitCount != 16 && h.bitCount != 32)
        return {};
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return {};
    }
    uint32_t masks[3] = {h.masks[0], h.masks[1], h.masks[2]};
    if (!fields && h.bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    const qsizetype stride = ((qsizetype(h.width) * h.bitCount + 31) / 32) * 4;
    if (stride * h.height > bits.size())
        return {};
    const ByteReader b(bits);
    for (int y = 0; y < h.height; ++y) {
        const qsizetype row = stride * y;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(rowOf(y)));
        for (int x = 0; x < h.width; ++x) {
            QRgb c = 0;
            switch (h.bitCount) {
            case 1:
                c = palette[(b.U8(row + x / 8) >> (7 - x % 8)) & 1];
                break;
            case 4:
                c = palette[(b.U8(row + x / 2) >> (x % 2 ? 0 : 4)) & 15];
                break;
            case 8:
                c = palette[b.U8(row + x)];
                break;
            case 16: {
                const uint32_t p = b.U16(row + 2 * qsizetype(x));
                c = qRgb(Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]));
                break;
            }
            case 24: {
                const qsizetype at = row + 3 * qsizetype(x);
                c = qRgb(b.U8(at + 2), b.U8(at + 1), b.U8(at));
                break;
            }
            case 32: {
                const uint32_t p = b.U32(row + 4 * qsizetype(x));
                c = fields ? qRgb(Channel(p, masks[0]), Channel(p, masks[1]), Channel(p, masks[2]))
                           : qRgb((p >> 16) & 255, (p >> 8) & 255, p & 255);
                if (withAlpha) {
                    // Premultiplied: no channel above the alpha.
                    const int a = int(p >> 24);
                    c = qRgba(std::min(qRed(c), a), std::min(qGreen(c), a), std::min(qBlue(c), a),
                              a);
                }
                break;
            }
            }
            line[x] = c;
        }
    }
    return image;
}

QImage DibDecoder::DecodeDeviceBitmap(QByteArrayView bits, const DeviceBitmapInfo& f) const {
    if (f.width <= 0 || f.height <= 0 || f.planes != 1 || qint64(f.width) * f.height > maxPixels_)
        return {};
    if (f.bitsPerPixel != 1 && f.bitsPerPixel != 24 && f.bitsPerPixel != 32)
        return {};
    const qsizetype natural = ((qsizetype(f.width) * f.bitsPerPixel + 15) / 16) * 2;
    const qsizetype stride = f.widthBytes > 0 ? f.widthBytes : natural;
    if (stride < (qsizetype(f.width) * f.bitsPerPixel + 7) / 8 || stride * f.height > bits.size())
        return {};
    const ByteReader b(bits);
    QImage image(f.width, f.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Device-dependent bits run from the top row down.
    for (int y = 0; y < f.height; ++y) {
        const qsizetype row = stride * y;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < f.width; ++x) {
            if (f.bitsPerPixel == 1) {
                line[x] =
                    (b.U8(row + x / 8) >> (7 - x % 8)) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            } else {
                const qsizetype at = row + qsizetype(x) * (f.bitsPerPixel / 8);
                line[x] = qRgb(b.U8(at + 2), b.U8(at + 1), b.U8(at));
            }
        }
    }
    return image;
}
