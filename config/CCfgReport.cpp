/*
 * Decides from a weekly trigger and an optional repetition whether a report has to run in the
 * current minute. IsDue reads the clock, leaves the schedule to IsDueAt and uses m_DueMinute to
 * answer a due minute only once; Copy hands that memory on together with the settings.
 */
#include "config/CCfgReport.h"

#include "platform/time/SystemTime.h"

namespace vq {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr int kDaysPerWeek = 7;

} // namespace

CCfgReport::CCfgReport() : m_Time(0.0) {}

std::unique_ptr<CCfgReport> CCfgReport::Copy() const {
    auto copy = std::make_unique<CCfgReport>();
    copy->m_Id = m_Id;
    copy->m_Items = m_Items;
    copy->m_DueMinute = m_DueMinute;
    copy->m_Content = m_Content;
    copy->m_PrintToFile = m_PrintToFile;
    copy->m_New = m_New;
    copy->m_EmailAddress = m_EmailAddress;
    copy->m_SendEmail = m_SendEmail;
    copy->m_Print = m_Print;
    copy->m_Frequency = m_Frequency;
    copy->m_FrequencyUnit = m_FrequencyUnit;
    copy->m_Time = m_Time;
    copy->m_Day = m_Day;
    copy->m_Name = m_Name;
    return copy;
}

int32_t CCfgReport::GetDay() {
    if (m_Day == 0) m_Day = 1;
    return m_Day - 1;
}

bool CCfgReport::IsDue() {
    const OleDateTime now = OleDateTime::GetCurrentTime();
    if (!IsDueAt(now)) {
        m_DueMinute = -1;
        return false;
    }
    // Counting the days as well keeps 08:30 today apart from 08:30 tomorrow, which the minute of
    // the day alone would not.
    const int64_t minute = DaysFromCivil(now.GetYear(), now.GetMonth(), now.GetDay()) * kMinutesPerDay +
                           now.GetHour() * 60 + now.GetMinute();
    if (minute == m_DueMinute) return false;
    m_DueMinute = minute;
    return true;
}

// Repetitions count from the latest trigger at or before now in wall-clock minutes, so a daily
// repetition stays at the report's local time across a change of summer time.
bool CCfgReport::IsDueAt(const OleDateTime& now) const {
    const int weekday = now.GetDayOfWeek();
    const int reportHour = m_Time.GetHour();
    const int reportMinute = m_Time.GetMinute();
    if (weekday < 1 || reportHour < 0 || m_Day < 1 || m_Day > kDaysPerWeek) return false;

    const int nowMinuteOfDay = now.GetHour() * 60 + now.GetMinute();
    const int triggerMinuteOfDay = reportHour * 60 + reportMinute;
    int daysBack = (weekday - m_Day + kDaysPerWeek) % kDaysPerWeek;
    // Earlier on the trigger's own day, the latest trigger is a week old: for Monday 08:30, Monday
    // 08:00 gives 7 * 1440 + 480 - 510 = 10050 minutes.
    if (daysBack == 0 && nowMinuteOfDay < triggerMinuteOfDay) daysBack = kDaysPerWeek;
    const int sinceTrigger = daysBack * kMinutesPerDay + nowMinuteOfDay - triggerMinuteOfDay;
    if (sinceTrigger == 0) return true;
    if (m_Frequency <= 0) return false;

    int step;
    switch (m_FrequencyUnit) {
    case 0:
        step = 60;
        break;
    case 1:
        step = kMinutesPerDay;
        break;
    default:
        return false;
    }
    // For every 5 hours after Monday 08:30, Wednesday 10:30 is 2 * 1440 + 630 - 510 = 3000 minutes
    // on, a multiple of 300, so the report is due.
    return sinceTrigger % (static_cast<int64_t>(m_Frequency) * step) == 0;
}

} // namespace vq
