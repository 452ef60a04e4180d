#pragma once

#include <QString>

// The layouts give their texts as UTF-16 literals; this makes them strings.
inline QString LayoutText(const char16_t* s) {
    return QString::fromUtf16(s);
}
