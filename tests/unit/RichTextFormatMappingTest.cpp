// The reader's formats as Qt's, without a document: what the sink's blocks, runs and cells
// are given.
#include "richtext/DocumentLimits.h"
#include "richtext/TextFormatMapping.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct BlockCase {
    const char* name;
    RtfParaFormat format;
    qreal left, indent, lineHeight;
    QTextBlockFormat::LineHeightTypes lineKind;
    std::vector<qreal> tabs;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

RtfParaFormat Para(int left, int first, int spacing = 0, bool multiple = false,
                   std::vector<RtfTabStop> tabs = {}) {
    RtfParaFormat f;
    f.leftIndent = left;
    f.firstIndent = first;
    f.lineSpacing = spacing;
    f.lineMultiple = multiple;
    f.tabs = std::move(tabs);
    return f;
}

RtfTabStop Tab(int twips) {
    RtfTabStop t;
    t.position = twips;
    return t;
}

class MappingBlock : public ::testing::TestWithParam<BlockCase> {};

// Indents, line spacing and tab stops; Qt measures tabs from where the line starts, RTF from
// the margin.
TEST_P(MappingBlock, IndentsSpacingAndTabs) {
    const BlockCase& c = GetParam();
    TextFormatMapping mapping(u"Fallback"_s);
    const QTextBlockFormat b = mapping.Block(c.format);
    EXPECT_DOUBLE_EQ(b.leftMargin(), c.left);
    EXPECT_DOUBLE_EQ(b.textIndent(), c.indent);
    EXPECT_DOUBLE_EQ(b.lineHeight(), c.lineHeight);
    if (c.lineHeight != 0) {
        EXPECT_EQ(b.lineHeightType(), int(c.lineKind));
    }
    std::vector<qreal> tabs;
    for (const QTextOption::Tab& t : b.tabPositions())
        tabs.push_back(t.position);
    EXPECT_EQ(tabs, c.tabs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MappingBlock,
    ::testing::Values(
        BlockCase{"hanging", Para(720, -360), 48, -24, 0, QTextBlockFormat::SingleHeight, {24}},
        BlockCase{
            "hanging past the margin", Para(0, -360), 0, 0, 0, QTextBlockFormat::SingleHeight, {}},
        BlockCase{"one and a half lines",
                  Para(0, 0, 360, true),
                  0,
                  0,
                  150,
                  QTextBlockFormat::ProportionalHeight,
                  {}},
        BlockCase{"at least", Para(0, 0, 240), 0, 0, 16, QTextBlockFormat::MinimumHeight, {}},
        BlockCase{"exactly", Para(0, 0, -240), 0, 0, 16, QTextBlockFormat::FixedHeight, {}},
        BlockCase{"stops from the line's start",
                  Para(360, 360, 0, false, {Tab(1440), Tab(360)}),
                  24,
                  24,
                  0,
                  QTextBlockFormat::SingleHeight,
                  {48}}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(MappingChar, SizeStyleAndFamily) {
    TextFormatMapping mapping(u"Fallback"_s);
    RtfCharFormat plain;
    plain.halfPoints = 21; // 10.5 pt
    const QTextCharFormat f = mapping.Char(plain);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{u"Fallback"_s});
    EXPECT_EQ(f.intProperty(QTextFormat::FontPixelSize), 14);
    EXPECT_EQ(f.fontWeight(), QFont::Normal);
    RtfCharFormat styled = plain;
    styled.family = u"Courier New"_s;
    styled.bold = true;
    styled.vertical = RtfCharFormat::VerticalAlign::Super;
    styled.hasForeground = true;
    styled.foreground = qRgb(200, 0, 0);
    const QTextCharFormat g = mapping.Char(styled);
    EXPECT_EQ(g.fontFamilies().toStringList(), QStringList{u"Courier New"_s});
    EXPECT_EQ(g.fontWeight(), QFont::Bold);
    EXPECT_EQ(g.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(g.foreground().color(), QColor(200, 0, 0));
    // \up and \dn move the text off its baseline by a share of its height.
    RtfCharFormat raised = plain;
    raised.raise = 7;
    EXPECT_DOUBLE_EQ(mapping.Char(raised).baselineOffset(), 100.0 * 7 / 21);
    raised.raise = -21;
    EXPECT_DOUBLE_EQ(mapping.Char(raised).baselineOffset(), -100);
    // A cached format is not handed out for another one.
    EXPECT_EQ(mapping.Char(plain).fontWeight(), QFont::Normal);
}

// Qt looks each family not installed up through fontconfig's fallbacks, some milliseconds
// a family: past the bound, text takes the document's default font.
TEST(MappingChar, FamiliesPastTheBoundTakeTheDefaultFont) {
    TextFormatMapping mapping(u"Fallback"_s);
    RtfCharFormat base;
    base.family = u"Document Default"_s;
    mapping.DefaultFont(base);
    for (int i = 0; i < kDocumentMaxFontFamilies + 5; ++i) {
        RtfCharFormat f;
        f.family = u"Family %1"_s.arg(i);
        const QString shown = mapping.Char(f).fontFamilies().toStringList().value(0);
        // The default family is one of the bound's.
        EXPECT_EQ(shown, i < kDocumentMaxFontFamilies - 1 ? f.family : u"Document Default"_s) << i;
    }
    RtfCharFormat early;
    early.family = u"Family 0"_s;
    EXPECT_EQ(mapping.Char(early).fontFamilies().toStringList().value(0), u"Family 0"_s);
}

TEST(MappingCell, GapAtTheSidesAndBordersWideEnoughToShow) {
    TextFormatMapping mapping(u"Fallback"_s);
    RtfCellDef def;
    def.top.present = true;
    def.top.width = 5; // thinner than a pixel
    def.bottom.present = true;
    def.bottom.style = RtfBorder::Style::Double;
    def.bottom.width = 15;
    def.align = RtfCellDef::VerticalAlign::Center;
    const QTextTableCellFormat f = mapping.Cell(def, 108);
    EXPECT_DOUBLE_EQ(f.leftPadding(), 7.2);
    EXPECT_DOUBLE_EQ(f.rightPadding(), 7.2);
    EXPECT_DOUBLE_EQ(f.topPadding(), 0);
    EXPECT_DOUBLE_EQ(f.topBorder(), 1);
    EXPECT_DOUBLE_EQ(f.bottomBorder(), 3);
    EXPECT_EQ(f.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(f.verticalAlignment(), QTextCharFormat::AlignMiddle);
}

} // namespace
