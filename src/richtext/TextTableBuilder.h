#pragma once

#include "richtext/DocumentLimits.h"
#include "richtext/RtfSink.h"
#include "richtext/TextRun.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextTableFormat>
#include <memory>
#include <optional>
#include <vector>

class QTextTableCell;

class QTextCursor;
class TextFormatMapping;
struct RtfTableRowShape;
struct RtfTablePlacement;

// Gathers a table's rows, nested tables within its cells included, until the table ends,
// then inserts it as QTextTables whose columns are the union of the rows' cell edges, so
// that rows of different shapes line up and no row is appended to a live table.
//
// Each call that ends a paragraph, cell or row takes the paragraph's runs from `runs`
// (leaving it empty) where they belong to what it ends.
class TextTableBuilder {
public:
    static constexpr int kMaxColumns = 64;
    static constexpr size_t kMaxRowsPerTable = 50;
    static constexpr int kMaxNesting = kDocumentMaxTableNesting;

    explicit TextTableBuilder(TextFormatMapping& formats);
    ~TextTableBuilder();

    // A paragraph of the cell at format.tableDepth (1 the outermost table).
    void Paragraph(TextRuns& runs, const RtfParaFormat& format, const RtfCharFormat& mark);
    // The same paragraph ends its cell too.
    void Cell(TextRuns& runs, const RtfParaFormat& format, const RtfCharFormat& mark);
    // The row of the outermost table (depth 1) or of the innermost nested one (depth 2).
    void Row(TextRuns& runs, const RtfRowFormat& row, int depth);
    // Ends the table: true when it has rows, which InsertInto() then puts at a cursor.
    bool End(TextRuns& runs);
    void InsertInto(QTextCursor& cursor);

private:
    struct RowContent;
    struct Para {
        std::unique_ptr<std::vector<RowContent>> table; // a nested table instead of text
        TextRuns runs;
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

    CellContent& CellAt(int depth); // the current cell of that level, closing deeper ones
    static void EndCell(Level& level);
    // `format` nullptr: a row cut short. Runs left over form a cell of their own.
    static void EndRow(Level& level, const RtfRowFormat* format, TextRuns& runs);
    void CloseNested();
    // `cellLeft`: for a nested table, twips from the margin to the left edge of its cell.
    void InsertTable(QTextCursor& cursor, std::vector<RowContent>& rows, TableParts parts,
                     std::optional<int> cellLeft);
    void InsertPart(QTextCursor& cursor, std::vector<RowContent>& rows,
                    const std::vector<RtfTableRowShape>& shapes, const RtfTablePlacement& placement,
                    size_t begin, size_t end, const QTextTableFormat& format);
    static void HoldRowHeight(QTextTableCell& cell, const RtfCellDef& def, int height);
    static RtfCellDef WithRowLines(const RtfCellDef& def, const std::vector<RowContent>& rows,
                                   size_t row);

    TextFormatMapping& formats_;
    std::vector<Level> levels_ = std::vector<Level>(1);
    int lastCellDepth_ = 0; // the table level the last cell ended, past kMaxNesting too
};
