#include "history/StoredTuples.h"

#include "netmodel/HostAddress.h"
#include "runtime/EngineGlobals.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vq::history {
namespace {

Tuple::Fields Application(uint16_t application) {
    Tuple::Fields fields{};
    fields[FieldApplication] = application;
    return fields;
}

// Rows come without gaps, with gaps (a file whose rows were deleted), or numbered from below zero,
// few or more than one block of records holds. Each must lead to its record, and nothing else to one.
TEST(StoredTuplesTest, EveryRowLeadsToItsRecordWhateverTheGaps) {
    ScopedEngineGlobals globals;
    struct Case {
        const char* name;
        int64_t first;
        int64_t step;
        int count;
    };
    const Case cases[] = {{"without gaps", 0, 1, 300},
                          {"with gaps", 5, 7, 300},
                          {"from below zero", -300, 3, 300},
                          {"with gaps, over several blocks", 5, 7, 10000}};
    HostAddress* none = &HostAddress::Invalid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredTuples tuples;
        for (int i = 0; i < c.count; ++i)
            tuples.Add({c.first + c.step * i, none, none, Application(uint16_t(i)), 0});
        ASSERT_EQ(tuples.Size(), size_t(c.count));
        for (size_t i = 0; i < size_t(c.count); ++i) {
            const int64_t row = c.first + c.step * int64_t(i);
            ASSERT_EQ(tuples.PositionOf(row), i) << row;
            ASSERT_EQ(tuples.At(i).row, row);
            EXPECT_EQ(tuples.FirstRow(none, none, Application(uint16_t(i))), row);
        }
        for (int64_t absent : {c.first - 1, c.first + c.step * c.count, INT64_MIN, INT64_MAX})
            EXPECT_EQ(tuples.PositionOf(absent), std::nullopt) << absent;
        if (c.step > 1) {
            EXPECT_EQ(tuples.PositionOf(c.first + 1), std::nullopt);
            EXPECT_EQ(tuples.PositionOf(c.first + c.step * (c.count - 1) - 1), std::nullopt);
        }
        EXPECT_EQ(tuples.FirstRow(none, none, Application(uint16_t(c.count))), std::nullopt);
    }
}

// The writer's search takes the first row of a key, as a search of a pool in row order would, and
// tells hosts apart by the very host; a row out of order would shift every later one and is refused.
TEST(StoredTuplesTest, AKeyAnswersItsFirstRowAndRowsOutOfOrderAreRefused) {
    ScopedEngineGlobals globals;
    HostAddress a(uint8_t(0)), b(uint8_t(0));
    StoredTuples tuples;
    tuples.Add({10, &a, &b, Application(80), 0});
    tuples.Add({11, &a, &b, Application(80), 0});
    tuples.Add({12, &b, &a, Application(80), 0});
    EXPECT_EQ(tuples.FirstRow(&a, &b, Application(80)), 10);
    EXPECT_EQ(tuples.FirstRow(&b, &a, Application(80)), 12);
    EXPECT_EQ(tuples.FirstRow(&a, &a, Application(80)), std::nullopt);

    EXPECT_THROW(tuples.Add({12, &a, &a, Application(1), 0}), std::logic_error);
    EXPECT_THROW(tuples.Add({3, &a, &a, Application(1), 0}), std::logic_error);
    EXPECT_EQ(tuples.Size(), 3u);
    EXPECT_EQ(tuples.FirstRow(&a, &a, Application(1)), std::nullopt);
    EXPECT_EQ(tuples.PositionOf(12), 2u);
}

} // namespace
} // namespace vq::history
