#pragma once

#include "editors/EventPage.h"
#include "platform/classlib/ComboBox.h"
#include "platform/classlib/SpinButtonCtrl.h"
#include "platform/time/OleDateTime.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

namespace vq {

// What a threshold page shows beside its number: the schedule, measure and choice controls of
// its kind of event.
enum class ThresholdLayout { kVolume, kRate, kUtilization, kBaseline, kSlowResponse, kFailure, kRestored };

struct ThresholdPageKind {
    UINT templateId;
    ThresholdLayout layout;
    UINT thresholdId;
    // The accepted range; the spin beside the number has a maximum of its own.
    int minimum;
    int maximum;
    int spinMaximum;
};

// The main page of the threshold events: the threshold (and on the slow-response page the number
// of failures), and, by kind, the measure, the sample length, the frequency, the compare-to choice
// and the baseline. It stores when the editor sends WM_EVENT_PAGE_STORE.
class EventPSThreshold : public EventPage {
public:
    explicit EventPSThreshold(const ThresholdPageKind& kind);

    void DoDataExchange(CDataExchange* exchange) override;
    void Store() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    TkDateTimeCtrl& GetSampleControl() { return m_Sample; }
    TkDateTimeCtrl& GetFrequencyControl() { return m_Frequency; }
    // The compare time on the rate page, the baseline on the baseline pages.
    TkDateTimeCtrl& GetMomentControl() { return m_Moment; }

protected:
    void Load() override;

private:
    bool HasSchedule() const;
    bool HasMeasure() const;
    bool HasChoice() const;
    void LoadSchedule(const CCfgEvent& event);
    void LoadMoment(const CCfgEvent& event);
    void OnScheduleKind(CComboBox& list, TkDateTimeCtrl& control, OleDateTime& working);

    const ThresholdPageKind& m_Kind;
    CSpinButtonCtrl m_ThresholdSpin;
    CSpinButtonCtrl m_LimitSpin;
    TkDateTimeCtrl m_Sample;
    TkDateTimeCtrl m_Frequency;
    TkDateTimeCtrl m_Moment;
    CComboBox m_FrequencyKind;
    CComboBox m_BaselineKind;
    // What a kind choice starts from: the loaded value, moved to the chosen kind's year.
    OleDateTime m_FrequencyValue;
    OleDateTime m_BaselineValue;
    int m_Threshold = 0;
    int m_Limit = 0;
    int m_Measure = 0;
    int m_Choice = 0;
};

#define VQ_EVENT_THRESHOLD_PAGE(name)                                                                                 \
    class name : public EventPSThreshold {                                                                            \
        VQ_DECLARE_RUNTIME_CLASS(name)                                                                                \
    public:                                                                                                           \
        name();                                                                                                       \
    };
VQ_EVENT_THRESHOLD_PAGE(EventPSTrafficVolume)
VQ_EVENT_THRESHOLD_PAGE(EventPSTrafficRate)
VQ_EVENT_THRESHOLD_PAGE(EventPSTrafficUtilization)
VQ_EVENT_THRESHOLD_PAGE(EventPSBaselineVolume)
VQ_EVENT_THRESHOLD_PAGE(EventPSBaselineRate)
VQ_EVENT_THRESHOLD_PAGE(EventPSBaselineUtilization)
VQ_EVENT_THRESHOLD_PAGE(EventPSDeviceResponseSlow)
VQ_EVENT_THRESHOLD_PAGE(EventPSDeviceResponseFail)
VQ_EVENT_THRESHOLD_PAGE(EventPSDeviceResponseRestored)
#undef VQ_EVENT_THRESHOLD_PAGE

} // namespace vq
