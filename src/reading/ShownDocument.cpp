#include "reading/ShownDocument.h"

#include "reading/DocumentScale.h"
#include "reading/EmptyFrameHandler.h"
#include "reading/PlainTextLayout.h"
#include "richtext/DocumentLoader.h"

std::unique_ptr<QTextDocument> LoadShownDocument(const FilePath& path, const QFont& defaultFont,
                                                 double scale) {
    DocumentFormat format = DocumentFormat::Rtf;
    std::unique_ptr<QTextDocument> document = LoadDocument(path, defaultFont, &format);
    document->setUndoRedoEnabled(false);
    // Qt's own layout lays a document out whole before it can tell where its end is:
    // plain text, which has no paragraph formats, tables or frames, needs none of it.
    if (format == DocumentFormat::PlainText)
        document->setDocumentLayout(new PlainTextLayout(document.get()));
    if (scale != 1.0)
        ScaleDocument(*document, scale);
    EmptyFrameHandler::Register(*document);
    return document;
}
