/*
 * Keeps a queue of the checkpoints on their way to the history and turns it into texts about
 * progress and loss. Entries join at the back and leave from the front, so the front is the
 * interval being written and the step counters describe that one. The queues and the counting flag
 * are guarded by m_Lock, while the step, its two counters and the abandon flag are atomics used
 * without it. Read gathers both kinds into a State, and the Describe functions work on that copy
 * alone.
 */
#include "monitor/HistoryBacklog.h"

namespace vq {

void HistoryBacklog::Sent(const Interval& interval) {
    const std::lock_guard lock(m_Lock);
    m_Pending.push_back(interval);
}

// Takes from the back, unlike Ended, because a refused checkpoint is the newest one while older
// ones may still be waiting in front of it.
void HistoryBacklog::Withdrawn() {
    const std::lock_guard lock(m_Lock);
    if (!m_Pending.empty()) m_Pending.pop_back();
}

void HistoryBacklog::CountingStopped() {
    const std::lock_guard lock(m_Lock);
    m_CountingStopped = true;
}

// The three relaxed stores are not one unit: a Read in between may pair the new total with the old
// step. They must therefore serve only as progress figures, not to synchronize other data.
void HistoryBacklog::BeginStep(Step step, uint64_t total) {
    m_Done.store(0, std::memory_order_relaxed);
    m_Total.store(total, std::memory_order_relaxed);
    m_Step.store(step, std::memory_order_relaxed);
}

// A checkpoint the monitor did not send (a test's, sent straight to the thread) finds the record
// empty and leaves it so.
void HistoryBacklog::Ended(bool stored) {
    BeginStep(Step::Waiting, 0);
    const std::lock_guard lock(m_Lock);
    if (m_Pending.empty()) return;
    // Copied before the pop destroys it. A write that ended unstored without the writing being
    // given up is dropped from the queue and not counted as unwritten.
    if (!stored && IsAbandoned()) m_Unwritten.push_back(m_Pending.front());
    m_Pending.pop_front();
}

HistoryBacklog::State HistoryBacklog::Read() const {
    State state;
    {
        const std::lock_guard lock(m_Lock);
        state.intervals = m_Pending.size();
        if (!m_Pending.empty()) {
            state.from = m_Pending.front().start;
            state.oldestConversations = m_Pending.front().conversations;
        }
        // Adds a queue to the unwritten figures. The count is tested before it is raised, so only
        // the first interval seen sets unwrittenFrom. m_Unwritten must go first, since its entries
        // left the front of m_Pending and are older. One unwritten interval of 500 conversations
        // and two pending ones of 300 and 200 give 3 intervals and 1,000 conversations.
        const auto unwritten = [&state](const std::deque<Interval>& intervals) {
            for (const Interval& interval : intervals) {
                if (state.unwrittenIntervals++ == 0) state.unwrittenFrom = interval.start;
                state.unwrittenConversations += interval.conversations;
            }
        };
        unwritten(m_Unwritten);
        // Until the writing is given up, what is still to write is only on its way.
        if (IsAbandoned()) unwritten(m_Pending);
        state.countingStopped = m_CountingStopped;
    }
    state.step = m_Step.load(std::memory_order_relaxed);
    state.done = m_Done.load(std::memory_order_relaxed);
    state.total = m_Total.load(std::memory_order_relaxed);
    state.abandoned = IsAbandoned();
    return state;
}

std::string HistoryBacklog::Grouped(uint64_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma never shifts the positions still to come: 1572761
    // becomes 1572,761 at 7, then 1,572,761 at 4, and stops at 1.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return digits;
}

std::string HistoryBacklog::DescribeProgress(const State& state) {
    if (state.intervals == 0) return state.countingStopped ? std::string() : "closing the last interval";
    // The ones after the oldest, and the last one when the monitor has yet to close it.
    const size_t after = state.intervals - 1 + (state.countingStopped ? 0 : 1);
    const std::string subject =
        after == 0 ? std::string("the last interval") : "an earlier interval (" + Grouped(after) + " more to write)";
    const std::string conversations = Grouped(state.oldestConversations) + " conversations";
    const auto of = [&state](const char* items) {
        return Grouped(state.done) + " of " + Grouped(state.total) + " " + items;
    };
    std::string where;
    switch (state.step) {
    case Step::Waiting:
        where = "starting on its " + conversations;
        break;
    case Step::Reading:
        where = "preparing its " + conversations;
        break;
    case Step::Addresses:
        where = of("addresses") + " of its " + conversations;
        break;
    case Step::Hosts:
        where = of("hosts") + " of its " + conversations;
        break;
    case Step::Tuples:
        where = of("tuples") + " of its " + conversations;
        break;
    // Leaves out the "of its ... conversations" ending of the other steps, as the step's own total
    // already counts conversations.
    case Step::Conversations:
        where = of("conversations");
        break;
    }
    return "writing " + subject + ": " + where;
}

std::string HistoryBacklog::DescribeUnwritten(const State& state, const std::string& path) {
    if (state.unwrittenIntervals == 0) return std::string();
    return "writing given up: " + path + " lacks what was counted from " +
           state.unwrittenFrom.Format("%Y-%m-%d %H:%M:%S") + " on, " + Grouped(state.unwrittenConversations) +
           " conversations in " + Grouped(state.unwrittenIntervals) +
           (state.unwrittenIntervals == 1 ? " interval" : " intervals") + "; it holds every interval before";
}

} // namespace vq
