#include "richtext/RtfPictureDecoder.h"

#include "richtext/DocumentLimits.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>

namespace {

qreal Pixels(int twips) {
    return twips / 15.0;
}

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
    qreal width = size.width();
    qreal height = size.height();
    if (picture.goalWidth > 0)
        width = Pixels(picture.goalWidth);
    else if (picture.width > 0)
        width = picture.width;
    if (picture.goalHeight > 0)
        height = Pixels(picture.goalHeight);
    else if (picture.height > 0)
        height = picture.height;
    width = std::clamp(width * picture.scaleX / 100.0, 1.0, qreal(kMaxPictureSide));
    height = std::clamp(height * picture.scaleY / 100.0, 1.0, qreal(kMaxPictureSide));
    // Judged by its header, before anything is decoded.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > kDocumentMaxPicturePixels - picturePixels_)
        return Frame(width, height);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    TakePixels(pixels);
    return {RtfShownPicture::Kind::Image, image, width, height};
}

// False when these pixels would pass the bound.
bool RtfPictureDecoder::TakePixels(qint64 pixels) {
    if (pixels > kDocumentMaxPicturePixels - picturePixels_)
        return false;
    picturePixels_ += pixels;
    return true;
}
