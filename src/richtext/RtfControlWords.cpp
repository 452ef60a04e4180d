#include "richtext/RtfControlWords.h"

#include "richtext/RtfSink.h"

#include <cstdint>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using C = RtfConcern;
using K = RtfWordKind;
using W = RtfWord;

// Listed by concern.
const RtfWordInfo kWords[] = {
    // Destinations whose text is shown.
    {"fldrslt", C::Destination, K::Destination, W::Transparent, 0},
    {"result", C::Destination, K::Destination, W::ObjectResult, 0},
    {"shprslt", C::Destination, K::Destination, W::ShapeResult, 0},
    {"shp", C::Destination, K::Destination, W::Shape, 0},
    {"shpinst", C::Destination, K::Destination, W::ShapeInstructions, 0},
    {"shptxt", C::Destination, K::Destination, W::ShapeText, 0},
    {"shpleft", C::Destination, K::Value, W::ShapeLeft, 0},
    {"shptop", C::Destination, K::Value, W::ShapeTop, 0},
    {"shpright", C::Destination, K::Value, W::ShapeRight, 0},
    {"shpbottom", C::Destination, K::Value, W::ShapeBottom, 0},
    {"field", C::Destination, K::Destination, W::Transparent, 0},
    {"object", C::Destination, K::Destination, W::Transparent, 0},
    {"pntext", C::Destination, K::Destination, W::ListText, 0},
    {"footnote", C::Destination, K::Destination, W::Note, 0},
    {"listtext", C::Destination, K::Destination, W::ListText, 0},
    {"pn", C::Destination, K::Destination, W::NumberingDest, 0},
    {"pntxtb", C::Destination, K::Destination, W::NumberBefore, 0},
    {"pntxta", C::Destination, K::Destination, W::NumberAfter, 0},
    {"shppict", C::Destination, K::Destination, W::ShpPict, 0},
    {"nesttableprops", C::Destination, K::Destination, W::NestedTableProps, 0},
    {"nonshppict", C::Destination, K::Destination, W::NonShpPict, 0},
    {"pict", C::Destination, K::Destination, W::Picture, 0},
    {"upr", C::Destination, K::Destination, W::Upr, 0},
    {"ud", C::Destination, K::Destination, W::Ud, 0},
    {"fonttbl", C::Destination, K::Destination, W::FontTable, 0},
    {"colortbl", C::Destination, K::Destination, W::ColorTable, 0},
    // Destinations that are not shown.
    {"stylesheet", C::Destination, K::Destination, W::Skip, 0},
    {"info", C::Destination, K::Destination, W::Skip, 0},
    {"header", C::Destination, K::Destination, W::Skip, 0},
    {"headerl", C::Destination, K::Destination, W::Skip, 0},
    {"headerr", C::Destination, K::Destination, W::Skip, 0},
    {"headerf", C::Destination, K::Destination, W::Skip, 0},
    {"footer", C::Destination, K::Destination, W::Skip, 0},
    {"footerl", C::Destination, K::Destination, W::Skip, 0},
    {"footerr", C::Destination, K::Destination, W::Skip, 0},
    {"footerf", C::Destination, K::Destination, W::Skip, 0},
    {"annotation", C::Destination, K::Destination, W::Skip, 0},
    {"pnseclvl", C::Destination, K::Destination, W::Skip, 0},
    {"listtable", C::Destination, K::Destination, W::Skip, 0},
    {"listoverridetable", C::Destination, K::Destination, W::Skip, 0},
    {"list", C::Destination, K::Destination, W::ListDefinition, 0},
    {"listoverride", C::Destination, K::Destination, W::ListDefinition, 0},
    {"listlevel", C::Destination, K::Destination, W::ListDefinition, 0},
    {"leveltext", C::Destination, K::Destination, W::ListDefinition, 0},
    {"levelnumbers", C::Destination, K::Destination, W::ListDefinition, 0},
    {"listname", C::Destination, K::Destination, W::ListDefinition, 0},
    {"revtbl", C::Destination, K::Destination, W::Skip, 0},
    {"rsidtbl", C::Destination, K::Destination, W::Skip, 0},
    {"generator", C::Destination, K::Destination, W::Skip, 0},
    {"fldinst", C::Destination, K::Destination, W::Skip, 0},
    {"objdata", C::Destination, K::Destination, W::Skip, 0},
    {"objclass", C::Destination, K::Destination, W::Skip, 0},
    {"objname", C::Destination, K::Destination, W::Skip, 0},
    {"nonesttables", C::Destination, K::Destination, W::Skip, 0},
    {"xe", C::Destination, K::Destination, W::Skip, 0},
    {"tc", C::Destination, K::Destination, W::Skip, 0},
    {"txe", C::Destination, K::Destination, W::Skip, 0},
    {"falt", C::Destination, K::Destination, W::Skip, 0},
    {"panose", C::Destination, K::Destination, W::Skip, 0},
    {"fname", C::Destination, K::Destination, W::Skip, 0},
    {"template", C::Destination, K::Destination, W::Skip, 0},
    {"bkmkstart", C::Destination, K::Destination, W::Skip, 0},
    {"bkmkend", C::Destination, K::Destination, W::Skip, 0},
    {"picprop", C::Destination, K::Destination, W::Skip, 0},
    {"blipuid", C::Destination, K::Destination, W::Skip, 0},
    {"datafield", C::Destination, K::Destination, W::Skip, 0},
    {"filetbl", C::Destination, K::Destination, W::Skip, 0},
    {"docvar", C::Destination, K::Destination, W::Skip, 0},
    {"userprops", C::Destination, K::Destination, W::Skip, 0},
    {"xmlnstbl", C::Destination, K::Destination, W::Skip, 0},
    {"themedata", C::Destination, K::Destination, W::Skip, 0},
    {"colorschememapping", C::Destination, K::Destination, W::Skip, 0},
    {"latentstyles", C::Destination, K::Destination, W::Skip, 0},
    {"datastore", C::Destination, K::Destination, W::Skip, 0},
    {"listpicture", C::Destination, K::Destination, W::Skip, 0},
    {"pgdsctbl", C::Destination, K::Destination, W::Skip, 0},
    {"ftnsep", C::Destination, K::Destination, W::Skip, 0},
    {"ftnsepc", C::Destination, K::Destination, W::Skip, 0},
    {"ftncn", C::Destination, K::Destination, W::Skip, 0},
    {"aftnsep", C::Destination, K::Destination, W::Skip, 0},
    {"aftnsepc", C::Destination, K::Destination, W::Skip, 0},
    {"aftncn", C::Destination, K::Destination, W::Skip, 0},
    {"background", C::Destination, K::Destination, W::Skip, 0},
    {"do", C::Destination, K::Destination, W::Skip, 0},
    // Document.
    {"rtf", C::Document, K::Value, W::Rtf, 1},
    {"ansi", C::Document, K::Flag, W::Ansi, 0},
    {"mac", C::Document, K::Flag, W::Mac, 0},
    {"pc", C::Document, K::Flag, W::Pc, 0},
    {"pca", C::Document, K::Flag, W::Pca, 0},
    {"ansicpg", C::Document, K::Value, W::AnsiCpg, 1252},
    {"deff", C::Document, K::Value, W::DefFont, 0},
    {"deftab", C::Document, K::Value, W::DefaultTab, 720},
    // Characters.
    {"par", C::Break, K::Flag, W::Par, 0},
    {"line", C::Character, K::Flag, W::Line, 0},
    {"page", C::Break, K::Flag, W::Page, 0},
    {"sect", C::Break, K::Flag, W::Sect, 0},
    {"tab", C::Character, K::Flag, W::Tab, 0},
    {"u", C::Character, K::Value, W::Unicode, 0},
    {"uc", C::Character, K::Value, W::UnicodeSkip, 1},
    {"bin", C::Character, K::Value, W::Bin, 0},
    {"chftn", C::Character, K::Flag, W::NoteNumber, 0},
    {"ftnalt", C::Character, K::Flag, W::NoteIsEndnote, 0},
    // How notes are numbered; the values are RtfOldNumbering::Kind's.
    {"ftnnar", C::Document, K::Flag, W::FootnoteNumbering, 2},
    {"ftnnauc", C::Document, K::Flag, W::FootnoteNumbering, 3},
    {"ftnnalc", C::Document, K::Flag, W::FootnoteNumbering, 4},
    {"ftnnruc", C::Document, K::Flag, W::FootnoteNumbering, 5},
    {"ftnnrlc", C::Document, K::Flag, W::FootnoteNumbering, 6},
    {"aftnnar", C::Document, K::Flag, W::EndnoteNumbering, 2},
    {"aftnnauc", C::Document, K::Flag, W::EndnoteNumbering, 3},
    {"aftnnalc", C::Document, K::Flag, W::EndnoteNumbering, 4},
    {"aftnnruc", C::Document, K::Flag, W::EndnoteNumbering, 5},
    {"aftnnrlc", C::Document, K::Flag, W::EndnoteNumbering, 6},
    {"emdash", C::Character, K::Symbol, W::CharSymbol, 0x2014},
    {"endash", C::Character, K::Symbol, W::CharSymbol, 0x2013},
    {"bullet", C::Character, K::Symbol, W::CharSymbol, 0x2022},
    {"lquote", C::Character, K::Symbol, W::CharSymbol, 0x2018},
    {"rquote", C::Character, K::Symbol, W::CharSymbol, 0x2019},
    {"ldblquote", C::Character, K::Symbol, W::CharSymbol, 0x201C},
    {"rdblquote", C::Character, K::Symbol, W::CharSymbol, 0x201D},
    {"emspace", C::Character, K::Symbol, W::CharSymbol, 0x2003},
    {"enspace", C::Character, K::Symbol, W::CharSymbol, 0x2002},
    {"qmspace", C::Character, K::Symbol, W::CharSymbol, 0x2005},
    {"zwj", C::Character, K::Symbol, W::CharSymbol, 0x200D},
    {"zwnj", C::Character, K::Symbol, W::CharSymbol, 0x200C},
    {"zwbo", C::Character, K::Symbol, W::CharSymbol, 0x200B},
    {"ltrmark", C::Character, K::Symbol, W::CharSymbol, 0x200E},
    {"rtlmark", C::Character, K::Symbol, W::CharSymbol, 0x200F},
    // Character formatting.
    {"plain", C::CharFormat, K::Flag, W::Plain, 0},
    {"f", C::CharFormat, K::Value, W::Font, 0},
    {"fs", C::CharFormat, K::Value, W::FontSize, 24},
    {"b", C::CharFormat, K::Toggle, W::Bold, 0},
    {"i", C::CharFormat, K::Toggle, W::Italic, 0},
    {"ul", C::CharFormat, K::Toggle, W::Underline, 0},
    {"uld", C::CharFormat, K::Toggle, W::Underline, 0},
    {"uldash", C::CharFormat, K::Toggle, W::Underline, 0},
    {"uldashd", C::CharFormat, K::Toggle, W::Underline, 0},
    {"uldashdd", C::CharFormat, K::Toggle, W::Underline, 0},
    {"uldb", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulhwave", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulldash", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulth", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulthd", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulthdash", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulthdashd", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulthdashdd", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulthldash", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ululdbwave", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulw", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulwave", C::CharFormat, K::Toggle, W::Underline, 0},
    {"ulnone", C::CharFormat, K::Flag, W::UnderlineNone, 0},
    {"strike", C::CharFormat, K::Toggle, W::Strike, 0},
    {"striked", C::CharFormat, K::Toggle, W::Strike, 0},
    {"cf", C::CharFormat, K::Value, W::Foreground, 0},
    {"cb", C::CharFormat, K::Value, W::Background, 0},
    {"highlight", C::CharFormat, K::Value, W::Background, 0},
    {"chcbpat", C::CharFormat, K::Value, W::Background, 0},
    {"super", C::CharFormat, K::Flag, W::Super, 0},
    {"sub", C::CharFormat, K::Flag, W::Sub, 0},
    {"nosupersub", C::CharFormat, K::Flag, W::NoSuperSub, 0},
    {"up", C::CharFormat, K::Value, W::Raise, 6},
    {"dn", C::CharFormat, K::Value, W::Lower, 6},
    {"v", C::CharFormat, K::Toggle, W::Hidden, 0},
    // Paragraphs.
    {"pard", C::Paragraph, K::Flag, W::Pard, 0},
    {"ql", C::Paragraph, K::Flag, W::AlignLeft, 0},
    {"qc", C::Paragraph, K::Flag, W::AlignCenter, 0},
    {"qr", C::Paragraph, K::Flag, W::AlignRight, 0},
    {"qj", C::Paragraph, K::Flag, W::AlignJustify, 0},
    {"qd", C::Paragraph, K::Flag, W::AlignJustify, 0},
    {"li", C::Paragraph, K::Value, W::LeftIndent, 0},
    {"lin", C::Paragraph, K::Value, W::LeftIndent, 0},
    {"ri", C::Paragraph, K::Value, W::RightIndent, 0},
    {"rin", C::Paragraph, K::Value, W::RightIndent, 0},
    {"fi", C::Paragraph, K::Value, W::FirstIndent, 0},
    {"sb", C::Paragraph, K::Value, W::SpaceBefore, 0},
    {"sa", C::Paragraph, K::Value, W::SpaceAfter, 0},
    {"sl", C::Paragraph, K::Value, W::LineSpacing, 0},
    {"slmult", C::Paragraph, K::Value, W::LineMultiple, 0},
    {"tx", C::Paragraph, K::Value, W::TabPosition, 0},
    {"tqr", C::Paragraph, K::Flag, W::TabRight, 0},
    {"tqc", C::Paragraph, K::Flag, W::TabCenter, 0},
    {"tqdec", C::Paragraph, K::Flag, W::TabDecimal, 0},
    {"tb", C::Paragraph, K::Value, W::TabBar, 0},
    {"s", C::Paragraph, K::Value, W::Style, 0},
    {"contextualspace", C::Paragraph, K::Flag, W::ContextualSpace, 0},
    {"shading", C::Paragraph, K::Value, W::ParaShading, 0},
    {"cbpat", C::Paragraph, K::Value, W::ParaBackground, 0},
    {"cfpat", C::Paragraph, K::Value, W::ParaPattern, 0},
    // Tables.
    {"trowd", C::Table, K::Flag, W::RowDefaults, 0},
    {"trql", C::Table, K::Flag, W::RowAlignLeft, 0},
    {"trqc", C::Table, K::Flag, W::RowAlignCenter, 0},
    {"trqr", C::Table, K::Flag, W::RowAlignRight, 0},
    {"clvmgf", C::Table, K::Flag, W::CellMergeFirst, 0},
    {"clvmrg", C::Table, K::Flag, W::CellMergeNext, 0},
    {"clvertalt", C::Table, K::Flag, W::CellTop, 0},
    {"clvertalc", C::Table, K::Flag, W::CellCenter, 0},
    {"clvertalb", C::Table, K::Flag, W::CellBottom, 0},
    {"clcbpat", C::Table, K::Value, W::CellShading, 0},
    {"intbl", C::Paragraph, K::Flag, W::InTable, 0},
    {"itap", C::Paragraph, K::Value, W::Itap, 1},
    {"cellx", C::Table, K::Value, W::CellX, 0},
    {"cell", C::Break, K::Flag, W::Cell, 0},
    {"row", C::Break, K::Flag, W::Row, 0},
    {"nestcell", C::Break, K::Flag, W::NestCell, 0},
    {"nestrow", C::Break, K::Flag, W::NestRow, 0},
    {"trleft", C::Table, K::Value, W::RowLeft, 0},
    {"trgaph", C::Table, K::Value, W::RowGap, 0},
    {"trrh", C::Table, K::Value, W::RowHeight, 0},
    {"trpaddt", C::Table, K::Value, W::RowPadTop, 0},
    {"trpaddft", C::Table, K::Value, W::RowPadTopUnit, 0},
    {"trpaddb", C::Table, K::Value, W::RowPadBottom, 0},
    {"trpaddfb", C::Table, K::Value, W::RowPadBottomUnit, 0},
    // Word writes a cell's top padding as \clpadl and its left as \clpadt (their unit words
    // likewise), the other way round from the row's words; documents follow Word.
    {"clpadl", C::Table, K::Value, W::CellPadTop, 0},
    {"clpadfl", C::Table, K::Value, W::CellPadTopUnit, 0},
    {"clpadb", C::Table, K::Value, W::CellPadBottom, 0},
    {"clpadfb", C::Table, K::Value, W::CellPadBottomUnit, 0},
    {"clbrdrt", C::Table, K::Flag, W::CellBorderTop, 0},
    {"clbrdrl", C::Table, K::Flag, W::CellBorderLeft, 0},
    {"clbrdrb", C::Table, K::Flag, W::CellBorderBottom, 0},
    {"clbrdrr", C::Table, K::Flag, W::CellBorderRight, 0},
    {"trbrdrt", C::Table, K::Flag, W::RowBorderTop, 0},
    {"trbrdrl", C::Table, K::Flag, W::RowBorderLeft, 0},
    {"trbrdrb", C::Table, K::Flag, W::RowBorderBottom, 0},
    {"trbrdrr", C::Table, K::Flag, W::RowBorderRight, 0},
    {"trbrdrh", C::Table, K::Flag, W::RowBorderHorizontal, 0},
    {"trbrdrv", C::Table, K::Flag, W::RowBorderVertical, 0},
    {"brdrs", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Single)},
    {"brdrth", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Thick)},
    {"brdrsh", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Single)},
    {"brdrdb", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Double)},
    {"brdrdot", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Dotted)},
    {"brdrdash", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Dashed)},
    {"brdrdashsm", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Dashed)},
    {"brdrdashd", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::DotDash)},
    {"brdrdashdd", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::DotDotDash)},
    {"brdrhair", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Single)},
    {"brdrtriple", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Double)},
    {"brdrwavy", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Single)},
    {"brdrinset", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Inset)},
    {"brdroutset", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Outset)},
    {"brdremboss", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Ridge)},
    {"brdrengrave", C::Table, K::Flag, W::BorderStyle, int(RtfBorder::Style::Groove)},
    {"brdrnone", C::Table, K::Flag, W::BorderNone, 0},
    {"brdrnil", C::Table, K::Flag, W::BorderNone, 0},
    {"brdrtbl", C::Table, K::Flag, W::BorderNone, 0},
    {"brdrw", C::Table, K::Value, W::BorderWidth, 0},
    {"brdrt", C::Table, K::Flag, W::ParaBorderTop, 0},
    {"brdrb", C::Table, K::Flag, W::ParaBorderBottom, 0},
    {"brdrl", C::Table, K::Flag, W::ParaBorderLeft, 0},
    {"brdrr", C::Table, K::Flag, W::ParaBorderRight, 0},
    {"brdrbtw", C::Table, K::Flag, W::OtherBorderTarget, 0},
    {"brdrbar", C::Table, K::Flag, W::OtherBorderTarget, 0},
    {"box", C::Table, K::Flag, W::ParaBox, 0},
    {"chbrdr", C::Table, K::Flag, W::OtherBorderTarget, 0},
    {"brdrcf", C::Table, K::Value, W::BorderColor, 0},
    {"brsp", C::Table, K::Value, W::BorderSpace, 0},
    // Old-style paragraph numbering.
    {"pnlvl", C::Numbering, K::Value, W::NumberLevel, 1},
    {"pnlvlbody", C::Numbering, K::Flag, W::NumberBody, 0},
    {"pnlvlblt", C::Numbering, K::Flag, W::NumberBullet, 0},
    {"pnlvlcont", C::Numbering, K::Flag, W::NumberContinue, 0},
    {"pndec", C::Numbering, K::Flag, W::NumberDecimal, 0},
    {"pnord", C::Numbering, K::Flag, W::NumberDecimal, 0},
    {"pncard", C::Numbering, K::Flag, W::NumberDecimal, 0},
    {"pnordt", C::Numbering, K::Flag, W::NumberDecimal, 0},
    {"pnucltr", C::Numbering, K::Flag, W::NumberUpperLetter, 0},
    {"pnlcltr", C::Numbering, K::Flag, W::NumberLowerLetter, 0},
    {"pnucrm", C::Numbering, K::Flag, W::NumberUpperRoman, 0},
    {"pnlcrm", C::Numbering, K::Flag, W::NumberLowerRoman, 0},
    {"pnstart", C::Numbering, K::Value, W::NumberStart, 1},
    {"pnf", C::Numbering, K::Value, W::NumberFont, 0},
    // Font table.
    {"fnil", C::FontTable, K::Flag, W::FontFamilyNil, 0},
    {"froman", C::FontTable, K::Flag, W::FontFamilyRoman, 0},
    {"fswiss", C::FontTable, K::Flag, W::FontFamilySwiss, 0},
    {"fmodern", C::FontTable, K::Flag, W::FontFamilyModern, 0},
    {"fscript", C::FontTable, K::Flag, W::FontFamilyScript, 0},
    {"fdecor", C::FontTable, K::Flag, W::FontFamilyDecor, 0},
    {"ftech", C::FontTable, K::Flag, W::FontFamilyTech, 0},
    {"fcharset", C::FontTable, K::Value, W::FontCharset, 0},
    {"cpg", C::FontTable, K::Value, W::FontCodePage, 0},
    // Colour table.
    {"red", C::ColorTable, K::Value, W::Red, 0},
    {"green", C::ColorTable, K::Value, W::Green, 0},
    {"blue", C::ColorTable, K::Value, W::Blue, 0},
    // Pictures.
    {"pngblip", C::Picture, K::Flag, W::PngBlip, 0},
    {"jpegblip", C::Picture, K::Flag, W::JpegBlip, 0},
    {"wmetafile", C::Picture, K::Value, W::WmfBlip, 0},
    {"emfblip", C::Picture, K::Flag, W::EmfBlip, 0},
    {"macpict", C::Picture, K::Flag, W::MacPictBlip, 0},
    {"pmmetafile", C::Picture, K::Value, W::OtherBlip, 0},
    {"dibitmap", C::Picture, K::Value, W::DibBlip, 0},
    {"wbitmap", C::Picture, K::Value, W::WBitmapBlip, 0},
    {"picw", C::Picture, K::Value, W::PicWidth, 0},
    {"pich", C::Picture, K::Value, W::PicHeight, 0},
    {"picwgoal", C::Picture, K::Value, W::PicGoalWidth, 0},
    {"pichgoal", C::Picture, K::Value, W::PicGoalHeight, 0},
    {"picscalex", C::Picture, K::Value, W::PicScaleX, 100},
    {"picscaley", C::Picture, K::Value, W::PicScaleY, 100},
    {"wbmbitspixel", C::Picture, K::Value, W::BitmapBitsPerPixel, 1},
    {"wbmplanes", C::Picture, K::Value, W::BitmapPlanes, 1},
    {"wbmwidthbytes", C::Picture, K::Value, W::BitmapWidthBytes, 0},
};

} // namespace

namespace {

// The reader looks up every control word it meets, hundreds of thousands in a large
// document. Nearly all words have at most eight letters: such a name packed into one number
// (letters are never zero bytes, so the packing is unique) is found in an open-addressed
// table by comparing numbers. Longer names go through an ordinary hash map.
class WordTable {
public:
    WordTable() : slots_(kSlots) {
        for (const RtfWordInfo& w : kWords) {
            const std::string_view name(w.name);
            if (name.empty() || name.size() > 8) {
                longWords_.emplace(name, &w); // the first entry of a name wins
                continue;
            }
            const uint64_t key = pack(name);
            Slot* slot = &slots_[index(key)];
            while (slot->key != 0 && slot->key != key)
                slot = &slots_[(slot - slots_.data() + 1) & (kSlots - 1)];
            if (slot->key == 0)
                *slot = {key, &w};
        }
    }

    const RtfWordInfo* Find(std::string_view name) const {
        if (name.empty() || name.size() > 8) {
            const auto it = longWords_.find(name);
            return it == longWords_.end() ? nullptr : it->second;
        }
        const uint64_t key = pack(name);
        for (size_t i = index(key);; i = (i + 1) & (kSlots - 1)) {
            const Slot& slot = slots_[i];
            if (slot.key == key)
                return slot.info;
            if (slot.key == 0)
                return nullptr;
        }
    }

private:
    static constexpr size_t kSlots = 1024; // a power of two, several times the words
    static_assert(std::size(kWords) * 2 < kSlots);

    struct Slot {
        uint64_t key = 0;
        const RtfWordInfo* info = nullptr;
    };

    static uint64_t pack(std::string_view name) {
        uint64_t key = 0;
        for (const char c : name)
            key = (key << 8) | static_cast<unsigned char>(c);
        return key;
    }
    static size_t index(uint64_t key) {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 54); // the top 10 bits
    }

    std::vector<Slot> slots_;
    std::unordered_map<std::string_view, const RtfWordInfo*> longWords_;
};

} // namespace

const RtfWordInfo* FindRtfWord(QByteArrayView name) {
    static const WordTable words;
    return words.Find(std::string_view(name.data(), size_t(name.size())));
}
