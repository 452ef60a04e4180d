#pragma once

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <vector>

// What the RTF reader hands to its output: formats already resolved against the font and
// colour tables, lengths in twips (1/1440 inch) as RTF gives them.

struct RtfCharFormat {
    enum class VerticalAlign { Normal, Super, Sub };
    QString family;                          // empty: the document's default family
    QFont::StyleHint hint = QFont::AnyStyle; // from \froman, \fswiss, ...
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    VerticalAlign vertical = VerticalAlign::Normal;
    int raise = 0;              // half-points above the baseline, negative below
    bool hasForeground = false; // false: the automatic colour
    QRgb foreground = 0;
    bool hasBackground = false;
    QRgb background = 0;

    bool operator==(const RtfCharFormat& o) const {
        return halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
               underline == o.underline && strike == o.strike && vertical == o.vertical &&
               raise == o.raise && hasForeground == o.hasForeground && foreground == o.foreground &&
               hasBackground == o.hasBackground && background == o.background && hint == o.hint &&
               family == o.family;
    }
    bool operator!=(const RtfCharFormat& o) const { return !(*this == o); }
};

struct RtfTabStop {
    enum class Kind { Left, Center, Right, Decimal };
    int position = 0; // twips
    Kind kind = Kind::Left;
    bool operator==(const RtfTabStop& o) const { return position == o.position && kind == o.kind; }
};

struct RtfBorder {
    enum class Style {
        Single,
        Thick,
        Double,
        Dotted,
        Dashed,
        DotDash,
        DotDotDash,
        Inset,
        Outset,
        Ridge,
        Groove
    };
    bool present = false;
    Style style = Style::Single;
    int width = 0; // twips
    int space = 0; // \brsp: twips between the border and the text
    bool hasColor = false;
    QRgb color = 0;
    bool operator==(const RtfBorder& o) const {
        return present == o.present && style == o.style && width == o.width && space == o.space &&
               hasColor == o.hasColor && color == o.color;
    }
    bool operator!=(const RtfBorder& o) const { return !(*this == o); }
};

// A paragraph's borders and shading. Paragraphs in a row with the same box share one.
struct RtfParaBox {
    RtfBorder top, left, bottom, right;
    bool hasShading = false;
    QRgb shading = 0;
    int width = 0; // twips; 0: the width of the text area (a separator rule gives one)
    bool IsEmpty() const {
        return !top.present && !left.present && !bottom.present && !right.present && !hasShading;
    }
    bool operator==(const RtfParaBox& o) const {
        return top == o.top && left == o.left && bottom == o.bottom && right == o.right &&
               hasShading == o.hasShading && shading == o.shading && width == o.width;
    }
};

struct RtfParaFormat {
    enum class Align { Left, Center, Right, Justify };
    Align align = Align::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;       // \sl: 0 automatic; > 0 at least; < 0 exactly; with lineMultiple
    bool lineMultiple = false; // \slmult1: lineSpacing / 240 lines
    bool pageBreakBefore = false;
    std::vector<RtfTabStop> tabs;
    RtfParaBox box;
    int tableDepth = 0;           // 0 outside tables, 1 the outermost table, 2 one nested in it
    int style = 0;                // \s
    bool contextualSpace = false; // no space before or after next to a paragraph of its style

    bool operator==(const RtfParaFormat& o) const {
        return align == o.align && leftIndent == o.leftIndent && rightIndent == o.rightIndent &&
               firstIndent == o.firstIndent && spaceBefore == o.spaceBefore &&
               spaceAfter == o.spaceAfter && lineSpacing == o.lineSpacing &&
               lineMultiple == o.lineMultiple && pageBreakBefore == o.pageBreakBefore &&
               tabs == o.tabs && box == o.box && style == o.style && tableDepth == o.tableDepth &&
               contextualSpace == o.contextualSpace;
    }
};

// A cell's top or bottom padding as written: a value and its unit word (\trpaddft,
// \clpadfb ...). Only a unit of twips (3) gives the value; 0 says "none given".
struct RtfPadding {
    int value = 0;
    int unit = 0;
    bool Given() const { return unit == 3; }
    bool operator==(const RtfPadding& o) const { return value == o.value && unit == o.unit; }
};

struct RtfCellDef {
    enum class VerticalMerge { None, First, Continued }; // \clvmgf, \clvmrg
    enum class VerticalAlign { Top, Center, Bottom };    // \clvertalt, c, b
    int edge = 0; // \cellx: the cell's right edge, twips from the margin
    RtfBorder top, left, bottom, right;
    VerticalMerge merge = VerticalMerge::None;
    VerticalAlign align = VerticalAlign::Top;
    bool hasShading = false; // \clcbpat
    QRgb shading = 0;
    RtfPadding padTop, padBottom; // the cell's own; else the row's
    bool operator==(const RtfCellDef& o) const {
        return edge == o.edge && top == o.top && left == o.left && bottom == o.bottom &&
               right == o.right && merge == o.merge && align == o.align &&
               hasShading == o.hasShading && shading == o.shading && padTop == o.padTop &&
               padBottom == o.padBottom;
    }
};

struct RtfRowFormat {
    enum class Align { Left, Center, Right }; // \trql, \trqc, \trqr
    Align align = Align::Left;
    int left = 0;      // \trleft
    int gap = 0;       // \trgaph: half the space between cells' text
    RtfBorder between; // \trbrdrh: the line between rows, where a cell has none of its own
    int height = 0;    // \trrh, twips: at least this when positive, exactly -height when negative
    RtfPadding padTop, padBottom; // \trpaddt \trpaddb: every cell's, unless it has its own
    std::vector<RtfCellDef> cells;
};

struct RtfPicture {
    enum class Format {
        Png,
        Jpeg,
        Image, // already rendered (a metafile or bitmap): `image`, shown at `shown`
        Frame, // nothing that can be shown: an empty frame of the size `shown`
    };
    Format format = Format::Png;
    QByteArray data;
    QImage image;
    QSizeF shown;                      // pixels, for Image and Frame
    int width = 0, height = 0;         // \picw \pich (pixels for bitmaps, 0.01 mm for metafiles)
    int goalWidth = 0, goalHeight = 0; // \picwgoal \pichgoal, twips; 0 when not given
    int scaleX = 100, scaleY = 100;    // \picscalex \picscaley, percent
    // \wbmbitspixel \wbmplanes \wbmwidthbytes of a device-dependent bitmap (\wbitmap)
    int bitsPerPixel = 1, planes = 1, widthBytes = 0;
};

// The reader's output. Text never holds paragraph or cell breaks: they arrive as calls.
// Before any content or break the reader says whether it belongs to a table.
class RtfSink {
public:
    virtual ~RtfSink() = default;
    // The font of text without \f and \fs: the font table's \deff entry at 12 points.
    virtual void SetDefaultFont(const RtfCharFormat& format) = 0;
    // The distance between default tab stops (\deftab, 720 twips when not given).
    virtual void SetDefaultTab(int twips) = 0;
    virtual void TableContext(bool inTable) = 0;
    virtual void Text(QStringView text, const RtfCharFormat& format) = 0;
    // True when the picture is shown: it decoded, or it is a frame.
    virtual bool Picture(const RtfPicture& picture, const RtfCharFormat& format) = 0;
    // Ends a paragraph; `mark` is the format of the paragraph mark (an empty line's height).
    virtual void Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) = 0;
    virtual void Cell(const RtfParaFormat& format, const RtfCharFormat& mark) = 0;
    virtual void Row(const RtfRowFormat& row) = 0;
    // A cell and a row of a table nested in a cell (\nestcell, \nestrow); the paragraphs'
    // tableDepth says how deep. Sinks without nesting show its cells as paragraphs.
    virtual void NestedCell(const RtfParaFormat& format, const RtfCharFormat& mark) {
        Paragraph(format, mark);
    }
    virtual void NestedRow(const RtfRowFormat&) {}
    // The last paragraph, which RTF need not end with \par.
    virtual void Finish(const RtfParaFormat& format, const RtfCharFormat& mark) = 0;
};
