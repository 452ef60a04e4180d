#include "richtext/RtfCodePage.h"

#include "toolkit/CodePage.h"

#include <QStringDecoder>

int CodePageForCharset(int charset) {
    switch (charset) {
    case 0:
        return 1252; // ANSI
    case 2:
        return 1252; // Symbol: no table of its own, bytes read as Latin
    case 77:
        return 10000; // Mac Roman
    case 128:
        return 932; // Shift-JIS
    case 129:
        return 949; // Hangul
    case 134:
        return 936; // GB2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    case 254:
        return 437; // PC 437
    case 255:
        return 850; // OEM
    default:
        return 0;
    }
}

bool IsDoubleByteCodePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

void AppendSingleByte(QString& out, QByteArrayView bytes, int codePage) {
    const qsizetype start = out.size();
    out.resize(start + bytes.size());
    QChar* dst = out.data() + start;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    if (codePage == 1251) {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            dst[i] = QChar(Cp1251ToUnicode(src[i]));
        return;
    }
    const char16_t* table = SingleByteTable(codePage);
    if (!table)
        table = SingleByteTable(1252);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(src[i] < 0x80 ? char16_t(src[i]) : table[src[i] - 0x80]);
}

namespace {

const char* ConverterName(int codePage) {
    switch (codePage) {
    case 932:
        return "windows-31j";
    case 936:
        return "windows-936";
    case 949:
        return "windows-949";
    case 950:
        return "windows-950";
    default:
        return nullptr;
    }
}

} // namespace

void AppendDoubleByte(QString& out, QByteArrayView bytes, int codePage) {
    if (const char* name = ConverterName(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid()) {
            out += decoder.decode(bytes);
            return;
        }
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            out += QChar(byte);
        } else {
            out += QChar(0xFFFD);
            ++i; // the trail byte
        }
    }
}
