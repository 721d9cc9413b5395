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

// Gives the control the picture and the range of the value's kind (both ends included), sizes it
// to its fields and answers the kind index. A value the control holds outside the new range moves
// to the end it passed, so a kind change also moves the value into the kind's year.
int ApplyScheduleFormat(TkDateTimeCtrl& control, const OleDateTime& value);

// The range of a sample length: one day of 1899, to the second.
void SetSampleRange(TkDateTimeCtrl& control);

} // namespace vq
