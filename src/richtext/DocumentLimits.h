#pragma once

#include <QtGlobal>

// The bounds that keep any document, however damaged or hostile, within the viewer's time and
// memory (docs/bounds.md lists them). Anything that checks a course folder takes them from here.

// A document file larger than this is refused before it is read.
inline constexpr qint64 kDocumentMaxBytes = 64LL << 20;
// The decoded pixels of all the pictures of one document together; a picture past this
// shows as an empty frame of its size.
inline constexpr qint64 kDocumentMaxPicturePixels = 64'000'000;
// A paragraph longer than this many characters is cut into blocks of at most this length at
// a line-break opportunity: Qt lays out a whole block at once.
inline constexpr int kDocumentMaxBlockChars = 4096;
// Groups nested deeper than this are read as if they were not there.
inline constexpr int kDocumentMaxGroupDepth = 256;
// Entries of a font or colour table past this are ignored.
inline constexpr int kDocumentMaxTableEntries = 16384;
