#pragma once

#include "platform/time/OleDateTime.h"
#include "shell/HelpDialog.h"

#include <string>

namespace vq {

// A duration as the dialogs show it: the number in the largest of seconds, minutes and hours that
// divides it, else one unit smaller (integer division). Unit 0 seconds, 1 minutes, 2 hours.
struct ShownDuration {
    int number = 0;
    int unit = 0;
};
ShownDuration ShowDuration(int seconds);
int DurationFactor(int unit);
// The string that refuses a sample rate and review period as the trend dialog holds them, 0 when
// they are acceptable.
UINT TrendTimingRefusal(int rate, int rateUnit, int review, int reviewUnit);

// "Device Trend Settings": the trend view's chart, content, scales and timing. The caller fills
// the members, sets the title and applies the members when m_Validated is set.
class CDlg_DevTrendSettings : public HelpDialog {
public:
    explicit CDlg_DevTrendSettings(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    std::string m_Title;
    int m_ChartStyle = -1;
    int m_Content = -1;
    int m_AutoScale = 0;
    int m_ThickLines = 0;
    int m_ChartPrint = 0;
    int m_PacketScale = 0;
    int m_ByteScale = 0;
    int m_ViewType = 0;
    int m_PlotTop = 10;
    int m_PlatformMax = 100;
    int m_LoadHistory = 0;
    int m_IncludeCurrent = 0;
    OleDateTime m_Start;
    OleDateTime m_Finish;
    // Seconds between replies and samples per review period, in and out.
    int m_UpdateRate = 10;
    int m_SampleCount = 360;
    bool m_Validated = false;

private:
    void SetAxisReadOnly();
    void EnableHistoryControls();

    std::string m_RateText;
    int m_RateUnit = -1;
    std::string m_ReviewText;
    int m_ReviewUnit = -1;
};

// "Conversation Settings": what the conversation and protocol views count and how often.
class CDlg_DevConvSettings : public HelpDialog {
public:
    explicit CDlg_DevConvSettings(CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

    std::string m_Title;
    int m_TrafficView = -1;
    int m_TrafficMeasure = -1;
    int m_TrafficType = -1;
    int m_ChartStyle = -1;
    // Seconds.
    int m_SampleRate = 10;
    int m_TimeoutMinutes = 0;
    int m_Items = 0;
    bool m_Validated = false;

private:
    std::string m_RateText;
    int m_RateUnit = -1;
    int m_Hours = 0;
    int m_Minutes = 0;
};

} // namespace vq
