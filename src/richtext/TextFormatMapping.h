#pragma once

#include "richtext/RtfSink.h"

#include <QFont>
#include <QSet>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextTableCellFormat>
#include <QTextTableFormat>
#include <utility>
#include <vector>

struct RtfTablePlacement;

// The reader's formats as Qt's: lengths become pixels at 96 per inch (15 twips a pixel),
// font sizes pixel sizes, round(points * 96 / 72). Needs no document. The formats of the
// last few runs, paragraphs and cells are kept, as documents repeat them.
class TextFormatMapping {
public:
    // `fallbackFamily` is used where the document names no font.
    explicit TextFormatMapping(const QString& fallbackFamily);

    static int PixelSize(int halfPoints) { return (2 * halfPoints + 1) / 3; }
    static qreal Pixels(int twips) { return twips / 15.0; }

    // The document's default font; its family is where text in families past
    // kDocumentMaxFontFamilies goes.
    QFont DefaultFont(const RtfCharFormat& format);
    const QTextCharFormat& Char(const RtfCharFormat& format);
    const QTextBlockFormat& Block(const RtfParaFormat& format);
    // A cell's borders, shading and alignment, with the row's gap (twips) as its side padding.
    const QTextTableCellFormat& Cell(const RtfCellDef& def, int gap);
    // A table whose columns and place `placement` gives; its left margin is measured from
    // `origin` (twips from the page's margin: a nested table's cell).
    static QTextTableFormat Table(const RtfTablePlacement& placement, RtfRowFormat::Align align,
                                  int origin);
    // The one-cell table that draws a paragraph box, and its cell's borders and shading.
    static QTextTableFormat BoxTable(const RtfParaFormat& format);
    static void ApplyBox(QTextTableCellFormat& format, const RtfParaBox& box);

private:
    struct CellEntry {
        RtfCellDef def;
        int gap = 0; // twips
        QTextTableCellFormat format;
    };

    const QString& Family(const RtfCharFormat& format);

    QString fallbackFamily_;
    QString defaultFamily_;
    QSet<QString> families_; // the families handed out so far
    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> chars_;
    size_t charsNext_ = 0;
    std::vector<CellEntry> cells_;
    size_t cellsNext_ = 0;
    bool blockValid_ = false;
    RtfParaFormat blockKey_;
    QTextBlockFormat block_;
};
