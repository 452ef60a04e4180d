// Any bytes that are not RTF, loaded as the viewer loads plain text. Checks what must hold
// for every input: no block longer than the bound, and the text, selected whole and copied,
// equal to the bytes' text (by their byte-order mark, else Windows-1251) with each line break
// as one "\n" and NULs dropped.
#include "base/CodePage.h"
#include "reading/SelectedText.h"
#include "richtext/DocumentLimits.h"
#include "richtext/DocumentLoader.h"
#include "richtext/RtfReader.h"

#include <QGuiApplication>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (RtfStart(bytes) >= 0)
        return -1; // the RTF fuzzer's ground; keep it out of this corpus
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    const auto document = LoadDocumentBytes(bytes, font);

    // The text by the byte-order mark, else Windows-1251; then each CR LF, lone CR and lone
    // LF (and in Unicode a paragraph separator) one "\n", NULs dropped, as copying gives it.
    QString text;
    const struct {
        const char* mark;
        QStringConverter::Encoding encoding;
    } marks[] = {{"\xFF\xFE", QStringConverter::Utf16LE},
                 {"\xFE\xFF", QStringConverter::Utf16BE},
                 {"\xEF\xBB\xBF", QStringConverter::Utf8}};
    bool marked = false;
    for (const auto& m : marks) {
        if (marked || !bytes.startsWith(m.mark))
            continue;
        marked = true;
        QStringDecoder decoder(m.encoding, QStringConverter::Flag::Stateless |
                                               QStringConverter::Flag::ConvertInitialBom);
        text = decoder.decode(bytes.sliced(qsizetype(strlen(m.mark))));
        text.replace(QChar(0xFDD0), QChar(0xFFFD)).replace(QChar(0xFDD1), QChar(0xFFFD));
    }
    if (!marked)
        text = DecodeCp1251(bytes);
    QString expected;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            expected += u'\n';
        else if (c != QChar(0))
            expected += c;
    }
    expected.replace(QChar::Nbsp, QLatin1Char(' ')); // as Qt's plain text has it
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        if (b.length() - 1 > kDocumentMaxBlockChars)
            std::abort();
    QTextCursor all(document.get());
    all.select(QTextCursor::Document);
    if (SelectedText(all) != expected)
        std::abort();
    return 0;
}
