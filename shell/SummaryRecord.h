#pragma once

#include "netmodel/HostAddress.h"
#include "netmodel/TrafficData.h"

#include <array>
#include <memory>

namespace vq {

class ExplorerInfo;

// One period of a summary: the share of the link the subject used, and its traffic as source and
// as destination.
struct PeriodValues {
    double m_Percent = 0.0;
    TrafficData m_Source;
    TrafficData m_Destination;

    void Clear() {
        m_Percent = 0.0;
        m_Source.Reset();
        m_Destination.Reset();
    }
};

// The summaries of one subject over 5 minutes, 1 hour and 8 hours, in that order. An interface's
// record has no host and fills its destination traffic only.
struct SummaryRecord {
    static constexpr std::size_t kPeriods = 3;

    ExplorerInfo* m_Object = nullptr;
    std::unique_ptr<HostAddress> m_Host;
    std::array<PeriodValues, kPeriods> m_Periods;
};

} // namespace vq
