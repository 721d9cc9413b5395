#include "FailingAllocations.h"
#include "ModelFixtures.h"
#include "netmodel/Environment.h"
#include "netmodel/HostEqualityIndex.h"
#include "netmodel/IntegrityText.h"
#include "netmodel/ModelFull.h"
#include "netmodel/Traffic.h"
#include "runtime/EngineGlobals.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vq {
namespace {

using namespace test;

constexpr const char* MacA = "00:a0:c9:00:00:0a";
constexpr const char* MacB = "00:a0:c9:00:00:0b";
constexpr const char* MacC = "00:a0:c9:00:00:0c";

// A model as the monitor runs it, with sinks that allocate as the real ones do.
struct Model {
    RecordingAnnouncements announcements;
    RecordingOffers offers;
    Environment environment{0, {&announcements, nullptr, &offers}};
    HostTable& hosts = environment.GetHostTable();
    TuplePool& tuples = environment.GetTuplePool();
};

// Runs `attempt(n)` with allocation n failing, for n = 0, 1, ... until an attempt no longer reaches
// the failing allocation; answers how many did. Each attempt builds its own fixture.
template <typename Attempt> int64_t ForEachFailingAllocation(Attempt attempt) {
    constexpr int64_t limit = 100'000;
    int64_t n = 0;
    while (n < limit && attempt(n))
        ++n;
    EXPECT_LT(n, limit) << "the attempts never stopped reaching a failure";
    return n;
}

class OutOfMemoryTest : public ::testing::Test {
protected:
    ScopedEngineGlobals globals;
};

// What a model holds, in order: the hosts, the tuples and the count of the rest.
std::vector<std::string> Contents(Environment& environment) {
    std::vector<std::string> rows;
    for (const HostAddress* host : environment.GetHostTable().GetHosts())
        rows.push_back(host->GetText(false));
    for (const TAO* tao : environment.GetTuplePool().GetList())
        rows.push_back(tao->GetTuple()->GetText(false));
    rows.push_back("interfaces " + std::to_string(environment.GetInterfaceTable().GetCount()));
    rows.push_back("sessions " + std::to_string(environment.GetTuplePool().GetReferenceSessions().GetCount()));
    return rows;
}

std::vector<std::string> Contents(Model& model) {
    return Contents(model.environment);
}

FakeFrame OnAdapter(FakeFrame frame, int adapter) {
    frame.SetAdapterNumber(adapter);
    return frame;
}

FakeFrame IpxFrame(const char* sourceMac, uint8_t sourceNode, const char* destinationMac, uint8_t destinationNode) {
    FakeFrame frame = MacFrame(sourceMac, destinationMac, 0x8137);
    frame.SetIpx(FrameView::Source, Ipx{0, 0, 0, 1, 0, 0, 0, 0, 0, sourceNode});
    frame.SetIpx(FrameView::Destination, Ipx{0, 0, 0, 1, 0, 0, 0, 0, 0, destinationNode});
    return frame;
}

// Every allocation of one frame's learning fails in turn. A failure that reaches the caller takes
// back exactly what the call appended (hosts, interface, tuple) and keeps what stored hosts learned;
// one inside the offering of a new tuple keeps the tuple. The model stays whole either way, and
// the frame coming again leaves it as if nothing had failed.
TEST_F(OutOfMemoryTest, FailedFrameUndoesWhatItAppendedAndKeepsMerges) {
    struct Case {
        const char* name;
        std::vector<FakeFrame> before;
        FakeFrame frame;
        bool merges;
    };
    const FakeFrame aToB = IpFrame(MacA, "10.0.0.1", MacB, "10.0.0.2", 4000, 80);
    const Case cases[] = {
        {"first frame", {}, aToB, false},
        // B, first seen as A's destination, turns source towards a new station on a new interface.
        {"new station beside a merge",
         {aToB},
         OnAdapter(IpFrame(MacB, "10.0.0.2", MacC, "10.0.0.3", 5000, 53), 1),
         true},
        {"second address behind a known MAC", {aToB}, IpFrame(MacA, "10.0.0.9", MacB, "10.0.0.2", 4001, 80),
         false},
        {"known address from a new MAC", {aToB}, IpFrame(MacC, "10.0.0.2", MacA, "10.0.0.1", 80, 4000),
         false},
        {"broadcast destination", {aToB}, IpFrame(MacC, "10.0.0.3", "ff:ff:ff:ff:ff:ff", "10.0.0.255"),
         false},
        {"IPX stations", {IpxFrame(MacA, 1, MacB, 2)}, IpxFrame(MacB, 2, MacC, 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model reference;
        for (const FakeFrame& frame : c.before)
            reference.environment.TupleForPacket(frame);
        reference.environment.TupleForPacket(c.frame);

        int mergesKept = 0;
        int offersFailed = 0;
        const int64_t failures = ForEachFailingAllocation([&](int64_t n) {
            SCOPED_TRACE(n);
            Model model;
            for (const FakeFrame& frame : c.before)
                model.environment.TupleForPacket(frame);
            const std::vector<HostAddress*> hostsBefore = model.hosts.GetHosts();
            const std::vector<TAO*> tuplesBefore = model.tuples.GetList();
            const std::vector<std::string> contentsBefore = Contents(model);
            const int interfacesBefore = model.environment.GetInterfaceTable().GetCount();

            bool reached = false;
            bool thrown = false;
            {
                FailingAllocations failing(n);
                try {
                    model.environment.TupleForPacket(c.frame);
                } catch (const std::bad_alloc&) {
                    thrown = true;
                }
                reached = failing.Failed();
            }
            if (!reached) return false;

            EXPECT_TRUE(model.environment.CheckIntegrity(0, true)) << IntegrityText();
            if (thrown) {
                EXPECT_EQ(model.hosts.GetHosts(), hostsBefore);
                EXPECT_EQ(model.tuples.GetList(), tuplesBefore);
                EXPECT_EQ(model.environment.GetInterfaceTable().GetCount(), interfacesBefore);
                if (Contents(model) != contentsBefore) ++mergesKept;
            } else {
                ++offersFailed;
                EXPECT_EQ(model.tuples.GetCount(), int(tuplesBefore.size()) + 1);
            }

            model.environment.TupleForPacket(c.frame);
            EXPECT_TRUE(model.environment.CheckIntegrity(0, true)) << IntegrityText();
            EXPECT_EQ(Contents(model), Contents(reference));
            return true;
        });
        EXPECT_GT(failures, 0);
        EXPECT_EQ(mergesKept > 0, c.merges);
        EXPECT_GT(offersFailed, 0);
    }
}

// The equality index watches its hosts: one that gains an address while memory runs out is still
// found by each of its addresses, and the change never fails for it, filed or held apart.
TEST_F(OutOfMemoryTest, HostThatGainsAnAddressStaysFindable) {
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "held apart" : "filed");
        MacAddress mac(MacA, false);
        IpAddress ip("10.0.0.1", false);
        // Held elsewhere, so that the hosts do not take them over.
        mac.SetOwner(this);
        ip.SetOwner(this);
        HostAddress byMac(mac, HostAddress::AUTH, true), byIp(ip, HostAddress::AUTH, true);
        MacAddress peerMac(MacB, false);
        HostAddress peer(peerMac, HostAddress::AUTH, true);
        // Equal to the host once it has its address, so that filing it again ties the two.
        HostAddress ipPeer(ip, HostAddress::AUTH, true);

        const int64_t failures = ForEachFailingAllocation([&](int64_t n) {
            SCOPED_TRACE(n);
            HostAddress host(mac, HostAddress::AUTH, false);
            HostEqualityIndex index;
            index.Insert(peer, 0);
            if (apart) {
                // Filed before it, so that the host is still apart when it changes.
                index.Insert(ipPeer, 2);
                index.InsertApart(host, 1);
            } else {
                index.Insert(host, 1);
                index.Insert(ipPeer, 2);
            }
            bool reached = false;
            {
                FailingAllocations failing(n);
                EXPECT_NO_THROW(host.SetIp(ip, HostAddress::AUTH));
                reached = failing.Failed();
            }
            EXPECT_EQ(index.FindFirstEqual(byMac), &host);
            EXPECT_EQ(index.FindFirstEqual(byIp), &host);
            EXPECT_EQ(index.FindFirstEqual(host), &host);
            index.Remove(host);
            EXPECT_EQ(index.FindFirstEqual(byIp), &ipPeer);
            EXPECT_EQ(index.FindFirstEqual(byMac), nullptr);
            return reached;
        });
        EXPECT_GT(failures, 0);
    }
}

// Each tuple's packets in the pool, in the pool's order, by the tuple's place in `tuples`.
std::vector<std::pair<int, int64_t>> Listed(const Traffic& pool, const std::vector<Tuple*>& tuples) {
    std::vector<std::pair<int, int64_t>> rows;
    size_t position = 0;
    while (const Conversation* conversation = pool.GetNextConversation(position)) {
        const auto at = std::find(tuples.begin(), tuples.end(), conversation->GetTuple());
        rows.emplace_back(int(at - tuples.begin()), conversation->GetTraffic().Get(TrafficData::Packets));
    }
    return rows;
}

// A conversation that memory runs out making is nowhere: a frame's leaves the running step as it
// was and throws, a merge's is left out of the interval and the merge goes on. Either way no tuple
// keeps an answer naming it, so the next frame and the next merge land as in a pool that never
// failed. Both pools file by groups, as the monitor's do.
TEST_F(OutOfMemoryTest, TrafficPoolsKeepNoConversationMemoryRanOutMaking) {
    Model model;
    std::vector<FakeFrame> frames;
    for (const char* partner : {"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"})
        frames.push_back(IpFrame(MacA, "10.0.0.1", MacB, partner, 4000, 80));
    std::vector<Tuple*> tuples;
    for (const FakeFrame& frame : frames)
        tuples.push_back(model.environment.TupleForPacket(frame));
    const HostEqualityIndex* reference = &model.hosts.GetEqualityIndex();

    const int64_t counted = ForEachFailingAllocation([&](int64_t n) {
        SCOPED_TRACE(n);
        Traffic step(1);
        step.SetHostReference(reference);
        step.AddPacket(frames[0], *tuples[0]);
        bool thrown = false, reached = false;
        {
            FailingAllocations failing(n);
            try {
                step.AddPacket(frames[1], *tuples[1]);
            } catch (const std::bad_alloc&) {
                thrown = true;
            }
            reached = failing.Failed();
        }
        if (!reached) return false;
        EXPECT_TRUE(thrown);
        EXPECT_EQ(Listed(step, tuples), (std::vector<std::pair<int, int64_t>>{{0, 1}}));
        step.AddPacket(frames[1], *tuples[1]);
        step.AddPacket(frames[1], *tuples[1]);
        EXPECT_EQ(Listed(step, tuples), (std::vector<std::pair<int, int64_t>>{{0, 1}, {1, 2}}));
        return true;
    });
    EXPECT_GT(counted, 0);

    Traffic step(1);
    for (size_t i = 0; i < frames.size(); ++i)
        step.AddPacket(frames[i], *tuples[i]);
    int lost = 0;
    const int64_t merged = ForEachFailingAllocation([&](int64_t n) {
        SCOPED_TRACE(n);
        Traffic interval(1);
        interval.SetHostReference(reference);
        Traffic first(1);
        first.AddPacket(frames[0], *tuples[0]);
        interval.Merge(first);
        bool reached = false;
        {
            FailingAllocations failing(n);
            EXPECT_NO_THROW(interval.Merge(step));
            reached = failing.Failed();
        }
        if (!reached) return false;
        const std::vector<std::pair<int, int64_t>> kept = Listed(interval, tuples);
        lost += int(frames.size() - kept.size());
        interval.Merge(step);
        std::vector<std::pair<int, int64_t>> expected;
        for (const auto& [tuple, packets] : kept)
            expected.emplace_back(tuple, packets + 1);
        for (int tuple = 1; tuple < int(frames.size()); ++tuple)
            if (std::none_of(kept.begin(), kept.end(), [&](const auto& row) { return row.first == tuple; }))
                expected.emplace_back(tuple, 1);
        EXPECT_EQ(Listed(interval, tuples), expected);
        return true;
    });
    EXPECT_GT(merged, 0);
    EXPECT_GT(lost, 0);
}

// A model that takes nothing new refuses each frame that would file an address, a host or a tuple:
// it holds the same hosts, tuples and addresses after it, and offers no tuple. As with a frame that
// runs out of memory, what the frame showed of hosts held already stays learned. Frames of a
// conversation it holds are learned as ever. Taking new ones again, it learns the refused frame as
// a model that never refused it would.
TEST_F(OutOfMemoryTest, AModelTakingNothingNewRefusesWhatWouldGrowItAndLearnsWhatItHolds) {
    const FakeFrame aToB = IpFrame(MacA, "10.0.0.1", MacB, "10.0.0.2", 4000, 80);
    struct Case {
        const char* name;
        FakeFrame frame;
        bool refused;
    };
    const Case cases[] = {
        {"known conversation", aToB, false},
        // A client's next port to the same service is the same tuple.
        {"known conversation, another client port", IpFrame(MacA, "10.0.0.1", MacB, "10.0.0.2", 4001, 80), false},
        // The answer is a tuple of its own.
        {"its answer", IpFrame(MacB, "10.0.0.2", MacA, "10.0.0.1", 80, 4000), true},
        {"new address behind a known MAC", IpFrame(MacA, "10.0.0.9", MacB, "10.0.0.2", 4000, 80), true},
        {"known address from a new MAC", IpFrame(MacC, "10.0.0.2", MacA, "10.0.0.1", 80, 4000), true},
        {"known MACs, no address", MacFrame(MacA, MacB), true},
        {"new MAC", MacFrame(MacC, MacA), true},
        {"IPX station", IpxFrame(MacA, 1, MacB, 2), true},
    };
    const auto addresses = [](Environment& model) {
        return std::vector<int>{model.GetMacTable().GetCount(), model.GetIpTable().GetCount(),
                                model.GetIpxTable().GetCount()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model reference;
        reference.environment.TupleForPacket(aToB);
        reference.environment.TupleForPacket(c.frame);

        Model model;
        model.environment.TupleForPacket(aToB);
        const std::vector<HostAddress*> hosts = model.hosts.GetHosts();
        const std::vector<TAO*> tuples = model.tuples.GetList();
        const std::vector<int> addressesBefore = addresses(model.environment);
        const int sessions = model.tuples.GetReferenceSessions().GetCount();
        const size_t offered = model.offers.offers.size();
        model.environment.SetTakingNew(false);
        if (c.refused) {
            EXPECT_THROW(model.environment.TupleForPacket(c.frame), ModelFull);
            EXPECT_EQ(model.hosts.GetHosts(), hosts);
            EXPECT_EQ(model.tuples.GetList(), tuples);
            EXPECT_EQ(addresses(model.environment), addressesBefore);
            EXPECT_EQ(model.tuples.GetReferenceSessions().GetCount(), sessions);
            EXPECT_EQ(model.offers.offers.size(), offered);
        } else {
            const Tuple* tuple = nullptr;
            EXPECT_NO_THROW(tuple = model.environment.TupleForPacket(c.frame));
            EXPECT_NE(tuple, nullptr);
            EXPECT_EQ(Contents(model), Contents(reference));
        }
        EXPECT_TRUE(model.environment.CheckIntegrity(0, true)) << IntegrityText();
        model.environment.SetTakingNew(true);
        model.environment.TupleForPacket(c.frame);
        EXPECT_EQ(Contents(model), Contents(reference));
        EXPECT_EQ(addresses(model.environment), addresses(reference.environment));
    }
}

} // namespace
} // namespace vq
