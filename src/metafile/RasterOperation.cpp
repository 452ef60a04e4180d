#include "metafile/RasterOperation.h"

namespace {

// A premultiplied pixel as the operation sees it: its colour, or white for the paper.
uint32_t Colour(QRgb pixel, bool* paper) {
    const int a = qAlpha(pixel);
    *paper = a == 0;
    if (a == 0)
        return 0xFFFFFF;
    if (a == 255)
        return pixel & 0xFFFFFF;
    const QRgb plain = qUnpremultiply(pixel);
    return plain & 0xFFFFFF;
}

} // namespace

uint32_t RasterOperation::Apply(uint8_t code, uint32_t pattern, uint32_t source,
                                uint32_t destination) {
    // Bit i of the code is the result where the pattern's bit is i's bit 2, the source's
    // bit 1 and the destination's bit 0.
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        if (!(code >> i & 1))
            continue;
        result |= (i & 4 ? pattern : ~pattern) & (i & 2 ? source : ~source) &
                  (i & 1 ? destination : ~destination);
    }
    return result & 0xFFFFFF;
}

void RasterOperation::Blend(QImage& picture, const QImage& source, QPoint at, uint8_t code,
                            QRgb pattern, const QImage* mask, uint8_t background) {
    if (picture.format() != QImage::Format_ARGB32_Premultiplied ||
        source.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const bool masked = mask && mask->size() == source.size() &&
                        mask->format() == QImage::Format_ARGB32_Premultiplied;
    const QRect area = QRect(at, source.size()).intersected(picture.rect());
    // Written in place: the painter that draws into `picture` holds no copy of its pixels.
    uchar* bits = const_cast<uchar*>(picture.constBits());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + qsizetype(y) * picture.bytesPerLine());
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y - at.y()));
        const auto* selects =
            masked ? reinterpret_cast<const QRgb*>(mask->constScanLine(y - at.y())) : nullptr;
        for (int x = area.left(); x <= area.right(); ++x) {
            const int sx = x - at.x();
            if (qAlpha(from[sx]) < 128)
                continue;
            bool paper = false, unused = false;
            const uint32_t d = Colour(line[x], &paper);
            const uint32_t s = Colour(from[sx], &unused);
            const bool dark = selects && qGreen(Colour(selects[sx], &unused)) < 128;
            const uint32_t r = Apply(dark ? background : code, pattern & 0xFFFFFF, s, d);
            if (paper && r == 0xFFFFFF)
                continue;
            line[x] = 0xFF000000u | r;
        }
    }
}
