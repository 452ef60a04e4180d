#include "richtext/RtfTextBuffer.h"

#include "richtext/RtfCodePage.h"

void RtfTextBuffer::AppendBytes(QByteArrayView bytes, int codePage) {
    // Control characters are no text in RTF (a raw tab is taken as \tab).
    bool clean = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            clean = false;
            break;
        }
    QByteArray filtered;
    if (!clean) {
        filtered.reserve(bytes.size());
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                filtered.append(c);
        bytes = filtered;
    }
    if (IsDoubleByteCodePage(codePage)) {
        if (!doubleByte_.isEmpty() && doubleByteCodePage_ != codePage)
            FlushDoubleByte();
        doubleByteCodePage_ = codePage;
        doubleByte_.append(bytes);
    } else {
        FlushDoubleByte();
        AppendSingleByte(text_, bytes, codePage);
    }
}

void RtfTextBuffer::AppendOtherByte(unsigned char byte, int codePage) {
    if (IsDoubleByteCodePage(codePage)) {
        const char c = char(byte);
        AppendBytes(QByteArrayView(&c, 1), codePage);
        return;
    }
    // The common case, one \'hh in a single-byte code page, without a run of its own.
    if (byte < 0x20 && byte != '\t')
        return;
    FlushDoubleByte();
    if (IsSymbolFontCodePage(codePage)) {
        text_.append(QChar(SymbolFontChar(codePage, byte)));
    } else if (byte < 0x80) {
        text_.append(QChar(byte));
    } else {
        const char16_t* table = SingleByteTable(codePage);
        text_.append(QChar(table ? table[byte - 0x80] : SingleByteTable(1252)[byte - 0x80]));
    }
}

void RtfTextBuffer::AppendChar(char16_t c, int codePage) {
    // Characters that would break the document's structure, or are no text.
    if (c < 0x20 && c != u'\t')
        return;
    // Word writes a symbol font's bytes as U+F020..U+F0FF.
    if (c >= 0xF020 && c <= 0xF0FF && IsSymbolFontCodePage(codePage))
        c = SymbolFontChar(codePage, static_cast<unsigned char>(c - 0xF000));
    if (c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC ||
        c == 0xFFFE || c == 0xFFFF)
        c = 0xFFFD;
    FlushDoubleByte();
    if (QChar::isSurrogate(c))
        surrogates_ = true;
    text_.append(QChar(c));
}

void RtfTextBuffer::FlushDoubleByte() {
    if (doubleByte_.isEmpty())
        return;
    AppendDoubleByte(text_, doubleByte_, doubleByteCodePage_);
    doubleByte_.clear();
    surrogates_ = true; // a converter may give pairs
}

const QString& RtfTextBuffer::Flush() {
    FlushDoubleByte();
    if (!surrogates_)
        return text_;
    // Surrogates that do not pair up are no characters.
    QChar* data = text_.data();
    const qsizetype n = text_.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i].isHighSurrogate() && i + 1 < n && data[i + 1].isLowSurrogate())
            ++i;
        else if (data[i].isSurrogate())
            data[i] = QChar(0xFFFD);
    }
    return text_;
}
