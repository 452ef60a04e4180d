#include "richtext/RtfPictureDecoder.h"

#include "richtext/DocumentLimits.h"
#include "richtext/RtfPictureSize.h"

#include <QBuffer>
#include <QImageReader>

namespace {

RtfShownPicture Frame(qreal width, qreal height) {
    return {RtfShownPicture::Kind::Frame, QImage(), width, height};
}

} // namespace

RtfShownPicture RtfPictureDecoder::Decode(const RtfPicture& picture) {
    if (picture.format == RtfPicture::Format::Frame)
        return Frame(picture.shown.width(), picture.shown.height());
    if (picture.format == RtfPicture::Format::Image) {
        if (picture.image.isNull())
            return {};
        if (!TakePixels(qint64(picture.image.width()) * picture.image.height()))
            return Frame(picture.shown.width(), picture.shown.height());
        return {RtfShownPicture::Kind::Image, picture.image, picture.shown.width(),
                picture.shown.height()};
    }
    // Only the two raster formats are decoded, each by its own reader: nothing sniffs.
    QByteArray data = picture.data;
    QBuffer buffer(&data);
    QImageReader reader(&buffer, picture.format == RtfPicture::Format::Png ? "PNG" : "JPEG");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    // \picw and \pich give a bitmap's size in pixels, else its own header does.
    const QSizeF natural(picture.width > 0 ? picture.width : size.width(),
                         picture.height > 0 ? picture.height : size.height());
    const QSizeF shown = RtfPictureShownSize(picture, natural);
    // Judged by its header, before anything is decoded.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kDocumentMaxPicturePixels - picturePixels_)
        return Frame(shown.width(), shown.height());
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    TakePixels(pixels);
    return {RtfShownPicture::Kind::Image, image, shown.width(), shown.height()};
}

// False when these pixels would pass the bound.
bool RtfPictureDecoder::TakePixels(qint64 pixels) {
    if (pixels > kDocumentMaxPicturePixels - picturePixels_)
        return false;
    picturePixels_ += pixels;
    return true;
}
