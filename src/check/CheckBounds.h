#pragma once

#include "course/Catalogue.h"
#include "jpeg/JpegDecoder.h"
#include "richtext/DocumentLimits.h"

#include <QtGlobal>

// The bounds the program sets on a course's files, gathered here so that the check says
// "too large for the viewer" exactly where the program would refuse a file.
namespace CheckBounds {
// The largest document the viewer loads.
inline constexpr qint64 kDocumentBytes = kDocumentMaxBytes;
// The largest catalogue the main window loads.
inline constexpr qint64 kCatalogueBytes = kCatalogueMaxBytes;
// The About box picture's file; its decoded pixels are bounded by the decoder itself
// (kJpegMaxPixels), which the check runs as the About box does.
inline constexpr qint64 kPictureFileBytes = kJpegMaxFileBytes;
} // namespace CheckBounds
