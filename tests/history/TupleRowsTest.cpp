#include "history/TupleRows.h"

#include "netmodel/Environment.h"
#include "netmodel/Tuple.h"
#include "runtime/EngineGlobals.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace vq::history {
namespace {

class TupleRowsTest : public ::testing::Test {
protected:
    // A tuple of its own application, the latest of the model's pool.
    static Tuple* Next(uint16_t application, Environment& into) {
        Tuple::Fields fields{};
        fields[FieldApplication] = application;
        auto* tuple = new Tuple(nullptr, nullptr, fields, uint8_t(0));
        into.AddTuple(tuple, false);
        return tuple;
    }
    Tuple* Next(uint16_t application) { return Next(application, model); }

    ScopedEngineGlobals globals;
    Environment model{uint8_t(0)};
    const TuplePool& pool = model.GetTuplePool();
};

// Rows come without gaps, with gaps (a file whose rows were deleted), or numbered from below zero;
// enough of them that the places are filed again as the table grows, or room reserved for them
// once the table holds some. Each must lead to its tuple and back, and nothing else to either.
TEST_F(TupleRowsTest, EveryRowLeadsToItsTupleAndBackWhateverTheGaps) {
    struct Case {
        const char* name;
        int64_t first;
        int64_t step;
        bool reserved;
    };
    const Case cases[] = {{"without gaps", 0, 1, false},
                          {"with gaps", 5, 7, false},
                          {"from below zero", -300, 3, false},
                          {"reserved", 0, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment own{uint8_t(0)};
        TupleRows rows;
        std::vector<Tuple*> tuples;
        for (int i = 0; i < 300; ++i) {
            Tuple* tuple = Next(uint16_t(i), own);
            if (c.reserved && i == 20) rows.Reserve(300, own.GetTuplePool());
            rows.Add(c.first + c.step * i, own.GetTuplePool());
            tuples.push_back(tuple);
        }
        ASSERT_EQ(rows.Size(), tuples.size());
        for (size_t i = 0; i < tuples.size(); ++i) {
            const int64_t row = c.first + c.step * int64_t(i);
            EXPECT_EQ(rows.Find(row, own.GetTuplePool()), tuples[i]) << row;
            EXPECT_EQ(rows.FindRow(tuples[i], own.GetTuplePool()), row) << row;
        }
        for (int64_t absent : {c.first - 1, c.first + c.step * 300, INT64_MIN, INT64_MAX})
            EXPECT_EQ(rows.Find(absent, own.GetTuplePool()), nullptr) << absent;
        if (c.step > 1) {
            EXPECT_EQ(rows.Find(c.first + 1, own.GetTuplePool()), nullptr);
        }
        const Tuple foreign(nullptr, nullptr, Tuple::Fields{}, uint8_t(0));
        EXPECT_EQ(rows.FindRow(&foreign, own.GetTuplePool()), std::nullopt);
        EXPECT_EQ(rows.FindRow(nullptr, own.GetTuplePool()), std::nullopt);
    }
}

// A row filed for another tuple than the pool's latest, or out of order, would shift every row
// after it onto the wrong tuple: it is refused, and the rows filed before still answer.
TEST_F(TupleRowsTest, ARowThatWouldShiftTheOthersIsRefusedWithNothingFiled) {
    TupleRows rows;
    EXPECT_THROW(rows.Add(0, pool), std::logic_error);
    Tuple* first = Next(1);
    rows.Add(10, pool);
    Tuple* second = Next(2);
    EXPECT_THROW(rows.Add(10, pool), std::logic_error);
    EXPECT_THROW(rows.Add(9, pool), std::logic_error);
    Next(3);
    EXPECT_THROW(rows.Add(11, pool), std::logic_error);
    EXPECT_EQ(rows.Size(), 1u);
    EXPECT_EQ(rows.Find(10, pool), first);
    EXPECT_EQ(rows.FindRow(first, pool), 10);
    EXPECT_EQ(rows.FindRow(second, pool), std::nullopt);

    rows.Clear();
    EXPECT_EQ(rows.Size(), 0u);
    EXPECT_EQ(rows.Find(10, pool), nullptr);
    EXPECT_EQ(rows.FindRow(first, pool), std::nullopt);
}

} // namespace
} // namespace vq::history
