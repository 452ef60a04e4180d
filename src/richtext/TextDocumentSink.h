#pragma once

#include "richtext/RtfPictureDecoder.h"
#include "richtext/RtfSink.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextTableFormat>
#include <memory>
#include <vector>

class QTextDocument;
class QTextTable;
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
    // Past this many blocks, paragraphs that look alike share blocks, kParagraphsPerBlock at
    // most, each a line of its block: QTextDocument takes microseconds for each block.
    static constexpr int kOneBlockPerParagraphLimit = 20000;
    static constexpr int kParagraphsPerBlock = 32;
    static constexpr int kMaxNesting = 16; // tables in tables; deeper ones join these
    // Moving a paragraph into its box costs tens of microseconds; past this many the
    // paragraphs keep their text and formats but go without borders and shading.
    static constexpr int kMaxBoxedParagraphs = 5000;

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
    // A picture already decoded (Picture() decodes and shows): true when it is shown.
    bool Show(const RtfShownPicture& picture, const RtfCharFormat& format);
    void Paragraph(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Cell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void Row(const RtfRowFormat& row) override;
    void NestedCell(const RtfParaFormat& format, const RtfCharFormat& mark) override;
    void NestedRow(const RtfRowFormat& row) override;
    void Finish(const RtfParaFormat& format, const RtfCharFormat& mark) override;

private:
    struct Run {
        QString text;
        QTextCharFormat format;
    };
    struct RowContent;
    struct Para {
        std::unique_ptr<std::vector<RowContent>> table; // a nested table instead of text
        std::vector<Run> runs;
        QTextBlockFormat block;
        QTextCharFormat mark;
        int style = 0;
        bool contextualSpace = false;
    };
    struct CellContent {
        std::vector<Para> paras;
    };
    struct RowContent {
        std::vector<CellContent> cells;
        RtfRowFormat format;
    };
    // A table being gathered: the outermost one, or one nested in its current cell.
    struct Level {
        std::vector<RowContent> rows;
        RowContent row;
        CellContent cell;
    };
    enum class TableParts { Split, Whole };

    const QTextCharFormat& CharFormat(const RtfCharFormat& format);
    const QTextBlockFormat& BlockFormat(const RtfParaFormat& format);
    void Insert(const QString& text, const QTextCharFormat& format);
    void Write(const QString& text, const QTextCharFormat& format);
    void FlushText();
    qsizetype RunsLength() const; // the characters of the paragraph's runs
    void WriteRuns();
    void WriteCutRuns(qsizetype length);
    void StartParagraph(const QTextBlockFormat& block, const QTextCharFormat& blockChar);
    void EndHeldParagraph();
    void EnterTable();
    void WriteParagraphText();
    void EndContextualParagraph(const RtfParaFormat& format, const RtfCharFormat& mark);
    void SyncWithCursor();
    // A picture among the document's resources, shown at width x height pixels.
    void InsertImage(const QImage& image, qreal width, qreal height, const RtfCharFormat& format);
    // An empty frame of width x height pixels in the picture's place.
    void InsertFrame(qreal width, qreal height, const RtfCharFormat& format);
    void EndBoxedParagraph(const RtfParaFormat& format, const RtfCharFormat& mark);
    const QTextTableCellFormat& CachedCellFormat(const RtfCellDef& def, int gap);
    static RtfCellDef WithRowLines(const RtfCellDef& def, const std::vector<RowContent>& rows,
                                   size_t row);
    CellContent& CellAt(int depth); // the current cell of that table level, 1 the outermost
    void EndTableParagraph(const RtfParaFormat& format, const RtfCharFormat& mark);
    void EndTableCell(Level& level);
    void EndTableRow(Level& level, const RtfRowFormat* format); // nullptr: a row cut short
    void CloseNestedTable();
    void CloseTable();
    void InsertTable(QTextCursor& cursor, std::vector<RowContent>& rows, TableParts parts);
    void InsertTablePart(QTextCursor& cursor, std::vector<RowContent>& rows,
                         const std::vector<RtfTableRowShape>& shapes,
                         const RtfTablePlacement& placement, size_t begin, size_t end,
                         const QTextTableFormat& format);

    QTextDocument& document_;
    QTextCursor cursor_;
    QString fallbackFamily_;
    bool blockEmpty_ = true;      // the cursor's block holds no text
    qsizetype blockChars_ = 0;    // the characters in the cursor's block
    bool endHeld_ = false;        // the cursor is at the end of a paragraph not yet ended
    QTextBlockFormat blockShown_; // the format of the cursor's block
    QTextCharFormat lastChar_;    // the format before the cursor
    QTextCharFormat heldSeparator_;
    QString unwritten_; // text for the cursor's place, all in unwrittenFormat_
    QTextCharFormat unwrittenFormat_;
    int blocks_ = 0;
    int linesInBlock_ = 0;
    int pictureCount_ = 0;
    RtfPictureDecoder pictures_;
    QTextTable* box_ = nullptr; // the paragraph box the last paragraph went into
    RtfParaBox boxKey_;
    int boxedParagraphs_ = 0;
    // The last paragraph of the flow, for \contextualspace.
    bool lastFlowValid_ = false;
    int lastFlowStyle_ = 0;
    bool lastFlowContextual_ = false;
    QTextBlock lastFlowBlock_;

    bool inTable_ = false;
    std::vector<Level> levels_ = std::vector<Level>(1);
    Para para_;

    std::vector<std::pair<RtfCharFormat, QTextCharFormat>> charCache_;
    size_t charCacheNext_ = 0;
    struct CellFormatEntry {
        RtfCellDef def;
        int gap = 0; // twips
        QTextTableCellFormat format;
    };
    std::vector<CellFormatEntry> cellCache_;
    size_t cellCacheNext_ = 0;
    bool blockCacheValid_ = false;
    RtfParaFormat blockKey_;
    QTextBlockFormat block_;
};
