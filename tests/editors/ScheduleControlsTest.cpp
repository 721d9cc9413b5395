/*
 * Checks how the year of a schedule value picks the format, range and kind of a date-time control.
 * Years 1899 to 1903 and 1910 act as markers for repeating schedules, and a real date such as one
 * in 2001 gives kind 5, whose range ends at the current time. The fixture therefore installs a
 * manual clock before a test body runs, and the tests read the results back from the control.
 */
#include "editors/ScheduleControls.h"

#include "platform/time/Clock.h"
#include "platform/time/SystemTime.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace vq::test {
namespace {

// The wall clock stands on 20 June 2026 08:30 in a pinned UTC zone.
class ScheduleControlsTest : public ::testing::Test {
protected:
    // The zone is fixed before the clock is set, and tzset makes the C library take up the new TZ
    // value. Without it the expected 08:30 could shift with the zone of the machine.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        SystemTime now;
        now.year = 2026;
        now.month = 6;
        now.day = 20;
        now.hour = 8;
        now.minute = 30;
        std::uint64_t ticks = 0;
        ASSERT_TRUE(SystemTimeToFileTime(now, ticks));
        wall.Set(ticks);
    }

    // Declared before `installed`, which is built from it. Members are destroyed in reverse order,
    // so the clock is still there when its installation ends.
    ManualClock wall;
    ScopedClock installed{wall};
};

TEST_F(ScheduleControlsTest, TheYearChoosesPictureRangeAndKind) {
    struct Case {
        OleDateTime value;
        const char* picture;
        OleDateTime first;
        OleDateTime last;
        int kind;
    };
    // The one-day kinds end at midnight of the next day, so 2 January 00:00 is still in range. The
    // weekly range starts on 6 January 1901, a Sunday. The last row ends at 2026-06-20 08:30, the
    // time the fixture's clock shows.
    const Case cases[] = {
        {{1899, 1, 1, 0, 30, 0}, " HH:mm ", {1899, 1, 1, 0, 0, 0}, {1899, 1, 2, 0, 0, 0}, 0},
        {{1900, 1, 1, 3, 15, 0}, " hh:mm tt ", {1900, 1, 1, 0, 0, 0}, {1900, 1, 2, 0, 0, 0}, 1},
        {{1901, 1, 8, 9, 0, 0}, " ddd HH:mm", {1901, 1, 6, 0, 0, 0}, {1901, 1, 13, 23, 59, 0}, 2},
        {{1902, 1, 15, 9, 0, 0}, " dd HH:mm", {1902, 1, 1, 0, 0, 0}, {1902, 1, 31, 23, 59, 0}, 3},
        {{1903, 7, 4, 8, 15, 0}, " MMM dd HH:mm", {1903, 1, 1, 0, 0, 0}, {1903, 12, 31, 23, 59, 0}, 4},
        // Off reads like a period and keeps its own year.
        {{1910, 1, 1, 0, 0, 0}, " HH:mm ", {1910, 1, 1, 0, 0, 0}, {1910, 1, 2, 0, 0, 0}, 0},
        {{2001, 3, 1, 0, 0, 0}, "yyyy/M/D HH:mm", {1998, 1, 1, 0, 0, 0}, {2026, 6, 20, 8, 30, 0}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        TkDateTimeCtrl control;
        // The value goes in before the format, so the last check of the loop proves that applying
        // a range that contains it leaves it unchanged.
        ASSERT_TRUE(control.SetDateTime(c.value));
        EXPECT_EQ(ApplyScheduleFormat(control, c.value), c.kind);
        EXPECT_EQ(control.GetFormat(), c.picture);
        OleDateTime first, last;
        EXPECT_EQ(control.GetDateTimeRange(first, last), TkDateTimeCtrl::rangeDateTime);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        // Both ends belong to the range.
        EXPECT_TRUE(control.IsInRange(c.first));
        EXPECT_TRUE(control.IsInRange(c.last));
        EXPECT_EQ(control.GetDateTime(), c.value);
    }
}

// A kind change moves the value to the end of the new range it passed.
TEST_F(ScheduleControlsTest, AValueOutsideTheNewKindMovesToTheEndItPassed) {
    TkDateTimeCtrl control;
    const OleDateTime daily(1900, 1, 1, 3, 15, 0);
    ASSERT_TRUE(control.SetDateTime(daily));
    ASSERT_EQ(ApplyScheduleFormat(control, daily), 1);
    // The control still holds 03:15 on 1 January 1900, which is later than the last moment of the
    // 1899 range, so it drops to that end. The 00:05 passed here only selects the kind.
    EXPECT_EQ(ApplyScheduleFormat(control, OleDateTime(1899, 1, 1, 0, 5, 0)), 0);
    EXPECT_EQ(control.GetDateTime(), OleDateTime(1899, 1, 2, 0, 0, 0));
    // Now the held value, 2 January 1899, lies before the 1903 range and rises to its first
    // moment.
    EXPECT_EQ(ApplyScheduleFormat(control, OleDateTime(1903, 1, 1, 0, 0, 0)), 4);
    EXPECT_EQ(control.GetDateTime(), OleDateTime(1903, 1, 1, 0, 0, 0));
}

TEST_F(ScheduleControlsTest, TheSampleRangeIsOneDayOf1899ToTheSecond) {
    TkDateTimeCtrl control;
    ASSERT_TRUE(control.SetDateTime({1899, 1, 1, 0, 0, 10}));
    SetSampleRange(control);
    OleDateTime first, last;
    EXPECT_EQ(control.GetDateTimeRange(first, last), TkDateTimeCtrl::rangeDateTime);
    EXPECT_EQ(first, OleDateTime(1899, 1, 1, 0, 0, 0));
    // Unlike the 1899 schedule range, which includes the next midnight, this one stops a second
    // earlier.
    EXPECT_EQ(last, OleDateTime(1899, 1, 1, 23, 59, 59));
    EXPECT_TRUE(control.IsInRange(last));
    EXPECT_FALSE(control.IsInRange(OleDateTime(1899, 1, 2, 0, 0, 0)));
}

} // namespace
} // namespace vq::test
