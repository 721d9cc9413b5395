#pragma once

#include "monitor/SummaryElement.h"
#include "monitor/SummaryItem.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Tuple.h"
#include "runtime/TimeUnits.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace vq::test {

inline constexpr std::uint64_t kScriptStart = 134'000'000'000'000'000ULL;

// A statistic counting these octets and packets.
inline void SetTraffic(TrafficData& traffic, std::uint32_t octets, std::uint32_t packets) {
    std::uint32_t halves[TrafficData::HalfCount] = {};
    halves[0] = octets;
    halves[2] = packets;
    traffic.Set(halves, Timestamp(kScriptStart), Timestamp(kScriptStart));
}

inline std::unique_ptr<Tuple> HostTuple(const char* ip, int side) {
    IpAddress address(ip, true);
    return std::make_unique<Tuple>(address, side, true);
}

struct SummaryPeriod {
    int minutes;
    std::uint32_t octets;
    bool ready;
    std::uint32_t packets = 1;
    // The octets the link carries in one interval; 0 for a link that reports no speed.
    double capacity = 0;
};

// A summary element of periods keyed by a host on one side.
inline SummaryElement SummaryOf(const char* ip, int side, const std::vector<SummaryPeriod>& periods) {
    SummaryList list;
    for (const SummaryPeriod& period : periods) {
        SummaryItem item(TimeSpan(period.minutes, Unit::Minutes), TimeSpan(period.minutes, Unit::Minutes), 100);
        TrafficData traffic;
        SetTraffic(traffic, period.octets, period.packets);
        item.GetStatistic().Add(traffic);
        item.SetCapacity(period.capacity);
        if (period.ready) item.CountInterval();
        list.Add(item);
    }
    SummaryElement element(list);
    auto key = HostTuple(ip, side);
    element.SetSelector(key.get(), DeepCopy);
    return element;
}

} // namespace vq::test
