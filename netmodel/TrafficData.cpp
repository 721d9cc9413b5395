/*
 * Builds the table through which the counters are described one by one. Each row names an instance
 * of one formatting template, which picks its counter at compile time.
 */
#include "netmodel/TrafficData.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TrafficData, Describable)

namespace {

// The cast is unchecked, so the object must be a TrafficData.
template <int Counter> std::string FormatCounter(const Object& object, uint32_t, int) {
    return FormatMember(static_cast<const TrafficData&>(object).m_Counters[Counter], "%lld");
}

} // namespace

MemberTable TrafficData::Members() {
    // Errors has no row, so ten of the eleven counters are described.
    static constexpr MemberRow rows[] = {
        {"m_Octets", "Octets", 8, &FormatCounter<Octets>},
        {"m_Packets", "Packets", 8, &FormatCounter<Packets>},
        {"under64", "<64", 8, &FormatCounter<Under64>},
        {"64", "64", 8, &FormatCounter<Size64>},
        {"65to127", "65-127", 8, &FormatCounter<Size65To127>},
        {"128to255", "128-255", 8, &FormatCounter<Size128To255>},
        {"256to511", "256-511", 8, &FormatCounter<Size256To511>},
        {"512to1023", "512-1023", 8, &FormatCounter<Size512To1023>},
        {"1024to1518", "1024-1518", 8, &FormatCounter<Size1024To1518>},
        {"over1518", ">1518", 8, &FormatCounter<SizeOver1518>},
    };
    return {Class(), rows};
}

} // namespace vq
