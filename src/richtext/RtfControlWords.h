#pragma once

#include <QByteArrayView>

// Every control word the reader acts on, in one table, each with the kind that says how its
// parameter is read. Words not in the table are skipped (and so is a \* group that starts with
// one).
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
    Picture,
    NonShpPict,
    ShpPict,
    Upr,
    Ud,
    Shape,
    ShapeInstructions,
    ShapeResult,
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
    CellBorderTop,
    CellBorderLeft,
    CellBorderBottom,
    CellBorderRight,
    RowBorderTop,
    RowBorderLeft,
    RowBorderBottom,
    RowBorderRight,
    RowBorderInner,
    BorderStyle,
    BorderNone,
    BorderWidth,
    BorderColor,
    OtherBorderTarget,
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
    OtherBlip,
    PicWidth,
    PicHeight,
    PicGoalWidth,
    PicGoalHeight,
    PicScaleX,
    PicScaleY,
};

struct RtfWordInfo {
    const char* name;
    RtfWordKind kind;
    RtfWord word;
    int value; // Symbol: the character; Value: the parameter when none is given
};

// The entry for a control word, or nullptr.
const RtfWordInfo* FindRtfWord(QByteArrayView name);
