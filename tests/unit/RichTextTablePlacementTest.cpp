// Where a table's cells go, worked out from the rows' definitions without a document.
#include "richtext/RtfTablePlacement.h"

#include <gtest/gtest.h>

namespace {

RtfRowFormat Row(int left, std::vector<int> edges,
                 std::vector<RtfCellDef::VerticalMerge> merges = {}) {
    RtfRowFormat row;
    row.left = left;
    for (size_t i = 0; i < edges.size(); ++i) {
        RtfCellDef cell;
        cell.edge = edges[i];
        if (i < merges.size())
            cell.merge = merges[i];
        row.cells.push_back(cell);
    }
    return row;
}

std::vector<RtfTableRowShape> Shapes(const std::vector<RtfRowFormat>& rows) {
    std::vector<RtfTableRowShape> shapes;
    for (const RtfRowFormat& row : rows)
        shapes.push_back({&row, row.cells.size()});
    return shapes;
}

using Spans = std::vector<RtfCellSpan>;

TEST(TablePlacement, RowsOfDifferentShapesShareTheUnionOfTheirEdges) {
    const std::vector<RtfRowFormat> rows = {Row(-108, {1000, 3000}), Row(0, {1000, 2000, 3000})};
    const RtfTablePlacement p = PlaceTable(Shapes(rows), 64, 2000);
    EXPECT_EQ(p.columns, 3);
    EXPECT_EQ(p.left, -108);
    EXPECT_EQ(p.widths, (std::vector<int>{1108, 1000, 1000}));
    EXPECT_EQ(p.rows[0], (Spans{{0, 1}, {1, 2}}));
    EXPECT_EQ(p.rows[1], (Spans{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(p.merges, 1);
}

TEST(TablePlacement, RowsWithoutSensibleEdgesGetOneColumnACell) {
    struct Case {
        const char* name;
        std::vector<RtfRowFormat> rows;
        std::vector<size_t> content; // cells of text in each row
        int columns;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {"edges that do not grow", {Row(0, {2000, 1000})}, {2}, 2, {2000, 0}},
        {"no definitions", {Row(0, {})}, {3}, 3, {0, 0, 0}},
        {"more cells of text than defined", {Row(0, {1000})}, {2}, 2, {1000, 0}},
    };
    for (const Case& c : cases) {
        std::vector<RtfTableRowShape> shapes;
        for (size_t i = 0; i < c.rows.size(); ++i)
            shapes.push_back({&c.rows[i], c.content[i]});
        const RtfTablePlacement p = PlaceTable(shapes, 64, 2000);
        EXPECT_EQ(p.columns, c.columns) << c.name;
        EXPECT_EQ(p.widths, c.widths) << c.name;
        for (const auto& row : p.rows)
            for (const RtfCellSpan& span : row)
                EXPECT_EQ(span.count, 1) << c.name;
    }
}

TEST(TablePlacement, BoundsOnColumnsAndMerges) {
    std::vector<int> many;
    for (int i = 1; i <= 100; ++i)
        many.push_back(i * 10);
    const std::vector<RtfRowFormat> wide = {Row(0, many)};
    EXPECT_EQ(PlaceTable(Shapes(wide), 64, 2000).columns, 64);

    // Past the bound on merges every cell keeps one column, and no vertical merge is made.
    const std::vector<RtfRowFormat> rows = {
        Row(0, {1000, 3000}, {RtfCellDef::VerticalMerge::First}),
        Row(0, {1000, 2000, 3000}, {RtfCellDef::VerticalMerge::Continued})};
    const auto shapes = Shapes(rows);
    const RtfTablePlacement p = PlaceTable(shapes, 64, 0);
    EXPECT_EQ(p.rows[0], (Spans{{0, 1}, {1, 1}}));
    int merges = p.merges;
    EXPECT_TRUE(JoinVerticalMerges(shapes, p, 0, 2, merges, 0).merges.empty());
}

TEST(TablePlacement, VerticalMergesJoinCellsOfTheSameColumnsWithinAPart) {
    using M = RtfCellDef::VerticalMerge;
    const std::vector<RtfRowFormat> rows = {
        Row(0, {1000, 2000}, {M::First, M::None}), Row(0, {1000, 2000}, {M::Continued}),
        Row(0, {1000, 2000}, {M::Continued}),
        Row(0, {500, 1000, 2000}, {M::None, M::Continued}), // other columns: not joined
    };
    const auto shapes = Shapes(rows);
    const RtfTablePlacement p = PlaceTable(shapes, 64, 2000);
    int merges = p.merges;
    const RtfVerticalMerges all = JoinVerticalMerges(shapes, p, 0, 4, merges, 2000);
    ASSERT_EQ(all.merges.size(), 1u);
    EXPECT_EQ(all.merges[0].row, 0u);
    EXPECT_EQ(all.merges[0].rowCount, 3u);
    EXPECT_EQ(all.merges[0].span, (RtfCellSpan{0, 2})); // the first cell spans [0, 1000)
    EXPECT_EQ(all.joined[1][0], true);
    EXPECT_EQ(all.joined[2][0], true);
    EXPECT_EQ(all.joined[3], (std::vector<bool>{false, false, false}));

    // A table cut into parts: the continued cells at the top of a part join among themselves.
    int again = p.merges;
    const RtfVerticalMerges part = JoinVerticalMerges(shapes, p, 1, 3, again, 2000);
    ASSERT_EQ(part.merges.size(), 1u);
    EXPECT_EQ(part.merges[0].row, 0u);
    EXPECT_EQ(part.merges[0].rowCount, 2u);
    EXPECT_EQ(again, p.merges + 1);
}

} // namespace
