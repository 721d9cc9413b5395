/*
 * Checks the texts and counts that tell how much of the history is still to be written. Two tests
 * feed the static formatters by hand; the one between them drives a backlog through Sent, Ended,
 * Abandon and Withdrawn and looks at the result with Read. Ended does not say which checkpoint it
 * means, so the counts rest on checkpoints ending in the order they were sent.
 */
#include "monitor/HistoryBacklog.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

using Step = HistoryBacklog::Step;

TEST(HistoryBacklogTest, TheStopSaysWhichIntervalTheHistoryWritesAndHowFar) {
    struct Case {
        size_t intervals;
        bool countingStopped;
        uint64_t oldestConversations;
        Step step;
        uint64_t done;
        uint64_t total;
        const char* said;
    };
    // The number in brackets is the intervals less one once counting has stopped, and all of them
    // while it goes on: 3 stopped gives "2 more", 1 still counting gives "1 more". Only a single
    // interval left after counting stopped is called the last.
    const Case cases[] = {
        {0, false, 0, Step::Waiting, 0, 0, "closing the last interval"},
        {0, true, 0, Step::Waiting, 0, 0, ""},
        {1, true, 1'572'761, Step::Conversations, 412'000, 1'572'761,
         "writing the last interval: 412,000 of 1,572,761 conversations"},
        {1, true, 7, Step::Waiting, 0, 0, "writing the last interval: starting on its 7 conversations"},
        {3, true, 40'000, Step::Hosts, 120'000, 333'361,
         "writing an earlier interval (2 more to write): 120,000 of 333,361 hosts of its 40,000 conversations"},
        {1, false, 5, Step::Reading, 0, 0, "writing an earlier interval (1 more to write): preparing its 5 conversations"},
        {2, false, 999, Step::Tuples, 1'000, 1'000,
         "writing an earlier interval (2 more to write): 1,000 of 1,000 tuples of its 999 conversations"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        HistoryBacklog::State state;
        state.intervals = c.intervals;
        state.countingStopped = c.countingStopped;
        state.oldestConversations = c.oldestConversations;
        state.step = c.step;
        state.done = c.done;
        state.total = c.total;
        EXPECT_EQ(HistoryBacklog::DescribeProgress(state), c.said);
    }
}

// Only checkpoints ended unstored after the writing was given up, and those still to write, are
// what the history lacks; one that failed before is the history's own report.
TEST(HistoryBacklogTest, WhatIsUnwrittenCountsFromTheFirstCheckpointGivenUp) {
    HistoryBacklog backlog;
    const Timestamp t0 = Timestamp(134'116'992'000'000'000ULL);
    const auto at = [&t0](int minutes) { return t0 + TimeSpan(int64_t(minutes) * 600'000'000); };
    backlog.Sent({at(0), at(5), 10});
    backlog.Sent({at(5), at(10), 20});
    backlog.Sent({at(10), at(12), 30});
    // Ends the first checkpoint before the giving up, so its 10 conversations never enter the
    // unwritten count.
    backlog.Ended(false);
    EXPECT_EQ(HistoryBacklog::DescribeUnwritten(backlog.Read(), "h.vqh"), "");
    backlog.Abandon();
    // The second checkpoint ends unstored and the third is still queued; both count as unwritten,
    // 20 + 30 = 50 conversations from minute 5 on.
    backlog.Ended(false);
    const HistoryBacklog::State state = backlog.Read();
    EXPECT_EQ(state.intervals, 1u);
    EXPECT_EQ(state.unwrittenIntervals, 2u);
    EXPECT_EQ(state.unwrittenConversations, 50u);
    EXPECT_EQ(state.unwrittenFrom, at(5));
    EXPECT_EQ(HistoryBacklog::DescribeUnwritten(state, "h.vqh"),
              "writing given up: h.vqh lacks what was counted from " + at(5).Format("%Y-%m-%d %H:%M:%S") +
                  " on, 50 conversations in 2 intervals; it holds every interval before");
    // A send refused is taken back; an end with nothing recorded changes nothing.
    backlog.Sent({at(12), at(13), 1});
    backlog.Withdrawn();
    // The first end stores the checkpoint still queued, which takes the unwritten intervals from 2
    // to 1; the second finds none and must not carry the count below zero.
    backlog.Ended(true);
    backlog.Ended(true);
    EXPECT_EQ(backlog.Read().intervals, 0u);
    EXPECT_EQ(backlog.Read().unwrittenIntervals, 1u);
}

TEST(HistoryBacklogTest, CountsAreGroupedByThousands) {
    EXPECT_EQ(HistoryBacklog::Grouped(0), "0");
    EXPECT_EQ(HistoryBacklog::Grouped(999), "999");
    EXPECT_EQ(HistoryBacklog::Grouped(1'000), "1,000");
    // The largest 64-bit value, 20 digits and six commas, checks the grouping at full width.
    EXPECT_EQ(HistoryBacklog::Grouped(18'446'744'073'709'551'615ULL), "18,446,744,073,709,551,615");
}

} // namespace
} // namespace vq
