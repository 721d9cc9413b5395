#include "monitor/ReplayClock.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

constexpr uint64_t kSecond = 10'000'000;
constexpr uint64_t kDay = 86'400 * kSecond;
constexpr uint64_t k1970 = 116'444'736'000'000'000ULL;

// The timers' clock follows the frames' stamps step by step, never goes back, and moves by at most
// a day for a jump however long: every timer runs far more often than that, and jumps of centuries
// (a stamp of the year 30000 in a pcapng file) never carry the count past its range.
TEST(ReplayClockTest, TheTimersClockFollowsTheStampsAndJumpsOfCenturiesStayWithinItsRange) {
    ReplayClock clock(k1970);
    EXPECT_EQ(clock.AdvanceTo(k1970 + 2 * kSecond), k1970 + 2 * kSecond);
    EXPECT_EQ(clock.NowNanoseconds(), 2'000'000'000);
    // A frame stamped earlier counts at the clock's time.
    EXPECT_EQ(clock.AdvanceTo(k1970), k1970 + 2 * kSecond);
    EXPECT_EQ(clock.NowNanoseconds(), 2'000'000'000);

    const uint64_t year30000 = k1970 + 28'030ULL * 365 * kDay;
    int64_t before = clock.NowNanoseconds();
    for (const uint64_t stamp : {year30000, year30000 + kSecond, UINT64_MAX - kSecond, UINT64_MAX}) {
        SCOPED_TRACE(stamp);
        EXPECT_EQ(clock.AdvanceTo(stamp), stamp);
        EXPECT_EQ(clock.FileTimeNow(), stamp);
        const int64_t now = clock.NowNanoseconds();
        EXPECT_GT(now, before);
        EXPECT_LE(now - before, int64_t(kDay) * 100);
        before = now;
    }
}

} // namespace
} // namespace vq
