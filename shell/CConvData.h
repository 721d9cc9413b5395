#pragma once

#include "monitor/MonitorDataStatistic.h"
#include "netmodel/HostAddress.h"
#include "runtime/Timestamp.h"

#include <memory>

namespace vq {

// One host of a display's conversation list: what the subject exchanged with it, cumulative and
// since the previous reply, in both directions. Primary is what the subject sends to the host.
class CConvData {
public:
    std::unique_ptr<HostAddress> m_Host;
    MonitorDataStatistic m_Primary;
    MonitorDataStatistic m_Secondary;
    MonitorDataStatistic m_PrimaryChange;
    MonitorDataStatistic m_SecondaryChange;
    Timestamp m_PrimaryChanged;
    Timestamp m_SecondaryChanged;
    bool m_Seen = false;
};

} // namespace vq
