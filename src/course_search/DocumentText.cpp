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
    // As the viewer's find searches: a paragraph cut into blocks for layout is one text
    // there, and so here (tests hold the two to the same matches).
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        text += block.text();
        if (!IsCutContinuation(block.next()))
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
