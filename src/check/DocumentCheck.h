#pragma once

#include "base/FilePath.h"
#include "check/CourseReport.h"

#include <QByteArrayView>
#include <QString>

// Reads one document file the way the viewer loads it (the same file reading, the same
// choice between RTF and plain text, the same RTF reader and document sink) and says
// what a student meets; `relativePath` is what the result names it by.
DocumentFile CheckDocumentFile(const FilePath& path, const QString& relativePath);

// Why the file reading refused a path that exists: a folder, locked by another process,
// or not readable (no permission, not a regular file).
DocumentStatus WhyNotOpened(const FilePath& path);

// Bytes read as Windows-1251 that are UTF-8: some of them are not ASCII, and all of
// them form valid UTF-8 sequences.
bool LooksLikeUtf8(QByteArrayView bytes);

// UTF-16 text without a byte-order mark: ASCII letters with a NUL beside each.
bool LooksLikeUtf16(QByteArrayView bytes);

// The encoding a byte-order mark at the start names, Cp1251 when there is none.
TextEncoding EncodingByMark(QByteArrayView bytes);

// What a file is by its first bytes, when it is a format students cannot read as a
// document ("a Word document (.docx)", "a PDF document", ...); null otherwise.
const char* OtherFormatOf(QByteArrayView bytes);

// Where text follows the closing brace of the RTF that starts at `start`, skipping the
// blanks and NULs editors leave there; -1 when nothing does or the group never closes.
qsizetype TextAfterRtfEnd(QByteArrayView bytes, qsizetype start);

// Line and column (from 1, columns in bytes) of each offset, in one pass over the bytes;
// CR LF, a lone CR and a lone LF each end a line. `offsets` need not be sorted.
std::vector<FilePlace> PlacesOf(QByteArrayView bytes, const std::vector<qsizetype>& offsets);
