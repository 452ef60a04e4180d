#pragma once

#include "base/FilePath.h"

#include <QString>

class QTextDocument;

// A document's text as the viewer's find sees it: its blocks in document order (table cells
// included), each ended by a paragraph separator (U+2029); a picture is the object character
// that stands for it there.
QString DocumentText(const QTextDocument& document);

// Reads the file the way the viewer loads it and returns its text; fails as the viewer's
// load does (EFOpenError, EFileTooLarge, EOutOfResources).
QString ReadDocumentText(const FilePath& path);
