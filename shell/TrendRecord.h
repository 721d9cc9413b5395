#pragma once

#include "monitor/MonitorDataStatistic.h"
#include "netmodel/HostAddress.h"
#include "platform/time/OleDateTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {

// One plotted series: the host it stands for, its cumulative traffic, and the change since the
// previous reply. The colour, the switches and the counters belong to the trend view.
struct TrendElement {
    MonitorDataStatistic m_Cumulative;
    MonitorDataStatistic m_Change;
    std::unique_ptr<HostAddress> m_Host;
    int m_Colour = -1;
    bool m_Shown[2] = {true, true};
    int m_Counters[2] = {0, 0};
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
    // Trend replies per chart point, and the points the chart holds.
    int m_Decimation = 1;
    int m_PointCount = 0;
    int m_Restart = 0;
    bool m_ViewFlags[2] = {false, false};
    std::string m_ViewText;
    int m_SecondElementCount = 0;
    bool m_LoadFromHistory = false;
    bool m_SecondHistoryFlag = false;
};

} // namespace vq
