#pragma once

#include "richtext/RtfControlWords.h"
#include "richtext/RtfSink.h"

class RtfColorTable;

// The row being defined: \trowd and what follows it, each \cellx closing one cell's
// definition. It also keeps the border that the border words describe (\brdrs, \brdrw ...):
// a cell's (\clbrdrt ...), the row's (\trbrdrt ...) or the paragraph's (\brdrt ..., \box).
class RtfTableDefinition {
public:
    static constexpr int kMaxCellsPerRow = 256;

    // `box` is the current paragraph's, for the paragraph's border words.
    void Word(const RtfWordUse& use, const RtfColorTable& colors, RtfParaBox& box);
    void EndBorder() { target_ = Target::None; } // \pard ends the border being described
    const RtfRowFormat& Row() {
        row_.between = rowBorders_[kHorizontal];
        return row_;
    }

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
        RowHorizontal,
        RowVertical,
        ParaTop,
        ParaLeft,
        ParaBottom,
        ParaRight,
        ParaBox, // all four sides
    };
    enum RowSide { kTop, kLeft, kBottom, kRight, kHorizontal, kVertical, kRowSides };

    // The borders the next border word describes; none, one or four.
    int CurrentBorders(RtfParaBox& box, RtfBorder* out[4]);
    void EndCell(int edge);

    RtfRowFormat row_;
    RtfCellDef cell_;
    RtfBorder rowBorders_[kRowSides];
    Target target_ = Target::None;
};
