// Any bytes as "Resource.dat", decoded with the About box's settings (the decoder's
// defaults: 256 colours, two-pass Floyd-Steinberg quantisation, accurate integer DCT, fancy
// upsampling). A refusal is an EJPEGException; anything else it gives is a whole picture.
#include "jpeg/EJPEGException.h"
#include "jpeg/JpegDecoder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const QImage picture =
            DecodeJpeg(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
        if (picture.isNull() || picture.format() != QImage::Format_Indexed8 ||
            picture.colorCount() != 256 ||
            qint64(picture.width()) * picture.height() > kJpegMaxPixels)
            std::abort();
    } catch (const EJPEGException&) {
    }
    return 0;
}
