#pragma once

#include "richtext/RtfSink.h"

#include <QSizeF>

// The largest side of a picture as shown, in pixels.
constexpr int kMaxShownPictureSide = 8192;

// The size a picture is shown at, in pixels: \picwgoal and \pichgoal where given, else
// `natural` (the picture's own size in pixels), each scaled by \picscalex and \picscaley
// and kept between 1 and kMaxShownPictureSide.
QSizeF RtfPictureShownSize(const RtfPicture& picture, QSizeF natural);

// Twips (1/1440 inch) in pixels at 96 per inch.
inline qreal RtfTwipsToPixels(int twips) {
    return twips / 15.0;
}
