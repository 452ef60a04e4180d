#pragma once

#include "richtext/RtfControlWords.h"
#include "richtext/RtfSink.h"

class RtfColorTable;

// The row being defined: \trowd and what follows it, each \cellx closing one cell's
// definition, and the borders the border words that follow a \clbrdr or \trbrdr describe.
class RtfTableDefinition {
public:
    static constexpr int kMaxCellsPerRow = 256;

    void Word(const RtfWordUse& use, const RtfColorTable& colors);
    void EndBorder() { target_ = Target::None; } // \pard ends the border being described
    const RtfRowFormat& Row() const { return row_; }

private:
    enum class Target {
        None,
        CellTop,
        CellLeft,
        CellBottom,
        CellRight,
        RowTop,
        RowLeft,
        RowBottom,
        RowRight,
        RowInner,
    };
    enum RowSide { kTop, kLeft, kBottom, kRight, kInner, kRowSides };

    RtfBorder* CurrentBorder();
    void EndCell(int edge);

    RtfRowFormat row_;
    RtfCellDef cell_;
    RtfBorder rowBorders_[kRowSides];
    Target target_ = Target::None;
};
