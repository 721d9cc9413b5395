/*
 * Checks that a RowIndex finds exactly the rows assigned to it, whatever their order and spacing,
 * and visits them in ascending order.
 */
#include "history/RowIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace vq::history {
namespace {

std::vector<int64_t> IndexesOf(const RowIndex<int>& rows) {
    std::vector<int64_t> indexes;
    rows.ForEach([&indexes](int64_t index, const int*) { indexes.push_back(index); });
    return indexes;
}

// Rows normally come in order without gaps; a file edited by hand, or rows numbered from far
// below zero, must still answer every row it holds and nothing else.
TEST(RowIndexTest, FindsEveryRowWhateverTheOrderAndTheGaps) {
    // Only the addresses matter: each row gets its own, so a lookup that lands on a neighbour is
    // noticed. The longest case needs five.
    int objects[6] = {};
    struct Case {
        const char* name;
        std::vector<int64_t> added;
        std::vector<int64_t> absent;
    };
    // The extremes lie further apart than an int64_t can express, so a plain subtraction of two
    // indexes would overflow.
    const Case cases[] = {
        {"in order", {0, 1, 2, 3}, {-1, 4, INT64_MIN, INT64_MAX}},
        {"with gaps", {0, 5, 9, 40}, {1, 4, 6, 41, -5}},
        {"out of order", {7, 2, 9, -3, 4}, {0, 3, 8, 10}},
        {"extremes", {INT64_MIN, -1, INT64_MAX}, {0, INT64_MIN + 1, INT64_MAX - 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowIndex<int> rows;
        for (size_t i = 0; i < c.added.size(); ++i)
            rows.Assign(c.added[i], &objects[i]);
        ASSERT_EQ(rows.Size(), c.added.size());
        for (size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(rows.Find(c.added[i]), &objects[i]) << c.added[i];
        for (int64_t index : c.absent)
            EXPECT_EQ(rows.Find(index), nullptr) << index;
        const std::vector<int64_t> visited = IndexesOf(rows);
        // Rows added as 7, 2, 9, -3, 4 have to be visited as -3, 2, 4, 7, 9.
        EXPECT_TRUE(std::is_sorted(visited.begin(), visited.end()));
    }
}

TEST(RowIndexTest, ASecondAssignReplacesTheRowAndClearForgetsAll) {
    int first = 0, second = 0, other = 0;
    RowIndex<int> rows;
    rows.Assign(3, &first);
    rows.Assign(4, &other);
    // Row 3 is no longer the latest one when it is assigned again; the size stays 2 and row 4
    // keeps its object.
    rows.Assign(3, &second);
    EXPECT_EQ(rows.Size(), 2u);
    EXPECT_EQ(rows.Find(3), &second);
    EXPECT_EQ(rows.Find(4), &other);
    rows.Clear();
    EXPECT_EQ(rows.Size(), 0u);
    EXPECT_EQ(rows.Find(3), nullptr);
}

} // namespace
} // namespace vq::history
