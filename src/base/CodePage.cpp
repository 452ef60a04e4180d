#include "base/CodePage.h"

QString DecodeCp1251(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    DecodeCp1251(bytes, text.data());
    return text;
}

void DecodeCp1251(QByteArrayView bytes, QChar* out) {
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(kCp1251[src[i]]);
}

unsigned char Cp1251Lower(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z')
        return byte + ('a' - 'A');
    if (byte >= 0xC0 && byte <= 0xDF) // А..Я
        return byte + 0x20;
    switch (byte) {
    case 0xA8:
        return 0xB8; // Ё
    case 0x80:
        return 0x90; // Ђ
    case 0x81:
        return 0x83; // Ѓ
    case 0x8A:
        return 0x9A; // Љ
    case 0x8C:
        return 0x9C; // Њ
    case 0x8D:
        return 0x9D; // Ќ
    case 0x8E:
        return 0x9E; // Ћ
    case 0x8F:
        return 0x9F; // Џ
    case 0xA1:
        return 0xA2; // Ў
    case 0xA3:
        return 0xBC; // Ј
    case 0xA5:
        return 0xB4; // Ґ
    case 0xAA:
        return 0xBA; // Є
    case 0xAF:
        return 0xBF; // Ї
    case 0xB2:
        return 0xB3; // І
    case 0xBD:
        return 0xBE; // Ѕ
    default:
        return byte;
    }
}

bool Cp1251EqualsIgnoreCase(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Cp1251Lower(static_cast<unsigned char>(a[i])) !=
            Cp1251Lower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
