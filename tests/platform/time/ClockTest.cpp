/*
 * Checks which clock CurrentClock answers with and how a manual clock derives its counter from its
 * time. A thread's own clock comes first, then the installed one, then the system's. File times
 * count steps of 100 ns, while the counter runs at a frequency each clock names itself. Installed
 * clocks are held by address, so each must outlive its installation.
 */
#include "platform/time/Clock.h"

#include "platform/time/FileTime.h"

#include <gtest/gtest.h>
#include <thread>

namespace vq {
namespace {

TEST(Clock, SystemClockIsInstalledByDefault) {
    // The first instant of 2020 in 100 ns steps since 1601.
    const uint64_t year2020 = 132'223'104'000'000'000;
    EXPECT_GT(CurrentClock().FileTimeNow(), year2020);
    EXPECT_EQ(CurrentClock().CounterFrequency(), 1'000'000'000);
    const int64_t first = CurrentClock().CounterNow();
    EXPECT_GE(CurrentClock().CounterNow(), first);
}

TEST(Clock, ScopedClockInstallsAndRestores) {
    ManualClock manual(UnixEpochTicks, 5'000'000);
    {
        ScopedClock scoped(manual);
        EXPECT_EQ(&CurrentClock(), &manual);
        EXPECT_EQ(CurrentClock().FileTimeNow(), UnixEpochTicks);
        manual.Advance(TicksPerSecond);
        EXPECT_EQ(CurrentClock().FileTimeNow(), UnixEpochTicks + TicksPerSecond);
        EXPECT_EQ(CurrentClock().CounterFrequency(), 5'000'000);
    }
    // The scope's end took the manual clock out again, before the object itself goes away.
    EXPECT_NE(&CurrentClock(), &manual);
}

// A thread's own clock comes before the installed one for that thread alone, and goes with it.
TEST(Clock, AThreadsOwnClockStandsBeforeTheInstalledOneForThatThreadOnly) {
    ManualClock installed(UnixEpochTicks);
    ManualClock own(UnixEpochTicks + TicksPerSecond);
    ScopedClock scoped(installed);
    InstallThreadClock(&own);
    EXPECT_EQ(&CurrentClock(), &own);
    Clock* elsewhere = nullptr;
    // The join comes before the read, so elsewhere is set by then and there is no race.
    std::thread([&elsewhere] { elsewhere = &CurrentClock(); }).join();
    EXPECT_EQ(elsewhere, &installed);
    InstallThreadClock(nullptr);
    EXPECT_EQ(&CurrentClock(), &installed);
}

TEST(Clock, CounterPeriodFollowsTheInstalledClockOnly) {
    ManualClock manual(UnixEpochTicks, 5'000'000);
    ManualClock idle(UnixEpochTicks, 1);
    // The period is the number of 100 ns steps per count, 10,000,000 divided by the frequency:
    // 5,000,000 gives 2, and 20,000,000 gives 0 because less than one step is left. With no clock
    // installed it is 0 as well.
    EXPECT_EQ(InstalledCounterPeriod(), 0);
    {
        ScopedClock scoped(manual);
        EXPECT_EQ(InstalledCounterPeriod(), 2);
        // Changing a clock that is not installed must leave the period alone.
        idle.SetCounterFrequency(2);
        EXPECT_EQ(InstalledCounterPeriod(), 2);
        // A negative frequency gives 10,000, the period of a counter running at 1,000 per second.
        manual.SetCounterFrequency(-1);
        EXPECT_EQ(InstalledCounterPeriod(), 10'000);
        manual.SetCounterFrequency(20'000'000);
        EXPECT_EQ(InstalledCounterPeriod(), 0);
        ScopedClock inner(idle);
        EXPECT_EQ(InstalledCounterPeriod(), 5'000'000);
    }
    EXPECT_EQ(InstalledCounterPeriod(), 0);
}

TEST(Clock, ManualCounterFollowsItsTime) {
    ManualClock manual(3 * TicksPerSecond, 5'000'000);
    EXPECT_EQ(manual.CounterNow(), 15'000'000);
    // Two steps are 200 ns, which is one count at 5 MHz.
    manual.Advance(2);
    EXPECT_EQ(manual.CounterNow(), 15'000'001);
    manual.SetCounterFrequency(1'000'000'000);
    // The counter is worked out anew from the whole time, 30,000,002 steps of 100 ns, so a new
    // frequency changes past counts too.
    EXPECT_EQ(manual.CounterNow(), 3'000'000'200);
}

} // namespace
} // namespace vq
