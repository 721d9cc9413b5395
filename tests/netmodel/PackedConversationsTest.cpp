#include "netmodel/PackedConversations.h"

#include "ModelFixtures.h"
#include "netmodel/Environment.h"
#include "netmodel/Traffic.h"
#include "netmodel/Tuple.h"
#include "runtime/EngineGlobals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace vq {
namespace {

using namespace test;

void ExpectSame(const Conversation& mine, const Conversation& theirs) {
    EXPECT_EQ(mine.GetTuple(), theirs.GetTuple());
    EXPECT_EQ(mine.m_Kind, theirs.m_Kind);
    EXPECT_EQ(mine.GetTraffic().GetKind(), theirs.GetTraffic().GetKind());
    EXPECT_EQ(mine.GetTraffic().m_Counters, theirs.GetTraffic().m_Counters);
    EXPECT_EQ(mine.GetTraffic().m_FirstTime, theirs.GetTraffic().m_FirstTime);
    EXPECT_EQ(mine.GetTraffic().m_LastTime, theirs.GetTraffic().m_LastTime);
    EXPECT_EQ(mine.GetFirstTime(), theirs.GetFirstTime());
    EXPECT_EQ(mine.GetLastTime(), theirs.GetLastTime());
}

class PackedConversationsTest : public ::testing::Test {
protected:
    // A conversation sharing a tuple of the model and counting one frame, which has not taken its
    // traffic's times.
    Conversation& Count(const char* source, uint8_t kind) {
        const auto frame = IpFrame("00:00:00:00:00:01", source, "00:00:00:00:00:02", "10.0.0.1");
        Conversation& conversation = *traffic.AddPacket(frame, *model.TupleForPacket(frame));
        conversation.m_Kind = kind;
        return conversation;
    }
    // A counted conversation that took the times of counters with the fields given, every counter
    // `counter` but the octets, which are `octets`.
    Conversation& Add(const char* source, uint8_t kind, Timestamp countsFirst, Timestamp countsLast, int64_t octets,
                      int64_t counter) {
        Conversation& conversation = Count(source, kind);
        uint32_t halves[TrafficData::HalfCount];
        for (int i = 0; i < TrafficData::CounterCount; ++i) {
            const auto value = uint64_t(i == TrafficData::Octets ? octets : counter);
            halves[2 * i] = uint32_t(value);
            halves[2 * i + 1] = uint32_t(value >> 32);
        }
        conversation.SetTraffic(TrafficData(halves, countsFirst, countsLast));
        return conversation;
    }

    ScopedEngineGlobals globals;
    Environment model{0};
    Traffic traffic{1};
};

TEST_F(PackedConversationsTest, EveryFieldComesBackExactlyInItsOrder) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
    const Timestamp noon(134'000'000'000'000'000);
    // Times before and after each other, at both ends of the clock; counters from nothing to either
    // end of 64 bits, wrapped ones below zero among them; a conversation that has not taken its
    // traffic's times yet among those that have.
    Add("10.0.0.2", 0, noon, Timestamp(noon.GetTicks() + 3'000'000'000), 1500, 1);
    ASSERT_EQ(Count("10.0.0.3", 1).GetFirstTime(), NULL_TIME);
    Add("10.0.0.4", 255, noon, Timestamp(noon.GetTicks() - 1), kMost, -1);
    ASSERT_EQ(Add("10.0.0.5", 7, NULL_TIME, MAX_TIME, kLeast, 1LL << 32).GetLastTime(), MAX_TIME);

    PackedConversations packed;
    ASSERT_TRUE(packed.Pack(traffic));
    EXPECT_EQ(packed.GetCount(), 4u);
    EXPECT_LT(packed.GetByteCount(), 4 * sizeof(Conversation));

    Traffic unpacked(1);
    packed.UnpackInto(unpacked);
    ASSERT_EQ(unpacked.GetCount(), traffic.GetCount());
    std::vector<const Tuple*> visited;
    packed.ForEach([&](const Tuple* tuple, const TrafficCounters& counts) {
        const auto& original = static_cast<const Conversation&>(*traffic.GetList()[visited.size()]);
        EXPECT_EQ(tuple, original.GetTuple());
        EXPECT_EQ(counts.m_Counters, original.GetTraffic().m_Counters);
        EXPECT_EQ(counts.m_FirstTime, original.GetTraffic().m_FirstTime);
        EXPECT_EQ(counts.m_LastTime, original.GetTraffic().m_LastTime);
        EXPECT_EQ(counts.GetKind(), original.GetTraffic().GetKind());
        visited.push_back(tuple);
    });
    EXPECT_EQ(visited.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ExpectSame(static_cast<const Conversation&>(*unpacked.GetList()[i]),
                   static_cast<const Conversation&>(*traffic.GetList()[i]));
        EXPECT_EQ(unpacked.GetList()[i]->GetOwner(), &unpacked);
    }
    // The conversations made again are found as the pool's own.
    const auto& first = static_cast<const Conversation&>(*traffic.GetList()[0]);
    bool created = true;
    EXPECT_EQ(unpacked.FindOrAdd(first, &created), unpacked.GetList()[0]);
    EXPECT_FALSE(created);

    packed.Clear();
    EXPECT_TRUE(packed.IsEmpty());
    EXPECT_EQ(packed.GetByteCount(), 0u);
}

// Records are written against the one before them: tuples listed against the order they were made
// in, and a pool with one conversation, come back as they went in.
TEST_F(PackedConversationsTest, TuplesListedInAnyOrderComeBack) {
    std::vector<FakeFrame> frames;
    std::vector<Tuple*> made;
    for (const char* source : {"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}) {
        frames.push_back(IpFrame("00:00:00:00:00:01", source, "00:00:00:00:00:02", "10.0.0.1"));
        made.push_back(model.TupleForPacket(frames.back()));
    }
    for (const std::vector<size_t>& order : {std::vector<size_t>{3, 1, 0, 2}, std::vector<size_t>{2}}) {
        Traffic listed(1);
        std::vector<const Tuple*> expected;
        for (const size_t index : order) {
            listed.AddPacket(frames[index], *made[index]);
            expected.push_back(made[index]);
        }
        PackedConversations packed;
        ASSERT_TRUE(packed.Pack(listed));
        std::vector<const Tuple*> visited;
        packed.ForEach([&](const Tuple* tuple, const TrafficCounters& counts) {
            visited.push_back(tuple);
            EXPECT_EQ(counts.Get(TrafficData::Packets), 1);
        });
        EXPECT_EQ(visited, expected);
    }
}

TEST_F(PackedConversationsTest, AConversationOwningItsTupleIsNotPacked) {
    const Timestamp now(134'000'000'000'000'000);
    Conversation& shared = Add("10.0.0.2", 0, now, now, 60, 1);
    auto owning = std::make_unique<Conversation>(shared, DeepCopy);
    ASSERT_EQ(owning->GetTuple()->GetOwner(), owning.get());
    traffic.Add(owning.release());

    PackedConversations packed;
    EXPECT_FALSE(packed.Pack(traffic));
    EXPECT_TRUE(packed.IsEmpty());
    EXPECT_EQ(packed.GetByteCount(), 0u);
}

} // namespace
} // namespace vq
