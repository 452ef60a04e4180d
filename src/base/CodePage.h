#pragma once

#include <QByteArrayView>
#include <QString>

// Windows-1251, the code page of every catalogue and of plain-text documents. The bytes
// are kept as they are; they become Unicode only where they meet Qt. The table is
// generated with the other code pages' (scripts/gen-codepages.py); 0x98, unassigned, maps
// to U+0098 as Windows does.
extern const char16_t kCp1251[256];
inline char16_t Cp1251ToUnicode(unsigned char byte) {
    return kCp1251[byte];
}
QString DecodeCp1251(QByteArrayView bytes);
// The same into `out`, which has room for bytes.size() characters.
void DecodeCp1251(QByteArrayView bytes, QChar* out);

// Letter case by the Windows-1251 rules: Latin A-Z and every Cyrillic capital of the code
// page (Ё, the Ukrainian, Belarusian and Serbian letters included) against its small letter.
unsigned char Cp1251Lower(unsigned char byte);
bool Cp1251EqualsIgnoreCase(QByteArrayView a, QByteArrayView b);
