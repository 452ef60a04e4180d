#pragma once

#include <QByteArrayView>
#include <QString>

// Windows-1251, the code page of every catalogue and of plain-text documents. The bytes
// are kept as they are; they become Unicode only where they meet Qt.
char16_t Cp1251ToUnicode(unsigned char byte);
QString DecodeCp1251(QByteArrayView bytes);
// The same into `out`, which has room for bytes.size() characters.
void DecodeCp1251(QByteArrayView bytes, QChar* out);

// Letter case by the Windows-1251 rules: Latin A-Z and every Cyrillic capital of the code
// page (Ё, the Ukrainian, Belarusian and Serbian letters included) against its small letter.
unsigned char Cp1251Lower(unsigned char byte);
bool Cp1251EqualsIgnoreCase(QByteArrayView a, QByteArrayView b);
