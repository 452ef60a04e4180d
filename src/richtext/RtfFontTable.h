#pragma once

#include "richtext/DocumentLimits.h"

#include "richtext/RtfControlWords.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QHash>
#include <QString>

// The \fonttbl destination and what it leaves: each font's family, style hint and code page.
// An entry's name is read in the entry's own code page once the table ends.
class RtfFontTable {
public:
    static constexpr int kMaxEntries = kDocumentMaxTableEntries;

    struct Entry {
        QByteArray nameBytes;
        bool nameDone = false;
        QString family;
        QFont::StyleHint hint = QFont::AnyStyle;
        int charset = -1;
        int codePage = 0;
    };

    void Begin() { current_ = -1; }
    void BeginEntry(int index); // \fN inside the table
    void Word(const RtfWordUse& use);
    void NameText(QByteArrayView bytes);
    void NameSymbol(char c); // an escaped character of a name
    // Reads the names; `docCodePage` stands in for entries that name none.
    void Finish(int docCodePage);

    // The entry of \fN, falling back to \deff's; nullptr when neither exists.
    const Entry* Find(int font, int defaultFont) const;
    // The code page of \fN's text (font -1: \deff).
    int CodePageOf(int font, int defaultFont, int docCodePage) const;

private:
    Entry* Current();

    QHash<int, Entry> entries_;
    int current_ = -1; // the entry being read
};
