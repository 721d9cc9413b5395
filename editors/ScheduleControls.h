#pragma once

#include "platform/time/OleDateTime.h"

namespace vq {

class TkDateTimeCtrl;

// Kind index of the editors' schedule lists.
enum ScheduleKindIndex : int {
    kScheduleIndexEvery = 0,
    kScheduleIndexDaily = 1,
    kScheduleIndexWeekly = 2,
    kScheduleIndexMonthly = 3,
    kScheduleIndexAnnually = 4,
    kScheduleIndexDate = 5,
};

// The texts of the schedule lists' kinds, by kind index up to the annual one.
inline constexpr const char* kScheduleKindTexts[] = {"Every hh:mm", "Daily at", "Weekly on", "Monthly on",
                                                     "Annual on"};

// Gives the control the picture and the range of the value's kind (both ends included), sizes it
// to its fields and answers the kind index. A value the control holds outside the new range moves
// to the end it passed, so a kind change also moves the value into the kind's year.
int ApplyScheduleFormat(TkDateTimeCtrl& control, const OleDateTime& value);

// The range of a sample length: one day of 1899, to the second.
void SetSampleRange(TkDateTimeCtrl& control);

} // namespace vq
