#pragma once

#include "runtime/Timestamp.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

namespace vq {

// What the monitor has handed to the history thread and the history has not stored yet, for any
// thread to read: a run that stops waits for it to empty, says meanwhile how far the history has
// got, and may give the writing up. The monitor records each checkpoint as it sends it; the history
// says how far its write of the oldest one is and when that write has ended.
class HistoryBacklog {
public:
    // The parts of a checkpoint's write, in order: waiting for the history to reach it; reading it
    // in and opening the transaction; then walking the addresses, hosts and tuples its
    // conversations name, and the conversations as their rows are added.
    enum class Step : uint8_t { Waiting, Reading, Addresses, Hosts, Tuples, Conversations };

    // One checkpoint: the stretch of time its counts cover and its conversations.
    struct Interval {
        Timestamp start;
        Timestamp end;
        uint64_t conversations = 0;
    };

    // A reading of the whole: the checkpoints still to write, and the write of the oldest of them.
    struct State {
        size_t intervals = 0;
        // The start of the oldest checkpoint and its conversations; null and 0 when there is none.
        Timestamp from;
        uint64_t oldestConversations = 0;
        // What is not stored since the writing was given up: the checkpoints whose writes were
        // given up and those still to write; from the start of the oldest of them.
        size_t unwrittenIntervals = 0;
        uint64_t unwrittenConversations = 0;
        Timestamp unwrittenFrom;
        Step step = Step::Waiting;
        uint64_t done = 0;
        uint64_t total = 0;
        // Whether the monitor counts no more: the newest checkpoint is then the last one.
        bool countingStopped = false;
        bool abandoned = false;
    };

    // On the monitor thread, before the send, so that the history never ends a write it was not
    // told of; a send that is refused takes it back again.
    void Sent(const Interval& interval);
    void Withdrawn();
    // The monitor has sent the last checkpoint it will send (or found nothing left to send).
    void CountingStopped();

    // On the history thread: the write of the oldest checkpoint enters a step of `total` items, has
    // walked `done` of them, has ended (stored or not).
    void BeginStep(Step step, uint64_t total);
    void Advance(uint64_t done) { m_Done.store(done, std::memory_order_relaxed); }
    void Ended(bool stored);

    // Any thread: from now on every write is given up at its next row and rolled back, and every
    // checkpoint after it is left unwritten. Nothing takes this back.
    void Abandon() { m_Abandoned.store(true, std::memory_order_relaxed); }
    bool IsAbandoned() const { return m_Abandoned.load(std::memory_order_relaxed); }

    State Read() const;

    // What the stop says while it waits: "writing the last interval: 412,000 of 1,572,761
    // conversations", or which step of which interval the history is in.
    static std::string DescribeProgress(const State& state);
    // What a stop that gave the writing up says: from when on, and how much, the history lacks.
    static std::string DescribeUnwritten(const State& state, const std::string& path);
    // 1572761 as "1,572,761".
    static std::string Grouped(uint64_t value);

private:
    mutable std::mutex m_Lock;
    std::deque<Interval> m_Pending;
    // Checkpoints whose writes ended unstored once the writing was given up.
    std::deque<Interval> m_Unwritten;
    bool m_CountingStopped = false;
    std::atomic<Step> m_Step{Step::Waiting};
    std::atomic<uint64_t> m_Done{0};
    std::atomic<uint64_t> m_Total{0};
    std::atomic<bool> m_Abandoned{false};
};

} // namespace vq
