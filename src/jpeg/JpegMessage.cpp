#include "jpeg/JpegMessage.h"

#include <cstring>

QString FormatJpegMessage(const char* format, const int (&numbers)[8], const char* text) {
    QString out;
    int next = 0;                      // the next integer parameter
    const char* literalStart = format; // where the current run of plain text began
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out += QLatin1Char(*p++);
            continue;
        }
        const char* conversionStart = p++;
        bool leftAlign = false;
        while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) {
            // A zero flag is dropped on purpose: widths pad with blanks only.
            if (*p == '-')
                leftAlign = true;
            ++p;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        if (*p == '.') { // a precision on a number would pad with zeros; ignore it
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        while (*p == 'l' || *p == 'h')
            ++p;
        const char conversion = *p;
        if (conversion == '\0')
            break;
        ++p;

        QString field;
        switch (conversion) {
        case '%':
            field = QStringLiteral("%");
            break;
        case 'd':
        case 'i':
            field = QString::number(next < 8 ? numbers[next++] : 0);
            break;
        case 'u':
            field = QString::number(static_cast<unsigned>(next < 8 ? numbers[next++] : 0));
            break;
        case 'x':
        case 'X':
            field = QString::number(static_cast<unsigned>(next < 8 ? numbers[next++] : 0), 16)
                        .toUpper();
            // "0x" written just before the number, as plain text, becomes the "$" prefix.
            if (conversionStart - literalStart >= 2 && conversionStart[-2] == '0' &&
                conversionStart[-1] == 'x') {
                out.chop(2);
                out += QLatin1Char('$');
            }
            break;
        case 'c':
            field = QChar(static_cast<uchar>(next < 8 ? numbers[next++] : 0));
            break;
        case 's':
            field = QString::fromLatin1(text != nullptr ? text : "");
            break;
        default: // not a conversion the library uses: keep it as written
            field = QString::fromLatin1(conversionStart, static_cast<int>(p - conversionStart));
            break;
        }
        if (field.size() < width) {
            const QString blanks(width - field.size(), QLatin1Char(' '));
            field = leftAlign ? field + blanks : blanks + field;
        }
        out += field;
        literalStart = p;
    }
    return out;
}
