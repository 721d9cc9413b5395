#pragma once

#include "netmodel/TrafficCounters.h"
#include "runtime/MemberDescription.h"

#include <cstdint>

namespace vq {

// Traffic counters that describe themselves member by member, for the statistics of the monitor
// actions and the summaries that keep them apart from any conversation.
class TrafficData : public Describable, public TrafficCounters {
    VQ_DECLARE_RUNTIME_CLASS(TrafficData)

public:
    using TrafficCounters::TrafficCounters;
    // Everything but the kind, which is 0.
    TrafficData(const TrafficData& other) : Describable(), TrafficCounters(other) {}
    explicit TrafficData(const TrafficCounters& counts) : TrafficCounters(counts) {}
    TrafficData& operator=(const TrafficData& other) = delete;

    static MemberTable Members();

protected:
    MemberTable DescribedMembers() const override { return Members(); }
};

} // namespace vq
