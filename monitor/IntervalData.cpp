/*
 * Keeps the traffic of one interval together with a cache of summaries per action, and clears both
 * in step. A summary added late is filled from the conversations already counted.
 */
#include "monitor/IntervalData.h"

#include "monitor/MonitorActionSet.h"
#include "netmodel/TrafficData.h"
#include "netmodel/Tuple.h"

namespace vq {
namespace {

// A null tuple, or one without action sets, is watched by no action.
bool IsWatchedBy(const Tuple* tuple, const MonitorAction& action) {
    // Only the monitor gives tuples their action sets, and always of this class.
    const auto* sets = tuple ? static_cast<const MonitorActionSets*>(tuple->GetActions()) : nullptr;
    return sets && sets->Contains(action);
}

} // namespace

IntervalData::IntervalData(const TimeSpan& length, const TrafficStoreFactory& factory)
    : DataRoot(1, factory), m_Length(length) {}

void IntervalData::ResetClear() {
    DataRoot::ResetClear();
    m_Summaries.ResetAll();
}

void IntervalData::RestartClear() {
    DataRoot::RestartClear();
    m_Summaries.DeleteAll();
}

IntervalSummary& IntervalData::AddSummary(const MonitorAction& action, const SummaryStatistic& parameters) {
    IntervalSummary& entry = m_Summaries.Add(std::make_unique<IntervalSummary>(&action, parameters));
    // Without a traffic store the entry is returned as it was made.
    if (const TrafficStore* traffic = GetTraffic())
        traffic->ForEachConversation([&](const Tuple* tuple, const TrafficCounters& counts) {
            // The qualified call adds the plain counters, past any Add the statistic itself may
            // declare.
            if (IsWatchedBy(tuple, action)) entry.GetStatistic().TrafficCounters::Add(counts);
        });
    return entry;
}

} // namespace vq
