#include "richtext/RtfGroupState.h"

#include "richtext/RtfNumbers.h"

bool RtfGroupState::ApplyCharFormat(const RtfWordUse& use) {
    switch (use.word) {
    case RtfWord::Plain:
        chr = RtfCharProps{};
        return true;
    case RtfWord::Font:
        chr.font = use.param;
        return true;
    case RtfWord::FontSize:
        chr.halfPoints = use.param > 0 ? RtfClamp(use.param, 2, 3276) : 24;
        break;
    case RtfWord::Bold:
        chr.bold = use.on;
        break;
    case RtfWord::Italic:
        chr.italic = use.on;
        break;
    case RtfWord::Underline:
        chr.underline = use.on;
        break;
    case RtfWord::UnderlineNone:
        chr.underline = false;
        break;
    case RtfWord::Strike:
        chr.strike = use.on;
        break;
    case RtfWord::Hidden:
        chr.hidden = use.on;
        break;
    case RtfWord::Foreground:
        chr.foreground = use.param;
        break;
    case RtfWord::Background:
        chr.background = use.param;
        break;
    case RtfWord::Super:
        chr.vertical = RtfCharFormat::VerticalAlign::Super;
        break;
    case RtfWord::Sub:
        chr.vertical = RtfCharFormat::VerticalAlign::Sub;
        break;
    case RtfWord::NoSuperSub:
        chr.vertical = RtfCharFormat::VerticalAlign::Normal;
        break;
    case RtfWord::Raise:
        chr.raise = RtfClamp(use.param, -3276, 3276);
        break;
    case RtfWord::Lower:
        chr.raise = -RtfClamp(use.param, -3276, 3276);
        break;
    default:
        break;
    }
    return false;
}

void RtfGroupState::ApplyParagraph(const RtfWordUse& use) {
    RtfParaFormat& format = para.format;
    switch (use.word) {
    case RtfWord::Pard:
        para = RtfParaProps{};
        break;
    case RtfWord::AlignLeft:
        format.align = RtfParaFormat::Align::Left;
        break;
    case RtfWord::AlignCenter:
        format.align = RtfParaFormat::Align::Center;
        break;
    case RtfWord::AlignRight:
        format.align = RtfParaFormat::Align::Right;
        break;
    case RtfWord::AlignJustify:
        format.align = RtfParaFormat::Align::Justify;
        break;
    case RtfWord::LeftIndent:
        format.leftIndent = RtfClampTwips(use.param);
        break;
    case RtfWord::RightIndent:
        format.rightIndent = RtfClampTwips(use.param);
        break;
    case RtfWord::FirstIndent:
        format.firstIndent = RtfClampTwips(use.param);
        break;
    case RtfWord::SpaceBefore:
        format.spaceBefore = RtfClamp(use.param, 0, 31680);
        break;
    case RtfWord::SpaceAfter:
        format.spaceAfter = RtfClamp(use.param, 0, 31680);
        break;
    case RtfWord::LineSpacing:
        format.lineSpacing = RtfClampTwips(use.param);
        break;
    case RtfWord::LineMultiple:
        format.lineMultiple = use.param != 0;
        break;
    case RtfWord::TabRight:
        para.pendingTabKind = int(RtfTabStop::Kind::Right);
        break;
    case RtfWord::TabCenter:
        para.pendingTabKind = int(RtfTabStop::Kind::Center);
        break;
    case RtfWord::TabDecimal:
        para.pendingTabKind = int(RtfTabStop::Kind::Decimal);
        break;
    case RtfWord::TabBar:
        para.pendingTabKind = 0;
        break;
    case RtfWord::TabPosition:
        if (int(format.tabs.size()) < kMaxTabs)
            format.tabs.push_back(
                {RtfClamp(use.param, 0, 31680), RtfTabStop::Kind(para.pendingTabKind)});
        para.pendingTabKind = 0;
        break;
    case RtfWord::Style:
        format.style = use.param;
        break;
    case RtfWord::ContextualSpace:
        format.contextualSpace = true;
        break;
    case RtfWord::ParaShading:
        para.shading = RtfClamp(use.param, 0, 10000);
        break;
    case RtfWord::ParaBackground:
        para.shadingBackground = use.param;
        break;
    case RtfWord::ParaPattern:
        para.shadingPattern = use.param;
        break;
    case RtfWord::InTable:
        para.inTable = true;
        break;
    case RtfWord::Itap:
        para.itap = RtfClamp(use.param, 0, kMaxItap);
        if (para.itap > 0)
            para.inTable = true;
        break;
    default:
        break;
    }
}
