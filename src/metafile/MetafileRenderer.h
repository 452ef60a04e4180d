#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <functional>

// The picture kinds a document can hold besides PNG and JPEG.
enum class PictureKind {
    Wmf,          // a Windows metafile, with or without the placeable header
    Emf,          // an enhanced metafile, EMF+ records included
    Dib,          // a device-independent bitmap: BITMAPINFO and the bits, no file header
    DeviceBitmap, // bits of a device-dependent bitmap, described by DeviceBitmapInfo
    Pict,         // a QuickDraw picture (Mac PICT, version 1 or 2)
};

// What a device-dependent bitmap's bits do not say about themselves.
struct DeviceBitmapInfo {
    int width = 0, height = 0;
    int widthBytes = 0; // bytes of one row; 0: rows padded to 16 bits
    int bitsPerPixel = 1;
    int planes = 1;
};

// How far one picture may go. Whatever a picture asks, its rendering stays inside these.
struct MetafileLimits {
    int maxRecords = 200000;
    int maxMilliseconds = 1000;
    // The drawing's estimated cost (DrawingCost: microseconds of Qt's rasteriser, as
    // measured); past it the picture stops, as at the clock, but the same on any machine.
    double maxDrawingCost = 600000;
    qint64 maxBitmapPixels = 16 * 1024 * 1024; // each bitmap a picture holds
    // All the bitmaps and pattern brushes one picture decodes, 4 bytes a pixel: a few
    // kilobytes of compressed bitmaps must not take gigabytes.
    qint64 maxPicturePixelsDecoded = 16 * 1024 * 1024;
    qint64 maxPixels = 16 * 1024 * 1024; // the picture rendered
    int maxObjects = 4096;               // the object table of a metafile
};

// 8-bit text of a metafile in the code page of a font's charset (LOGFONT lfCharSet).
using MetafileTextDecoder = std::function<QString(QByteArrayView bytes, int charset)>;

// Plays a picture in one of those kinds over QPainter into an image of the size it is to be
// shown at. Reads nothing but the bytes given: no file, no font by path, no network; fonts
// are asked for by family name only.
class MetafileRenderer {
public:
    enum class Outcome {
        Complete,
        Stopped, // a limit ended the playing; the image holds what was drawn until then
        Failed,  // nothing to show: the image is null
    };
    struct Result {
        QImage image;
        Outcome outcome = Outcome::Failed;
        // What the playing spent of the limits: records (EMF+ ones included), the drawing's
        // estimated cost, the pixels of the bitmaps it decoded.
        int records = 0;
        double cost = 0;
        qint64 bitmapPixels = 0;
    };

    explicit MetafileRenderer(MetafileLimits limits = {}, MetafileTextDecoder decoder = {});

    // Renders into an image of `size` pixels (ARGB, transparent where nothing is drawn).
    Result Render(QByteArrayView bytes, PictureKind kind, QSize size,
                  const DeviceBitmapInfo& bitmap = {}) const;

    // The size the picture says it has, in pixels at 96 per inch; empty when it says none.
    static QSizeF NaturalSize(QByteArrayView bytes, PictureKind kind,
                              const DeviceBitmapInfo& bitmap = {});

private:
    MetafileLimits limits_;
    MetafileTextDecoder decoder_;
};
