#include "richtext/RtfColorTable.h"

#include "richtext/RtfNumbers.h"

void RtfColorTable::Word(const RtfWordUse& use) {
    switch (use.word) {
    case RtfWord::Red:
        entry_.red = RtfClamp(use.param, 0, 255);
        break;
    case RtfWord::Green:
        entry_.green = RtfClamp(use.param, 0, 255);
        break;
    case RtfWord::Blue:
        entry_.blue = RtfClamp(use.param, 0, 255);
        break;
    default:
        return;
    }
    entry_.automatic = false;
}

void RtfColorTable::Text(QByteArrayView bytes) {
    for (char c : bytes)
        if (c == ';')
            Commit();
}

void RtfColorTable::Finish() {
    if (!entry_.automatic)
        Commit();
}

void RtfColorTable::Commit() {
    if (int(entries_.size()) < kMaxEntries) {
        entry_.rgb = qRgb(entry_.red, entry_.green, entry_.blue);
        entries_.push_back(entry_);
    }
    entry_ = Entry{};
}
