#pragma once

#include "runtime/TimeSpan.h"
#include "shell/TrendRecord.h"

#include <cstdint>
#include <memory>

namespace vq {

class CCfgDevice;
class MonitorDataReply;
class MonitorDataStatistic;
class Tuple;

// What the display documents built on CDisplayDoc share with it.

// A selection of the device's address on that side, holding its own copy of the address (the
// action goes to the monitor's thread); null for a device whose address has no family.
std::unique_ptr<Tuple> DeviceTuple(const CCfgDevice& record, int side);
// The change since the previous reply; a counter that restarted in the monitor gives no change
// rather than a negative one.
void TakeStatistic(TrendElement& element, const MonitorDataStatistic& now);
std::unique_ptr<TrendElement> NewTrendElement();
// The update periods a trend reply covers; 1 for any other reply.
std::uint32_t ReplyPeriods(const MonitorDataReply& reply);
TimeSpan Seconds(int seconds);

} // namespace vq
