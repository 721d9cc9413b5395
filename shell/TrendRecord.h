#pragma once

#include "monitor/MonitorDataStatistic.h"
#include "netmodel/HostAddress.h"
#include "platform/time/OleDateTime.h"
#include "shell/TrendSampleRing.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {

// One plotted series: the host it stands for, its cumulative traffic, and the change since the
// previous reply. The samples, the colour, the switches and the counters belong to the trend view.
struct TrendElement {
    MonitorDataStatistic m_Cumulative;
    MonitorDataStatistic m_Change;
    std::unique_ptr<HostAddress> m_Host;
    // One sample per chart point. A scan's display holds a ring for each of tens of thousands of
    // hosts, nearly all of whose samples are zero.
    TrendSampleRing m_Samples;
    // The octets of every sample in the ring.
    double m_WindowSum = 0;
    // The id of the series sum the element was last shown in.
    int m_Colour = -1;
    // The ring is still to be made; the element is taken into the chart.
    bool m_Fresh = true;
    bool m_Active = true;
    // Age (0 newest) of the next sample a replay reads.
    int m_ReplayAge = 0;
};

// The settings of a display's trend and what the trend view needs to lay out its chart.
struct TrendRecord {
    int m_SampleSize = 360;
    int m_ChartStyle = 0;
    int m_UpdateRate = 10;
    int m_ThickLines = 1;
    // 0 packets, 1 bytes, 2 packet-size classes.
    int m_DataType = 1;
    int m_AxisStyle = 1;
    int m_ByteScale = 1000;
    int m_PacketScale = 30;
    int m_ViewType = 0;
    int m_NameType = 4;
    int m_BarHeight = 50;
    int m_ShowPercent = 1;
    int m_ChartPrint = 1;
    int m_MaxPlots = 0;
    std::vector<int> m_ColumnWidths;

    // The device's list holds the series of its first trend, then those of its second.
    std::vector<std::unique_ptr<TrendElement>> m_Elements;
    bool m_HasActiveTest = false;
    // The last active test's time (null without a result) and round trip in milliseconds.
    OleDateTime m_LastTestTime{2.0};
    std::uint32_t m_LastTestRoundTrip = 0;
    // The fewest replies per chart point that keep two points per sample within the chart's
    // 1800, and the points that leaves (at least 2).
    void SetSampleWindow(int sampleSize) {
        m_Decimation = 1;
        while (2 * sampleSize / m_Decimation > 1800)
            ++m_Decimation;
        m_PointCount = sampleSize / m_Decimation < 2 ? 2 : sampleSize / m_Decimation;
    }

    // Trend replies per chart point, and the points the chart holds.
    int m_Decimation = 1;
    int m_PointCount = 0;
    int m_Restart = 0;
    bool m_ViewFlags[2] = {false, false};
    std::string m_ViewText;
    int m_SecondElementCount = 0;
    // The update periods the last reply covers (see MonitorTrendReply::GetPeriods).
    std::uint32_t m_ReplyPeriods = 1;
    bool m_LoadFromHistory = false;
    bool m_SecondHistoryFlag = false;
};

} // namespace vq
