#pragma once

#include "richtext/RtfSink.h"

#include <QImage>

// What a picture becomes in a document: pixels shown at a size, an empty frame of that
// size, or nothing when it does not decode.
struct RtfShownPicture {
    enum class Kind { None, Frame, Image };
    Kind kind = Kind::None;
    QImage image;
    qreal width = 0, height = 0; // pixels, as shown
};

// Decodes the pictures of one document, in the order they come, within the document's bound
// on decoded pixels: past it a picture keeps its place and size as an empty frame. It needs
// nothing of the document, so it may run on the thread that reads the document.
class RtfPictureDecoder {
public:
    RtfShownPicture Decode(const RtfPicture& picture);

private:
    bool TakePixels(qint64 pixels);

    qint64 picturePixels_ = 0; // decoded so far, at most kDocumentMaxPicturePixels
};
