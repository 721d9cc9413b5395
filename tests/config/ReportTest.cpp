/*
 * Drives a report's IsDue through chosen local times and checks which minutes it answers true for.
 * ExpectSequence moves a manual clock through a list of Ask entries and asks the same report at
 * each one. The report remembers the minute it has answered, so an entry's result can depend on
 * those before it and their order matters. MakeWeekly sets a weekly trigger, and frequency and
 * unit add repeats counted from it.
 */
#include "config/CCfgReport.h"
#include "platform/time/Clock.h"
#include "tests/support/LocalTicks.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// Days count from Sunday as 0.
constexpr int kWednesday = 3;

// Asks the report at a local wall time (the tests run in Europe/Berlin).
class ReportClock {
public:
    bool IsDueAt(CCfgReport& report, int year, int month, int day, int hour, int minute, int second = 0) {
        m_Clock.Set(test::LocalTicks(year, month, day, hour, minute, second));
        return report.IsDue();
    }

private:
    ManualClock m_Clock;
    // Declared after m_Clock because it refers to it: members are built in this order and
    // destroyed in reverse, so the clock outlives it.
    ScopedClock m_Installed{m_Clock};
};

struct Ask {
    int month, day, hour, minute, second;
    bool due;
};

void ExpectSequence(CCfgReport& report, int year, std::initializer_list<Ask> asks) {
    ReportClock clock;
    for (const auto& a : asks)
        EXPECT_EQ(clock.IsDueAt(report, year, a.month, a.day, a.hour, a.minute, a.second), a.due)
            << a.month << "-" << a.day << " " << a.hour << ":" << a.minute << ":" << a.second;
}

// Wednesday 14:30, repeated every `frequency` hours (unit 0) or days (unit 1).
void MakeWeekly(CCfgReport& report, int frequency, int unit) {
    report.SetDay(kWednesday);
    // 1899-12-30 is day zero of OleDateTime, so the value carries just a time of day; the weekday
    // comes from SetDay.
    report.SetTime(OleDateTime(1899, 12, 30, 14, 30, 0));
    report.SetFrequency(frequency);
    report.SetFrequencyUnit(unit);
}

// 2026-12-09 is a Wednesday.
TEST(ConfigReport, DueOncePerTriggerMinute) {
    CCfgReport report;
    // Frequency 0 gives no repeats, so the next due minute is a week later, on December 16. Later
    // asks within 14:30 are false although the minute is not over.
    MakeWeekly(report, 0, 0);
    ExpectSequence(report, 2026,
                   {{12, 9, 14, 29, 40, false},
                    {12, 9, 14, 30, 0, true},
                    {12, 9, 14, 30, 20, false},
                    {12, 9, 14, 30, 59, false},
                    {12, 9, 14, 31, 0, false},
                    {12, 9, 15, 30, 0, false},
                    {12, 10, 14, 30, 0, false},
                    {12, 16, 14, 30, 10, true},
                    {12, 16, 14, 30, 30, false}});
}

TEST(ConfigReport, RepeatsEveryNHoursAfterTheTrigger) {
    CCfgReport report;
    // A week is 168 hours, or 56 steps of 3, so the repeats run into the next trigger without a
    // gap. December 10 at 02:30 is 12 hours after the trigger and due; 03:30 is 13 hours after it
    // and is not.
    MakeWeekly(report, 3, 0);
    ExpectSequence(report, 2026,
                   {{12, 9, 11, 30, 0, true}, // last week's trigger + 165 h
                    {12, 9, 11, 31, 0, false},
                    {12, 9, 14, 30, 0, true},
                    {12, 9, 17, 30, 0, true},
                    {12, 9, 17, 30, 30, false},
                    {12, 9, 17, 31, 0, false},
                    {12, 9, 18, 30, 0, false},
                    {12, 9, 20, 30, 0, true},
                    {12, 10, 2, 30, 0, true},
                    {12, 10, 3, 30, 0, false}});
}

TEST(ConfigReport, EachDueMinuteAnswersOnceEvenWithoutCallsBetween) {
    CCfgReport report;
    // No ask falls between the first two due minutes, so the report cannot depend on a false
    // answer to become ready again.
    MakeWeekly(report, 1, 0);
    ExpectSequence(report, 2026,
                   {{12, 9, 14, 30, 0, true},
                    {12, 9, 15, 30, 0, true},
                    {12, 9, 15, 30, 30, false},
                    {12, 9, 16, 30, 0, true}});
}

TEST(ConfigReport, RepeatsEveryNDaysAtTheReportTime) {
    CCfgReport report;
    MakeWeekly(report, 1, 1);
    ExpectSequence(report, 2026,
                   {{12, 10, 14, 30, 0, true},
                    {12, 10, 14, 31, 0, false},
                    {12, 10, 15, 30, 0, false},
                    {12, 11, 14, 30, 0, true},
                    {12, 15, 14, 30, 0, true}});
    CCfgReport everyTwo;
    // Days count from the latest trigger: December 10 is one day after December 9 and not due,
    // although it is eight days after December 2.
    MakeWeekly(everyTwo, 2, 1);
    ExpectSequence(everyTwo, 2026, {{12, 10, 14, 30, 0, false}, {12, 11, 14, 30, 0, true}});
}

TEST(ConfigReport, DailyRepetitionKeepsLocalTimeAcrossSummerTime) {
    // Summer time in 2026 starts on Sunday March 29 and ends on Sunday October 25.
    for (const auto& [month, saturday] : {std::pair{3, 28}, std::pair{10, 24}}) {
        SCOPED_TRACE(month);
        CCfgReport report;
        report.SetDay(6);
        report.SetTime(OleDateTime(1899, 12, 30, 14, 30, 0));
        report.SetFrequency(1);
        report.SetFrequencyUnit(1);
        // Counting 24 hours from Saturday 14:30 would land on 15:30 that Sunday in March and on
        // 13:30 in October. Both are asked and must be false.
        ExpectSequence(report, 2026,
                       {{month, saturday, 14, 30, 0, true},
                        {month, saturday + 1, 13, 30, 0, false},
                        {month, saturday + 1, 14, 30, 0, true},
                        {month, saturday + 1, 15, 30, 0, false},
                        {month, saturday + 2, 14, 30, 0, true}});
    }
}

TEST(ConfigReport, UnknownFrequencyUnitRunsAtTheTriggerOnly) {
    CCfgReport report;
    // Unit 2 is neither hours nor days, so the frequency of 1 has no effect.
    MakeWeekly(report, 1, 2);
    ExpectSequence(report, 2026,
                   {{12, 9, 14, 30, 0, true}, {12, 9, 15, 30, 0, false}, {12, 10, 14, 30, 0, false}});
}

TEST(ConfigReport, DayIsStoredPlusOne) {
    CCfgReport report;
    report.SetDay(6);
    EXPECT_EQ(report.GetDay(), 6);
    report.SetDay(0);
    EXPECT_EQ(report.GetDay(), 0);
    // A stored 0 (SetDay(-1)) reads as Sunday and is repaired to the stored 1.
    report.SetDay(-1);
    EXPECT_EQ(report.GetDay(), 0);
    EXPECT_EQ(report.GetDay(), 0);
}

TEST(ConfigReport, ReportNumberZeroIsNoMember) {
    // Devices and networks refuse number 0, so a default report cannot become a member before it
    // gets a number.
    const CCfgReport report;
    EXPECT_EQ(report.GetId(), 0);
}

} // namespace
} // namespace vq
