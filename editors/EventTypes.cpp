/*
 * One table ties menu commands, event types and main page classes together, and both lookups scan
 * it, deriving network types from the device types by an offset.
 */
#include "editors/EventTypes.h"

#include "editors/EventPSThreshold.h"
#include "shell/res/VorquelIds.h"

namespace vq {
namespace {

struct EventType {
    int type;
    UINT command;
    const RuntimeClass& (*mainPage)();
    // The response events watch a device's answers to its active test; an interface has none.
    bool network;
};

constexpr EventType kEventTypes[] = {
    {1, ID_EVENT_VOLUME_HIGH, &EventPSTrafficVolume::Class, true},
    {2, ID_EVENT_VOLUME_LOW, &EventPSTrafficVolume::Class, true},
    {3, ID_EVENT_RATE_INCREASE, &EventPSTrafficRate::Class, true},
    {4, ID_EVENT_RATE_DECREASE, &EventPSTrafficRate::Class, true},
    {5, ID_EVENT_UTILIZATION_HIGH, &EventPSTrafficUtilization::Class, true},
    {6, ID_EVENT_UTILIZATION_LOW, &EventPSTrafficUtilization::Class, true},
    {7, ID_EVENT_BASELINE_HIGH, &EventPSBaselineVolume::Class, true},
    {8, ID_EVENT_BASELINE_LOW, &EventPSBaselineVolume::Class, true},
    {9, ID_EVENT_BASELINE_RATE_UP, &EventPSBaselineRate::Class, true},
    {10, ID_EVENT_BASELINE_RATE_DOWN, &EventPSBaselineRate::Class, true},
    {11, ID_EVENT_BASELINE_UTIL_UP, &EventPSBaselineUtilization::Class, true},
    {12, ID_EVENT_BASELINE_UTIL_DOWN, &EventPSBaselineUtilization::Class, true},
    {13, ID_EVENT_RESPONSE_SLOW, &EventPSDeviceResponseSlow::Class, false},
    {14, ID_EVENT_RESPONSE_NONE, &EventPSDeviceResponseFail::Class, false},
    {15, ID_EVENT_RESPONSE_RESTORED, &EventPSDeviceResponseRestored::Class, false},
};

} // namespace

// A rate increase gives 3 from a device editor and 1003 from a network one; a slow response gives
// 13 from a device editor but 0 from a network one, as its row is not marked for networks.
int EventTypeOfCommand(UINT command, bool network) {
    for (const EventType& entry : kEventTypes) {
        if (entry.command != command) continue;
        if (!network) return entry.type;
        return entry.network ? entry.type + kNetworkEventOffset : 0;
    }
    return 0;
}

// Undoes the offset before the search: 1003 becomes 3 and finds the traffic rate page, while 1013
// becomes 13, whose row is refused for a network, so the result is null.
const RuntimeClass* MainPageOf(int type) {
    const bool network = type > kNetworkEventOffset;
    const int deviceType = network ? type - kNetworkEventOffset : type;
    for (const EventType& entry : kEventTypes)
        if (entry.type == deviceType && (!network || entry.network)) return &entry.mainPage();
    return nullptr;
}

} // namespace vq
