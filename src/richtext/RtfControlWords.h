#pragma once

#include <QByteArrayView>

// Every control word the reader acts on, in one table, each with the concern that handles it
// and the kind that says how its parameter is read. Words not in the table are skipped (and so
// is a \* group that starts with one).

// Who acts on a word. Words of a table (font, colour, picture) mean something only inside
// their destination; the document's words only where text is shown.
enum class RtfConcern {
    Destination, // starts (or chooses among) destinations
    Document,    // document-wide settings
    Break,       // ends a paragraph, cell or row
    Character,   // stands for characters (symbols, \u, \tab, \bin)
    CharFormat,  // the group's character properties
    Paragraph,   // the group's paragraph properties
    Table,       // the row definition and the border words
    Numbering,   // old-style paragraph numbering (\pn)
    FontTable,
    ColorTable,
    Picture,
};

enum class RtfWordKind {
    Destination, // starts a destination for the rest of its group
    Symbol,      // stands for one character (`value`)
    Toggle,      // on without a parameter or with a non-zero one, off with 0
    Value,       // takes its parameter (a default when it has none)
    Flag,        // no parameter
};

enum class RtfWord {
    // destinations
    FontTable,
    ColorTable,
    Skip,
    Transparent,
    ObjectResult, // an object's \result: shown, but where its shape shows the same picture
    Picture,
    NonShpPict,
    ShpPict,
    Upr,
    Ud,
    Shape,
    ShapeInstructions,
    ShapeResult,
    ShapeText,
    ShapeLeft, // \shpleft and the like: the shape's place, twips
    ShapeTop,
    ShapeRight,
    ShapeBottom,
    NestedTableProps,
    ListText,
    ListDefinition, // a list table's part outside the table: skipped where it opens a group
    NumberingDest,
    NumberBefore,
    NumberAfter,
    Note,
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    DefFont,
    // characters
    Par,
    Line,
    Page,
    Sect,
    Tab,
    Unicode,
    UnicodeSkip,
    Bin,
    CharSymbol,
    NoteNumber,
    NoteIsEndnote,
    FootnoteNumbering,
    EndnoteNumbering,
    // character formatting
    Plain,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Foreground,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Raise, // \up: half-points above the baseline
    Lower, // \dn: below it
    Hidden,
    // paragraphs
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    TabPosition,
    TabRight,
    TabCenter,
    TabDecimal,
    TabBar,
    Style,
    ContextualSpace,
    ParaShading,
    ParaBackground,
    ParaPattern,
    // tables
    RowDefaults,
    RowAlignLeft,
    RowAlignCenter,
    RowAlignRight,
    CellMergeFirst,
    CellMergeNext,
    CellTop,
    CellCenter,
    CellBottom,
    CellShading,
    DefaultTab,
    InTable,
    Itap,
    CellX,
    Cell,
    Row,
    NestCell,
    NestRow,
    RowLeft,
    RowGap,
    RowHeight,
    RowPadTop,
    RowPadTopUnit,
    RowPadBottom,
    RowPadBottomUnit,
    CellPadTop,
    CellPadTopUnit,
    CellPadBottom,
    CellPadBottomUnit,
    CellBorderTop,
    CellBorderLeft,
    CellBorderBottom,
    CellBorderRight,
    RowBorderTop,
    RowBorderLeft,
    RowBorderBottom,
    RowBorderRight,
    RowBorderHorizontal,
    RowBorderVertical,
    ParaBorderTop,
    ParaBorderLeft,
    ParaBorderBottom,
    ParaBorderRight,
    ParaBox,
    BorderStyle,
    BorderNone,
    BorderWidth,
    BorderColor,
    BorderSpace,
    OtherBorderTarget,
    // old-style numbering
    NumberLevel,
    NumberBody,
    NumberBullet,
    NumberContinue,
    NumberDecimal,
    NumberUpperLetter,
    NumberLowerLetter,
    NumberUpperRoman,
    NumberLowerRoman,
    NumberStart,
    NumberFont,
    // font table
    FontFamilyNil,
    FontFamilyRoman,
    FontFamilySwiss,
    FontFamilyModern,
    FontFamilyScript,
    FontFamilyDecor,
    FontFamilyTech,
    FontCharset,
    FontCodePage,
    // colour table
    Red,
    Green,
    Blue,
    // pictures
    PngBlip,
    JpegBlip,
    WmfBlip,
    EmfBlip,
    DibBlip,
    WBitmapBlip,
    MacPictBlip,
    OtherBlip,
    PicWidth,
    PicHeight,
    PicGoalWidth,
    PicGoalHeight,
    PicScaleX,
    PicScaleY,
    BitmapBitsPerPixel,
    BitmapPlanes,
    BitmapWidthBytes,
};

struct RtfWordInfo {
    const char* name;
    RtfConcern concern;
    RtfWordKind kind;
    RtfWord word;
    int value; // Symbol: the character; Value: the parameter when none is given
};

// A control word as met in the document: its parameter read once, the way its kind says.
struct RtfWordUse {
    RtfWord word;
    int param; // the parameter, or the entry's default when none is given
    bool on;   // Toggle: without a parameter or with a non-zero one
};

// The entry for a control word, or nullptr.
const RtfWordInfo* FindRtfWord(QByteArrayView name);
