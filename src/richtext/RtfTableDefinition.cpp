#include "richtext/RtfTableDefinition.h"

#include "richtext/RtfColorTable.h"
#include "richtext/RtfNumbers.h"

#include <optional>

void RtfTableDefinition::Word(const RtfWordUse& use, const RtfColorTable& colors, RtfParaBox& box) {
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
    case RtfWord::RowHeight:
        row_.height = RtfClamp(use.param, -31680, 31680);
        break;
    case RtfWord::RowPadTop:
        row_.padTop.value = RtfClamp(use.param, 0, 31680);
        break;
    case RtfWord::RowPadTopUnit:
        row_.padTop.unit = use.param;
        break;
    case RtfWord::RowPadBottom:
        row_.padBottom.value = RtfClamp(use.param, 0, 31680);
        break;
    case RtfWord::RowPadBottomUnit:
        row_.padBottom.unit = use.param;
        break;
    case RtfWord::CellPadTop:
        cell_.padTop.value = RtfClamp(use.param, 0, 31680);
        break;
    case RtfWord::CellPadTopUnit:
        cell_.padTop.unit = use.param;
        break;
    case RtfWord::CellPadBottom:
        cell_.padBottom.value = RtfClamp(use.param, 0, 31680);
        break;
    case RtfWord::CellPadBottomUnit:
        cell_.padBottom.unit = use.param;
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
    case RtfWord::RowBorderHorizontal:
        target_ = Target::RowHorizontal;
        break;
    case RtfWord::RowBorderVertical:
        target_ = Target::RowVertical;
        break;
    case RtfWord::ParaBorderTop:
        target_ = Target::ParaTop;
        break;
    case RtfWord::ParaBorderLeft:
        target_ = Target::ParaLeft;
        break;
    case RtfWord::ParaBorderBottom:
        target_ = Target::ParaBottom;
        break;
    case RtfWord::ParaBorderRight:
        target_ = Target::ParaRight;
        break;
    case RtfWord::ParaBox:
        target_ = Target::ParaBox;
        break;
    case RtfWord::OtherBorderTarget:
        target_ = Target::None;
        break;
    case RtfWord::BorderStyle:
    case RtfWord::BorderNone:
    case RtfWord::BorderWidth:
    case RtfWord::BorderSpace:
    case RtfWord::BorderColor: {
        RtfBorder* borders[4];
        const int n = CurrentBorders(box, borders);
        const std::optional<QRgb> rgb =
            use.word == RtfWord::BorderColor ? colors.At(use.param) : std::nullopt;
        for (int i = 0; i < n; ++i) {
            RtfBorder& border = *borders[i];
            switch (use.word) {
            case RtfWord::BorderStyle:
                border.present = true;
                border.style = RtfBorder::Style(use.param);
                if (border.width == 0)
                    border.width = 15;
                break;
            case RtfWord::BorderNone:
                border.present = false;
                break;
            case RtfWord::BorderWidth:
                border.width = RtfClamp(use.param, 0, 1440);
                break;
            case RtfWord::BorderSpace:
                border.space = RtfClamp(use.param, 0, 1440);
                break;
            default:
                if (rgb) {
                    border.hasColor = true;
                    border.color = *rgb;
                }
                break;
            }
        }
        break;
    }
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
                                   first ? &rowBorders_[kLeft] : &rowBorders_[kVertical],
                                   &rowBorders_[kBottom], &rowBorders_[kRight]};
        for (int i = 0; i < 4; ++i)
            if (!cell[i]->present && row[i]->present)
                *cell[i] = *row[i];
        row_.cells.push_back(cell_);
    }
    cell_ = RtfCellDef{};
    target_ = Target::None;
}

int RtfTableDefinition::CurrentBorders(RtfParaBox& box, RtfBorder* out[4]) {
    RtfBorder* one = nullptr;
    switch (target_) {
    case Target::None:
        return 0;
    case Target::CellTop:
        one = &cell_.top;
        break;
    case Target::CellLeft:
        one = &cell_.left;
        break;
    case Target::CellBottom:
        one = &cell_.bottom;
        break;
    case Target::CellRight:
        one = &cell_.right;
        break;
    case Target::RowTop:
        one = &rowBorders_[kTop];
        break;
    case Target::RowLeft:
        one = &rowBorders_[kLeft];
        break;
    case Target::RowBottom:
        one = &rowBorders_[kBottom];
        break;
    case Target::RowRight:
        one = &rowBorders_[kRight];
        break;
    case Target::RowHorizontal:
        one = &rowBorders_[kHorizontal];
        break;
    case Target::RowVertical:
        one = &rowBorders_[kVertical];
        break;
    case Target::ParaTop:
        one = &box.top;
        break;
    case Target::ParaLeft:
        one = &box.left;
        break;
    case Target::ParaBottom:
        one = &box.bottom;
        break;
    case Target::ParaRight:
        one = &box.right;
        break;
    case Target::ParaBox:
        out[0] = &box.top;
        out[1] = &box.left;
        out[2] = &box.bottom;
        out[3] = &box.right;
        return 4;
    }
    out[0] = one;
    return 1;
}
