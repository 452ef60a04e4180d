// Any bytes that are not RTF, loaded as the viewer loads plain text. Checks what must hold
// for every input: no block longer than the bound, and the text, selected whole and copied,
// equal to the bytes' Windows-1251 text with each line break as one "\n" and NULs dropped.
#include "base/CodePage.h"
#include "reading/SelectedText.h"
#include "richtext/DocumentLimits.h"
#include "richtext/DocumentLoader.h"
#include "richtext/RtfReader.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <cstdint>
#include <cstdlib>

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

    QByteArray lines;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        if (c == '\r')
            lines += '\n';
        else if (c != '\0')
            lines += c;
    }
    QString expected = DecodeCp1251(lines);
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
