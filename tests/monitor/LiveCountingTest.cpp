#include "../netmodel/ModelFixtures.h"
#include "MonitorTestSupport.h"
#include "capture/Adapter.h"
#include "monitor/ActiveDataSet.h"
#include "monitor/LiveTraffic.h"
#include "monitor/MonitorAction.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorActionSet.h"
#include "monitor/MonitorAdapters.h"
#include "netmodel/Conversation.h"
#include "netmodel/Environment.h"
#include "netmodel/IpAddress.h"
#include "netmodel/Traffic.h"
#include "netmodel/Tuple.h"
#include "platform/registry/Registry.h"
#include "runtime/TimeUnits.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace vq {
namespace {

int64_t PacketsIn(const DataRoot& root) {
    const Traffic* traffic = root.GetTraffic()->GetConversations();
    int64_t packets = 0;
    std::size_t position = 0;
    while (const Conversation* conversation = traffic->GetNextConversation(position))
        packets += conversation->GetTraffic().Get(TrafficData::Packets);
    return packets;
}

// The pool holds conversations of its own that read as the other's, in the same order.
void ExpectSameConversations(const Traffic& mine, const Traffic& theirs) {
    ASSERT_EQ(mine.GetCount(), theirs.GetCount());
    for (int i = 0; i < theirs.GetCount(); ++i) {
        const auto& one = static_cast<const Conversation&>(*mine.GetList()[size_t(i)]);
        const auto& other = static_cast<const Conversation&>(*theirs.GetList()[size_t(i)]);
        EXPECT_EQ(one.GetTuple(), other.GetTuple());
        EXPECT_EQ(one.m_Kind, other.m_Kind);
        EXPECT_EQ(one.GetTraffic().GetKind(), other.GetTraffic().GetKind());
        EXPECT_EQ(one.GetTraffic().m_Counters, other.GetTraffic().m_Counters);
        EXPECT_EQ(one.GetTraffic().m_FirstTime, other.GetTraffic().m_FirstTime);
        EXPECT_EQ(one.GetTraffic().m_LastTime, other.GetTraffic().m_LastTime);
        EXPECT_EQ(one.GetFirstTime(), other.GetFirstTime());
        EXPECT_EQ(one.GetLastTime(), other.GetLastTime());
        EXPECT_EQ(one.GetOwner(), &mine);
    }
}

struct Seen {
    int frames = 0;
    std::vector<std::string> conversations;
    int initialized = 0;
    int failAfter = -1;
};

// An action that records what reaches it; its destination selection (if any) decides what it
// watches, or every tuple without one.
class Recorder : public MonitorAction {
public:
    Recorder(int32_t source, int32_t target, int32_t dataType, const char* destination, Seen& seen)
        : MonitorAction(&seen, source, SCOPE_TUPLES, target, dataType, TimeSpan(60, Unit::Seconds), 0),
          m_Seen(seen) {
        if (destination) {
            IpAddress ip(destination, true);
            AddSelection(std::make_unique<Tuple>(ip, KEY_Destination, true));
        }
    }

    bool Matches(const Tuple& tuple) const override {
        return m_Criteria.GetSelections().IsEmpty() || MonitorAction::Matches(tuple);
    }
    void OnData(const FrameView&, const Conversation&) override { ++m_Seen.frames; }
    void OnConversation(const Conversation& conversation) override {
        if (m_Seen.failAfter == int(m_Seen.conversations.size())) throw std::bad_alloc();
        const Tuple& tuple = *conversation.GetTuple();
        m_Seen.conversations.push_back(tuple.GetSource()->GetIp().GetText() + " > " +
                                       tuple.GetDestination()->GetIp().GetText() + " " +
                                       std::to_string(conversation.GetTraffic().Get(TrafficData::Packets)));
    }
    bool SendUpdate() override { return true; }
    bool SendInitialize() override {
        ++m_Seen.initialized;
        return true;
    }
    std::unique_ptr<MonitorAction> Clone(std::size_t) const override { return nullptr; }
    std::unique_ptr<MonitorActionElement> CreateElement(const MonitorActionElement&) const override {
        return nullptr;
    }

private:
    Seen& m_Seen;
};

// Frames counted by the data set, and how many the adapters delivered.
class CountingSink : public PacketSink {
public:
    explicit CountingSink(ActiveDataSet& data) : m_Data(data) {}
    bool AddPacket(Packet& packet) override {
        ++frames;
        return m_Data.AddPacket(packet);
    }
    int frames = 0;

private:
    ActiveDataSet& m_Data;
};

class LiveCountingTest : public ::testing::Test {
protected:
    Environment& Live() { return *TheMonitorGlobals().m_Environment; }
    MonitorActionPool& Trends() { return TheMonitorGlobals().m_Pools.Trends(); }
    void Count(const char* source, const char* destination, int frames = 1) {
        const test::FakeFrame frame =
            test::IpFrame("00:00:00:00:00:01", source, "00:00:00:00:00:02", destination);
        for (int i = 0; i < frames; ++i)
            data.AddPacket(frame);
    }
    Recorder& Install(int32_t source, int32_t target, int32_t dataType, const char* destination) {
        auto action = std::make_unique<Recorder>(source, target, dataType, destination, seen);
        Recorder& installed = *action;
        EXPECT_TRUE(Trends().Add(std::move(action)));
        return installed;
    }

    EngineTestClock clock;
    ScopedEngineGlobals engine;
    ActiveDataSet data{TimeSpan(8, Unit::Hours), TimeSpan(), TimeSpan(), LiveTrafficFactory(Live())};
    Seen seen;
};

TEST_F(LiveCountingTest, EveryFrameOfTheAdaptersIsLearnedCountedAndHandedToItsActions) {
    const std::string file = vq::test::TestPath("VQ_CAPTURES_DIR") + "/tcpdump-tests/mptcp-v0.pcap";
    SetMachineAdapterList(std::vector<std::string>{"\\Device\\replay:" + file + "?speed=100000000"});
    {
        CountingSink sink(data);
        MonitorAdapters adapters(Monitor::kEventSlots, nullptr);
        adapters.SetPacketSink(&sink);
        Live().SetAdapters(*adapters.GetAdapterList());
        Install(SOURCE_LIVE, TARGET_CURRENT, DATA_PERIODIC, nullptr);

        ASSERT_TRUE(adapters.GetSet().Start({}));
        std::vector<Event*> events;
        std::vector<int32_t> slots;
        adapters.CollectWaitSlots(events, slots);
        while (!adapters.GetSet().IsReplayFinished() || sink.frames < 264) {
            const WaitResult result = MessageQueue::Current().Wait(events, 2000);
            ASSERT_EQ(result.kind, WaitResult::Kind::Event);
            adapters.ServiceSlot(slots[result.index]);
        }
        adapters.GetSet().Stop({});

        EXPECT_EQ(sink.frames, 264);
        EXPECT_EQ(seen.frames, 264);
        EXPECT_EQ(PacketsIn(data.GetLatest()), 264);
        EXPECT_EQ(PacketsIn(*data.GetCurrent()), 0);
        EXPECT_GE(Live().GetHostTable().GetCount(), 2);
        EXPECT_GE(Live().GetTuplePool().GetCount(), 1);

        data.Tick(Timestamp::Now());
        EXPECT_EQ(PacketsIn(data.GetLatest()), 0);
        EXPECT_EQ(PacketsIn(*data.GetCurrent()), 264);
        EXPECT_EQ(PacketsIn(data.GetTotal()), 264);
        EXPECT_EQ(PacketsIn(data.GetLastSample()), 264);
    }
    SetMachineAdapterList(std::nullopt);
}

// The tick hands the running step's conversations to the last sample instead of copying them; the
// last sample must read exactly as a copy would, and the next step must start from nothing.
TEST_F(LiveCountingTest, TheLastSampleReadsAsACopyOfTheRunningStep) {
    for (const char* sources : {"10.0.0.7 10.0.0.8", "10.0.0.8"}) {
        SCOPED_TRACE(sources);
        for (const char* source : {"10.0.0.7", "10.0.0.8"})
            if (std::string(sources).find(source) != std::string::npos) Count(source, "10.0.0.1", 2);
        Traffic copy(1);
        copy.CopyFrom(*data.GetLatest().GetTraffic()->GetConversations());

        data.Tick(Timestamp::Now());
        ExpectSameConversations(*data.GetLastSample().GetTraffic()->GetConversations(), copy);
        EXPECT_EQ(data.GetLatest().GetTraffic()->GetConversations()->GetCount(), 0);
    }
    EXPECT_EQ(PacketsIn(data.GetTotal()), 6);
}

// A closed interval keeps its counters packed: read in place they are the ones it closed with, asked
// for whole they come back as they were, and whatever changes the interval afterwards starts from
// them.
TEST_F(LiveCountingTest, AClosedIntervalReadsAsItClosedWhetherPackedOrNot) {
    Count("10.0.0.7", "10.0.0.1", 3);
    Count("10.0.0.8", "10.0.0.1", 2);
    data.Tick(Timestamp::Now());
    Traffic closedWith(1);
    closedWith.CopyFrom(*data.GetCurrent()->GetTraffic()->GetConversations());
    data.AdvanceInterval();
    IntervalData& closed = *data.GetFromCurrent(-1);

    std::vector<std::string> visited;
    closed.GetTraffic()->ForEachConversation([&](const Tuple* tuple, const TrafficCounters& counts) {
        visited.push_back(tuple->GetSource()->GetIp().GetText() + " " +
                          std::to_string(counts.Get(TrafficData::Packets)));
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"10.0.0.7 3", "10.0.0.8 2"}));
    ExpectSameConversations(*closed.GetTraffic()->GetConversations(), closedWith);

    closed.Seal();
    closed.Add(data.GetLastSample());
    EXPECT_EQ(PacketsIn(closed), 10);
    EXPECT_EQ(closed.GetTraffic()->GetConversations()->GetCount(), 2);

    closed.Seal();
    closed.RestartClear();
    EXPECT_EQ(PacketsIn(closed), 0);
    Count("10.0.0.9", "10.0.0.1");
    data.Tick(Timestamp::Now());
    closed.Add(data.GetLastSample());
    EXPECT_EQ(PacketsIn(closed), 1);
}

// A closing interval hands the room its packed conversations leave to the interval opening: that one
// starts empty and fills from the ticks after it, and every closed one still reads what it closed with.
TEST_F(LiveCountingTest, EachOpenedIntervalStartsEmptyAndEachClosedOneKeepsItsCounters) {
    const int frames[] = {3, 1, 4};
    for (const int n : frames) {
        Count("10.0.0.7", "10.0.0.1", n);
        Count("10.0.0.8", "10.0.0.1");
        data.Tick(Timestamp::Now());
        data.AdvanceInterval();
        EXPECT_EQ(data.GetCurrent()->GetTraffic()->GetConversations()->GetCount(), 0);
    }
    Count("10.0.0.9", "10.0.0.1", 2);
    data.Tick(Timestamp::Now());
    EXPECT_EQ(PacketsIn(*data.GetCurrent()), 2);
    for (int back = 1; back <= 3; ++back) {
        SCOPED_TRACE(back);
        EXPECT_EQ(PacketsIn(*data.GetFromCurrent(-back)), frames[3 - back] + 1);
        EXPECT_EQ(data.GetFromCurrent(-back)->GetTraffic()->GetConversations()->GetCount(), 2);
    }
}

// Each source's packets in a root, in the order of its conversations.
std::vector<std::pair<std::string, int64_t>> PacketsBySource(const DataRoot& root) {
    std::vector<std::pair<std::string, int64_t>> packets;
    root.GetTraffic()->ForEachConversation([&](const Tuple* tuple, const TrafficCounters& counts) {
        packets.emplace_back(tuple->GetSource()->GetIp().GetText(), counts.Get(TrafficData::Packets));
    });
    return packets;
}

// The interval and the totals hold what the steps counted, conversation by conversation in the
// order they first came: a conversation seen in one step only, one seen again after the interval it
// was in closed, and tuples gone with the model between two ticks, whose next frames make new ones.
TEST_F(LiveCountingTest, IntervalAndTotalHoldEveryStepAcrossClosesAndAModelReset) {
    enum Event { Step, Close, Reset };
    struct Case {
        Event event;
        std::vector<std::pair<const char*, int>> frames;
    };
    const Case cases[] = {
        {Step, {{"10.0.0.7", 2}, {"10.0.0.8", 1}}},
        {Step, {{"10.0.0.9", 1}, {"10.0.0.7", 1}}},
        {Close, {}},
        {Step, {{"10.0.0.8", 3}}},
        {Step, {{"10.0.0.7", 1}, {"10.0.0.8", 1}}},
        {Reset, {}},
        {Step, {{"10.0.0.8", 2}, {"10.0.0.7", 1}}},
        {Close, {}},
        {Step, {{"10.0.0.7", 1}}},
    };
    using Counts = std::vector<std::pair<std::string, int64_t>>;
    Counts interval, total;
    auto add = [](Counts& counts, const std::string& source, int frames) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == source; });
        if (it == counts.end()) it = counts.insert(counts.end(), {source, 0});
        it->second += frames;
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(c);
        switch (cases[c].event) {
        case Step:
            for (const auto& [source, frames] : cases[c].frames) {
                Count(source, "10.0.0.1", frames);
                add(interval, source, frames);
                add(total, source, frames);
            }
            data.Tick(Timestamp::Now());
            break;
        case Close:
            data.AdvanceInterval();
            interval.clear();
            break;
        case Reset:
            // As a restart of the monitor does it: the data set first, then the model and its tuples.
            data.Restart(ActiveDataSet::FLAG_TOTAL | ActiveDataSet::FLAG_LAST_SAMPLE | ActiveDataSet::FLAG_RING);
            Live().Reset();
            interval.clear();
            total.clear();
            break;
        }
        EXPECT_EQ(PacketsBySource(*data.GetCurrent()), interval);
        EXPECT_EQ(PacketsBySource(data.GetTotal()), total);
    }
}

// A step reaches the totals under the hosts as they stand at its tick. Once the second partner
// takes the first's addresses between two ticks, the second tuple's next step counts on the first
// tuple's conversation, listed before its own, while the step before stays on its own; adding the
// interval up only as it closes would put both steps on the first.
TEST_F(LiveCountingTest, EachStepReachesTheTotalsUnderTheHostsOfItsTick) {
    const test::FakeFrame frames[] = {
        test::IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 1000, 80),
        test::IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:03", "10.0.0.3", 1000, 80),
    };
    Tuple* first = Live().TupleForPacket(frames[0]);
    Tuple* second = Live().TupleForPacket(frames[1]);
    ASSERT_EQ(first->GetFields(), second->GetFields());
    // The steps count on the tuples themselves: learning the frame again after the change would
    // name the first tuple, which hides the order the totals take the steps in.
    Traffic& step = *data.GetLatest().GetTraffic()->GetConversations();
    step.AddPacket(frames[0], *first);
    step.AddPacket(frames[1], *second);
    data.Tick(Timestamp::Now());
    HostAddress& partner = *second->GetDestination();
    partner.SetMac(first->GetDestination()->GetMac(), HostAddress::AUTH);
    partner.SetIp(first->GetDestination()->GetIp(), HostAddress::AUTH);
    data.GetLatest().GetTraffic()->GetConversations()->AddPacket(frames[1], *second);
    data.Tick(Timestamp::Now());
    data.AdvanceInterval();

    const Traffic& total = *data.GetTotal().GetTraffic()->GetConversations();
    ASSERT_EQ(total.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& conversation = static_cast<const Conversation&>(*total.GetList()[size_t(i)]);
        EXPECT_EQ(conversation.GetTuple(), i == 0 ? first : second);
        EXPECT_EQ(conversation.GetTraffic().Get(TrafficData::Packets), i == 0 ? 2 : 1);
    }
}

TEST_F(LiveCountingTest, ACumulativeActionStartsFromItsTuplesConversationsAPeriodicOneEmpty) {
    Count("10.0.0.7", "10.0.0.1", 3);
    Count("10.0.0.8", "10.0.0.1", 2);
    Count("10.0.0.7", "10.0.0.2", 4);
    data.Tick(Timestamp::Now());
    Count("10.0.0.9", "10.0.0.1");

    struct Case {
        int32_t dataType;
        int32_t target;
        std::vector<std::string> conversations;
        int initialized;
    };
    const std::vector<std::string> both{"10.0.0.7 > 10.0.0.1 3", "10.0.0.8 > 10.0.0.1 2"};
    const Case cases[] = {
        {DATA_CUMULATIVE, TARGET_TOTAL, both, 1},  {DATA_CUMULATIVE, TARGET_CURRENT, both, 1},
        {DATA_CUMULATIVE, TARGET_LATEST, both, 1}, {DATA_PERIODIC, TARGET_TOTAL, {}, 1},
        {DATA_CUMULATIVE, TARGET_NONE, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        seen = Seen();
        Recorder& action = Install(SOURCE_LIVE, c.target, c.dataType, "10.0.0.1");
        action.Start(&data);
        EXPECT_EQ(seen.conversations, c.conversations);
        EXPECT_EQ(seen.initialized, c.initialized);
        Trends().Remove(action);
        delete &action;
    }
}

// A data set counted on a model of its own, as history data is.
class OtherModelSet : public DataSet {
public:
    explicit OtherModelSet(Environment& model)
        : DataSet(TimeSpan(), NULL_TIME, KIND_HISTORY, LiveTrafficFactory(model)) {}
    HistoryBuffer* GetRing() const override { return nullptr; }
};

TEST_F(LiveCountingTest, HistoryDataIsImportedInOneImportThatClosesOnFailureToo) {
    Environment other(1);
    OtherModelSet history(other);
    for (const char* source : {"10.0.0.7", "10.0.0.8"}) {
        const test::FakeFrame frame =
            test::IpFrame("00:00:00:00:00:03", source, "00:00:00:00:00:04", "10.0.0.1");
        for (int i = 0; i < 2; ++i)
            history.GetTotal().AddPacket(frame);
    }
    const test::FakeFrame elsewhere =
        test::IpFrame("00:00:00:00:00:03", "10.0.0.7", "00:00:00:00:00:04", "10.0.0.5");
    history.GetTotal().AddPacket(elsewhere);

    Recorder& action = Install(SOURCE_HISTORY, TARGET_TOTAL, DATA_CUMULATIVE, "10.0.0.1");
    EXPECT_TRUE(action.Start(&history));
    EXPECT_EQ(seen.conversations,
              (std::vector<std::string>{"10.0.0.7 > 10.0.0.1 2", "10.0.0.8 > 10.0.0.1 2"}));
    EXPECT_EQ(seen.initialized, 1);
    EXPECT_FALSE(Live().IsImportOpen());
    EXPECT_EQ(Live().GetTuplePool().GetCount(), 3) << "every conversation's tuple is imported";

    seen = Seen();
    seen.failAfter = 1;
    EXPECT_THROW(action.AttachDataSet(history), std::bad_alloc);
    EXPECT_FALSE(Live().IsImportOpen());
    EXPECT_EQ(seen.initialized, 0);
}

// A ring counted on a model of its own, as the history recorder rebuilds one.
class OtherModelRing : public DataSet {
public:
    explicit OtherModelRing(Environment& model)
        : DataSet(TimeSpan(5, Unit::Minutes), NULL_TIME, KIND_HISTORY, LiveTrafficFactory(model)),
          m_Ring(m_StartTime, TimeSpan(1, Unit::Hours), TimeSpan(5, Unit::Minutes), false,
                 LiveTrafficFactory(model)) {}
    HistoryBuffer* GetRing() const override { return &m_Ring; }

private:
    mutable HistoryBuffer m_Ring;
};

TEST_F(LiveCountingTest, ARingOfAnotherModelIsImportedUpToItsFirstSlotNeverFilled) {
    Environment other(1);
    OtherModelRing history(other);
    const char* sources[] = {"10.0.0.7", "10.0.0.8", "10.0.0.9"};
    for (int32_t slot = 0; slot < 3; ++slot) {
        IntervalData& interval = *history.GetSlot(slot);
        const test::FakeFrame frame =
            test::IpFrame("00:00:00:00:00:03", sources[slot], "00:00:00:00:00:04", "10.0.0.1");
        for (int32_t i = 0; i <= slot; ++i)
            interval.AddPacket(frame);
        if (slot < 2) interval.SetTime(Timestamp::Now());
    }
    data.ImportRing(history, Live());
    EXPECT_EQ(PacketsIn(*data.GetSlot(0)), 1);
    EXPECT_EQ(PacketsIn(*data.GetSlot(1)), 2);
    EXPECT_EQ(PacketsIn(*data.GetSlot(2)), 0);
    EXPECT_EQ(Live().GetTuplePool().GetCount(), 2);
    EXPECT_FALSE(Live().IsImportOpen());
}

} // namespace
} // namespace vq
