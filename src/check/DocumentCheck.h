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
