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
// a line-break opportunity: Qt lays out a whole block at once. Measured at the viewer's width,
// one block of this length takes 2.4 ms to lay out as words, 10 ms with a format on every
// word and 21 ms with no break opportunity in it (which grows with the square of the length:
// 79 ms at twice this); every cut shows as a line break.
inline constexpr int kDocumentMaxBlockChars = 32768;
// Groups nested deeper than this are read as if they were not there.
inline constexpr int kDocumentMaxGroupDepth = 256;
// Entries of a font or colour table past this are ignored.
inline constexpr int kDocumentMaxTableEntries = 16384;
// Font families a document's text may use; text in further ones takes the document's default
// font. Qt looks up each family not installed through fontconfig's fallbacks when it lays the
// text out, some 3 ms a family (8192 families took 24 s).
inline constexpr int kDocumentMaxFontFamilies = 64;
// Tables nested in table cells deeper than this join the deepest of them, their cells and rows
// becoming its cell's paragraphs. Qt lays a cell's content out about twice for each table
// around it: tables nested 1,000 deep took 0.26 s to the first paint at 4, 0.62 s at 5, 1.0 s
// at 6 and 4.3 s at 8 (on a machine loaded some 6 times over); 15 deep at 16 took 8.5 s.
inline constexpr int kDocumentMaxTableNesting = 4;
