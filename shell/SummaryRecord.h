#pragma once

#include "netmodel/HostAddress.h"
#include "netmodel/TrafficData.h"

#include <array>
#include <memory>

namespace vq {

class ExplorerInfo;

// What one period of a summary counts: the share of the link the subject used, and its traffic as
// source and as destination.
struct PeriodSums {
    double m_Percent = 0.0;
    TrafficData m_Source;
    TrafficData m_Destination;

    void Clear() {
        m_Percent = 0.0;
        m_Source.Reset();
        m_Destination.Reset();
    }
    void Copy(const PeriodSums& other) {
        m_Percent = other.m_Percent;
        m_Source.Copy(other.m_Source);
        m_Destination.Copy(other.m_Destination);
    }
};

// One period as a display shows it. A period not ready yet shows zeros, since its sums cover only
// part of it; they are held, and shown once a replayed file has ended, which will never make the
// period ready.
struct PeriodValues : PeriodSums {
    PeriodSums m_Held;
    // Whether the shown sums cover the whole period, and whether the link gave a speed to share.
    bool m_Ready = false;
    bool m_SpeedKnown = false;

    void Clear() {
        PeriodSums::Clear();
        m_Held.Clear();
    }
    // The held sums are always the latest, those of a ready side included.
    void ShowHeld() {
        PeriodSums::Copy(m_Held);
        m_Ready = true;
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
