#pragma once

#include "richtext/RtfSink.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTableFormat>
#include <vector>

class QTextDocument;
struct RtfTablePlacement;
struct RtfTableRowShape;

// Builds a QTextDocument from what the RTF reader hands out. Lengths become pixels at 96
// per inch (15 twips a pixel); font sizes become pixel sizes, round(points * 96 / 72).
// Table rows are gathered until the table ends and then inserted as one QTextTable whose
// columns are the union of the rows' cell edges, so rows of different shapes line up and
// no row is appended to a live table. Pictures are added to the document as resources
// under internal names, so that showing them never loads anything.
class TextDocumentSink : public RtfSink {
public:
    static constexpr int kMaxColumns = 64;
    static constexpr size_t kMaxRowsPerTable = 50;
    static constexpr int kMaxPictureSide = 8192; // pixels, as shown

    // Writes at `cursor`, inside the caller's edit block. `fallbackFamily` is used when
    // the document names no font.
    TextDocumentSink(QTextDocument& document, const QTextCursor& cursor,
                     const QString& fallbackFamily);

    static int PixelSize(int halfPoints) { return (2 * halfPoints + 1) / 3; }

    void SetDefaultFont(const RtfCharFormat& format) override;
    void SetDefaultTab(int twips) override;
    void TableContext(bool inTable) override;
    void Text(QStringView text, const RtfCharFormat& format) override;
    bool Picture(const RtfPicture& picture, const RtfCharFormat& format) override;
    void Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Cell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Row(const RtfRowFormat& row) override;
    void Finish(const RtfParaFormat& format, const RtfCharFormat& mark) override;

private:
    struct Run {
        QString text;
        QTextCharFormat format;
    };
    struct Para {
        std::vector<Run> runs;
        QTextBlockFormat block;
        QTextCharFormat mark;
    };
    struct CellContent {
        std::vector<Para> paras;
    };
    struct RowContent {
        std::vector<CellContent> cells;
        RtfRowFormat format;
    };

    const QTextCharFormat& CharFormat(const RtfCharFormat& format);
    const QTextBlockFormat& BlockFormat(const RtfParaFormat& format);
    void Insert(const QString& text, const QTextCharFormat& format);
    // A picture among the document's resources, shown at width x height pixels.
    void InsertImage(const QImage& image, qreal width, qreal height, const RtfCharFormat& format);
    void EndTableParagraph(const RtfParaFormat& format, const RtfCharFormat& mark);
    void EndTableCell();
    void CloseTable();
    void InsertTablePart(const std::vector<RtfTableRowShape>& shapes,
                         const RtfTablePlacement& placement, size_t begin, size_t end,
                         const QTextTableFormat& format);

    QTextDocument& document_;
    QTextCursor cursor_;
    QString fallbackFamily_;
    bool blockEmpty_ = true;
    int pictureCount_ = 0;

    bool inTable_ = false;
    std::vector<RowContent> rows_;
    RowContent row_;
    CellContent cell_;
    Para para_;

    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> charCache_;
    size_t charCacheNext_ = 0;
    bool blockCacheValid_ = false;
    RtfParaFormat blockKey_;
    QTextBlockFormat block_;
};
