/*
 * Runs a ring with a fixed number of interval slots that are emptied and reused as time passes.
 * Advance closes the current slot, moves the indexes on and opens the next one; AdvanceTo repeats
 * this until the open interval holds a given time. A slot closed by Advance carries the time it
 * ended and the one it opens the time it began, and IndexOf relies on this when it walks from the
 * oldest slot to the current one.
 */
#include "monitor/HistoryBuffer.h"

#include "runtime/NotificationThreadMessage.h"

#include <limits>
#include <new>

namespace vq {
namespace {

// One slot more than the history holds, for the interval still open: a history of 100 ticks at 60
// gives 160 / 60 = 2 slots, while 59 gives 119 / 60 = 1 and fails. The step is tested first so
// that no division by zero is reached.
int32_t SlotCount(const TimeSpan& history, const TimeSpan& interval) {
    const int64_t step = interval.GetTicks();
    const int64_t span = history.GetTicks() + step;
    if (step <= 0 || history.GetTicks() < 0 || span / step < 2) throw std::bad_alloc();
    if (span / step > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    return int32_t(span / step);
}

} // namespace

// MakeSlots reads the interval, the count and the factory, so m_Slots must stay declared after
// them.
HistoryBuffer::HistoryBuffer(const Timestamp& start, const TimeSpan& history, const TimeSpan& interval,
                             bool growing, TrafficStoreFactory factory)
    : m_Growing(growing), m_Interval(interval), m_Span(history.GetTicks() + interval.GetTicks()),
      m_EndTime(start + interval), m_Count(SlotCount(history, interval)), m_Factory(std::move(factory)),
      m_Slots(MakeSlots()) {
    ResetIndexes();
}

std::vector<std::unique_ptr<IntervalData>> HistoryBuffer::MakeSlots() const {
    std::vector<std::unique_ptr<IntervalData>> slots;
    slots.reserve(size_t(m_Count));
    for (int32_t i = 0; i < m_Count; ++i)
        slots.push_back(std::make_unique<IntervalData>(m_Interval, m_Factory));
    return slots;
}

// A ring that does not grow counts all its slots as in use from the start, empty ones included.
void HistoryBuffer::ResetIndexes() {
    m_Oldest = 0;
    m_Current = m_Growing ? 1 : m_Count - 1;
}

void HistoryBuffer::Advance() {
    const Timestamp start = m_EndTime;
    const int32_t previous = m_Current;
    m_Slots[size_t(m_Current)]->SetTime(start);
    // With the oldest at 0 the ring is either still filling or full with its current slot at the
    // end. With 5 slots, a growing ring moves its current slot from 1 up to 4, then goes to oldest
    // 1 and current 0; from then on both move together, the oldest one step ahead.
    if (m_Oldest == 0) {
        if (m_Current == m_Count - 1) {
            m_Oldest = 1;
            m_Current = 0;
        } else {
            ++m_Current;
        }
    } else {
        m_Oldest = m_Oldest == m_Count - 1 ? 0 : m_Oldest + 1;
        m_Current = m_Current == m_Count - 1 ? 0 : m_Current + 1;
    }
    m_EndTime = start + m_Interval;
    IntervalData& closed = *m_Slots[size_t(previous)];
    IntervalData& opened = *m_Slots[size_t(m_Current)];
    // The slot may still hold the oldest interval, so it is cleared before use. It takes the
    // summaries over before the closed slot is sealed.
    opened.RestartClear();
    opened.SetTime(start);
    opened.TakeOverSummaries(closed);
    closed.Seal(&opened);
}

void HistoryBuffer::AdvanceTo(const Timestamp& now) {
    Advance();
    // At most one more advance per slot, so a long jump of the clock costs one round of the ring,
    // not one step per missed interval.
    for (int32_t skipped = 0; skipped < m_Count && IsIntervalOver(now); ++skipped)
        Advance();
    if (!IsIntervalOver(now)) return;
    // Past the whole ring: every slot is empty, the current one moves to the interval of `now`.
    const uint64_t step = uint64_t(m_Interval.GetTicks());
    const uint64_t end = m_EndTime.GetTicks();
    // Skips whole intervals to stay on the same grid: with a step of 60, an end of 600 and `now`
    // at 1000, 400 / 60 = 6 steps give a start of 960 and an end of 1020. `now` is not before the
    // end here, so the unsigned difference cannot wrap.
    const uint64_t start = end + (now.GetTicks() - end) / step * step;
    m_Slots[size_t(m_Current)]->SetTime(Timestamp(start));
    m_EndTime = Timestamp(start + step);
}

void HistoryBuffer::Reset() {
    for (int32_t i = 0; i < m_Count; ++i) {
        IntervalData& slot = *m_Slots[size_t(i)];
        if (i == m_Current) {
            slot.ResetClear();
        } else {
            slot.RestartClear();
            slot.SetTime(NULL_TIME);
        }
    }
}

void HistoryBuffer::Restart(const Timestamp& now) {
    try {
        // The assignment happens only after all new slots exist. It destroys the old ones, so
        // pointers taken from GetSlot earlier must not be used after a restart.
        m_Slots = MakeSlots();
    } catch (const std::bad_alloc&) {
        for (auto& slot : m_Slots) {
            slot->RestartClear();
            slot->SetTime(NULL_TIME);
        }
        PostNotification(3, 0, "out of memory: the intervals were cleared, not made anew", "HistoryBuffer",
                         "Restart", nullptr, nullptr, -1);
    }
    m_EndTime = now + m_Interval;
    ResetIndexes();
}

// The result stays in the ring for offsets of up to one full round. With 5 slots, 4 + 2 wraps to
// 1, but 4 + 7 gives 6, for which GetSlot answers null.
int32_t HistoryBuffer::Offset(int32_t index, int32_t offset) const {
    int32_t result = index + offset;
    if (result < 0)
        result += m_Count;
    else if (result > m_Count - 1)
        result -= m_Count;
    return result;
}

int32_t HistoryBuffer::IndexOf(const Timestamp& time) const {
    if (m_Oldest == m_Current) return m_Current;
    const uint64_t t = time.GetTicks();
    if (t <= m_Slots[size_t(m_Oldest)]->GetTime().GetTicks()) return m_Oldest;
    if (t >= m_Slots[size_t(m_Current)]->GetTime().GetTicks()) return m_Current;
    int32_t index = m_Oldest;
    // Stops at the first slot that ended at or after the time: with ends at 60, 120 and 180, both
    // 100 and 120 find the slot that ended at 120. If the clock jumped and no closed slot reaches
    // the time, the walk ends at the current one.
    while (index != m_Current && m_Slots[size_t(index)]->GetTime().GetTicks() < t)
        index = Offset(index, 1);
    return index;
}

IntervalData* HistoryBuffer::GetSlot(int32_t index) const {
    return index >= 0 && index < m_Count ? m_Slots[size_t(index)].get() : nullptr;
}

} // namespace vq
