#pragma once

#include "richtext/RtfSink.h"

#include <cstddef>
#include <vector>

// Where the cells of a table's rows go in one grid, worked out from the rows' definitions
// alone. The columns are the union of the rows' cell edges, so that rows of different shapes
// line up; a cell spanning several of them is a horizontal merge.
struct RtfCellSpan {
    int first = 0; // column
    int count = 1;
    bool operator==(const RtfCellSpan& o) const { return first == o.first && count == o.count; }
};

struct RtfTableRowShape {
    const RtfRowFormat* format = nullptr;
    size_t contentCells = 0; // cells the row's text fills
};

struct RtfTablePlacement {
    int columns = 0;
    int left = 0;            // twips from the margin: the leftmost row's start
    std::vector<int> widths; // twips for each column; 0 where no row gives one
    std::vector<std::vector<RtfCellSpan>> rows;
    int merges = 0; // horizontal merges the rows ask for; past maxMerges none is made
};

// Rows whose cells are not defined sensibly (too few definitions, edges that do not grow,
// more edges than maxColumns) fall back to one column for each cell.
RtfTablePlacement PlaceTable(const std::vector<RtfTableRowShape>& rows, int maxColumns,
                             int maxMerges);

// A \clvmgf cell and the \clvmrg cells below it that cover the same columns.
struct RtfVerticalMerge {
    size_t row = 0; // the first row, counted from the part's first
    RtfCellSpan span;
    size_t rowCount = 0;
};

struct RtfVerticalMerges {
    std::vector<RtfVerticalMerge> merges;
    // For each row of the part, each placed cell: true when it joins the cell above.
    std::vector<std::vector<bool>> joined;
};

// The vertical merges among rows [begin, end). Each adds to `merges`; once it passes
// maxMerges no further row starts one.
RtfVerticalMerges JoinVerticalMerges(const std::vector<RtfTableRowShape>& rows,
                                     const RtfTablePlacement& placement, size_t begin, size_t end,
                                     int& merges, int maxMerges);
