#include "netmodel/GrowingRoom.h"

#include <gtest/gtest.h>
#include <vector>

namespace vq {
namespace {

// A model that takes in one checkpoint after another asks each time for room for what it holds and
// a few more: that must not move everything it holds every time.
TEST(GrowingRoom, AskingForAFewMoreAgainAndAgainMovesTheElementsRarely) {
    std::vector<int> items;
    int moves = 0;
    for (int step = 0; step < 10'000; ++step) {
        const int* before = items.data();
        ReserveGrowing(items, items.size() + 3);
        ASSERT_GE(items.capacity(), items.size() + 3);
        if (!items.empty() && items.data() != before) ++moves;
        const int* reserved = items.data();
        items.insert(items.end(), {step, step, step});
        ASSERT_EQ(items.data(), reserved) << "the room asked for serves without a further allocation";
    }
    EXPECT_LE(moves, 16);

    // Room already there is left as it is, however little is asked for.
    const size_t capacity = items.capacity();
    ReserveGrowing(items, 0);
    ReserveGrowing(items, items.size());
    EXPECT_EQ(items.capacity(), capacity);
}

} // namespace
} // namespace vq
