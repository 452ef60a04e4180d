#pragma once

#include "base/FilePath.h"

#include <QFont>
#include <QTextDocument>
#include <memory>

// A document file made ready to be shown whole by a text area: read (RTF, else plain
// Windows-1251 text in defaultFont; EFOpenError, EFileTooLarge and EOutOfResources
// propagate), without undo, drawn at the given scale of its loaded sizes (DocumentScale),
// and able to draw the empty frames of pictures it cannot show.
std::unique_ptr<QTextDocument> LoadShownDocument(const FilePath& path, const QFont& defaultFont,
                                                 double scale);
