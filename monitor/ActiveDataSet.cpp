/*
 * Gathers live frames in a running step and, on each tick, moves that step into the last sample,
 * which is then added to the ring's current interval and to the totals. Advancing the ring is a
 * separate call, so ticks keep filling the same interval until then.
 */
#include "monitor/ActiveDataSet.h"

#include "netmodel/Environment.h"
#include "netmodel/ImportScope.h"
#include "netmodel/ModelFull.h"
#include "runtime/TimeUnits.h"

#include <algorithm>
#include <new>

namespace vq {
namespace {

// Only exactly zero means "default"; a negative span passes through, and for the update step
// PositiveStep then rejects it.
TimeSpan OrDefault(const TimeSpan& span, int64_t defaultMs) {
    return span.GetTicks() == 0 ? TimeSpan(defaultMs, Unit::Milliseconds) : span;
}

// TimeToNextUpdate divides by the step, so zero must never get past construction.
TimeSpan PositiveStep(const TimeSpan& step) {
    if (step.GetTicks() <= 0) throw std::bad_alloc();
    return step;
}

} // namespace

// Relies on the order of declaration: the base sets m_StartTime before the ring uses it, and
// m_UpdateStep is read from m_Latest before m_LastSample is built with it.
ActiveDataSet::ActiveDataSet(const TimeSpan& history, const TimeSpan& interval, const TimeSpan& updateStep,
                             const TrafficStoreFactory& factory)
    : DataSet(OrDefault(interval, kDefaultIntervalMs), NULL_TIME, KIND_LIVE, factory),
      m_Ring(m_StartTime, OrDefault(history, kDefaultHistoryMs), OrDefault(interval, kDefaultIntervalMs),
             true, factory),
      m_Latest(PositiveStep(OrDefault(updateStep, kDefaultUpdateStepMs)), factory),
      m_UpdateStep(m_Latest.GetLength()), m_LastSample(m_UpdateStep, factory) {}

void ActiveDataSet::SetAdapters(const CaptureAdapters& adapters) {
    DataSet::SetAdapters(adapters);
    m_Latest.BindAdapters(adapters);
    m_LastSample.BindAdapters(adapters);
    m_Adapters = &adapters;
}

bool ActiveDataSet::AddPacket(const FrameView& frame) {
    try {
        m_Latest.AddPacket(frame);
    } catch (const ModelFull&) {
        return false;
    }
    return true;
}

void ActiveDataSet::Tick(const Timestamp& now) {
    IntervalData* current = GetCurrent();
    m_LastSample.SetTime(now);
    current->SetTime(now);
    m_Total.SetTime(now);
    // The running step's counters move over whole: a copy would make every conversation again.
    // They settle as copies in the walk that adds them up, which reads each conversation anyway.
    m_LastSample.TakeOver(m_Latest, false);
    // Done after the take-over and before the adding up, so that the sample already has its
    // adapter update when it goes into the interval and the totals.
    if (m_Adapters) m_LastSample.UpdateAdapters(*m_Adapters);
    m_LastSample.SettleAndAddTo(*current, m_Total);
    m_Latest.RestartClear();
}

// With a step of 500 ms, a time 100 ms past a multiple waits 400 ms. At 490 ms the remainder
// becomes -10 and the wait 510 ms, so a timer that fires slightly early does not cause a second
// tick 10 ms later.
TimeSpan ActiveDataSet::TimeToNextUpdate(const Timestamp& time) const {
    const uint64_t t = (time == NULL_TIME ? Timestamp::Now() : time).GetTicks();
    const int64_t step = m_UpdateStep.GetTicks();
    int64_t r = int64_t(t % uint64_t(step));
    if (r > step / 2) r -= step;
    return TimeSpan(step - r);
}

// The running step is left alone, so frames already counted in it still arrive with the next tick.
// The start time moves whatever the flags are.
void ActiveDataSet::Reset(uint32_t flags) {
    if (flags & FLAG_LAST_SAMPLE) m_LastSample.ResetClear();
    if (flags & FLAG_TOTAL) m_Total.ResetClear();
    if (flags & FLAG_RING) m_Ring.Reset();
    m_StartTime = Timestamp::Now();
}

// Unlike Reset, this drops the frames of the running step whatever the flags are.
void ActiveDataSet::Restart(uint32_t flags) {
    m_Latest.RestartClear();
    if (flags & FLAG_LAST_SAMPLE) m_LastSample.RestartClear();
    if (flags & FLAG_TOTAL) m_Total.RestartClear();
    const Timestamp now = Timestamp::Now();
    if (flags & FLAG_RING) {
        m_Ring.Restart(now);
        // The start follows the ring's own bounds, one interval before its end, instead of the
        // moment of the call.
        m_StartTime = Timestamp(m_Ring.GetEndTime().GetTicks() - uint64_t(m_Ring.GetInterval().GetTicks()));
    } else {
        m_StartTime = now;
    }
}

void ActiveDataSet::ImportRing(const DataSet& other, Environment& live) {
    const HistoryBuffer* theirs = other.GetRing();
    if (!theirs) return;
    const ImportScope import(live);
    // Rings may differ in length: with 288 slots here and 12 there, at most 12 are imported.
    const int32_t count = std::min(m_Ring.GetCount(), theirs->GetCount());
    for (int32_t index = 0; index < count; ++index) {
        const IntervalData* slot = theirs->GetSlot(index);
        if (slot->GetTime() == NULL_TIME) break;
        if (IntervalData* own = m_Ring.GetSlot(index)) own->Import(*slot, live);
    }
}

} // namespace vq
