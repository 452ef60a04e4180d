#include "richtext/RtfPictureSize.h"

#include <algorithm>

QSizeF RtfPictureShownSize(const RtfPicture& picture, QSizeF natural) {
    qreal width = picture.goalWidth > 0 ? RtfTwipsToPixels(picture.goalWidth) : natural.width();
    qreal height = picture.goalHeight > 0 ? RtfTwipsToPixels(picture.goalHeight) : natural.height();
    width = std::clamp(width * picture.scaleX / 100.0, 1.0, qreal(kMaxShownPictureSide));
    height = std::clamp(height * picture.scaleY / 100.0, 1.0, qreal(kMaxShownPictureSide));
    return {width, height};
}
