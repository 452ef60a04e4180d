#pragma once

#include "metafile/MetafileRenderer.h"

#include <QByteArrayView>
#include <QImage>

// Device-independent and device-dependent bitmaps as metafiles and documents hold them.
// Headers of 12 (core), 40, 52, 56, 108 and 124 bytes; 1, 4, 8, 16, 24 and 32 bits per
// pixel; uncompressed, bit fields, RLE4 and RLE8. Anything else, or a bitmap whose bits are
// not all there or that is larger than the limit, gives a null image.
class DibDecoder {
public:
    explicit DibDecoder(qint64 maxPixels) : maxPixels_(maxPixels) {}

    // `info` starts with the header; `bits` are the pixel rows. For a packed DIB (header,
    // colour table and bits in one run) pass the same bytes as both and `packed` true.
    enum class Layout { Separate, Packed };
    // A 32-bit bitmap's fourth byte: unused, or premultiplied alpha (as ALPHABLEND reads it).
    enum class Alpha { Ignored, Premultiplied };
    QImage Decode(QByteArrayView info, QByteArrayView bits, Layout layout,
                  Alpha alpha = Alpha::Ignored) const;
    QImage DecodePacked(QByteArrayView dib) const { return Decode(dib, dib, Layout::Packed); }

    QImage DecodeDeviceBitmap(QByteArrayView bits, const DeviceBitmapInfo& format) const;

    // Width and height from a packed DIB's header; empty when there is none.
    static QSize SizeOf(QByteArrayView dib);

private:
    qint64 maxPixels_;
};
