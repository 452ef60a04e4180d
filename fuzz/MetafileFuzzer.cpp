// Any bytes through the metafile player, as each kind of picture it plays, into a small
// picture: WMF, EMF (EMF+ included), a packed DIB, and a device-dependent bitmap whose
// description comes from the input's first bytes.
#include "metafile/MetafileRenderer.h"

#include <QGuiApplication>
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
    for (PictureKind kind : {PictureKind::Wmf, PictureKind::Emf, PictureKind::Dib}) {
        const QSizeF natural = MetafileRenderer::NaturalSize(bytes, kind);
        volatile int width = int(natural.width());
        (void)width;
        renderer.Render(bytes, kind, QSize(48, 32));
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
