#pragma once

#include <QByteArrayView>
#include <QString>

// The code pages an RTF document's bytes can be in. Single-byte pages convert through
// tables generated from one script (scripts/gen-codepages.py): CodePageTables.cpp here, and
// Windows-1251's in base, which converts the catalogue and plain text too. The double-byte
// East Asian pages go through Qt's converters where Qt has them.

// The Windows code page of an RTF \fcharset value, or 0 when the charset names none
// (DEFAULT_CHARSET and unknown values: the document's \ansicpg applies).
int CodePageForCharset(int charset);

// Bytes 0x80..0xFF of a single-byte code page, or nullptr when it is not one of ours.
const char16_t* SingleByteTable(int codePage);

bool IsDoubleByteCodePage(int codePage);

// Symbol fonts (\fcharset2) get code pages of their own: 42, Windows' CP_SYMBOL, for the
// Symbol font, and 43 for the others (Wingdings and the like).
constexpr int kSymbolFontCodePage = 42;
constexpr int kOtherSymbolFontCodePage = 43;
inline bool IsSymbolFontCodePage(int codePage) {
    return codePage == kSymbolFontCodePage || codePage == kOtherSymbolFontCodePage;
}
// The character a symbol font's byte draws; also for Word's U+F0xx form of those bytes.
char16_t SymbolFontChar(int codePage, unsigned char byte);

// Appends the text of bytes in a single-byte code page (unknown pages read as 1252).
void AppendSingleByte(QString& out, QByteArrayView bytes, int codePage);

// Appends the text of bytes in a double-byte code page. Without a converter for the page,
// each lead byte and its trail become one U+FFFD and ASCII bytes stay as they are.
void AppendDoubleByte(QString& out, QByteArrayView bytes, int codePage);
