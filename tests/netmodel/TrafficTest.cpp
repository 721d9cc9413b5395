#include "netmodel/Traffic.h"

#include "ModelFixtures.h"
#include "netmodel/Environment.h"
#include "netmodel/TrafficData.h"
#include "runtime/EngineGlobals.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vq {

class TAOPoolTestAccess {
public:
    static void SetNextOrder(TAOPool& pool, uint32_t order) { pool.m_NextOrder = order; }
    static size_t GroupRoom(const TAOPool& pool) { return pool.m_Groups.size(); }
};

namespace {

using namespace test;

TEST(TrafficDataTest, FrameLengthsLandInTheirBuckets) {
    struct Case {
        uint32_t length;
        TrafficData::Counter bucket;
    };
    const Case cases[] = {
        {0, TrafficData::Under64},           {63, TrafficData::Under64},
        {64, TrafficData::Size64},           {65, TrafficData::Size65To127},
        {127, TrafficData::Size65To127},     {128, TrafficData::Size128To255},
        {255, TrafficData::Size128To255},    {256, TrafficData::Size256To511},
        {511, TrafficData::Size256To511},    {512, TrafficData::Size512To1023},
        {1023, TrafficData::Size512To1023},  {1024, TrafficData::Size1024To1518},
        {1517, TrafficData::Size1024To1518}, {1518, TrafficData::SizeOver1518},
        {UINT32_MAX, TrafficData::SizeOver1518},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TrafficData data;
        FakeFrame frame;
        frame.SetFrameLength(c.length);
        data.AddPacket(frame, nullptr);
        for (int counter = TrafficData::Under64; counter < TrafficData::CounterCount; ++counter)
            EXPECT_EQ(data.Get(TrafficData::Counter(counter)), counter == c.bucket ? 1 : 0) << counter;
        EXPECT_EQ(data.Get(TrafficData::Octets), c.length);
    }
}

TEST(TrafficDataTest, CountingClearsErrorsMovesOnlyTheLastTime) {
    uint32_t halves[TrafficData::HalfCount] = {};
    halves[2 * TrafficData::Errors] = 5;
    TrafficData data(halves, MAX_TIME, NULL_TIME);
    ASSERT_EQ(data.Get(TrafficData::Errors), 5);
    FakeFrame frame;
    frame.SetTimeStamp(Timestamp(123456789));
    data.AddPacket(frame, nullptr);
    EXPECT_EQ(data.Get(TrafficData::Errors), 0);
    EXPECT_EQ(data.m_FirstTime, MAX_TIME);
    EXPECT_EQ(data.m_LastTime, Timestamp(123456789));
}

TEST(TrafficDataTest, AddingKeepsTimesWithinTheClockResolution) {
    TrafficData data;
    data.m_FirstTime = Timestamp(1'000'000'000);
    data.m_LastTime = Timestamp(2'000'000'000);
    data.Add(TrafficData());
    EXPECT_EQ(data.m_FirstTime, Timestamp(1'000'000'000));
    EXPECT_EQ(data.m_LastTime, Timestamp(2'000'000'000));

    TrafficData near;
    near.m_FirstTime = Timestamp(1'000'000'000 - uint64_t(ClockResolution()) / 2);
    data.Add(near);
    EXPECT_EQ(data.m_FirstTime, Timestamp(1'000'000'000));
    TrafficData earlier;
    earlier.m_FirstTime = Timestamp(1);
    data.Add(earlier);
    EXPECT_EQ(data.m_FirstTime, Timestamp(1));
}

TEST(TrafficDataTest, AddingSumsEachCounterWrappingIn64Bits) {
    TrafficData data, more;
    for (size_t i = 0; i < TrafficData::CounterCount; ++i) {
        data.m_Counters[i] = int64_t(i + 1);
        more.m_Counters[i] = int64_t(100 * (i + 1));
    }
    data.m_Counters[TrafficData::SizeOver1518] = INT64_MAX;
    data.Add(more);
    for (size_t i = 0; i < TrafficData::SizeOver1518; ++i)
        EXPECT_EQ(data.m_Counters[i], int64_t(101 * (i + 1))) << i;
    EXPECT_EQ(data.Get(TrafficData::SizeOver1518), INT64_MIN + 100 * TrafficData::CounterCount - 1);
}

TEST(TrafficDataTest, NegativeCountersExceptErrorsAreReported) {
    TrafficData data, more;
    more.m_Counters[TrafficData::Errors] = 1;
    data.Subtract(more);
    EXPECT_FALSE(data.HasNegativeCounter());
    more.m_Counters[TrafficData::SizeOver1518] = 1;
    data.Subtract(more);
    EXPECT_TRUE(data.HasNegativeCounter());
}

TEST(TrafficDataTest, MemberRowsCarryTheBucketLabels) {
    TrafficData data;
    FakeFrame frame;
    frame.SetFrameLength(1518);
    data.AddPacket(frame, nullptr);
    EXPECT_EQ(data.DescribeColumns(8, false),
              "Octets,Packets,<64,64,65-127,128-255,256-511,512-1023,1024-1518,>1518");
    EXPECT_EQ(data.DescribeMembers(9, 0, false), "1518,1,0,0,0,0,0,0,0,1");
}

// A conversation deletes a tuple only while it is its own copy: a shared one, or a copy handed to
// another owner since, stays.
TEST(ConversationTest, DeletesOnlyTheTupleItCopiedAndStillOwns) {
    ScopedEngineGlobals globals;
    Environment model{0};
    Tuple* shared =
        model.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    const Conversation original(shared);
    EXPECT_FALSE(original.OwnsTuple());

    Conversation copy(original, DeepCopy);
    ASSERT_NE(copy.GetTuple(), shared);
    EXPECT_TRUE(copy.OwnsTuple());

    std::unique_ptr<Tuple> handed(copy.GetTuple());
    handed->SetOwner(&model);
    EXPECT_FALSE(copy.OwnsTuple());
    copy.SetFrom(original, PointerAssignment);
    EXPECT_EQ(copy.GetTuple(), shared);
    EXPECT_FALSE(copy.OwnsTuple());
    EXPECT_EQ(handed->GetOwner(), &model);
}

// A pool ranks its list in 32 bits; ranks that run out are given again in list order, so positions
// and the first of equal conversations stay as the list has them.
TEST(TrafficPoolRanksTest, ListingPastTheLastRankKeepsTheListOrder) {
    ScopedEngineGlobals globals;
    Environment model{0};
    Tuple* one = model.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    Tuple* two = model.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.3", "00:00:00:00:00:02", "10.0.0.4"));
    Traffic pool(1);
    std::vector<Conversation*> listed;
    auto add = [&](Tuple* tuple) {
        listed.push_back(new Conversation(tuple));
        ASSERT_TRUE(pool.Add(listed.back()));
    };
    add(one);
    add(two);
    ASSERT_TRUE(pool.Remove(listed[0]));
    listed.erase(listed.begin());
    TAOPoolTestAccess::SetNextOrder(pool, std::numeric_limits<uint32_t>::max() - 1);
    for (Tuple* tuple : {one, two, one})
        add(tuple);

    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(pool.IndexOf(listed[i]), int(i)) << i;
    // Two conversations of each tuple, one listed on either side of the new ranks.
    EXPECT_EQ(pool.FindEqual(*listed[1]), listed[1]);
    EXPECT_EQ(pool.FindEqual(*listed[0]), listed[0]);
}

// With the model's hosts as reference (as the live counters have it) a pool that frames are counted
// in leaves its finder unfiled until somebody needs it; without one it files every conversation.
class TrafficPoolTest : public ::testing::TestWithParam<bool> {
protected:
    TrafficPoolTest() {
        if (GetParam()) traffic.SetHostReference(&model.GetHostTable().GetEqualityIndex());
    }

    ScopedEngineGlobals globals;
    Environment model{0};
    Traffic traffic{1};
};

INSTANTIATE_TEST_SUITE_P(Filing, TrafficPoolTest, ::testing::Bool());

TEST_P(TrafficPoolTest, OneConversationPerTupleAndNoSecondFiling) {
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    Tuple* tuple = model.TupleForPacket(frame);
    Conversation* first = traffic.AddPacket(frame, *tuple);
    Conversation* second = traffic.AddPacket(frame, *tuple);
    EXPECT_EQ(first, second);
    EXPECT_EQ(traffic.GetCount(), 1);
    EXPECT_EQ(first->GetTraffic().Get(TrafficData::Packets), 2);
    EXPECT_EQ(traffic.GetIndex(TAOPool::SessionProtocolIndex).FindList(*tuple)->GetCount(), 1);
    EXPECT_EQ(first->GetTuple(), tuple);
}

TEST_P(TrafficPoolTest, MergingSharesTuplesAndAddsCounters) {
    const auto a = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    const auto b = IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1");
    traffic.AddPacket(a, *model.TupleForPacket(a));
    traffic.AddPacket(b, *model.TupleForPacket(b));
    Traffic merged(2);
    merged.Merge(traffic);
    ASSERT_EQ(merged.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(merged.GetList()[size_t(i)]->GetTuple(), traffic.GetList()[size_t(i)]->GetTuple());
        EXPECT_NE(merged.GetList()[size_t(i)], traffic.GetList()[size_t(i)]);
    }
    merged.Merge(traffic);
    size_t position = 0;
    while (Conversation* conversation = merged.GetNextConversation(position))
        EXPECT_EQ(conversation->GetTraffic().Get(TrafficData::Packets), 2);

    Traffic copied(3);
    copied.CopyFrom(merged);
    EXPECT_EQ(copied.GetCount(), 2);
    EXPECT_EQ(copied.GetList()[0]->GetTuple(), merged.GetList()[0]->GetTuple());
}

// Merges keep each conversation's answer for the next merge: a removal in between must not leave
// one pointing at a conversation that is gone, nor at one that no longer answers first.
TEST_P(TrafficPoolTest, MergesAfterARemovalLandWhereASearchWould) {
    const auto a = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    const auto b = IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1");
    Tuple* first = model.TupleForPacket(a);
    traffic.AddPacket(a, *first);
    traffic.AddPacket(b, *model.TupleForPacket(b));
    Traffic merged(2);
    merged.Merge(traffic);
    auto* earliest = static_cast<Conversation*>(merged.GetList()[0]);
    auto* other = static_cast<Conversation*>(merged.GetList()[1]);
    auto* later = new Conversation(first);
    merged.Add(later);
    auto packets = [](const Conversation* conversation) {
        return conversation->GetTraffic().Get(TrafficData::Packets);
    };

    ASSERT_TRUE(merged.Remove(earliest));
    merged.Merge(traffic);
    EXPECT_EQ(merged.GetCount(), 2);
    EXPECT_EQ(packets(later), 1);
    EXPECT_EQ(packets(other), 2);

    ASSERT_TRUE(merged.Remove(later));
    merged.Merge(traffic);
    ASSERT_EQ(merged.GetCount(), 2);
    EXPECT_EQ(merged.GetList()[0], other);
    EXPECT_EQ(packets(other), 3);
    EXPECT_EQ(merged.GetList()[1]->GetTuple(), first);
    EXPECT_EQ(packets(static_cast<Conversation*>(merged.GetList()[1])), 1);
}

TEST_P(TrafficPoolTest, RemovalsLeaveEveryOtherConversationFindable) {
    const auto a = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    const auto b = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:03", "10.0.0.3");
    Tuple* first = model.TupleForPacket(a);
    Tuple* second = model.TupleForPacket(b);
    Conversation* earliest = traffic.AddPacket(a, *first);
    // A pool may hold two conversations of one tuple: the later one answers once the earlier goes.
    auto* later = new Conversation(first);
    traffic.Add(later);
    Conversation* other = traffic.AddPacket(b, *second);
    const Conversation key(first);
    bool created = true;

    ASSERT_TRUE(traffic.Remove(earliest));
    EXPECT_EQ(traffic.FindOrAdd(key, &created), later);
    EXPECT_FALSE(created);
    ASSERT_TRUE(traffic.Remove(later));
    EXPECT_EQ(traffic.AddPacket(b, *second), other);
    Conversation* remade = traffic.FindOrAdd(key, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(traffic.AddPacket(a, *first), remade);

    ASSERT_TRUE(traffic.Remove(other));
    Conversation* again = traffic.AddPacket(b, *second);
    EXPECT_NE(again, remade);
    EXPECT_EQ(traffic.GetCount(), 2);
    EXPECT_EQ(again->GetTraffic().Get(TrafficData::Packets), 1);
}

// A pool whose answer token the tests read, to see which answers its conversations' tuples keep.
class ProbedTraffic : public Traffic {
public:
    using Traffic::Traffic;
    // What a merge of the tuple's conversation into this pool would take without a search.
    TAO* Kept(const Tuple& tuple) const {
        TAO* kept = tuple.Recall(GetOwnAnswerToken());
        return kept != nullptr ? kept : tuple.Recall(GetAnswerToken());
    }
};

// Every conversation of a pool, in list order: the tuple it shares and its counters and times.
std::vector<std::vector<int64_t>> Contents(const Traffic& pool, const std::vector<Tuple*>& tuples) {
    std::vector<std::vector<int64_t>> rows;
    size_t position = 0;
    while (const Conversation* conversation = pool.GetNextConversation(position)) {
        const auto tuple = std::find(tuples.begin(), tuples.end(), conversation->GetTuple());
        const TrafficCounters& traffic = conversation->GetTraffic();
        auto& row = rows.emplace_back(1, int64_t(tuple - tuples.begin()));
        row.insert(row.end(), traffic.m_Counters.begin(), traffic.m_Counters.end());
        row.push_back(int64_t(traffic.m_FirstTime.GetTicks()));
        row.push_back(int64_t(traffic.m_LastTime.GetTicks()));
    }
    return rows;
}

// What merges leave in their targets: every conversation (the tuple it shares, as its place among
// the tuples of the run, then its counters and times) and every tuple's answer in every target.
struct MergeOutcome {
    std::vector<std::vector<std::vector<int64_t>>> pools;
    std::vector<int> answers;
    bool operator==(const MergeOutcome&) const = default;
};

// Three steps merged into an interval and a total, in one walk or in two merges. The tuple without
// a destination fully matches the conversation of e in the total and is new to the interval; c is
// new to both; d is new to the interval only.
MergeOutcome MergeSteps(bool oneWalk) {
    Environment model{0};
    const FakeFrame frames[] = {
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 1000, 80),
        IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1", 80, 1000),
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:03", "10.0.0.3", 1000, 80),
        IpFrame("00:00:00:00:00:03", "10.0.0.3", "00:00:00:00:00:01", "10.0.0.1", 80, 1000),
        IpFrame("00:00:00:00:00:03", "10.0.0.3", "00:00:00:00:00:02", "10.0.0.2"),
    };
    std::vector<Tuple*> tuples;
    for (const FakeFrame& frame : frames)
        tuples.push_back(model.TupleForPacket(frame));
    Tuple noDestination(tuples[4]->GetSource(), nullptr, tuples[4]->GetFields(), 1);
    tuples.push_back(&noDestination);
    enum { a, b, c, d, e, none };

    ProbedTraffic interval(1), total(0);
    for (Traffic* pool : {&interval, &total})
        pool->SetHostReference(&model.GetHostTable().GetEqualityIndex());
    uint64_t time = 1'000'000'000;
    auto step = [&](std::initializer_list<int> counted) {
        auto traffic = std::make_unique<Traffic>(1);
        traffic->SetHostReference(&model.GetHostTable().GetEqualityIndex());
        for (int i : counted) {
            FakeFrame frame = frames[i == none ? e : i];
            frame.SetTimeStamp(Timestamp(time += 10'000'000));
            frame.SetFrameLength(uint32_t(60 + 97 * (time / 10'000'000 % 13)));
            traffic->AddPacket(frame, *tuples[size_t(i)]);
        }
        return traffic;
    };
    auto merge = [&](const Traffic& source) {
        if (oneWalk) {
            source.MergeInto({&interval, &total});
        } else {
            interval.Merge(source);
            total.Merge(source);
        }
    };
    merge(*step({a, b}));
    total.Merge(*step({d, e, e}));
    merge(*step({a, b, c, d, none, a}));
    merge(*step({d, c, none, b}));

    MergeOutcome outcome;
    for (const ProbedTraffic* pool : {&interval, &total}) {
        outcome.pools.push_back(Contents(*pool, tuples));
        for (const Tuple* tuple : tuples)
            outcome.answers.push_back(pool->IndexOf(pool->Kept(*tuple)));
    }
    return outcome;
}

// A merge keeps the conversation of a tuple as its answer past changes among the hosts that only
// narrow who equals whom, and searches again after one that widens it: once the second partner
// takes the first's addresses, the first partner's conversation, listed before, is the match of
// the second's tuple too.
TEST(TrafficMergeTest, KeptAnswersLastUntilAHostWidens) {
    ScopedEngineGlobals globals;
    Environment model{0};
    const FakeFrame frames[] = {
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 1000, 80),
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:03", "10.0.0.3", 1000, 80),
    };
    Tuple* first = model.TupleForPacket(frames[0]);
    Tuple* second = model.TupleForPacket(frames[1]);
    ASSERT_EQ(first->GetFields(), second->GetFields());
    ProbedTraffic total(0);
    total.SetHostReference(&model.GetHostTable().GetEqualityIndex());
    auto mergeSecond = [&] {
        Traffic step(1);
        step.SetHostReference(&model.GetHostTable().GetEqualityIndex());
        step.AddPacket(frames[1], *second);
        total.Merge(step);
    };
    {
        Traffic step(1);
        step.SetHostReference(&model.GetHostTable().GetEqualityIndex());
        step.AddPacket(frames[0], *first);
        step.AddPacket(frames[1], *second);
        total.Merge(step);
    }
    ASSERT_EQ(total.GetCount(), 2);
    EXPECT_EQ(total.IndexOf(total.Kept(*second)), 1);

    HostAddress& partner = *second->GetDestination();
    const auto packetsOf = [&total](int index) {
        return static_cast<const Conversation*>(total.GetList()[size_t(index)])
            ->GetTraffic()
            .m_Counters[TrafficData::Packets];
    };
    // Gaining an IPX address narrows.
    partner.SetIpx(
        *model.FindOrAddIpxAddress(std::array<uint8_t, 10>{0, 0, 0, 1, 0, 0, 0, 0, 0, 3}.data(), false),
        HostAddress::AUTH);
    EXPECT_EQ(total.IndexOf(total.Kept(*second)), 1);
    mergeSecond();
    EXPECT_EQ(packetsOf(1), 2);

    // Taking the first partner's MAC widens: the search now finds the first conversation.
    partner.SetMac(first->GetDestination()->GetMac(), HostAddress::AUTH);
    partner.SetIp(first->GetDestination()->GetIp(), HostAddress::AUTH);
    EXPECT_EQ(total.Kept(*second), nullptr);
    mergeSecond();
    EXPECT_EQ(packetsOf(0), 2);
    EXPECT_EQ(packetsOf(1), 2);
}

TEST(TrafficMergeTest, OneWalkIntoTwoPoolsEndsAsTwoMerges) {
    ScopedEngineGlobals globals;
    const MergeOutcome twoMerges = MergeSteps(false);
    // The interval: a, b, then c, d and the tuple without a destination; the total: a, b, d, e,
    // then c, with the tuple without a destination counted on e.
    ASSERT_EQ(twoMerges.pools.size(), 2u);
    EXPECT_EQ(twoMerges.pools[0].size(), 5u);
    EXPECT_EQ(twoMerges.pools[1].size(), 5u);
    EXPECT_EQ(twoMerges.pools[1][3][1 + TrafficData::Packets], 4);
    EXPECT_EQ(twoMerges, MergeSteps(true));
}

// Six partners of one host with the same fields, which overflow a group of one source and one set
// of fields, then twenty hosts more, each with one partner, which make a pool's tables grow.
std::vector<FakeFrame> GroupingFrames() {
    std::vector<FakeFrame> frames;
    for (const char* partner : {"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6", "10.0.0.7"})
        frames.push_back(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", partner, 1000, 80));
    for (int host = 0; host < 20; ++host) {
        const std::string other = "10.0.1." + std::to_string(host + 1);
        frames.push_back(IpFrame("00:00:00:00:00:03", other.c_str(), "00:00:00:00:00:02", "10.0.0.2", 1000, 80));
    }
    return frames;
}

std::vector<Tuple*> TuplesOf(Environment& model, const std::vector<FakeFrame>& frames) {
    std::vector<Tuple*> tuples;
    for (const FakeFrame& frame : frames)
        tuples.push_back(model.TupleForPacket(frame));
    return tuples;
}

// Where each frame lands, as positions in the pool's list.
std::vector<int> Landings(Traffic& traffic, const std::vector<std::pair<const FakeFrame*, Tuple*>>& frames) {
    std::vector<int> landings;
    for (const auto& [frame, tuple] : frames)
        landings.push_back(traffic.IndexOf(traffic.AddPacket(*frame, *tuple)));
    return landings;
}

TEST(TrafficCountingTest, UnfiledFinderGivesTheFindersAnswers) {
    ScopedEngineGlobals globals;
    Environment model{0};
    // The stray tuples below fully match a model tuple (a missing destination, an equal copy of
    // one) without being it.
    const std::vector<FakeFrame> frames = GroupingFrames();
    const std::vector<Tuple*> tuples = TuplesOf(model, frames);
    Tuple& first = *tuples[0];
    Tuple noDestination(first.GetSource(), nullptr, first.GetFields(), 1);
    // The tuple owns the copy, which nobody else does.
    Tuple copiedDestination(first.GetSource(), new HostAddress(*tuples[1]->GetDestination(), 2),
                            first.GetFields(), 1);

    std::vector<std::vector<std::pair<const FakeFrame*, Tuple*>>> cases = {
        {{&frames[0], tuples[0]}, {&frames[1], tuples[1]}, {&frames[0], tuples[0]}},
        {{&frames[0], tuples[0]}, {&frames[1], tuples[1]}, {&frames[2], tuples[2]}, {&frames[3], tuples[3]},
         {&frames[4], tuples[4]}, {&frames[5], tuples[5]}, {&frames[2], tuples[2]}, {&frames[5], tuples[5]}},
        {{&frames[1], &copiedDestination}, {&frames[1], tuples[1]}, {&frames[0], tuples[0]}},
        {{&frames[0], &noDestination}, {&frames[1], tuples[1]}, {&frames[0], &noDestination}},
    };
    // The stray tuples' conversations still answer for the partner they match once the tables
    // have grown past their first room.
    cases.push_back({{&frames[0], &noDestination}, {&frames[1], &copiedDestination}});
    for (size_t other = 6; other < frames.size(); ++other)
        cases.back().push_back({&frames[other], tuples[other]});
    cases.back().push_back({&frames[1], tuples[1]});
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        Traffic filed(1);
        Traffic unfiled(1);
        unfiled.SetHostReference(&model.GetHostTable().GetEqualityIndex());
        EXPECT_EQ(Landings(unfiled, cases[c]), Landings(filed, cases[c]));
        // Searches that need the finder file it first.
        for (Tuple* tuple : tuples) {
            const Conversation key(tuple);
            EXPECT_EQ(filed.IndexOf(filed.FindEqual(key)), unfiled.IndexOf(unfiled.FindEqual(key)));
            EXPECT_EQ(filed.IndexOf(filed.FindSimilar(*tuple, true)),
                      unfiled.IndexOf(unfiled.FindSimilar(*tuple, true)));
        }
        // And the pool counts on as filed.
        EXPECT_EQ(Landings(unfiled, cases[c]), Landings(filed, cases[c]));
    }
}

// An interval opened empty files the conversations its merges make by groups, as a running step
// does; it must end every merge as a pool filing its finder would, through a group's overflow, its
// tables' growth and tuples that match a model tuple without being it.
TEST(TrafficMergeTest, AnEmptiedPoolMergedIntoEndsAsOneFilingItsFinder) {
    ScopedEngineGlobals globals;
    Environment model{0};
    const std::vector<FakeFrame> frames = GroupingFrames();
    std::vector<Tuple*> tuples = TuplesOf(model, frames);
    Tuple noDestination(tuples[0]->GetSource(), nullptr, tuples[0]->GetFields(), 1);
    Tuple copiedDestination(tuples[0]->GetSource(), new HostAddress(*tuples[1]->GetDestination(), 2),
                            tuples[0]->GetFields(), 1);
    tuples.push_back(&noDestination);
    tuples.push_back(&copiedDestination);
    const int none = int(frames.size()), copied = none + 1;
    auto frameOf = [&](int i) -> const FakeFrame& { return frames[size_t(i == none ? 0 : i == copied ? 1 : i)]; };

    std::vector<int> grown;
    for (int other = 6; other < none; ++other)
        grown.push_back(other);
    grown.push_back(copied);
    // Each case is a run of steps merged in turn.
    const std::vector<std::vector<std::vector<int>>> cases = {
        {{0, 1}, {1, 0, 2}, {2}},
        {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}},
        {{copied, 1}, {1, 0}, {copied}},
        {{none, 1}, {0, none}, {1}},
        {{none, copied}, grown, {1, 0, none}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        Traffic filed(1);
        Traffic grouped(1);
        grouped.SetHostReference(&model.GetHostTable().GetEqualityIndex());
        for (const std::vector<int>& counted : cases[c]) {
            Traffic step(1);
            step.SetHostReference(&model.GetHostTable().GetEqualityIndex());
            for (int i : counted)
                step.AddPacket(frameOf(i), *tuples[size_t(i)]);
            filed.Merge(step);
            grouped.Merge(step);
            EXPECT_EQ(Contents(grouped, tuples), Contents(filed, tuples));
        }
        // Searches that need the finder file it first, and merges go on as filed.
        for (Tuple* tuple : tuples) {
            const Conversation key(tuple);
            EXPECT_EQ(grouped.IndexOf(grouped.FindEqual(key)), filed.IndexOf(filed.FindEqual(key)));
        }
        Traffic step(1);
        for (int i : cases[c].front())
            step.AddPacket(frameOf(i), *tuples[size_t(i)]);
        filed.Merge(step);
        grouped.Merge(step);
        EXPECT_EQ(Contents(grouped, tuples), Contents(filed, tuples));
    }
}

// A step pool that met thousands of tuples in one step and a handful in the next gives the room
// its groups grew to back, and counts on as a pool that never grew: through a group's overflow, the
// stray tuples that match a model tuple without being it, and a busy step again.
TEST(TrafficCountingTest, StepPoolsShrinkTheirGroupsAfterABusyStep) {
    ScopedEngineGlobals globals;
    Environment model{0};
    // Stations first, each its own group; then the grouping frames, whose first partners overflow
    // their group.
    std::vector<FakeFrame> frames;
    for (int host = 0; host < 4000; ++host) {
        const std::string station = "10.2." + std::to_string(host / 250) + "." + std::to_string(host % 250);
        frames.push_back(IpFrame("00:00:00:00:00:04", station.c_str(), "00:00:00:00:00:02", "10.0.0.2", 1000, 80));
    }
    const size_t quiet = frames.size();
    for (const FakeFrame& frame : GroupingFrames())
        frames.push_back(frame);
    std::vector<Tuple*> tuples = TuplesOf(model, frames);
    Tuple noDestination(tuples[quiet]->GetSource(), nullptr, tuples[quiet]->GetFields(), 1);
    auto count = [&](Traffic& pool, size_t from) {
        std::vector<int> landings;
        for (size_t i = from; i < frames.size(); ++i)
            landings.push_back(pool.IndexOf(pool.AddPacket(frames[i], *tuples[i])));
        landings.push_back(pool.IndexOf(pool.AddPacket(frames[quiet], noDestination)));
        return landings;
    };

    Traffic step(1);
    step.SetHostReference(&model.GetHostTable().GetEqualityIndex());
    count(step, 0);
    const size_t busyRoom = TAOPoolTestAccess::GroupRoom(step);
    ASSERT_GE(busyRoom, 4096u);
    step.Clear();
    count(step, quiet);
    step.Clear();
    EXPECT_LT(TAOPoolTestAccess::GroupRoom(step), busyRoom / 8);

    for (const size_t from : {quiet, size_t(0)}) {
        SCOPED_TRACE(from);
        Traffic fresh(1);
        fresh.SetHostReference(&model.GetHostTable().GetEqualityIndex());
        EXPECT_EQ(count(step, from), count(fresh, from));
        EXPECT_EQ(Contents(step, tuples), Contents(fresh, tuples));
        step.Clear();
    }
}

// Everything a conversation shows, beside its counters: kinds, times, tuple, owner and state.
std::vector<int64_t> Shown(const Conversation& conversation) {
    const TrafficCounters& traffic = conversation.GetTraffic();
    std::vector<int64_t> shown = {conversation.m_Kind,
                                  traffic.GetKind(),
                                  int64_t(traffic.m_FirstTime.GetTicks()),
                                  int64_t(traffic.m_LastTime.GetTicks()),
                                  int64_t(conversation.GetFirstTime().GetTicks()),
                                  int64_t(conversation.GetLastTime().GetTicks()),
                                  int64_t(reinterpret_cast<uintptr_t>(conversation.GetTuple())),
                                  conversation.OwnsTuple(),
                                  int64_t(reinterpret_cast<uintptr_t>(conversation.GetOwner())),
                                  conversation.GetObjectState()};
    shown.insert(shown.end(), traffic.m_Counters.begin(), traffic.m_Counters.end());
    return shown;
}

// A pool emptied on every tick gives the conversations it let go out again: each must read as the
// one a new pool would make, whatever it counted, owned or was settled as before.
TEST(TrafficCountingTest, ConversationsGivenOutAgainReadAsNewOnes) {
    ScopedEngineGlobals globals;
    Environment model{0};
    const FakeFrame frames[] = {
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"),
        IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1"),
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:03", "10.0.0.3"),
    };
    std::vector<Tuple*> tuples;
    for (const FakeFrame& frame : frames)
        tuples.push_back(model.TupleForPacket(frame));
    auto count = [&](Traffic& pool, std::initializer_list<int> counted) {
        for (int i : counted)
            pool.AddPacket(frames[i], *tuples[size_t(i)]);
    };
    auto expectAsNew = [](const Traffic& reused, const Traffic& fresh) {
        ASSERT_EQ(reused.GetCount(), fresh.GetCount());
        for (int i = 0; i < fresh.GetCount(); ++i) {
            std::vector<int64_t> mine = Shown(static_cast<const Conversation&>(*reused.GetList()[size_t(i)]));
            std::vector<int64_t> theirs = Shown(static_cast<const Conversation&>(*fresh.GetList()[size_t(i)]));
            // Each names its own pool.
            EXPECT_EQ(mine[8], int64_t(reinterpret_cast<uintptr_t>(&reused)));
            mine[8] = theirs[8];
            EXPECT_EQ(mine, theirs);
        }
    };

    Traffic step(1);
    count(step, {0, 1, 0});
    // Settled as a last sample is, and one of them turned into the owner of a copied tuple.
    step.SettleAsCopy();
    static_cast<Conversation*>(step.GetList()[1])->SetFrom(*static_cast<Conversation*>(step.GetList()[0]), DeepCopy);
    step.Clear();
    count(step, {2, 0, 2});
    Traffic fresh(1);
    count(fresh, {2, 0, 2});
    expectAsNew(step, fresh);

    Traffic copy(1);
    copy.CopyFrom(fresh);
    copy.SettleAsCopy();
    count(fresh, {1});
    copy.CopyFrom(fresh);
    Traffic freshCopy(1);
    freshCopy.CopyFrom(fresh);
    expectAsNew(copy, freshCopy);
}

// The tick settles the step in the walk that merges it: the step and both targets must end as
// settling the whole step first and merging it after leaves them, on a second step too, whose
// conversations the targets already hold.
TEST(TrafficMergeTest, SettlingInTheMergeWalkEndsAsSettlingFirst) {
    ScopedEngineGlobals globals;
    Environment model{0};
    const std::vector<FakeFrame> frames = GroupingFrames();
    const std::vector<Tuple*> tuples = TuplesOf(model, frames);
    auto shown = [](const Traffic& pool) {
        std::vector<std::vector<int64_t>> rows;
        size_t position = 0;
        while (const Conversation* conversation = pool.GetNextConversation(position)) {
            rows.push_back(Shown(*conversation));
            // Each names its own pool.
            rows.back()[8] = 0;
        }
        return rows;
    };
    std::vector<std::vector<std::vector<int64_t>>> ends[2];
    for (const bool inTheWalk : {false, true}) {
        Traffic interval(1), total(0);
        uint64_t time = 1'000'000'000;
        for (size_t stride : {1, 3}) {
            Traffic step(1);
            for (size_t i = 0; i < frames.size(); i += stride) {
                FakeFrame frame = frames[i];
                frame.SetTimeStamp(Timestamp(time += 10'000'000));
                step.AddPacket(frame, *tuples[i]);
            }
            if (inTheWalk) {
                step.SettleAndMergeInto({&interval, &total});
            } else {
                step.SettleAsCopy();
                step.MergeInto({&interval, &total});
            }
            ends[inTheWalk].push_back(shown(step));
        }
        ends[inTheWalk].push_back(shown(interval));
        ends[inTheWalk].push_back(shown(total));
    }
    ASSERT_EQ(ends[0].size(), 4u);
    EXPECT_EQ(ends[0][0].size(), frames.size());
    EXPECT_EQ(ends[0], ends[1]);
}


// A tick's walk answers most merges from what it recalled a few conversations ahead: every frame
// must still land on its own tuple's conversation in both targets, in steps longer than that reach,
// walked in any order, into a total that knows every tuple and an interval emptied between steps.
TEST(TrafficMergeTest, WalkedStepsAddUpAsCountingEveryFrameOnce) {
    ScopedEngineGlobals globals;
    Environment model{0};
    const std::vector<FakeFrame> frames = GroupingFrames();
    const std::vector<Tuple*> tuples = TuplesOf(model, frames);
    const auto& reference = model.GetHostTable().GetEqualityIndex();
    std::vector<size_t> forward(frames.size()), backward(frames.size()), everyThird;
    for (size_t i = 0; i < frames.size(); ++i) {
        forward[i] = i;
        backward[i] = frames.size() - 1 - i;
        if (i % 3 == 1) everyThird.push_back(i);
    }
    struct Step {
        const std::vector<size_t>* order;
        bool newInterval;
    };
    const Step steps[] = {{&forward, false}, {&backward, false}, {&everyThird, true}, {&backward, false}};

    Traffic interval(1), total(0), intervalCounted(1), totalCounted(1);
    for (Traffic* pool : {&interval, &total, &intervalCounted, &totalCounted})
        pool->SetHostReference(&reference);
    uint64_t time = 1'000'000'000;
    for (const Step& s : steps) {
        if (s.newInterval) {
            interval.Clear();
            intervalCounted.Clear();
        }
        Traffic step(1);
        step.SetHostReference(&reference);
        for (size_t i : *s.order) {
            FakeFrame frame = frames[i];
            frame.SetTimeStamp(Timestamp(time += 10'000'000));
            frame.SetFrameLength(uint32_t(60 + 97 * (time / 10'000'000 % 13)));
            for (Traffic* pool : {&step, &intervalCounted, &totalCounted})
                pool->AddPacket(frame, *tuples[i]);
        }
        step.SettleAndMergeInto({&interval, &total});
    }
    EXPECT_EQ(total.GetCount(), int(frames.size()));
    EXPECT_EQ(interval.GetCount(), int(frames.size()));
    EXPECT_EQ(Contents(total, tuples), Contents(totalCounted, tuples));
    EXPECT_EQ(Contents(interval, tuples), Contents(intervalCounted, tuples));
}

} // namespace
} // namespace vq
