#pragma once

#include "monitor/MonitorDataStatistic.h"
#include "shell/ConversationHostList.h"

#include <cstdint>
#include <vector>

namespace vq {

// One protocol row of a display; its place in the rows is its protocol table row.
struct ProtocolValues {
    bool m_Shown = false;
    std::int32_t m_Row = 0;
    MonitorDataStatistic m_First;
    MonitorDataStatistic m_Second;
    MonitorDataStatistic m_FirstChange;
    MonitorDataStatistic m_SecondChange;

    void Reset() {
        m_Shown = false;
        m_Row = 0;
        m_First.Reset();
        m_Second.Reset();
        m_FirstChange.Reset();
        m_SecondChange.Reset();
    }
};

// The settings and data of a display's host conversation list or of its protocol rows.
struct ConversationRecord {
    int m_ChartStyle = 2;
    int m_TrafficMeasure = 0;
    int m_TrafficType = 0;
    int m_TrafficView = 0;
    // Seconds between replies.
    int m_SampleRate = 10;
    int m_NameType = 4;
    // Minutes; 0 keeps items without a time limit.
    int m_DataTimeout = 60;
    int m_DataItems = 10;
    int m_ViewGraph = 1;
    int m_ViewList = 1;
    int m_ShowPercent = 1;
    int m_BarHeight = 10;
    std::vector<int> m_ColumnWidths;
    // 0 presentation, 1 session, 2 transport, 3 network, 4 data link.
    int m_Level = 0;
    bool m_ViewFlag = false;

    ConversationHostList m_Hosts;
    std::vector<ProtocolValues> m_Rows;

    void ResetRows() {
        for (ProtocolValues& row : m_Rows)
            row.Reset();
    }
};

} // namespace vq
