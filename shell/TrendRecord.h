#pragma once

#include <string>
#include <vector>

namespace vq {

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

    bool m_HasActiveTest = false;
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
