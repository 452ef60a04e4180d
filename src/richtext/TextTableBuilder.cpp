#include "richtext/TextTableBuilder.h"

#include "richtext/RtfTablePlacement.h"
#include "richtext/TextFormatMapping.h"

#include <QTextCursor>
#include <QTextTable>
#include <algorithm>

namespace {

// Merging cells re-indexes the whole table each time; past this many merges a table keeps
// its rows' cells side by side instead.
constexpr int kMaxMergesPerTable = 2000;

// Twips from the margin to the left edge of a placed table's column.
int CellLeft(const RtfTablePlacement& placement, int column) {
    int left = placement.left;
    for (int c = 0; c < column && c < int(placement.widths.size()); ++c)
        left += placement.widths[size_t(c)];
    return left;
}

} // namespace

TextTableBuilder::TextTableBuilder(TextFormatMapping& formats) : formats_(formats) {}

TextTableBuilder::~TextTableBuilder() = default;

TextTableBuilder::CellContent& TextTableBuilder::CellAt(int depth) {
    // A paragraph at a shallower level ends the tables nested deeper than it.
    const size_t level = size_t(std::clamp(depth, 1, kMaxNesting) - 1);
    while (levels_.size() > level + 1)
        CloseNested();
    while (levels_.size() < level + 1)
        levels_.emplace_back();
    return levels_.back().cell;
}

void TextTableBuilder::Paragraph(TextRuns& runs, const RtfParaFormat& format,
                                 const RtfCharFormat& mark) {
    CellContent& cell = CellAt(format.tableDepth);
    Para para;
    para.runs = std::move(runs);
    runs.clear();
    para.block = formats_.Block(format);
    para.style = format.style;
    para.contextualSpace = format.contextualSpace;
    if (!cell.paras.empty() && !cell.paras.back().table) {
        Para& previous = cell.paras.back();
        if (previous.style == format.style) {
            if (format.contextualSpace)
                para.block.setTopMargin(0);
            if (previous.contextualSpace)
                previous.block.setBottomMargin(0);
        }
    }
    para.mark = formats_.Char(mark);
    cell.paras.push_back(std::move(para));
}

void TextTableBuilder::Cell(TextRuns& runs, const RtfParaFormat& format,
                            const RtfCharFormat& mark) {
    Paragraph(runs, format, mark);
    lastCellDepth_ = format.tableDepth;
    // Cells of tables past the deepest level are paragraphs of its cell.
    if (format.tableDepth <= kMaxNesting)
        EndCell(levels_.back());
}

void TextTableBuilder::Row(TextRuns& runs, const RtfRowFormat& row, int depth) {
    if (depth > 1 && lastCellDepth_ > kMaxNesting) {
        // The row of a table past the deepest level: its cells were paragraphs.
        if (!runs.empty()) {
            Para para;
            para.runs = std::move(runs);
            runs.clear();
            levels_.back().cell.paras.push_back(std::move(para));
        }
        --lastCellDepth_;
        return;
    }
    if (depth <= 1) {
        CellAt(1);
        EndRow(levels_.front(), &row, runs);
    } else if (levels_.size() > 1) {
        EndRow(levels_.back(), &row, runs);
    }
}

bool TextTableBuilder::End(TextRuns& runs) {
    CellAt(1);
    EndRow(levels_.front(), nullptr, runs);
    return !levels_.front().rows.empty();
}

void TextTableBuilder::InsertInto(QTextCursor& cursor) {
    InsertTable(cursor, levels_.front().rows, TableParts::Split, std::nullopt);
    levels_.front().rows.clear();
}

void TextTableBuilder::EndCell(Level& level) {
    level.row.cells.push_back(std::move(level.cell));
    level.cell = CellContent{};
}

void TextTableBuilder::EndRow(Level& level, const RtfRowFormat* format, TextRuns& runs) {
    if (!runs.empty()) { // text after the last cell: a cell of its own
        Para para;
        para.runs = std::move(runs);
        runs.clear();
        level.cell.paras.push_back(std::move(para));
    }
    if (!level.cell.paras.empty())
        EndCell(level);
    if (level.row.cells.empty())
        return;
    // A row cut short (no \row) takes the definition of the row before it.
    if (format)
        level.row.format = *format;
    else if (!level.rows.empty())
        level.row.format = level.rows.back().format;
    level.rows.push_back(std::move(level.row));
    level.row = RowContent{};
}

void TextTableBuilder::CloseNested() {
    Level nested = std::move(levels_.back());
    levels_.pop_back();
    TextRuns none; // the paragraph being ended belongs to the shallower level
    EndRow(nested, nullptr, none);
    if (nested.rows.empty())
        return;
    Para holder;
    holder.table = std::make_unique<std::vector<RowContent>>(std::move(nested.rows));
    levels_.back().cell.paras.push_back(std::move(holder));
}

void TextTableBuilder::InsertTable(QTextCursor& cursor, std::vector<RowContent>& rows,
                                   TableParts parts, std::optional<int> cellLeft) {
    std::vector<RtfTableRowShape> shapes;
    shapes.reserve(rows.size());
    for (const RowContent& row : rows)
        shapes.push_back({&row.format, row.cells.size()});
    RtfTablePlacement placement = PlaceTable(shapes, kMaxColumns, kMaxMergesPerTable);
    // Word gives a nested table's cell edges from the margin, as the outer table's: in any cell
    // but the first, its first column starts at its cell's left edge, not at the margin.
    const int shift = cellLeft ? *cellLeft - placement.left : 0;
    if (shift > 0 && !placement.widths.empty() && placement.widths[0] > shift) {
        placement.widths[0] -= shift;
        placement.left = *cellLeft;
    }
    const QTextTableFormat tableFormat = TextFormatMapping::Table(
        placement, rows.front().format.align, cellLeft ? std::max(*cellLeft, 0) : 0);

    // Qt lays a table out whole, about a millisecond a row: long tables are cut into parts
    // of kMaxRowsPerTable rows, joined by a block of no height, so that the first paint
    // lays out only the parts it shows. A table nested in a cell is laid out with its cell.
    const size_t step = parts == TableParts::Split ? kMaxRowsPerTable : rows.size();
    for (size_t begin = 0; begin < rows.size(); begin += step) {
        if (begin > 0) {
            QTextBlockFormat joint;
            joint.setLineHeight(0, QTextBlockFormat::FixedHeight);
            cursor.setBlockFormat(joint);
            QTextCharFormat tiny;
            tiny.setProperty(QTextFormat::FontPixelSize, 1);
            cursor.setBlockCharFormat(tiny);
        }
        InsertPart(cursor, rows, shapes, placement, begin, std::min(rows.size(), begin + step),
                   tableFormat);
    }
}

RtfCellDef TextTableBuilder::WithRowLines(const RtfCellDef& def,
                                          const std::vector<RowContent>& rows, size_t row) {
    // \trbrdrh: the line between rows, above every row but the table's first.
    RtfCellDef out = def;
    const RtfBorder& between = rows[row].format.between;
    if (row > 0 && between.present && !out.top.present)
        out.top = between;
    if (row + 1 < rows.size() && between.present && !out.bottom.present)
        out.bottom = between;
    // The row's padding (\trpaddt, \trpaddb) where the cell gives none of its own.
    const RtfRowFormat& format = rows[row].format;
    if (!out.padTop.Given())
        out.padTop = format.padTop;
    if (!out.padBottom.Given())
        out.padBottom = format.padBottom;
    return out;
}

// Qt's tables have no row height: the first line of every cell in the row is given the
// height less the cell's padding as its least height, which holds the row open as Word
// does. An exact height (\trrhN, N < 0) is kept as a least one too: Word would cut off
// what does not fit, but hiding a cell's text helps nobody reading it.
void TextTableBuilder::HoldRowHeight(QTextTableCell& cell, const RtfCellDef& def, int height) {
    if (height == 0)
        return;
    int twips = height < 0 ? -height : height;
    if (def.padTop.Given())
        twips -= def.padTop.value;
    if (def.padBottom.Given())
        twips -= def.padBottom.value;
    if (twips <= 0)
        return;
    QTextCursor at = cell.firstCursorPosition();
    QTextBlockFormat block = at.blockFormat();
    if (block.lineHeightType() != QTextBlockFormat::SingleHeight)
        return; // the paragraph's own line spacing stands
    block.setLineHeight(TextFormatMapping::Pixels(twips), QTextBlockFormat::MinimumHeight);
    at.setBlockFormat(block);
}

void TextTableBuilder::InsertPart(QTextCursor& cursor, std::vector<RowContent>& rows,
                                  const std::vector<RtfTableRowShape>& shapes,
                                  const RtfTablePlacement& placement, size_t begin, size_t end,
                                  const QTextTableFormat& format) {
    QTextTable* table = cursor.insertTable(int(end - begin), placement.columns, format);
    for (size_t r = begin; r < end; ++r)
        for (const RtfCellSpan& cell : placement.rows[r])
            if (cell.count > 1)
                table->mergeCells(int(r - begin), cell.first, 1, cell.count);
    int merges = placement.merges;
    const RtfVerticalMerges vertical =
        JoinVerticalMerges(shapes, placement, begin, end, merges, kMaxMergesPerTable);
    for (const RtfVerticalMerge& m : vertical.merges)
        table->mergeCells(int(m.row), m.span.first, int(m.rowCount), m.span.count);
    auto defOf = [&](size_t r, size_t k) -> const RtfCellDef* {
        const auto& defs = rows[r].format.cells;
        return k < defs.size() ? &defs[k] : nullptr;
    };
    auto joined = [&](size_t r) -> const std::vector<bool>& { return vertical.joined[r - begin]; };

    for (size_t r = begin; r < end; ++r) {
        RowContent& row = rows[r];
        const auto& cells = placement.rows[r];
        for (size_t c = 0; c < row.cells.size() && !cells.empty(); ++c) {
            // Cells past the last column share it; joined cells add to the one above.
            const size_t slot = std::min(c, cells.size() - 1);
            QTextTableCell tableCell = table->cellAt(int(r - begin), cells[slot].first);
            const RtfCellDef* def = c == slot ? defOf(r, c) : nullptr;
            const RtfCellDef shown = def ? WithRowLines(*def, rows, r) : RtfCellDef{};
            if (def && !joined(r)[slot])
                tableCell.setFormat(formats_.Cell(shown, row.format.gap));
            std::vector<Para>& paras = row.cells[c].paras;
            const bool hasText = std::any_of(paras.begin(), paras.end(), [](const Para& p) {
                return !p.runs.empty() || p.table;
            });
            if (joined(r)[slot] && !hasText)
                continue;
            QTextCursor at = tableCell.lastCursorPosition();
            bool first = tableCell.firstPosition() == tableCell.lastPosition();
            for (Para& para : paras) {
                if (!first)
                    at.insertBlock();
                first = false;
                if (para.table) {
                    // A table nested in the cell; what follows it starts the block after it.
                    InsertTable(at, *para.table, TableParts::Whole,
                                CellLeft(placement, cells[slot].first));
                    first = true;
                    continue;
                }
                for (const TextRun& run : para.runs)
                    at.insertText(run.text, run.format);
                at.setBlockFormat(para.block);
                // The first block's mark format is where the cell's own format is kept:
                // set over it, an empty cell would lose its borders and shading.
                if (para.runs.empty())
                    at.mergeBlockCharFormat(para.mark);
            }
            // A nested table first in the cell holds its own rows' heights.
            if (def && !joined(r)[slot] && !(!paras.empty() && paras.front().table))
                HoldRowHeight(tableCell, shown, row.format.height);
        }
        // Cells defined but given no content still show their borders and shading.
        for (size_t c = row.cells.size(); c < cells.size(); ++c)
            if (const RtfCellDef* def = defOf(r, c); def && !joined(r)[c]) {
                const RtfCellDef shown = WithRowLines(*def, rows, r);
                QTextTableCell tableCell = table->cellAt(int(r - begin), cells[c].first);
                tableCell.setFormat(formats_.Cell(shown, row.format.gap));
                HoldRowHeight(tableCell, shown, row.format.height);
            }
    }
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}
