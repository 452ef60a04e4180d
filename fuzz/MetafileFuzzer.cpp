// Any bytes through the metafile player, as each kind of picture it plays: WMF, EMF (EMF+
// included), QuickDraw PICT, a packed DIB, and a device-dependent bitmap whose description comes
// from the input's first bytes. Each into a small picture, and the metafiles also at the size a
// document shows them at (their own size, within the pixel limit, or a page's width), since
// costs that grow with the picture's size do not show in a small one.
#include "metafile/MetafileRenderer.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MetafileLimits limits;
    limits.maxMilliseconds = 2000;
    const MetafileRenderer renderer(limits);
    for (PictureKind kind :
         {PictureKind::Wmf, PictureKind::Emf, PictureKind::Pict, PictureKind::Dib}) {
        const QSizeF natural = MetafileRenderer::NaturalSize(bytes, kind);
        volatile int width = int(natural.width());
        (void)width;
        renderer.Render(bytes, kind, QSize(48, 32));
        if (kind == PictureKind::Dib)
            continue;
        QSizeF shown = natural.isEmpty() ? QSizeF(640, 480) : natural;
        const double area = shown.width() * shown.height();
        if (area > double(limits.maxPixels))
            shown *= std::sqrt(double(limits.maxPixels) / area);
        renderer.Render(bytes, kind,
                        QSize(std::clamp(int(shown.width()), 1, 8192),
                              std::clamp(int(shown.height()), 1, 8192)));
    }
    if (size >= 4) {
        DeviceBitmapInfo info;
        info.width = data[0] % 64;
        info.height = data[1] % 64;
        info.widthBytes = data[2] % 32;
        info.bitsPerPixel = data[3] % 33;
        renderer.Render(bytes.sliced(4), PictureKind::DeviceBitmap, QSize(16, 16), info);
    }
    return 0;
}
