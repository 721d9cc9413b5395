/*
 * Exercises the per-thread message queue: posting, filtered reading, timers, waits on events and
 * the pollable descriptor. Most tests run on a manual clock, so time moves only when a test
 * advances it and a timer can be checked to the millisecond. Tests on the main thread share that
 * thread's queue, so each has to leave it without timers or entries. Worker threads use queues of
 * their own and report back through atomics or posted messages. The last two tests run without the
 * fixture, on the real clock.
 */
#include "platform/thread/MessageQueue.h"

#include "platform/thread/Event.h"
#include "platform/thread/MonotonicClock.h"
#include "platform/thread/PlatformThread.h"
#include "platform/thread/QueueRegistry.h"

#include <atomic>
#include <gtest/gtest.h>
#include <poll.h>
#include <vector>

namespace vq {
namespace {

constexpr WindowHandle kWindow = 0x1000;

class MessageQueueTest : public ::testing::Test {
protected:
    // The installed clock serves every thread, so advancing it also moves the waits of worker
    // threads.
    void SetUp() override { SetMonotonicClock(&clock); }
    void TearDown() override {
        // Timers go before the entries are drained, so that none can tick into the next test. Some
        // were already killed by the test itself, so killing an id again has to be harmless. The
        // clock is uninstalled last, before the member it points to is destroyed.
        for (auto [target, id] : timers)
            queue().KillTimer(target, id);
        QueueEntry e;
        while (queue().Peek(e)) {
        }
        SetMonotonicClock(nullptr);
    }
    static MessageQueue& queue() { return MessageQueue::Current(); }
    // Records the timer so that TearDown can kill it even when an assertion ends the test early.
    void SetTimer(WindowHandle target, std::uint32_t id, std::int64_t ms) {
        queue().SetTimer(target, id, ms);
        timers.emplace_back(target, id);
    }
    // Target 0 makes the entry one for the thread rather than for a window.
    static bool Post(std::uint32_t message, std::uintptr_t w = 0, WindowHandle target = 0) {
        QueueEntry e;
        e.target = target;
        e.message = message;
        e.wParam = w;
        return queue().Post(e);
    }
    // Timer ids that tick once the clock has moved by the given milliseconds.
    std::vector<std::uintptr_t> TicksAfter(std::int64_t ms) {
        clock.AdvanceMilliseconds(ms);
        std::vector<std::uintptr_t> ids;
        QueueEntry e;
        // The clock stands still during this loop, so a timer gives at most one tick here and the
        // loop ends.
        while (queue().Peek(e)) {
            EXPECT_EQ(e.message, WM_TIMER);
            ids.push_back(e.wParam);
        }
        return ids;
    }
    // The zero timeout makes this a look at the present state, never a wait.
    static bool Readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }

    ManualMonotonicClock clock{1'000'000'000};
    std::vector<std::pair<WindowHandle, std::uint32_t>> timers;
};

TEST_F(MessageQueueTest, PostToEndedOrUnknownThreadAnswersFalse) {
    PlatformThread worker;
    ASSERT_TRUE(worker.Start([] {}));
    const ThreadId id = worker.GetId();
    worker.Join();
    // The id of a joined thread no longer leads to a queue, and 0 is no thread at all; both must
    // be refused rather than lose the message silently.
    EXPECT_FALSE(PostThreadMessage(id, 0x8001, 0, 0));
    EXPECT_FALSE(PostThreadMessage(0, 0x8001, 0, 0));
}

TEST_F(MessageQueueTest, EntriesLeftInAClosedQueueAreDropped) {
    // This queue belongs to no running thread, which lets the test close it without ending one.
    MessageQueue q(1);
    QueueEntry e;
    e.message = 0x8001;
    ASSERT_TRUE(q.Post(e));
    q.Close();
    EXPECT_FALSE(q.Post(e));
    EXPECT_FALSE(q.Peek(e));

    // Closing can hand the entries back instead, for the owner to free what they carry.
    MessageQueue owner(2);
    for (std::uint32_t message : {0x8001u, 0x8002u}) {
        e.message = message;
        ASSERT_TRUE(owner.Post(e));
    }
    const std::deque<QueueEntry> left = owner.CloseAndTake();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].message, 0x8002u);
    EXPECT_FALSE(owner.Post(e));
    // The first call handed over both entries, so a second one finds nothing and no entry can be
    // freed twice.
    EXPECT_TRUE(owner.CloseAndTake().empty());
}

TEST_F(MessageQueueTest, KeepsFifoOrderPerPosterAcrossThreeThreads) {
    constexpr int kPosters = 3, kEach = 2000;
    const ThreadId self = CurrentThreadId();
    // Touches this thread's queue before any poster starts, so that their posts have somewhere to
    // go.
    queue();
    std::vector<std::unique_ptr<PlatformThread>> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.push_back(std::make_unique<PlatformThread>());
        ASSERT_TRUE(posters.back()->Start([self, p] {
            for (int i = 0; i < kEach; ++i)
                ASSERT_TRUE(PostThreadMessage(self, 0x8001 + p, i, 0));
        }));
    }
    // Each poster has a message number of its own and counts up in wParam, so next[p] is the value
    // due from poster p. Posters may interleave freely, but a lost, doubled or reordered entry
    // breaks the count of its poster.
    std::vector<std::uintptr_t> next(kPosters, 0);
    QueueEntry e;
    for (int n = 0; n < kPosters * kEach; ++n) {
        ASSERT_TRUE(queue().Get(e));
        const int p = int(e.message - 0x8001);
        ASSERT_EQ(e.wParam, next[p]++);
    }
    for (auto& t : posters)
        t->Join();
}

// A thread holding its wakes back must not leave a reader asleep once it waits itself: for the
// reader's answer on its own queue, or for the reader's end.
TEST_F(MessageQueueTest, HeldWakesReachTheReaderWhenThePosterWaitsOrJoins) {
    const ThreadId self = CurrentThreadId();
    queue();
    PlatformThread reader;
    ASSERT_TRUE(reader.Start([self] {
        QueueEntry e;
        // Tells the main thread that the reader is running before anything is posted to it.
        ASSERT_TRUE(PostThreadMessage(self, 0x8003, 0, 0));
        while (MessageQueue::Current().Get(e))
            ASSERT_TRUE(PostThreadMessage(self, 0x8002, e.wParam + 1, 0));
    }));
    QueueEntry e;
    ASSERT_TRUE(queue().Get(e));
    ASSERT_EQ(e.message, 0x8003u);

    // The batch lives to the end of the test, so neither the waits for answers nor the join below
    // can count on its destructor to release the wakes.
    const WakeBatch batch;
    for (std::uintptr_t i = 0; i < 3; ++i)
        ASSERT_TRUE(PostThreadMessage(reader.GetId(), 0x8001, i, 0));
    // The reader adds one, so 0, 1 and 2 come back as 1, 2 and 3. The first Get would sleep
    // forever if the reader had not been woken.
    for (std::uintptr_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(queue().Get(e));
        EXPECT_EQ(e.message, 0x8002u);
        EXPECT_EQ(e.wParam, i + 1);
    }
    // Quit makes the reader's Get answer false, which ends its loop; Join would hang if this wake
    // stayed held.
    ASSERT_TRUE(PostThreadMessage(reader.GetId(), WM_QUIT, 0, 0));
    reader.Join();
}

TEST_F(MessageQueueTest, QuitIsAnOrdinaryEntryThatEndsGet) {
    Post(0x8001);
    Post(WM_QUIT, 7);
    QueueEntry e;
    EXPECT_TRUE(queue().Get(e));
    EXPECT_EQ(e.message, 0x8001u);
    // Get answers false for the quit entry but still fills it in, so the caller can read the exit
    // code from wParam. The entry waited its turn behind 0x8001.
    EXPECT_FALSE(queue().Get(e));
    EXPECT_EQ(e.wParam, 7u);
}

TEST_F(MessageQueueTest, WaitReturnsQueuedMessageThenLowestEventThenTimeout) {
    std::vector<std::unique_ptr<Event>> owned;
    std::vector<Event*> events;
    for (int i = 0; i < 64; ++i) {
        owned.push_back(std::make_unique<Event>());
        events.push_back(owned.back().get());
    }
    // Event 40 is set before event 5, so the answer below shows that the index decides and not the
    // order of setting.
    events[40]->Set();
    events[5]->Set();
    Post(0x8001);

    auto r = queue().Wait(events, 0);
    EXPECT_EQ(r.kind, WaitResult::Kind::Input);
    QueueEntry e;
    ASSERT_TRUE(queue().Peek(e));
    // These events reset themselves when a wait reports them: 5 is used up here, the next wait
    // finds 40, and the one after that times out. The queued message did not use up either of
    // them.
    r = queue().Wait(events, 0);
    EXPECT_EQ(r.kind, WaitResult::Kind::Event);
    EXPECT_EQ(r.index, 5u);
    r = queue().Wait(events, 0);
    EXPECT_EQ(r.kind, WaitResult::Kind::Event);
    EXPECT_EQ(r.index, 40u);
    EXPECT_EQ(queue().Wait(events, 0).kind, WaitResult::Kind::Timeout);

    // 64 events were accepted above; with a 65th entry the wait answers Failed instead of waiting.
    events.push_back(owned[0].get());
    EXPECT_EQ(queue().Wait(events, 0).kind, WaitResult::Kind::Failed);
}

TEST_F(MessageQueueTest, ManualResetEventStaysSetAcrossWaits) {
    Event manual(true);
    Event* events[] = {&manual};
    manual.Set();
    EXPECT_EQ(queue().Wait(events, 0).kind, WaitResult::Kind::Event);
    // A manual-reset event is not used up by the wait that reports it, so only Reset leads to the
    // timeout below.
    EXPECT_EQ(queue().Wait(events, 0).kind, WaitResult::Kind::Event);
    manual.Reset();
    EXPECT_EQ(queue().Wait(events, 0).kind, WaitResult::Kind::Timeout);
}

TEST_F(MessageQueueTest, WaitTimesOutOnTheInstalledClock) {
    Event event;
    Event* events[] = {&event};
    // -1 means that the wait has not returned yet.
    std::atomic<int> kind{-1};
    PlatformThread waiter;
    ASSERT_TRUE(waiter.Start([&] { kind = int(MessageQueue::Current().Wait(events, 50).kind); }));
    // If the wait began before this step, one more millisecond reaches its 50 ms deadline; if it
    // began after, 50 more are needed.
    clock.AdvanceMilliseconds(49);
    // Keep advancing in whole steps until the waiter saw the deadline: the wait may have started
    // after the first step.
    while (kind.load() < 0)
        clock.AdvanceMilliseconds(1);
    waiter.Join();
    EXPECT_EQ(kind.load(), int(WaitResult::Kind::Timeout));
}

TEST_F(MessageQueueTest, SleepingGetWakesWhenTheClockReachesItsTimer) {
    std::atomic<bool> armed{false};
    std::atomic<std::uintptr_t> ticked{0};
    PlatformThread owner;
    ASSERT_TRUE(owner.Start([&] {
        MessageQueue& own = MessageQueue::Current();
        own.SetTimer(kWindow, 7, 100);
        // Set only after the timer is armed, so that the main thread cannot advance the clock
        // before the interval has begun.
        armed = true;
        QueueEntry e;
        own.Get(e);
        ticked = e.wParam;
        own.KillTimer(kWindow, 7);
    }));
    while (!armed.load()) {
    }
    // Steps that leave the timer short of due must not lose the wake that the last one owes.
    for (int step = 0; step < 20 && ticked.load() == 0; ++step)
        clock.AdvanceMilliseconds(10);
    owner.Join();
    EXPECT_EQ(ticked.load(), 7u);
}

// The clock looks at the queues only once it reaches the earliest time one of them noted: a
// timer set after that look, and due before what the look found, must still be seen at its time.
TEST_F(MessageQueueTest, ATimerSetAfterTheClocksLookFallsDueAtItsOwnTime) {
    const int fd = queue().Descriptor();
    SetTimer(kWindow, 1, 10'000);
    // This step makes the clock look and find 10,000 ms as the earliest time. Timer 2 is then due
    // at 21 ms, and the next step goes to 31 ms.
    clock.AdvanceMilliseconds(1);
    SetTimer(kWindow, 2, 20);
    clock.AdvanceMilliseconds(30);
    EXPECT_TRUE(Readable(fd));
    QueueEntry e;
    ASSERT_TRUE(queue().Peek(e));
    EXPECT_EQ(e.wParam, 2u);
}

// Timers on a clock of their own fall due by that clock alone, while a wait still times out on the
// installed one; without it again they run on the installed clock, and one running at the change
// waits there what it had left.
TEST_F(MessageQueueTest, TimersOnATimerClockFollowItAndWaitsKeepTheInstalledClock) {
    // The two clocks start four seconds apart, so mixing up their readings would give a wrong due
    // time.
    ManualMonotonicClock own{5'000'000'000};
    queue().SetTimerClock(&own);
    SetTimer(kWindow, 3, 100);
    EXPECT_TRUE(TicksAfter(1'000).empty()) << "the installed clock moves no timer on its own clock";
    own.AdvanceMilliseconds(100);
    QueueEntry e;
    ASSERT_TRUE(queue().Peek(e));
    EXPECT_EQ(e.message, WM_TIMER);
    EXPECT_EQ(e.wParam, 3u);
    // Taking the tick starts the next interval, counted from the present time of the timer clock.
    EXPECT_EQ(queue().NextTimerDue(), own.NowNanoseconds() + 100'000'000);

    Event event;
    Event* events[] = {&event};
    std::atomic<int> kind{-1};
    PlatformThread waiter;
    ASSERT_TRUE(waiter.Start([&] {
        MessageQueue& waiting = MessageQueue::Current();
        // The other clock does not move while this thread waits, so only the installed one can end
        // the 50 ms wait.
        waiting.SetTimerClock(&own);
        kind = int(waiting.Wait(events, 50).kind);
        waiting.SetTimerClock(nullptr);
    }));
    while (kind.load() < 0)
        clock.AdvanceMilliseconds(1);
    waiter.Join();
    EXPECT_EQ(kind.load(), int(WaitResult::Kind::Timeout));

    queue().KillTimer(kWindow, 3);
    SetTimer(kWindow, 5, 100);
    // Timer 5 has used 40 of its 100 ms when the clock changes and takes the remaining 60 along.
    // On the installed clock it ticks at 60 ms, and timer 4, set after the change, at 100 ms.
    // Timer 5 has started a new interval by then and stays silent.
    own.AdvanceMilliseconds(40);
    queue().SetTimerClock(nullptr);
    SetTimer(kWindow, 4, 100);
    EXPECT_TRUE(TicksAfter(59).empty());
    EXPECT_EQ(TicksAfter(1), std::vector<std::uintptr_t>{5u});
    EXPECT_EQ(TicksAfter(40), std::vector<std::uintptr_t>{4u});
}

TEST_F(MessageQueueTest, EventSetFromAnotherThreadWakesTheWait) {
    Event event;
    Event* events[] = {&event};
    PlatformThread setter;
    ASSERT_TRUE(setter.Start([&] { event.Set(); }));
    // There is no timeout, so a lost wake would hang here. The result is the same whether the
    // event is set before or during the wait.
    auto r = queue().Wait(events);
    setter.Join();
    EXPECT_EQ(r.kind, WaitResult::Kind::Event);
    // The wait used the event up, as it resets itself.
    EXPECT_FALSE(event.IsSet());
}

TEST_F(MessageQueueTest, EventLastWaitedOnByAnEndedThreadCanStillBeSet) {
    Event event;
    Event* events[] = {&event};
    // After the join the waiter's queue is gone, so an event that still pointed to it would reach
    // freed memory in Set. Reset lets the second round begin with an unset event.
    for (int round = 0; round < 2; ++round) {
        PlatformThread waiter;
        ASSERT_TRUE(waiter.Start([&] { MessageQueue::Current().Wait(events, 0); }));
        waiter.Join();
        event.Set();
        event.Reset();
    }
    PlatformThread next;
    std::atomic<bool> posted{false};
    ASSERT_TRUE(next.Start([&] {
        QueueEntry e;
        e.message = 0x8001;
        // A thread started afterwards must have a working queue, so the entry has to be both
        // accepted and found.
        posted = MessageQueue::Current().Post(e) && MessageQueue::Current().Peek(e);
    }));
    next.Join();
    EXPECT_TRUE(posted.load());
}

TEST_F(MessageQueueTest, DescriptorIsReadableWhileInputIsQueuedOrATimerIsDue) {
    const int fd = queue().Descriptor();
    EXPECT_FALSE(Readable(fd));
    Post(0x8001);
    EXPECT_TRUE(Readable(fd));
    QueueEntry e;
    queue().Peek(e);
    // Taking the last entry must also clear the descriptor, or a poll loop would spin on an empty
    // queue.
    EXPECT_FALSE(Readable(fd));

    SetTimer(kWindow, 2, 100);
    clock.AdvanceMilliseconds(99);
    EXPECT_FALSE(Readable(fd));
    clock.AdvanceMilliseconds(1);
    EXPECT_TRUE(Readable(fd));
    ASSERT_TRUE(queue().Peek(e));
    EXPECT_EQ(e.message, WM_TIMER);
    EXPECT_FALSE(Readable(fd));
}

// Arming an id again replaces its timer. The second SetTimer comes 299 ms into a 300 ms interval,
// yet the next tick is a full 500 ms away and there is just one.
TEST_F(MessageQueueTest, TimerTicksAfterItsIntervalAndRestartsWhenArmedAgain) {
    SetTimer(kWindow, 2, 300);
    EXPECT_TRUE(TicksAfter(299).empty());
    EXPECT_EQ(TicksAfter(1), std::vector<std::uintptr_t>{2});
    EXPECT_TRUE(TicksAfter(299).empty());
    SetTimer(kWindow, 2, 500);
    EXPECT_TRUE(TicksAfter(499).empty());
    EXPECT_EQ(TicksAfter(1), std::vector<std::uintptr_t>{2});
    queue().KillTimer(kWindow, 2);
    EXPECT_TRUE(TicksAfter(10'000).empty());
}

TEST_F(MessageQueueTest, IntervalsAreKeptWithinTheMinimumAndMaximum) {
    struct Case {
        std::int64_t ms, silentFor;
    };
    // Anything below 10 ms runs as 10, so it is silent for 9. The last interval is 2^32 ms and is
    // cut to 0x7FFFFFFF; kept in 32 bits it would become 0 and tick after 10 ms.
    const Case cases[] = {{0, 9}, {-5, 9}, {10, 9}, {0x1'0000'0000LL, 0x7FFFFFFE}};
    std::uint32_t id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        SetTimer(kWindow, ++id, c.ms);
        EXPECT_TRUE(TicksAfter(c.silentFor).empty());
        EXPECT_EQ(TicksAfter(1), std::vector<std::uintptr_t>{id});
        queue().KillTimer(kWindow, id);
    }
}

TEST_F(MessageQueueTest, SlowOwnerGetsOneTickNotABacklog) {
    SetTimer(kWindow, 2, 10);
    // A hundred intervals pass at once but leave a single tick, and the next interval runs from
    // the moment it was taken, not from the missed times.
    EXPECT_EQ(TicksAfter(1000), std::vector<std::uintptr_t>{2});
    EXPECT_TRUE(TicksAfter(9).empty());
    EXPECT_EQ(TicksAfter(1), std::vector<std::uintptr_t>{2});
}

// The tick falls due before the first post and still comes after all hundred entries, so posted
// work holds timers back.
TEST_F(MessageQueueTest, PostedEntriesComeBeforeADueTick) {
    SetTimer(kWindow, 2, 10);
    clock.AdvanceMilliseconds(10);
    for (int i = 0; i < 100; ++i)
        Post(0x8001, i);
    QueueEntry e;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(queue().Peek(e));
        ASSERT_EQ(e.message, 0x8001u);
    }
    ASSERT_TRUE(queue().Peek(e));
    EXPECT_EQ(e.message, WM_TIMER);
}

TEST_F(MessageQueueTest, PeekPostedOnlyLeavesDueTicksForLater) {
    SetTimer(kWindow, 2, 10);
    clock.AdvanceMilliseconds(10);
    QueueEntry e;
    EXPECT_FALSE(queue().Peek(e, TargetFilter::Any(), {}, PeekRemove | PeekPostedOnly));
    // PeekKeep shows the tick without using it up, so the call after it must find the same one.
    EXPECT_TRUE(queue().Peek(e, TargetFilter::Any(), {}, PeekKeep));
    EXPECT_TRUE(queue().Peek(e, TargetFilter::Any(), {}, PeekRemove));
    EXPECT_EQ(e.message, WM_TIMER);
}

TEST_F(MessageQueueTest, GetAndPeekHonourTargetAndRange) {
    Post(0x8001, 1, kWindow);
    Post(0x8002, 2);
    Post(0x8003, 3, kWindow + 1);
    QueueEntry e;
    // Only the entry with target 0 matches, although another was posted before it.
    ASSERT_TRUE(queue().Peek(e, TargetFilter::ThreadOnly()));
    EXPECT_EQ(e.wParam, 2u);
    // The window's only entry is 0x8001, which lies outside the range, so target and range must
    // both match.
    EXPECT_FALSE(queue().Peek(e, TargetFilter::ForWindow(kWindow), {0x8002, 0x8003}));
    ASSERT_TRUE(queue().Peek(e, TargetFilter::Any(), {0x8003, 0x8003}));
    EXPECT_EQ(e.wParam, 3u);
    // The entry passed over by the earlier calls is still in its place.
    ASSERT_TRUE(queue().Peek(e, TargetFilter::ForWindow(kWindow)));
    EXPECT_EQ(e.wParam, 1u);
}

TEST_F(MessageQueueTest, OpenTargetIsResolvedWhenTaken) {
    // The resolver uses the point's x as the window, so the entry posted with x 0x2000 matches the
    // filter below only if it was resolved first.
    queue().SetTargetResolver([](const QueueEntry& e) { return WindowHandle(e.point.x); });
    QueueEntry in;
    in.message = 0x0200;
    in.point = {0x2000, 5};
    in.targetOpen = true;
    queue().Post(in);
    QueueEntry e;
    ASSERT_TRUE(queue().Peek(e, TargetFilter::ForWindow(0x2000)));
    EXPECT_FALSE(e.targetOpen);
    EXPECT_EQ(e.point.y, 5);
    // The queue outlives this test, so the resolver must not stay behind for the next one.
    queue().SetTargetResolver(nullptr);
}

TEST_F(MessageQueueTest, EntriesCarryTheirPostingTime) {
    Post(0x8001);
    clock.AdvanceMilliseconds(25);
    Post(0x8002);
    QueueEntry a, b;
    queue().Peek(a);
    queue().Peek(b);
    // The time is stamped when an entry is posted; both are read at the same moment, yet differ by
    // 25 ms.
    EXPECT_EQ(b.time - a.time, 25u);
}

// Without the fixture nothing cleans up, so the test kills its timer itself. The third Get really
// sleeps until the 10 ms are over.
TEST(MessageQueueRealClock, TicksComeAfterPostedMessagesInOrder) {
    MessageQueue& q = MessageQueue::Current();
    q.SetTimer(kWindow, 2, 10);
    std::vector<std::uint32_t> seen;
    QueueEntry e;
    QueueEntry posted;
    posted.message = 0x8001;
    q.Post(posted);
    q.Post(posted);
    while (seen.size() < 3 && q.Get(e))
        seen.push_back(e.message);
    q.KillTimer(kWindow, 2);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x8001, 0x8001, WM_TIMER}));
}

TEST(MessageQueueRealClock, DescriptorTurnsReadableWhenATimerFallsDue) {
    MessageQueue& q = MessageQueue::Current();
    const int fd = q.Descriptor();
    // No call to the queue follows before the poll, so arming the timer has to be enough to make
    // the descriptor turn readable later.
    q.SetTimer(kWindow, 3, 10);
    pollfd p{fd, POLLIN, 0};
    // Waits for the kernel to report the timer; the bound only keeps a broken build from hanging.
    EXPECT_EQ(poll(&p, 1, 10'000), 1);
    QueueEntry e;
    ASSERT_TRUE(q.Peek(e));
    EXPECT_EQ(e.message, WM_TIMER);
    q.KillTimer(kWindow, 3);
}

} // namespace
} // namespace vq
