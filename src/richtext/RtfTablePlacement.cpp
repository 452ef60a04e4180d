#include "richtext/RtfTablePlacement.h"

#include <algorithm>

RtfTablePlacement PlaceTable(const std::vector<RtfTableRowShape>& rows, int maxColumns,
                             int maxMerges) {
    RtfTablePlacement out;
    if (rows.empty())
        return out;

    // Columns: every cell edge of every row, when the rows define their cells sensibly.
    std::vector<int> edges;
    int tableLeft = rows.front().format->left;
    bool spans = true;
    for (const RtfTableRowShape& row : rows) {
        const auto& cells = row.format->cells;
        if (cells.size() < row.contentCells || cells.empty())
            spans = false;
        int previous = row.format->left;
        tableLeft = std::min(tableLeft, row.format->left);
        for (const RtfCellDef& c : cells) {
            if (c.edge <= previous)
                spans = false;
            previous = c.edge;
            edges.push_back(c.edge);
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    if (int(edges.size()) > maxColumns)
        spans = false;

    size_t widest = 0;
    for (const RtfTableRowShape& row : rows)
        widest = std::max({widest, row.contentCells, spans ? 0 : row.format->cells.size()});
    const int columns =
        spans ? int(edges.size()) : int(std::min<size_t>(std::max<size_t>(widest, 1), maxColumns));

    // Each row's cells as [first column, column count).
    out.rows.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const RtfTableRowShape& row = rows[r];
        const size_t count =
            spans ? row.format->cells.size() : std::min<size_t>(row.contentCells, size_t(columns));
        int first = 0;
        for (size_t c = 0; c < count; ++c) {
            int last = first; // inclusive
            if (spans)
                last = int(std::lower_bound(edges.begin(), edges.end(), row.format->cells[c].edge) -
                           edges.begin());
            last = std::max(last, first);
            out.rows[r].push_back({first, last - first + 1});
            if (last > first)
                ++out.merges;
            first = last + 1;
            if (first >= columns)
                break;
        }
    }
    if (out.merges > maxMerges)
        for (auto& row : out.rows)
            for (RtfCellSpan& cell : row)
                cell.count = 1;

    out.columns = columns;
    out.left = tableLeft;
    if (spans) {
        int previous = tableLeft;
        for (int edge : edges) {
            out.widths.push_back(edge - previous);
            previous = edge;
        }
    } else {
        // The row with the most defined cells gives the widths.
        const RtfRowFormat* best = nullptr;
        for (const RtfTableRowShape& row : rows)
            if (!best || row.format->cells.size() > best->cells.size())
                best = row.format;
        int previous = best->left;
        for (int c = 0; c < columns; ++c) {
            if (c < int(best->cells.size()) && best->cells[size_t(c)].edge > previous) {
                out.widths.push_back(best->cells[size_t(c)].edge - previous);
                previous = best->cells[size_t(c)].edge;
            } else {
                out.widths.push_back(0);
            }
        }
    }
    return out;
}

RtfVerticalMerges JoinVerticalMerges(const std::vector<RtfTableRowShape>& rows,
                                     const RtfTablePlacement& placement, size_t begin, size_t end,
                                     int& merges, int maxMerges) {
    RtfVerticalMerges out;
    auto defOf = [&](size_t r, size_t k) -> const RtfCellDef* {
        const auto& defs = rows[r].format->cells;
        return k < defs.size() ? &defs[k] : nullptr;
    };
    out.joined.resize(end - begin);
    for (size_t r = begin; r < end; ++r)
        out.joined[r - begin].assign(placement.rows[r].size(), false);
    auto joined = [&](size_t r) -> std::vector<bool>& { return out.joined[r - begin]; };
    for (size_t r = begin; r < end && merges <= maxMerges; ++r) {
        for (size_t k = 0; k < placement.rows[r].size(); ++k) {
            const RtfCellDef* def = defOf(r, k);
            if (!def || def->merge == RtfCellDef::VerticalMerge::None || joined(r)[k])
                continue;
            size_t last = r;
            for (size_t below = r + 1; below < end; ++below) {
                const auto& cells = placement.rows[below];
                const auto it = std::find(cells.begin(), cells.end(), placement.rows[r][k]);
                const size_t kb = size_t(it - cells.begin());
                const RtfCellDef* next = it == cells.end() ? nullptr : defOf(below, kb);
                if (!next || next->merge != RtfCellDef::VerticalMerge::Continued)
                    break;
                joined(below)[kb] = true;
                last = below;
            }
            if (last > r) {
                out.merges.push_back({r - begin, placement.rows[r][k], last - r + 1});
                ++merges;
            }
        }
    }
    return out;
}
