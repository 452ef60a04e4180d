#pragma once

#include "richtext/DocumentLimits.h"

#include "richtext/RtfControlWords.h"

#include <QByteArrayView>
#include <QRgb>
#include <optional>
#include <vector>

// The \colortbl destination and the colours it leaves. An entry without \red, \green or
// \blue is the automatic colour.
class RtfColorTable {
public:
    static constexpr int kMaxEntries = kDocumentMaxTableEntries;

    void Begin() { entry_ = Entry{}; }
    void Word(const RtfWordUse& use);
    void Text(QByteArrayView bytes); // each ';' ends an entry
    void Finish();                   // an entry the table ends without ';' still counts

    // The colour of entry `index`; none for the automatic colour and for indexes the table
    // does not have.
    std::optional<QRgb> At(int index) const {
        if (index < 0 || index >= int(entries_.size()) || entries_[size_t(index)].automatic)
            return std::nullopt;
        return entries_[size_t(index)].rgb;
    }

private:
    struct Entry {
        bool automatic = true;
        int red = 0, green = 0, blue = 0;
        QRgb rgb = 0;
    };
    void Commit();

    std::vector<Entry> entries_;
    Entry entry_;
};
