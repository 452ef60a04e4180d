#include "richtext/TextFormatMapping.h"

#include "richtext/DocumentLimits.h"

#include "richtext/RtfTablePlacement.h"
#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

namespace {

constexpr size_t kCharCacheSize = 16;
constexpr size_t kCellCacheSize = 32;

QTextFrameFormat::BorderStyle BorderStyleOf(const RtfBorder& border) {
    if (!border.present)
        return QTextFrameFormat::BorderStyle_None;
    switch (border.style) {
    case RtfBorder::Style::Single:
    case RtfBorder::Style::Thick:
        break;
    case RtfBorder::Style::Double:
        return QTextFrameFormat::BorderStyle_Double;
    case RtfBorder::Style::Dotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case RtfBorder::Style::Dashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    case RtfBorder::Style::DotDash:
        return QTextFrameFormat::BorderStyle_DotDash;
    case RtfBorder::Style::DotDotDash:
        return QTextFrameFormat::BorderStyle_DotDotDash;
    case RtfBorder::Style::Inset:
        return QTextFrameFormat::BorderStyle_Inset;
    case RtfBorder::Style::Outset:
        return QTextFrameFormat::BorderStyle_Outset;
    case RtfBorder::Style::Ridge:
        return QTextFrameFormat::BorderStyle_Ridge;
    case RtfBorder::Style::Groove:
        return QTextFrameFormat::BorderStyle_Groove;
    }
    return QTextFrameFormat::BorderStyle_Solid;
}

// A double line needs room for two lines and the gap between them.
qreal BorderWidthOf(const RtfBorder& border) {
    const qreal width = std::max(1.0, border.width / 15.0);
    return border.style == RtfBorder::Style::Double ? std::max(3.0, width * 3) : width;
}

void ApplyBorders(QTextTableCellFormat& format, const RtfCellDef& def) {
    auto one = [](const RtfBorder& b, auto setWidth, auto setStyle, auto setBrush) {
        if (!b.present)
            return;
        setWidth(BorderWidthOf(b));
        setStyle(BorderStyleOf(b));
        setBrush(QBrush(b.hasColor ? QColor::fromRgb(b.color) : QColor(Qt::black)));
    };
    one(
        def.top, [&](qreal w) { format.setTopBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setTopBorderStyle(s); },
        [&](const QBrush& b) { format.setTopBorderBrush(b); });
    one(
        def.left, [&](qreal w) { format.setLeftBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setLeftBorderStyle(s); },
        [&](const QBrush& b) { format.setLeftBorderBrush(b); });
    one(
        def.bottom, [&](qreal w) { format.setBottomBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setBottomBorderStyle(s); },
        [&](const QBrush& b) { format.setBottomBorderBrush(b); });
    one(
        def.right, [&](qreal w) { format.setRightBorder(w); },
        [&](QTextFrameFormat::BorderStyle s) { format.setRightBorderStyle(s); },
        [&](const QBrush& b) { format.setRightBorderBrush(b); });
}

// A cell's own format: its borders, shading and alignment, and the row's gap as padding at
// the sides only (RTF cells have none above and below their text). It starts as a new cell's
// format does, the spans included (the cell's own replace them when it is set).
QTextTableCellFormat CellFormatOf(const RtfCellDef& def, qreal gap) {
    QTextTableCellFormat format;
    format.setTableCellColumnSpan(1);
    format.setTableCellRowSpan(1);
    format.setLeftPadding(gap);
    format.setRightPadding(gap);
    format.setTopPadding(def.padTop.Given() ? TextFormatMapping::Pixels(def.padTop.value) : 0);
    format.setBottomPadding(def.padBottom.Given() ? TextFormatMapping::Pixels(def.padBottom.value)
                                                  : 0);
    ApplyBorders(format, def);
    if (def.hasShading)
        format.setBackground(QBrush(QColor::fromRgb(def.shading)));
    switch (def.align) {
    case RtfCellDef::VerticalAlign::Top:
        break;
    case RtfCellDef::VerticalAlign::Center:
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        break;
    case RtfCellDef::VerticalAlign::Bottom:
        format.setVerticalAlignment(QTextCharFormat::AlignBottom);
        break;
    }
    return format;
}

} // namespace

TextFormatMapping::TextFormatMapping(const QString& fallbackFamily)
    : fallbackFamily_(fallbackFamily) {}

QFont TextFormatMapping::DefaultFont(const RtfCharFormat& format) {
    defaultFamily_ = fallbackFamily_;
    defaultFamily_ = Family(format);
    QFont font(defaultFamily_);
    font.setStyleHint(format.hint);
    font.setPixelSize(PixelSize(format.halfPoints));
    return font;
}

const QString& TextFormatMapping::Family(const RtfCharFormat& format) {
    const QString& family = format.family.isEmpty() ? fallbackFamily_ : format.family;
    if (families_.contains(family))
        return family;
    if (families_.size() >= kDocumentMaxFontFamilies)
        return defaultFamily_.isEmpty() ? fallbackFamily_ : defaultFamily_;
    families_.insert(family);
    return family;
}

const QTextCharFormat& TextFormatMapping::Char(const RtfCharFormat& format) {
    for (const auto& entry : chars_)
        if (entry.first == format)
            return entry.second;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{Family(format)});
    f.setFontStyleHint(format.hint);
    f.setProperty(QTextFormat::FontPixelSize, PixelSize(format.halfPoints));
    f.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(format.italic);
    f.setFontUnderline(format.underline);
    f.setFontStrikeOut(format.strike);
    switch (format.vertical) {
    case RtfCharFormat::VerticalAlign::Normal:
        break;
    case RtfCharFormat::VerticalAlign::Super:
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        break;
    case RtfCharFormat::VerticalAlign::Sub:
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        break;
    }
    // Qt moves text off its baseline by a share of the font's height.
    if (format.raise != 0 && format.vertical == RtfCharFormat::VerticalAlign::Normal)
        f.setBaselineOffset(std::clamp(100.0 * format.raise / format.halfPoints, -200.0, 200.0));
    if (format.hasForeground)
        f.setForeground(QBrush(QColor::fromRgb(format.foreground)));
    if (format.hasBackground)
        f.setBackground(QBrush(QColor::fromRgb(format.background)));
    if (chars_.size() < kCharCacheSize) {
        chars_.emplace_back(format, f);
        return chars_.back().second;
    }
    auto& slot = chars_[charsNext_];
    charsNext_ = (charsNext_ + 1) % kCharCacheSize;
    slot = {format, f};
    return slot.second;
}

const QTextBlockFormat& TextFormatMapping::Block(const RtfParaFormat& format) {
    if (blockValid_ && format == blockKey_)
        return block_;
    QTextBlockFormat b;
    switch (format.align) {
    case RtfParaFormat::Align::Left:
        b.setAlignment(Qt::AlignLeft);
        break;
    case RtfParaFormat::Align::Center:
        b.setAlignment(Qt::AlignHCenter);
        break;
    case RtfParaFormat::Align::Right:
        b.setAlignment(Qt::AlignRight);
        break;
    case RtfParaFormat::Align::Justify:
        b.setAlignment(Qt::AlignJustify);
        break;
    }
    // A first line that would hang left of the text area (\li0\fi-360) starts at its edge.
    const int left = std::max(0, format.leftIndent);
    const int start = std::max(0, left + format.firstIndent);
    b.setLeftMargin(Pixels(left));
    b.setRightMargin(std::max(0.0, Pixels(format.rightIndent)));
    b.setTextIndent(Pixels(start - left));
    b.setTopMargin(Pixels(format.spaceBefore));
    b.setBottomMargin(Pixels(format.spaceAfter));
    if (format.lineSpacing != 0) {
        if (format.lineMultiple && format.lineSpacing > 0)
            b.setLineHeight(format.lineSpacing * 100.0 / 240.0,
                            QTextBlockFormat::ProportionalHeight);
        else if (format.lineSpacing > 0)
            b.setLineHeight(Pixels(format.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            b.setLineHeight(Pixels(-format.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    // RTF measures tab stops from the margin; Qt from where the line starts, which for the
    // first line is the left indent plus the first-line indent. A hanging first line
    // (\fi < 0) tabs to the left indent when no stop comes before it, as list items do.
    QList<QTextOption::Tab> tabs;
    bool hangingStop = start < left;
    for (const RtfTabStop& t : format.tabs) {
        if (t.position <= start)
            continue;
        if (t.position <= format.leftIndent)
            hangingStop = false;
        QTextOption::TabType type = QTextOption::LeftTab;
        QChar delimiter;
        switch (t.kind) {
        case RtfTabStop::Kind::Left:
            break;
        case RtfTabStop::Kind::Center:
            type = QTextOption::CenterTab;
            break;
        case RtfTabStop::Kind::Right:
            type = QTextOption::RightTab;
            break;
        case RtfTabStop::Kind::Decimal:
            type = QTextOption::DelimiterTab;
            delimiter = QLatin1Char(',');
            break;
        }
        tabs.append(QTextOption::Tab(Pixels(t.position - start), type, delimiter));
    }
    if (hangingStop)
        tabs.prepend(QTextOption::Tab(Pixels(left - start), QTextOption::LeftTab));
    std::sort(tabs.begin(), tabs.end(), [](const QTextOption::Tab& x, const QTextOption::Tab& y) {
        return x.position < y.position;
    });
    if (!tabs.isEmpty())
        b.setTabPositions(tabs);
    if (format.pageBreakBefore)
        b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    blockKey_ = format;
    block_ = b;
    blockValid_ = true;
    return block_;
}

// Rows of a table mostly repeat their cells' definitions: each format is built once.
const QTextTableCellFormat& TextFormatMapping::Cell(const RtfCellDef& def, int gap) {
    RtfCellDef key = def;
    key.edge = 0; // the cell's place is no part of its format
    for (const CellEntry& entry : cells_)
        if (entry.gap == gap && entry.def == key)
            return entry.format;
    CellEntry entry{key, gap, CellFormatOf(def, Pixels(gap))};
    if (cells_.size() < kCellCacheSize) {
        cells_.push_back(std::move(entry));
        return cells_.back().format;
    }
    CellEntry& slot = cells_[cellsNext_];
    cellsNext_ = (cellsNext_ + 1) % kCellCacheSize;
    slot = std::move(entry);
    return slot.format;
}

// The one-cell table that draws a paragraph box: the paragraphs' indents become its margins,
// each border's \brsp the padding on its side.
QTextTableFormat TextFormatMapping::BoxTable(const RtfParaFormat& format) {
    QTextTableFormat f;
    f.setBorder(0);
    f.setBorderCollapse(true);
    f.setCellSpacing(0);
    f.setCellPadding(0);
    f.setMargin(0);
    f.setTopMargin(Pixels(format.spaceBefore)); // the first paragraph's space is outside
    f.setLeftMargin(std::max(0.0, Pixels(format.leftIndent)));
    f.setRightMargin(std::max(0.0, Pixels(format.rightIndent)));
    f.setWidth(format.box.width > 0
                   ? QTextLength(QTextLength::FixedLength, Pixels(format.box.width))
                   : QTextLength(QTextLength::PercentageLength, 100));
    return f;
}

void TextFormatMapping::ApplyBox(QTextTableCellFormat& format, const RtfParaBox& box) {
    RtfCellDef def;
    def.top = box.top;
    def.left = box.left;
    def.bottom = box.bottom;
    def.right = box.right;
    ApplyBorders(format, def);
    auto padding = [](const RtfBorder& b) {
        return b.present ? std::max(1.0, Pixels(b.space)) : 0;
    };
    format.setTopPadding(padding(box.top));
    format.setLeftPadding(padding(box.left));
    format.setBottomPadding(padding(box.bottom));
    format.setRightPadding(padding(box.right));
    if (box.hasShading)
        format.setBackground(QBrush(QColor::fromRgb(box.shading)));
}

QTextTableFormat TextFormatMapping::Table(const RtfTablePlacement& placement,
                                          RtfRowFormat::Align align, int origin) {
    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(1); // cells without a definition of their own
    format.setLeftMargin(std::max(0.0, Pixels(placement.left - origin)));
    switch (align) {
    case RtfRowFormat::Align::Left:
        format.setAlignment(Qt::AlignLeft);
        break;
    case RtfRowFormat::Align::Center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case RtfRowFormat::Align::Right:
        format.setAlignment(Qt::AlignRight);
        break;
    }
    QList<QTextLength> widths;
    for (int width : placement.widths)
        widths.append(width > 0 ? QTextLength(QTextLength::FixedLength, Pixels(width))
                                : QTextLength(QTextLength::VariableLength, 0));
    format.setColumnWidthConstraints(widths);
    return format;
}
