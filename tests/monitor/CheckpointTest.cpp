/*
 * Checks that a checkpoint is a self-contained copy of one interval: its conversations, the tuples
 * and hosts they refer to, and the interfaces. The first fixture fills a live model and an
 * interval by hand and constructs checkpoints from them directly. The second drives a real monitor
 * on the test's own thread, passes it the time of each tick, and looks at what arrives at a fake
 * history thread. There a checkpoint arrives frozen and has to be thawed before its conversations
 * can be read. Both rely on comparing object addresses to prove that copy and live model share
 * nothing.
 */
#include "../netmodel/ModelFixtures.h"
#include "FakeHistory.h"
#include "MonitorTestSupport.h"
#include "monitor/DatabaseCheckpoint.h"
#include "monitor/HistoryMessages.h"
#include "monitor/MonitorControlMessage.h"
#include "monitor/MonitorGlobals.h"
#include "netmodel/AdapterList.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/Traffic.h"
#include "runtime/MessageIds.h"
#include "runtime/TimeUnits.h"

#include <gtest/gtest.h>
#include <set>

namespace vq {
namespace {

using namespace test;

// Every object of a model that a copy must not share: tuples, hosts, their valid addresses and the
// interfaces with their hosts. The invalid constants are shared by design.
std::set<const void*> ObjectsOf(Environment& model) {
    std::set<const void*> objects;
    auto addHost = [&](const HostAddress* host) {
        // Leaves out missing hosts and those with no valid part, which would otherwise look shared
        // between any two models.
        if (!host || host->GetValidVector() == 0) return;
        objects.insert(host);
        if (host->HasMac()) objects.insert(&host->GetMac());
        // Each address is taken only when its own bit is set, because the object behind an unset
        // bit may be one of the shared constants.
        if (host->GetValidVector() & HostAddress::IpValid) objects.insert(&host->GetIp());
        if (host->GetValidVector() & HostAddress::IpxValid) objects.insert(&host->GetIpx());
    };
    // The cursor starts at 0 and is moved on by GetNextTuple, which returns null at the end.
    size_t position = 0;
    while (Tuple* tuple = model.GetTuplePool().GetNextTuple(position)) {
        objects.insert(tuple);
        addHost(tuple->GetSource());
        addHost(tuple->GetDestination());
    }
    // Also finds hosts that no tuple refers to, such as an interface's own host. Hosts seen before
    // are no trouble, since the set keeps each address once.
    for (const HostAddress* host : model.GetHostTable().GetHosts())
        addHost(host);
    for (int i = 0; i < model.GetInterfaceTable().GetCount(); ++i) {
        objects.insert(model.GetInterfaceTable().GetAt(i));
        addHost(model.GetInterfaceTable().GetAt(i)->GetHost());
    }
    return objects;
}

// Compares identity, not value: equal hosts at different addresses pass. Both models must be alive
// during the call, because a freed address could be given out again and look shared.
bool SharesNothing(Environment& a, Environment& b) {
    const std::set<const void*> first = ObjectsOf(a);
    for (const void* object : ObjectsOf(b))
        if (first.count(object)) return false;
    return true;
}

// Adds up the packets of all conversations. Beside the conversation count it shows whether traffic
// was merged into existing conversations or lost.
int64_t PacketsOf(const Traffic& traffic) {
    int64_t packets = 0;
    size_t position = 0;
    while (Conversation* conversation = traffic.GetNextConversation(position))
        packets += conversation->GetTraffic().Get(TrafficData::Packets);
    return packets;
}

// Returns the texts as strings of their own, so they can be compared after the model is gone. The
// order is that of the walk, so two results are equal only if both list their conversations in the
// same order.
std::vector<std::string> TupleTexts(const Traffic& traffic) {
    std::vector<std::string> texts;
    size_t position = 0;
    while (Conversation* conversation = traffic.GetNextConversation(position))
        texts.push_back(conversation->GetTuple()->GetText(false));
    return texts;
}

class CheckpointTest : public ::testing::Test {
protected:
    CheckpointTest() {
        // Has to come before GetAt(1) below, which needs the interfaces to be in the table.
        live->SetAdapters(adapters);
        // An interface that knows its host: a copy must bring its own.
        const FakeFrame own = IpFrame("00:a0:c9:ff:ff:01", "10.0.0.254", "00:00:00:00:00:09", "10.0.0.9");
        // If a copy kept this host's pointer instead of bringing its own, SharesNothing would find
        // it through the interface.
        live->GetInterfaceTable().GetAt(1)->SetHost(live->TupleForPacket(own)->GetSource());
        // Known to the live model, but silent in the closed interval.
        live->TupleForPacket(IpFrame("00:00:00:00:00:05", "10.0.0.5", "00:00:00:00:00:06", "10.0.0.6"));
        // Four packets make three conversations: the frame from host 1 to host 2 comes twice and
        // is counted in one, the answer from 2 to 1 is a conversation of its own, and 3 to 4 is
        // the third.
        for (const FakeFrame& frame :
             {IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 4000, 80),
              IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1", 80, 4000),
              IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 4000, 80),
              IpFrame("00:00:00:00:00:03", "10.0.0.3", "00:00:00:00:00:04", "10.0.0.4")})
            interval->AddPacket(frame, *live->TupleForPacket(frame));
    }

    // Members are destroyed in reverse order: the interval goes before the live model whose tuples
    // it was filled with, and both go before the engine.
    ScopedEngineGlobals engine;
    TestAdapterList adapters;
    std::unique_ptr<Environment> live = std::make_unique<Environment>(uint8_t(0));
    std::unique_ptr<Traffic> interval = std::make_unique<Traffic>(1);
    const Timestamp end = Timestamp(EngineTestClock::kStart) + TimeSpan(5, Unit::Minutes);
};

TEST_F(CheckpointTest, HoldsWhatItsConversationsReferToAndEveryInterfaceSharingNothing) {
    DatabaseCheckpoint checkpoint(0x1234, interval.get(), end, TimeSpan(5, Unit::Minutes), *live);

    EXPECT_EQ(checkpoint.GetIdentifier(), 0x1234u);
    EXPECT_EQ(checkpoint.GetName(), "");
    EXPECT_EQ(checkpoint.GetEndTime(), end);
    EXPECT_EQ(checkpoint.GetLength(), TimeSpan(5, Unit::Minutes));
    Environment& copy = checkpoint.GetEnvironment();
    EXPECT_EQ(copy.GetLive(), 0);
    EXPECT_EQ(checkpoint.GetTraffic().GetCount(), 3);
    EXPECT_EQ(PacketsOf(checkpoint.GetTraffic()), 4);
    EXPECT_EQ(TupleTexts(checkpoint.GetTraffic()), TupleTexts(*interval));
    // Three tuples; hosts 1 to 4 and the interface's own host, not the silent pair.
    EXPECT_EQ(copy.GetTuplePool().GetCount(), 3);
    EXPECT_EQ(copy.GetHostTable().GetCount(), 5);
    // All interfaces are copied, whether or not a conversation used them.
    ASSERT_EQ(copy.GetInterfaceTable().GetCount(), 3);
    EXPECT_EQ(copy.GetInterfaceTable().GetAt(1)->GetText(), live->GetInterfaceTable().GetAt(1)->GetText());
    EXPECT_TRUE(SharesNothing(*live, copy));

    // What the history thread reads stays whole once the live model is cleared and gone.
    const std::vector<std::string> texts = TupleTexts(checkpoint.GetTraffic());
    const std::string interfaceText = copy.GetInterfaceTable().GetAt(1)->GetText();
    // The interval goes first, because its conversations refer to tuples of the live model. After
    // that the model is emptied and then destroyed, so a pointer left in the checkpoint would now
    // lead to freed objects.
    interval.reset();
    live->Reset();
    live.reset();
    EXPECT_EQ(TupleTexts(checkpoint.GetTraffic()), texts);
    EXPECT_EQ(copy.GetInterfaceTable().GetAt(1)->GetText(), interfaceText);
    EXPECT_TRUE(copy.CheckIntegrity(0, true));
}

TEST_F(CheckpointTest, ACopyImportsAgainAndAssignmentAdds) {
    DatabaseCheckpoint original(0x1234, interval.get(), end, TimeSpan(5, Unit::Minutes), *live);
    // The copy builds a model of its own from the original's, so it shares nothing with the
    // original or with the live model.
    DatabaseCheckpoint copy(original);
    EXPECT_EQ(copy.GetIdentifier(), 0x1234u);
    EXPECT_EQ(copy.GetEndTime(), end);
    EXPECT_EQ(TupleTexts(copy.GetTraffic()), TupleTexts(original.GetTraffic()));
    EXPECT_EQ(copy.GetEnvironment().GetInterfaceTable().GetCount(), 3);
    EXPECT_TRUE(SharesNothing(original.GetEnvironment(), copy.GetEnvironment()));
    EXPECT_TRUE(SharesNothing(*live, copy.GetEnvironment()));

    DatabaseCheckpoint other(0x5678, interval.get(), end, TimeSpan(5, Unit::Minutes), *live);
    // Assignment takes over the identifier but adds the traffic: 4 packets already there and 4
    // from the other make 8, still in 3 conversations. Equal tuples and interfaces are matched and
    // not added twice, so their counts stay at 3.
    copy = other;
    EXPECT_EQ(copy.GetIdentifier(), 0x5678u);
    EXPECT_EQ(copy.GetTraffic().GetCount(), 3);
    EXPECT_EQ(PacketsOf(copy.GetTraffic()), 8);
    EXPECT_EQ(copy.GetEnvironment().GetTuplePool().GetCount(), 3);
    EXPECT_EQ(copy.GetEnvironment().GetInterfaceTable().GetCount(), 3);
    EXPECT_TRUE(SharesNothing(other.GetEnvironment(), copy.GetEnvironment()));
}

TEST_F(CheckpointTest, AnIntervalWithoutConversationsStillCarriesTheInterfaces) {
    // A null interval is allowed and gives no conversations or tuples. The one host is the
    // interface's own.
    DatabaseCheckpoint checkpoint(0, nullptr, end, TimeSpan(5, Unit::Minutes), *live);
    EXPECT_EQ(checkpoint.GetTraffic().GetCount(), 0);
    EXPECT_EQ(checkpoint.GetEnvironment().GetInterfaceTable().GetCount(), 3);
    EXPECT_EQ(checkpoint.GetEnvironment().GetTuplePool().GetCount(), 0);
    EXPECT_EQ(checkpoint.GetEnvironment().GetHostTable().GetCount(), 1);
}

// Counters over the live model's conversations, as the live data set keeps them.
class ModelStore : public TrafficStore {
public:
    void AddPacket(const FrameView& frame) override {
        // The model decides which tuple a frame belongs to; a frame without one is not counted.
        // The model is looked up in the globals for each frame, so it has to exist there as long
        // as frames arrive.
        if (Tuple* tuple = TheMonitorGlobals().m_Environment->TupleForPacket(frame))
            m_Traffic.AddPacket(frame, *tuple);
    }
    void Clear() override { m_Traffic.Clear(); }
    // CopyFrom replaces the counters and Add merges into them. Both read the other store's
    // conversations through a pointer that must not be null, which holds for another ModelStore.
    void CopyFrom(const TrafficStore& other) override { m_Traffic.CopyFrom(*other.GetConversations()); }
    void Add(const TrafficStore& other) override { m_Traffic.Merge(*other.GetConversations()); }
    Traffic* GetConversations() const override { return &m_Traffic; }

private:
    // Mutable because the const GetConversations hands out a pointer through which the caller may
    // change the counters.
    mutable Traffic m_Traffic{1};
};

// A monitor ticked by the test on its own thread.
class TickedMonitor : public Monitor {
public:
    explicit TickedMonitor(ThreadObject* main) : Monitor(main, TimeSpan(8, Unit::Hours)) {}
    // Does by hand what starting the thread would do: it binds the monitor to the calling thread,
    // then initialises it. The test's own queue thereby becomes the monitor's.
    void Attach() {
        BindToCurrentThread();
        InitInstance();
    }
    void Detach() { ExitInstance(); }
    // Passes on an entry that the test has already taken off the queue itself.
    void Take(const QueueEntry& entry) { OnThreadMessage(entry); }
};

class CheckpointThroughTheEngineTest : public ::testing::Test {
protected:
    CheckpointThroughTheEngineTest() {
        MonitorGlobals& globals = TheMonitorGlobals();
        // The factories are set before Attach, so that whatever the monitor creates while starting
        // comes from the fakes.
        globals.m_AdaptersFactory = [](uint32_t slots) { return std::make_unique<FakeAdapters>(slots); };
        globals.m_TrafficFactory = [](int32_t) { return std::make_unique<ModelStore>(); };
        monitor.Attach();
        globals.m_Environment->SetAdapters(adapters);
    }
    ~CheckpointThroughTheEngineTest() override {
        // Runs in the destructor's body, while the engine and the app still exist. The queue is
        // drained second, so that messages posted during the detach go too.
        monitor.Detach();
        DrainQueue();
    }

    // Puts frames straight into the data set, without any capture. The source stays the same, so
    // each new destination adds one conversation.
    void Feed(int frames, const char* destination) {
        for (int i = 0; i < frames; ++i)
            monitor.GetDataSet()->AddPacket(MacFrame("00:00:00:00:00:01", destination));
    }
    // The time counts from the clock's start, not from the last tick, and is only passed to the
    // monitor; the clock itself stays where it is.
    void TickAt(int64_t ms) {
        monitor.Update(Timestamp(EngineTestClock::kStart) + TimeSpan(ms, Unit::Milliseconds));
    }

    EngineTestClock clock;
    ScopedEngineGlobals engine;
    TestAdapterList adapters;
    ReportingApp app;
    TickedMonitor monitor{&app};
};

TEST_F(CheckpointThroughTheEngineTest, EachIntervalEndSendsOneSelfContainedCheckpoint) {
    std::unique_ptr<HistoryService> history = std::make_unique<FakeHistory>();
    ASSERT_TRUE(StartHistoryThread(history));
    auto& fake = static_cast<FakeHistory&>(*history);
    // The history thread's request for checkpoints names the owner stamped into each of them.
    ASSERT_TRUE(monitor.PumpMessage());
    EXPECT_EQ(monitor.GetCheckpointOwner(), reinterpret_cast<std::uintptr_t>(history.get()));

    // The first interval gets 3 and 2 frames to two destinations, so 5 packets in 2 conversations;
    // the second gets 4 frames to one.
    Feed(3, "00:00:00:00:00:02");
    TickAt(120'000);
    Feed(2, "00:00:00:00:00:03");
    // Half a second short of five minutes, so nothing may be sent yet. Sync lets the history
    // thread catch up first, since otherwise a count of 0 could just mean that a message is still
    // on its way.
    TickAt(299'500);
    fake.Sync();
    EXPECT_EQ(fake.WaitFor(WM_Checkpoint_Update, 0), 0u);
    TickAt(300'000);
    Feed(4, "00:00:00:00:00:02");
    TickAt(420'000);
    // This tick comes 0.4 seconds late, yet the checkpoint ends at exactly ten minutes. The tick
    // at 601 seconds must not send a third.
    TickAt(600'400);
    TickAt(601'000);
    fake.Sync();
    const auto sent = fake.Taken<HistoryCheckpointUpdateMessage>(WM_Checkpoint_Update);
    ASSERT_EQ(sent.size(), 2u);

    Environment& live = *TheMonitorGlobals().m_Environment;
    const int64_t expectedPackets[] = {5, 4};
    const int expectedConversations[] = {2, 1};
    std::vector<std::vector<std::string>> texts;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        DatabaseCheckpoint& checkpoint = *sent[i]->GetCheckpoint();
        // The monitor only froze the interval; the history thread builds the model from it.
        EXPECT_TRUE(checkpoint.IsFrozen());
        // Before Thaw the checkpoint shows no conversations, although its interval has some.
        EXPECT_EQ(checkpoint.GetTraffic().GetCount(), 0);
        checkpoint.Thaw();
        EXPECT_EQ(checkpoint.GetIdentifier(), reinterpret_cast<std::uintptr_t>(history.get()));
        EXPECT_EQ(checkpoint.GetEndTime(),
                  Timestamp(EngineTestClock::kStart) + TimeSpan(5 * (i + 1), Unit::Minutes));
        EXPECT_EQ(checkpoint.GetLength(), TimeSpan(5, Unit::Minutes));
        EXPECT_EQ(PacketsOf(checkpoint.GetTraffic()), expectedPackets[i]);
        EXPECT_EQ(checkpoint.GetTraffic().GetCount(), expectedConversations[i]);
        EXPECT_EQ(checkpoint.GetEnvironment().GetTuplePool().GetCount(), expectedConversations[i]);
        EXPECT_EQ(checkpoint.GetEnvironment().GetInterfaceTable().GetCount(), 3);
        EXPECT_TRUE(SharesNothing(live, checkpoint.GetEnvironment()));
        texts.push_back(TupleTexts(checkpoint.GetTraffic()));
    }

    // A restart clears the live data and model; the checkpoints still read whole.
    monitor.GetDataSet()->Restart(15);
    live.Reset();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(TupleTexts(sent[i]->GetCheckpoint()->GetTraffic()), texts[i]);
        EXPECT_TRUE(sent[i]->GetCheckpoint()->GetEnvironment().CheckIntegrity(0, true));
    }
    StopHistoryThread(history);
}

// A stop: counting ends, what the open interval counted (its running step too) goes to the history
// as a short checkpoint ending at the stop, nothing resumes capture afterwards, and the thread that
// stopped it hears once the history has handled everything sent before.
TEST_F(CheckpointThroughTheEngineTest, AStopSendsTheOpenIntervalAsALastShortOneAndAnswersOnceItIsHandled) {
    std::unique_ptr<HistoryService> history = std::make_unique<FakeHistory>();
    ASSERT_TRUE(StartHistoryThread(history));
    auto& fake = static_cast<FakeHistory&>(*history);
    ASSERT_TRUE(monitor.PumpMessage());
    auto& fakeAdapters = static_cast<FakeAdapters&>(*monitor.GetAdapterSet());

    Feed(3, "00:00:00:00:00:02");
    TickAt(120'000);
    Feed(2, "00:00:00:00:00:03");
    // The stop takes its time from the clock, not from the last tick at 120 seconds, so the last
    // interval ends at 200.
    clock.AdvanceMilliseconds(200'000);
    // The parameter names the thread that wants the answer. Here that is the test's own thread,
    // which also plays the monitor.
    PostThreadMessage(CurrentThreadId(), Monitor::kStopCounting, CurrentThreadId(), 0);
    ASSERT_TRUE(monitor.PumpMessage());
    // Arrives after the stop and is handled, but must not start capture again: the adapters see
    // one pause and no resume.
    auto* unpause = new MonitorControlUnpauseMessage(false, true);
    ASSERT_TRUE(unpause->Send(&monitor));
    ASSERT_TRUE(monitor.PumpMessage());
    EXPECT_EQ(fakeAdapters.pauses, 1);
    EXPECT_EQ(fakeAdapters.resumes, 0);

    fake.Sync();
    const auto sent = fake.Taken<HistoryCheckpointUpdateMessage>(WM_Checkpoint_Update);
    ASSERT_EQ(sent.size(), 1u);
    DatabaseCheckpoint& checkpoint = *sent[0]->GetCheckpoint();
    checkpoint.Thaw();
    EXPECT_EQ(checkpoint.GetEndTime(), Timestamp(EngineTestClock::kStart) + TimeSpan(200, Unit::Seconds));
    EXPECT_EQ(checkpoint.GetLength(), TimeSpan(200, Unit::Seconds));
    // 3 frames from before the last tick and 2 from after it, so the running step was not lost.
    EXPECT_EQ(PacketsOf(checkpoint.GetTraffic()), 5);
    // The fake never stores it: the backlog still holds the last interval.
    const HistoryBacklog::State state = TheMonitorGlobals().m_HistoryBacklog.Read();
    EXPECT_EQ(state.intervals, 1u);
    EXPECT_EQ(state.oldestConversations, 2u);
    EXPECT_TRUE(state.countingStopped);
    EXPECT_EQ(HistoryBacklog::DescribeProgress(state), "writing the last interval: starting on its 2 conversations");

    // The fake answered the marker the stop sent after the checkpoint: the answer reaches the
    // monitor, which tells the thread that stopped it.
    bool written = false;
    QueueEntry entry;
    // The answer takes two hops through this one queue: the history's answer goes to the monitor
    // by Take, which then posts kHistoryWritten. The loop ends at that entry or when the queue is
    // empty. Address messages are deleted here because no app takes them.
    while (!written && MessageQueue::Current().Peek(entry)) {
        if (entry.message == Monitor::kHistoryWritten)
            written = true;
        else if (entry.message == WM_State_Address)
            delete reinterpret_cast<ThreadMessage*>(entry.lParam);
        else
            monitor.Take(entry);
    }
    EXPECT_TRUE(written);
    StopHistoryThread(history);
}

TEST_F(CheckpointThroughTheEngineTest, WithoutAHistoryThreadEachCheckpointIsBuiltRefusedAndFreed) {
    // Taken before the first interval, so that a checkpoint left behind would show as a larger
    // pool at the end.
    const std::size_t messages = engine.Get().m_MessagePool.GetSize();
    for (int interval = 1; interval <= 3; ++interval) {
        Feed(2, "00:00:00:00:00:02");
        TickAt(interval * 300'000);
    }
    // After ticks at 5, 10 and 15 minutes the ring reaches to 20, so intervals go on closing
    // although nobody takes the checkpoints.
    EXPECT_EQ(monitor.GetDataSet()->GetRing()->GetEndTime(),
              Timestamp(EngineTestClock::kStart) + TimeSpan(20, Unit::Minutes));
    // The live model's host announcements wait for the main thread; they are no checkpoints.
    QueueEntry queued;
    while (MessageQueue::Current().Peek(queued))
        if (queued.message == WM_State_Address) delete reinterpret_cast<ThreadMessage*>(queued.lParam);
    EXPECT_EQ(engine.Get().m_MessagePool.GetSize(), messages);
}

} // namespace
} // namespace vq
