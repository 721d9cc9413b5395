#include "editors/ScheduleControls.h"

#include "config/Schedule.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

#include <array>

namespace vq {
namespace {

struct KindFormat {
    int year;
    const char* picture;
    // The range's last moment as days, hours and minutes after January 1 00:00 of the year.
    int lastDays;
    int lastHours;
    int lastMinutes;
    int index;
};

// The pictures keep their blanks: they pad the fields inside the control's frame.
constexpr std::array<KindFormat, 6> kKinds{{
    {kSchedulePeriod, " HH:mm ", 1, 0, 0, kScheduleIndexEvery},
    {kScheduleOff, " HH:mm ", 1, 0, 0, kScheduleIndexEvery},
    {kScheduleDaily, " hh:mm tt ", 1, 0, 0, kScheduleIndexDaily},
    // Weekly values run from Sunday 6 January 1901 to the Sunday after, so every weekday is there.
    {kScheduleWeekly, " ddd HH:mm", 12, 23, 59, kScheduleIndexWeekly},
    {kScheduleMonthly, " dd HH:mm", 30, 23, 59, kScheduleIndexMonthly},
    {kScheduleAnnually, " MMM dd HH:mm", 364, 23, 59, kScheduleIndexAnnually},
}};

constexpr int kFirstWeeklyDay = 6;
constexpr int kFirstDateYear = 1998;
constexpr const char* kDatePicture = "yyyy/M/D HH:mm";

} // namespace

int ApplyScheduleFormat(TkDateTimeCtrl& control, const OleDateTime& value) {
    const int year = value.GetYear();
    for (const KindFormat& kind : kKinds) {
        if (kind.year != year) continue;
        const int firstDay = year == kScheduleWeekly ? kFirstWeeklyDay : 1;
        const OleDateTime first(year, 1, firstDay, 0, 0, 0);
        const OleDateTime last = ScheduleStart(year) + OleDateTimeSpan(kind.lastDays, kind.lastHours, kind.lastMinutes, 0);
        control.SetFormat(std::string(kind.picture));
        control.SetDateTimeRange(first, last, TkDateTimeCtrl::rangeDateTime);
        control.SizeToContent();
        return kind.index;
    }
    control.SetFormat(std::string(kDatePicture));
    control.SetDateTimeRange(ScheduleStart(kFirstDateYear), OleDateTime::GetCurrentTime(), TkDateTimeCtrl::rangeDateTime);
    control.SizeToContent();
    return kScheduleIndexDate;
}

void SetSampleRange(TkDateTimeCtrl& control) {
    control.SetDateTimeRange(ScheduleStart(kSchedulePeriod), OleDateTime(kSchedulePeriod, 1, 1, 23, 59, 59),
                             TkDateTimeCtrl::rangeDateTime);
}

} // namespace vq
