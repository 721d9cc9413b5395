/*
 * Sends copies of a trend's statistics, first as an initial reply and then as periodic updates.
 * Both are built by MakeReply as a MonitorTrendReply and posted in a message of their own type. An
 * update also records how many periods its counts cover.
 */
#include "monitor/MonitorTrend.h"

#include "monitor/MonitorActionMessage.h"

#include <new>
#include <utility>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorTrendReply, MonitorStatisticReply)
VQ_IMPLEMENT_RUNTIME_CLASS(MonitorTrend, MonitorStatistic)

MonitorTrend::MonitorTrend(const void* identifier, int32_t source, int32_t scope, int32_t target,
                           int32_t dataType, const TimeSpan& period, uint32_t repetitions)
    : MonitorStatistic(identifier, source, scope, target, dataType, period, repetitions) {}

MonitorTrend::MonitorTrend(const MonitorTrend& parent, std::size_t selection)
    : MonitorStatistic(parent, selection) {}

bool MonitorTrend::SendInitialize() {
    return PostReply<MonitorTrendInitializeMessage>(
        MakeReply<MonitorTrendReply>(MODE_INITIALIZE, m_ReplyRange));
}

bool MonitorTrend::SendUpdate() {
    try {
        auto reply = MakeReply<MonitorTrendReply>(MODE_UPDATE, TimeRange());
        // Has to precede the post, which takes the reply over; a reply left alone reports 1
        // period.
        reply->SetPeriods(GetUpdatePeriods());
        return PostReply<MonitorTrendUpdateMessage>(std::move(reply));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::unique_ptr<MonitorAction> MonitorTrend::Clone(std::size_t selection) const {
    return std::make_unique<MonitorTrend>(*this, selection);
}

} // namespace vq
