/*
 * Implements nine threshold pages with one class, steered by a constant record per page that gives
 * its dialog template, layout, threshold field and ranges. Load creates the controls the layout
 * calls for and fills them from the event; DoDataExchange checks the numbers and times, and Store
 * writes them back. Numbers and radios pass through members, but times are read from their
 * controls. Schedule values carry their kind in the year of a date, so a change of kind in a list
 * rewrites a working value and the control's format together.
 */
#include "editors/EventPSThreshold.h"

#include "config/CCfgEvent.h"
#include "config/Schedule.h"
#include "editors/ScheduleControls.h"
#include "platform/classlib/DataExchange.h"
#include "shell/ShellTexts.h"
#include "shell/res/EventEditorIds.h"
#include "shell/res/VorquelIds.h"

#include <cmath>
#include <string>
#include <utility>

namespace vq {
namespace {

constexpr DWORD kScheduleStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr int kLimitMinimum = 0;
constexpr int kLimitMaximum = 100;
// The compare time's year says which sample the rate compares with.
constexpr int kCompareSampleFromYear = 1920;
// An ordinary period year stands for the last sample, so a compare time with any year but 1920
// loads as the first radio.
constexpr int kCompareLastSampleYear = kSchedulePeriod;
constexpr int kCompareSampleFrom = 1;

constexpr const char* kYearlyOn = "Yearly on";
// The order is binding: OnScheduleKind takes the list index as the schedule kind, and
// ApplyScheduleFormat's result is used as an index into the same list.
constexpr const char* kBaselineKinds[] = {" hh:mm ago",     "1 Day ago at",  "1 Week ago at",
                                          "1 Month ago at", "1 year ago at", "This Date/Time"};

// Every threshold starts at 1: a limit of 0 is crossed by any traffic or by none, and answers
// nothing the user could want to know.
constexpr ThresholdPageKind kTrafficVolume{IDD_EVENT_TRAFFIC_VOLUME, ThresholdLayout::kVolume,
                                           IDC_EVENT_VOLUME_THRESHOLD, 1, 100000, 32767};
constexpr ThresholdPageKind kTrafficRate{IDD_EVENT_TRAFFIC_RATE, ThresholdLayout::kRate, IDC_EVENT_THRESHOLD, 1, 100,
                                         1000};
constexpr ThresholdPageKind kTrafficUtilization{IDD_EVENT_TRAFFIC_UTILIZATION, ThresholdLayout::kUtilization,
                                                IDC_EVENT_VOLUME_THRESHOLD, 1, 100000, 100};
constexpr ThresholdPageKind kBaselineVolume{IDD_EVENT_BASELINE_VOLUME, ThresholdLayout::kBaseline, IDC_EVENT_THRESHOLD,
                                            1, 1024, 32767};
constexpr ThresholdPageKind kBaselineRate{IDD_EVENT_BASELINE_RATE, ThresholdLayout::kBaseline, IDC_EVENT_THRESHOLD, 1,
                                          100000, 1000};
constexpr ThresholdPageKind kBaselineUtilization{IDD_EVENT_BASELINE_UTILIZATION, ThresholdLayout::kBaseline,
                                                 IDC_EVENT_THRESHOLD, 1, 100, 1000};
constexpr ThresholdPageKind kResponseSlow{IDD_EVENT_RESPONSE_SLOW, ThresholdLayout::kSlowResponse, IDC_EVENT_THRESHOLD,
                                          1, 30000, 30000};
constexpr ThresholdPageKind kResponseFail{IDD_EVENT_RESPONSE_FAIL, ThresholdLayout::kFailure, IDC_EVENT_THRESHOLD, 1,
                                          1024, 100};
constexpr ThresholdPageKind kResponseRestored{IDD_EVENT_RESPONSE_RESTORED, ThresholdLayout::kRestored,
                                              IDC_EVENT_THRESHOLD, 1, 1024, 100};

// The threshold's own range check, whose message names the field.
void CheckThreshold(CDataExchange* exchange, int value, int minimum, int maximum) {
    // Nothing is checked while values go out to the controls, so an event with a threshold outside
    // the range can still be shown.
    if (!exchange->m_bSaveAndValidate || (value >= minimum && value <= maximum)) return;
    std::string text = ResourceString(IDS_THRESHOLD_RANGE);
    // Puts the bounds into the message: with 1 and 100, the first "%1" becomes "1" and the first
    // "%2" becomes "100".
    for (const auto& [mark, bound] : {std::pair{"%1", minimum}, std::pair{"%2", maximum}})
        if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, 2, std::to_string(bound));
    // DDX_Text has already written the refused number into the member, so the value from before
    // the exchange is put back first.
    if (exchange->m_pLastInt) *exchange->m_pLastInt = exchange->m_lastIntBefore;
    exchange->Fail(text);
}

// A schedule control's value refused unless it lies at least `leastSeconds` past the start of its
// kind's year; the control takes the focus with the message.
void CheckPastStart(CDataExchange* exchange, TkDateTimeCtrl& control, UINT id, long long leastSeconds,
                    UINT refusal) {
    // The window test covers a page loaded without an event, where Load returns before the
    // schedule controls are created.
    if (!exchange->m_bSaveAndValidate || !control.m_hWnd) return;
    // An invalid value is refused like one that is too early. With a least of 1 second, 00:00:00
    // fails and 00:00:01 passes; with 60, 00:01 is the first to pass.
    const OleDateTime value = control.GetDateTime();
    // Whole seconds: a day's fraction in a double is not exact.
    if (value.GetStatus() == OleDateTime::valid &&
        std::llround((value - ScheduleStart(value.GetYear())).GetTotalSeconds()) >= leastSeconds)
        return;
    // When PrepareCtrl finds nothing under the id, the control's window is entered by hand so that
    // the focus still has a target.
    if (!exchange->PrepareCtrl(id)) exchange->m_hWndLastControl = control.m_hWnd;
    exchange->Fail(ResourceString(refusal));
}

// Only a period ("Every hh:mm", or the one that never fires and reads like it) can be empty; a
// daily or later kind at 00:00 is midnight.
bool IsPeriodKind(const OleDateTime& value) {
    return value.GetYear() == kSchedulePeriod || value.GetYear() == kScheduleOff;
}

UINT SpinOf(UINT numberId) {
    return numberId == IDC_EVENT_VOLUME_THRESHOLD ? IDC_EVENT_VOLUME_THRESHOLD_SPIN : IDC_EVENT_THRESHOLD_SPIN;
}

// Schedule kinds have years up to the one that never fires; every later year is a date.
bool IsScheduleKind(const OleDateTime& value) {
    // An invalid value counts as a schedule kind, so OnScheduleKind replaces it with the present
    // minute instead of keeping it as a date.
    return value.GetStatus() != OleDateTime::valid || value.GetYear() <= kScheduleOff;
}

// Drops the seconds, so 14:35:42 becomes 14:35:00.
OleDateTime PresentMinute() {
    const OleDateTime now = OleDateTime::GetCurrentTime();
    return OleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), 0);
}

// Subclassing has to come before the strings are added. The list must keep them in the order
// given, so a sorting combo box would break the link between index and kind.
void FillList(CComboBox& list, UINT id, CWnd* page, const char* const* texts, std::size_t count) {
    list.SubclassDlgItem(id, page);
    for (std::size_t index = 0; index < count; ++index) list.AddString(texts[index]);
}

} // namespace

// Each page class adds just its constant to the shared base. The default constructor it defines is
// what dynamic creation needs to build a page from its class.
#define VQ_EVENT_THRESHOLD_PAGE(name, kind)                                                                           \
    VQ_IMPLEMENT_DYNCREATE(name, CFormView)                                                                           \
    name::name() : EventPSThreshold(kind) {}
VQ_EVENT_THRESHOLD_PAGE(EventPSTrafficVolume, kTrafficVolume)
VQ_EVENT_THRESHOLD_PAGE(EventPSTrafficRate, kTrafficRate)
VQ_EVENT_THRESHOLD_PAGE(EventPSTrafficUtilization, kTrafficUtilization)
VQ_EVENT_THRESHOLD_PAGE(EventPSBaselineVolume, kBaselineVolume)
VQ_EVENT_THRESHOLD_PAGE(EventPSBaselineRate, kBaselineRate)
VQ_EVENT_THRESHOLD_PAGE(EventPSBaselineUtilization, kBaselineUtilization)
VQ_EVENT_THRESHOLD_PAGE(EventPSDeviceResponseSlow, kResponseSlow)
VQ_EVENT_THRESHOLD_PAGE(EventPSDeviceResponseFail, kResponseFail)
VQ_EVENT_THRESHOLD_PAGE(EventPSDeviceResponseRestored, kResponseRestored)
#undef VQ_EVENT_THRESHOLD_PAGE

EventPSThreshold::EventPSThreshold(const ThresholdPageKind& kind) : EventPage(kind.templateId), m_Kind(kind) {}

// Written as a list of exceptions: a new layout counts as having a schedule, and so needs the
// schedule controls in its template, unless it is added here.
bool EventPSThreshold::HasSchedule() const {
    return m_Kind.layout != ThresholdLayout::kSlowResponse && m_Kind.layout != ThresholdLayout::kFailure &&
           m_Kind.layout != ThresholdLayout::kRestored;
}

bool EventPSThreshold::HasMeasure() const {
    return HasSchedule();
}

// Volume is the layout that has a schedule but no choice, so it can't share the test above.
bool EventPSThreshold::HasChoice() const {
    return m_Kind.layout == ThresholdLayout::kRate || m_Kind.layout == ThresholdLayout::kUtilization ||
           m_Kind.layout == ThresholdLayout::kBaseline;
}

// The spins are set up even without an event; the schedule and moment controls are not, and
// DoDataExchange allows for their missing windows.
void EventPSThreshold::Load() {
    const CCfgEvent* event = Event();
    m_ThresholdSpin.SubclassDlgItem(SpinOf(m_Kind.thresholdId), this);
    m_ThresholdSpin.SetRange32(0, m_Kind.spinMaximum);
    if (m_Kind.layout == ThresholdLayout::kSlowResponse) {
        m_LimitSpin.SubclassDlgItem(IDC_EVENT_LIMIT_SPIN, this);
        m_LimitSpin.SetRange32(0, kLimitMaximum);
    }
    if (!event) return;
    m_Threshold = event->GetThreshold();
    m_Limit = event->GetLimit();
    m_Measure = event->GetMeasure();
    if (HasSchedule()) LoadSchedule(*event);
    LoadMoment(*event);
    // One member serves three different settings, and Store has the matching switch; the two must
    // stay in step.
    switch (m_Kind.layout) {
    case ThresholdLayout::kRate:
        m_Choice = event->GetCompareFrom().GetYear() == kCompareSampleFromYear ? kCompareSampleFrom : 0;
        break;
    case ThresholdLayout::kUtilization: m_Choice = event->GetCompareTo(); break;
    case ThresholdLayout::kBaseline: m_Choice = event->GetBaselineMode(); break;
    default: break;
    }
}

void EventPSThreshold::LoadSchedule(const CCfgEvent& event) {
    const bool yearly = m_Kind.templateId == IDD_EVENT_TRAFFIC_VOLUME;
    FillList(m_FrequencyKind, IDC_EVENT_FREQUENCY_KIND, this, kScheduleKindTexts, std::size(kScheduleKindTexts));
    // The new text goes to the end of the list, so the indexes still fit the kinds only as long as
    // the annual entry is the last one.
    if (yearly) {
        m_FrequencyKind.DeleteString(kScheduleIndexAnnually);
        m_FrequencyKind.AddString(kYearlyOn);
    }
    m_Sample.ReplaceDlgItem(IDC_EVENT_SAMPLE, this, kScheduleStyle, 0, WS_EX_CLIENTEDGE);
    m_Sample.SetFormat(std::string("HH:mm:ss"));
    SetSampleRange(m_Sample);
    m_Sample.SetDateTime(event.GetSampleTime());
    m_Sample.SizeToContent();

    m_Frequency.ReplaceDlgItem(IDC_EVENT_FREQUENCY, this, kScheduleStyle, 0, WS_EX_CLIENTEDGE);
    m_Frequency.SetFormat(std::string("d HH:mm"));
    // ApplyScheduleFormat sets the display format for the value's kind and returns the list index
    // to select, so the list and the control start out agreeing.
    m_FrequencyValue = event.GetFrequency();
    m_FrequencyKind.SetCurSel(ApplyScheduleFormat(m_Frequency, m_FrequencyValue));
    m_Frequency.SetDateTime(m_FrequencyValue);
}

// The rate's compare time and the baseline time share m_Moment, as a page has one layout. On the
// other layouts it never gets a window, and Store doesn't read it there.
void EventPSThreshold::LoadMoment(const CCfgEvent& event) {
    if (m_Kind.layout == ThresholdLayout::kRate) {
        m_Moment.ReplaceDlgItem(IDC_EVENT_COMPARE_TIME, this, kScheduleStyle, 0, WS_EX_CLIENTEDGE);
        m_Moment.SetFormat(std::string(" HH:mm "));
        m_Moment.SetDateTime(event.GetCompareFrom());
        m_Moment.SizeToContent();
    } else if (m_Kind.layout == ThresholdLayout::kBaseline) {
        FillList(m_BaselineKind, IDC_EVENT_BASELINE_KIND, this, kBaselineKinds, std::size(kBaselineKinds));
        m_Moment.ReplaceDlgItem(IDC_EVENT_BASELINE, this, kScheduleStyle, 0, WS_EX_CLIENTEDGE);
        m_Moment.SetFormat(std::string(" HH:mm 'ago'"));
        m_BaselineValue = event.GetBaselineTime();
        m_BaselineKind.SetCurSel(ApplyScheduleFormat(m_Moment, m_BaselineValue));
        m_Moment.SetDateTime(m_BaselineValue);
    }
}

// The threshold is checked right after its own exchange, while the exchange still has it as the
// last integer for CheckThreshold to restore.
void EventPSThreshold::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, m_Kind.thresholdId, m_Threshold);
    CheckThreshold(exchange, m_Threshold, m_Kind.minimum, m_Kind.maximum);
    if (m_Kind.layout == ThresholdLayout::kSlowResponse) {
        DDX_Text(exchange, IDC_EVENT_LIMIT, m_Limit);
        DDV_MinMaxInt(exchange, m_Limit, kLimitMinimum, kLimitMaximum);
    }
    if (HasMeasure()) DDX_Radio(exchange, IDC_EVENT_PACKETS, m_Measure);
    if (HasChoice()) DDX_Radio(exchange, IDC_EVENT_CHOICE_FIRST, m_Choice);
    if (!HasSchedule()) return;
    // A sample of no time measures nothing, and a period of none never ends.
    CheckPastStart(exchange, m_Sample, IDC_EVENT_SAMPLE, 1, IDS_SAMPLE_NEEDED);
    // The kind is tested first because 00:00 is refused for a period but is a proper time for a
    // daily kind. A period needs at least 60 seconds, so 00:01 passes.
    if (m_Frequency.m_hWnd && IsPeriodKind(m_Frequency.GetDateTime()))
        CheckPastStart(exchange, m_Frequency, IDC_EVENT_FREQUENCY, 60, IDS_FREQUENCY_NEEDED);
}

// Needs a successful exchange beforehand for the numbers and radios. Response pages stop after the
// threshold and, for slow response, the limit.
void EventPSThreshold::Store() {
    CCfgEvent* event = Event();
    if (!event) return;
    event->SetThreshold(m_Threshold);
    if (m_Kind.layout == ThresholdLayout::kSlowResponse) event->SetLimit(m_Limit);
    if (!HasSchedule()) return;
    event->SetFrequency(m_Frequency.GetDateTime());
    event->SetSampleTime(m_Sample.GetDateTime());
    switch (m_Kind.layout) {
    case ThresholdLayout::kRate: {
        // The choice lives in the compare time's year; the time of day is the user's.
        const OleDateTime time = m_Moment.GetDateTime();
        // With the second radio chosen and 14:30 entered, 1 January 1920 14:30 is stored, and Load
        // finds the radio again from that year.
        const int year = m_Choice == kCompareSampleFrom ? kCompareSampleFromYear : kCompareLastSampleYear;
        event->SetCompareFrom(OleDateTime(year, 1, 1, time.GetHour(), time.GetMinute(), time.GetSecond()));
        break;
    }
    case ThresholdLayout::kUtilization:
        // A negative choice means no radio is picked; the event then keeps its own setting, as
        // with the measure below.
        if (m_Choice >= 0) event->SetCompareTo(m_Choice);
        break;
    case ThresholdLayout::kBaseline:
        if (m_Choice >= 0) event->SetBaselineMode(m_Choice);
        event->SetBaselineTime(m_Moment.GetDateTime());
        break;
    default: break;
    }
    if (m_Measure >= 0) event->SetMeasure(m_Measure);
}

// The working value belongs to the page and is changed in place, so a further change of kind
// starts from the last one. No selection leaves it alone.
void EventPSThreshold::OnScheduleKind(CComboBox& list, TkDateTimeCtrl& control, OleDateTime& working) {
    const int kind = list.GetCurSel();
    if (kind < 0) return;
    if (kind == kScheduleIndexDate) {
        // A fixed baseline starts at the present minute unless it already names a moment.
        if (IsScheduleKind(working)) working = PresentMinute();
        ApplyScheduleFormat(control, working);
        control.SetDateTime(working);
        return;
    }
    SetScheduleKind(kind, working);
    ApplyScheduleFormat(control, working);
}

BOOL EventPSThreshold::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // The layout is tested along with the control id, so a list's message is taken up only on
    // pages that set up that list.
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        if (id == IDC_EVENT_FREQUENCY_KIND && HasSchedule()) {
            OnScheduleKind(m_FrequencyKind, m_Frequency, m_FrequencyValue);
            return TRUE;
        }
        if (id == IDC_EVENT_BASELINE_KIND && m_Kind.layout == ThresholdLayout::kBaseline) {
            OnScheduleKind(m_BaselineKind, m_Moment, m_BaselineValue);
            return TRUE;
        }
    }
    return EventPage::OnCommand(wParam, lParam);
}

} // namespace vq
