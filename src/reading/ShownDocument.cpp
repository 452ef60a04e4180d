#include "reading/ShownDocument.h"

#include "reading/DocumentScale.h"
#include "reading/EmptyFrameHandler.h"
#include "richtext/DocumentLoader.h"

std::unique_ptr<QTextDocument> LoadShownDocument(const FilePath& path, const QFont& defaultFont,
                                                 double scale) {
    std::unique_ptr<QTextDocument> document = LoadDocument(path, defaultFont);
    document->setUndoRedoEnabled(false);
    if (scale != 1.0)
        ScaleDocument(*document, scale);
    EmptyFrameHandler::Register(*document);
    return document;
}
