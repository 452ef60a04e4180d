#include "richtext/DocumentLoader.h"

#include "richtext/RtfReader.h"
#include "richtext/TextDocumentSink.h"
#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"
#include "toolkit/FileIO.h"

#include <QTextCursor>
#include <new>

namespace {

std::unique_ptr<QTextDocument> NewDocument() {
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    return document;
}

// Windows-1251 text with every CR LF, lone CR and lone LF as one paragraph separator,
// which QTextCursor::insertText turns into a block each. NUL bytes are no text.
QString PlainText(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    qsizetype n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = p[i];
        if (b >= 0x20 || (b != '\r' && b != '\n' && b != 0)) {
            out[n++] = QChar(Cp1251ToUnicode(b));
        } else if (b == '\r') {
            out[n++] = QChar::ParagraphSeparator;
            if (i + 1 < size && p[i + 1] == '\n')
                ++i;
        } else if (b == '\n') {
            out[n++] = QChar::ParagraphSeparator;
        }
    }
    text.truncate(n);
    return text;
}

} // namespace

std::unique_ptr<QTextDocument> ReadRtfDocument(QByteArrayView bytes, const QFont& defaultFont) {
    auto document = NewDocument();
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    TextDocumentSink sink(*document, cursor, defaultFont.family());
    RtfReader reader(sink);
    reader.Read(bytes);
    cursor.endEditBlock();
    return document;
}

std::unique_ptr<QTextDocument> ReadPlainTextDocument(QByteArrayView bytes,
                                                     const QFont& defaultFont) {
    auto document = NewDocument();
    document->setDefaultFont(defaultFont);
    QTextCharFormat format;
    format.setFont(defaultFont);
    QTextCursor cursor(document.get());
    cursor.beginEditBlock();
    cursor.setBlockCharFormat(format);
    cursor.insertText(PlainText(bytes), format);
    cursor.endEditBlock();
    return document;
}

std::unique_ptr<QTextDocument> LoadDocumentBytes(QByteArrayView bytes, const QFont& defaultFont) {
    if (RtfStart(bytes) >= 0) {
        try {
            return ReadRtfDocument(bytes, defaultFont);
        } catch (const std::bad_alloc&) {
            // Go back to the start and try the bytes as plain text.
        }
    }
    try {
        return ReadPlainTextDocument(bytes, defaultFont);
    } catch (const std::bad_alloc&) {
    }
    throw EOutOfResources(QStringLiteral("Failed to Load Stream"));
}

std::unique_ptr<QTextDocument> LoadDocument(const QString& path, const QFont& defaultFont) {
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const EReadError&) {
        throw EOutOfResources(QStringLiteral("Failed to Load Stream"));
    }
    return LoadDocumentBytes(bytes, defaultFont);
}
