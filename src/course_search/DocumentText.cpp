#include "course_search/DocumentText.h"

#include "richtext/BlockCuts.h"
#include "richtext/DocumentLoader.h"

#include <QTextBlock>
#include <QTextDocument>

QString DocumentText(const QTextDocument& document) {
    QString text;
    qsizetype size = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        size += block.length();
    text.reserve(size);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!text.isEmpty() && IsCutContinuation(block))
            text.chop(1); // the piece goes on the paragraph before it
        text += block.text();
        text += QChar(QChar::ParagraphSeparator);
    }
    return text;
}

QString ReadDocumentText(const FilePath& path) {
    // The same load as the viewer's, so that what is found here is found there; the
    // document is dropped as soon as its text is taken.
    const std::unique_ptr<QTextDocument> document = LoadDocument(path, QFont());
    return DocumentText(*document);
}
