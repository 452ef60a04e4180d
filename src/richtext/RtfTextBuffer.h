#pragma once

#include "base/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text on its way to the sink: bytes in the code page of their font become characters here.
// Double-byte bytes wait until the run ends, since a lead byte and its trail may arrive as
// two \'hh escapes.
class RtfTextBuffer {
public:
    bool IsEmpty() const { return text_.isEmpty() && doubleByte_.isEmpty(); }

    // Bytes of a run; control characters are dropped (a raw tab is kept).
    void AppendBytes(QByteArrayView bytes, int codePage);
    // One \'hh byte. Windows-1251, the course documents' own code page, without a call.
    void AppendByte(unsigned char byte, int codePage) {
        if (codePage == 1251 && byte >= 0x20 && doubleByte_.isEmpty())
            text_.append(QChar(Cp1251ToUnicode(byte)));
        else
            AppendOtherByte(byte, codePage);
    }
    // A character the document gives as such (\u, a symbol); `codePage` is that of its font.
    void AppendChar(char16_t c, int codePage);

    // The text so far, double-byte runs converted and unpaired surrogates replaced; it stays
    // until Clear().
    const QString& Flush();
    void Clear() {
        text_.resize(0);
        surrogates_ = false;
    }

private:
    void AppendOtherByte(unsigned char byte, int codePage);
    void FlushDoubleByte();

    QString text_;
    QByteArray doubleByte_;
    int doubleByteCodePage_ = 0;
    // Only characters given as such and double-byte text can hold surrogates: single-byte
    // code pages have none.
    bool surrogates_ = false;
};
