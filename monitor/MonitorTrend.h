#pragma once

#include "monitor/MonitorStatistic.h"
#include "monitor/MonitorStatisticReply.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vq {

// The reply of a trend; its class tells the requester which request it answers.
class MonitorTrendReply : public MonitorStatisticReply {
    VQ_DECLARE_RUNTIME_CLASS(MonitorTrendReply)

public:
    using MonitorStatisticReply::MonitorStatisticReply;

    // The update periods the counts cover: more than one when updates waited for the requester to
    // read an earlier one.
    uint32_t GetPeriods() const { return m_Periods; }
    void SetPeriods(uint32_t periods) { m_Periods = periods; }

private:
    uint32_t m_Periods = 1;
};

// Sends its requester a copy of its statistics every period, whatever the values: one point per
// element for a chart or a log line.
class MonitorTrend : public MonitorStatistic {
    VQ_DECLARE_RUNTIME_CLASS(MonitorTrend)

public:
    MonitorTrend(const void* identifier, int32_t source, int32_t scope, int32_t target, int32_t dataType,
                 const TimeSpan& period, uint32_t repetitions);
    MonitorTrend(const MonitorTrend& parent, std::size_t selection);

    int32_t GetHistoryKind() const override { return 2; }
    // Out of memory goes on to the install code.
    bool SendInitialize() override;
    // Out of memory loses this period's update; the trend stays installed.
    bool SendUpdate() override;
    // Cumulative counts lose nothing by waiting: the next update carries them.
    UnreadUpdates GetUnreadUpdates() const override {
        return m_DataType == DATA_CUMULATIVE ? UnreadUpdates::Postpone : UnreadUpdates::Send;
    }
    std::unique_ptr<MonitorAction> Clone(std::size_t selection) const override;
};

} // namespace vq
