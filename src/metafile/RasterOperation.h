#pragma once

#include <QImage>
#include <QRgb>
#include <cstdint>

// GDI's ternary raster operations over the picture. Each bit of a result comes from the
// pattern's, the source's and the destination's bits at that place, as the operation's code
// (bits 16 to 23 of a ROP) says: SRCCOPY 0xCC is the source, SRCAND 0x88 source AND
// destination, PATINVERT 0x5A pattern XOR destination.
//
// Where nothing was drawn yet the destination is the paper: white to the operation, and
// a pixel that comes out white there stays transparent. A mask drawn with SRCAND or
// SRCPAINT and then the image leaves the paper showing around the image, as GDI shows it on
// a white page.
class RasterOperation {
public:
    // One operation on 24-bit colours (0xRRGGBB).
    static uint32_t Apply(uint8_t code, uint32_t pattern, uint32_t source, uint32_t destination);
    static bool UsesSource(uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }

    // Applies `code` at every pixel of `picture` that `source` covers (alpha at least half;
    // `source` holds the bitmap as placed in the picture, its top left at `at`). Where `mask`
    // is given (as large as `source`), its light pixels take `code` and its dark ones
    // `background`, as MASKBLT's two operations.
    static void Blend(QImage& picture, const QImage& source, QPoint at, uint8_t code, QRgb pattern,
                      const QImage* mask = nullptr, uint8_t background = 0xAA);
};
