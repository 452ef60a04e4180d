#include "richtext/RtfTableDefinition.h"

#include "richtext/RtfColorTable.h"
#include "richtext/RtfNumbers.h"

void RtfTableDefinition::Word(const RtfWordUse& use, const RtfColorTable& colors) {
    switch (use.word) {
    case RtfWord::RowDefaults:
        row_ = RtfRowFormat{};
        cell_ = RtfCellDef{};
        for (RtfBorder& b : rowBorders_)
            b = RtfBorder{};
        target_ = Target::None;
        break;
    case RtfWord::RowAlignLeft:
        row_.align = RtfRowFormat::Align::Left;
        break;
    case RtfWord::RowAlignCenter:
        row_.align = RtfRowFormat::Align::Center;
        break;
    case RtfWord::RowAlignRight:
        row_.align = RtfRowFormat::Align::Right;
        break;
    case RtfWord::CellMergeFirst:
        cell_.merge = RtfCellDef::VerticalMerge::First;
        break;
    case RtfWord::CellMergeNext:
        cell_.merge = RtfCellDef::VerticalMerge::Continued;
        break;
    case RtfWord::CellTop:
        cell_.align = RtfCellDef::VerticalAlign::Top;
        break;
    case RtfWord::CellCenter:
        cell_.align = RtfCellDef::VerticalAlign::Center;
        break;
    case RtfWord::CellBottom:
        cell_.align = RtfCellDef::VerticalAlign::Bottom;
        break;
    case RtfWord::CellShading:
        if (const auto rgb = colors.At(use.param)) {
            cell_.hasShading = true;
            cell_.shading = *rgb;
        }
        break;
    case RtfWord::RowLeft:
        row_.left = RtfClampTwips(use.param);
        break;
    case RtfWord::RowGap:
        row_.gap = RtfClamp(use.param, 0, 31680);
        break;
    case RtfWord::CellX:
        EndCell(RtfClampTwips(use.param));
        break;
    case RtfWord::CellBorderTop:
        target_ = Target::CellTop;
        break;
    case RtfWord::CellBorderLeft:
        target_ = Target::CellLeft;
        break;
    case RtfWord::CellBorderBottom:
        target_ = Target::CellBottom;
        break;
    case RtfWord::CellBorderRight:
        target_ = Target::CellRight;
        break;
    case RtfWord::RowBorderTop:
        target_ = Target::RowTop;
        break;
    case RtfWord::RowBorderLeft:
        target_ = Target::RowLeft;
        break;
    case RtfWord::RowBorderBottom:
        target_ = Target::RowBottom;
        break;
    case RtfWord::RowBorderRight:
        target_ = Target::RowRight;
        break;
    case RtfWord::RowBorderInner:
        target_ = Target::RowInner;
        break;
    case RtfWord::OtherBorderTarget:
        target_ = Target::None;
        break;
    case RtfWord::BorderStyle:
        if (RtfBorder* border = CurrentBorder()) {
            border->present = true;
            if (border->width == 0)
                border->width = 15;
        }
        break;
    case RtfWord::BorderNone:
        if (RtfBorder* border = CurrentBorder())
            border->present = false;
        break;
    case RtfWord::BorderWidth:
        if (RtfBorder* border = CurrentBorder())
            border->width = RtfClamp(use.param, 0, 1440);
        break;
    case RtfWord::BorderColor:
        if (RtfBorder* border = CurrentBorder()) {
            if (const auto rgb = colors.At(use.param)) {
                border->hasColor = true;
                border->color = *rgb;
            }
        }
        break;
    default:
        break;
    }
}

void RtfTableDefinition::EndCell(int edge) {
    if (int(row_.cells.size()) < kMaxCellsPerRow) {
        cell_.edge = edge;
        RtfBorder* cell[4] = {&cell_.top, &cell_.left, &cell_.bottom, &cell_.right};
        const bool first = row_.cells.empty();
        // The row's borders stand in for the cell's own; inner ones between cells.
        const RtfBorder* row[4] = {&rowBorders_[kTop],
                                   first ? &rowBorders_[kLeft] : &rowBorders_[kInner],
                                   &rowBorders_[kBottom], &rowBorders_[kRight]};
        for (int i = 0; i < 4; ++i)
            if (!cell[i]->present && row[i]->present)
                *cell[i] = *row[i];
        row_.cells.push_back(cell_);
    }
    cell_ = RtfCellDef{};
    target_ = Target::None;
}

RtfBorder* RtfTableDefinition::CurrentBorder() {
    switch (target_) {
    case Target::None:
        return nullptr;
    case Target::CellTop:
        return &cell_.top;
    case Target::CellLeft:
        return &cell_.left;
    case Target::CellBottom:
        return &cell_.bottom;
    case Target::CellRight:
        return &cell_.right;
    case Target::RowTop:
        return &rowBorders_[kTop];
    case Target::RowLeft:
        return &rowBorders_[kLeft];
    case Target::RowBottom:
        return &rowBorders_[kBottom];
    case Target::RowRight:
        return &rowBorders_[kRight];
    case Target::RowInner:
        return &rowBorders_[kInner];
    }
    return nullptr;
}
