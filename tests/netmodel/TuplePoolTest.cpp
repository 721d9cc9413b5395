#include "netmodel/TuplePool.h"

#include "ModelFixtures.h"
#include "netmodel/Environment.h"
#include "netmodel/IntegrityText.h"
#include "runtime/EngineGlobals.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vq {

class TAOPoolTestAccess {
public:
    static void SetNextOrder(TAOPool& pool, uint32_t order) { pool.m_NextOrder = order; }
};

namespace {

using namespace test;

class TuplePoolTest : public ::testing::Test {
protected:
    ScopedEngineGlobals globals;
    RecordingOffers offers;
    Environment model{0, {nullptr, nullptr, &offers}};
    TuplePool& pool = model.GetTuplePool();
};

// The search the pool replaces: the first tuple of the list similar to the key.
Tuple* FirstSimilar(const TuplePool& pool, const Tuple& key) {
    for (TAO* tao : pool.GetList())
        if (key.IsSimilar(*tao, true)) return tao->GetTuple();
    return nullptr;
}

Tuple* FirstEqual(const TuplePool& pool, const Tuple& key) {
    for (TAO* tao : pool.GetList())
        if (tao->GetTuple()->Compare(key) == 0) return tao->GetTuple();
    return nullptr;
}

TEST_F(TuplePoolTest, NewStreamMakesOneTupleOfferedOnce) {
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 40000, 53);
    Tuple* tuple = model.TupleForPacket(frame);
    ASSERT_EQ(offers.offers, std::vector<Tuple*>{tuple});
    EXPECT_EQ(tuple->GetField(FieldReferenceSession), 53);
    for (int index = 0; index < TAOPool::IndexCount; ++index)
        EXPECT_NE(pool.GetIndex(index).FindList(*tuple), nullptr) << index;

    EXPECT_EQ(model.TupleForPacket(frame), tuple);
    EXPECT_EQ(offers.offers.size(), 1u);
    EXPECT_EQ(pool.GetCount(), 1);
}

TEST_F(TuplePoolTest, FramesTupleKeepsFinderAnswersAndItsCopyNone) {
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 40000, 53);
    Tuple* live = model.TupleForPacket(frame);
    // On the heap like every tuple of a pool, not as a plain object the compiler would take the
    // live tuple's answers to lie past.
    const auto copy = std::make_unique<Tuple>(*live, NullCopy, live->GetLive());
    live->Remember(7, live, true);
    copy->Remember(7, live, true);
    EXPECT_EQ(live->Recall(7), live);
    EXPECT_EQ(copy->Recall(7), nullptr);

    // A counted-in answer takes the first place only: answers merged into outlive it.
    live->Remember(8, copy.get(), false);
    live->Remember(9, live, true);
    EXPECT_EQ(live->Recall(8), copy.get());
    EXPECT_EQ(live->Recall(9), live);
    EXPECT_EQ(live->Recall(7), nullptr);

    // Every merge uses the interval's answer, then the total's: the answer of each new interval
    // replaces the old interval's, whichever place that holds, never the total's.
    live->Remember(20, copy.get(), false);
    for (uint64_t interval = 21; interval < 25; ++interval) {
        SCOPED_TRACE(interval);
        live->Remember(interval, live, false);
        EXPECT_EQ(live->Recall(interval), live);
        EXPECT_EQ(live->Recall(20), copy.get());
        if (interval > 21) {
            EXPECT_EQ(live->Recall(interval - 1), nullptr);
        }
    }
}

TEST_F(TuplePoolTest, SessionOnlyDifferenceGivesTwoTuples) {
    auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    Tuple* first = model.TupleForPacket(frame);
    frame.SetProtocolId(FrameView::Session, 7);
    EXPECT_NE(model.TupleForPacket(frame), first);
    EXPECT_EQ(pool.GetCount(), 2);
}

TEST_F(TuplePoolTest, HostEqualByAddressFindsTheStoredTuple) {
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    Tuple* stored = model.TupleForPacket(frame);
    HostAddress twin(*stored->GetSource(), ShallowCopy);
    EXPECT_EQ(pool.FindOrAddForFrame(frame, &twin, stored->GetDestination(), 0), stored);
    EXPECT_EQ(pool.GetCount(), 1);
}

TEST_F(TuplePoolTest, RemoveOfAForeignTupleChangesNothing) {
    Tuple* stored = model.TupleForPacket(MacFrame("00:00:00:00:00:01", "00:00:00:00:00:02"));
    Tuple stranger(uint8_t(0));
    EXPECT_FALSE(pool.Remove(&stranger));
    EXPECT_EQ(pool.GetCount(), 1);
    EXPECT_TRUE(pool.Remove(stored));
    EXPECT_EQ(pool.GetCount(), 0);
    EXPECT_TRUE(pool.CheckIntegrity(true)) << IntegrityText();
}

// The reference sessions know a tuple by its rank in the pool: when the ranks run out and start
// again, every tuple keeps the endpoints it stored, and takes them, and no other, when it leaves.
TEST_F(TuplePoolTest, TuplesTakeTheirEndpointsAlongAcrossANewRanking) {
    TAOPoolTestAccess::SetNextOrder(pool, std::numeric_limits<uint32_t>::max() - 3);
    pool.Reset();
    // Hosts of their own for every stream, so that each makes a tuple.
    auto learn = [&](const char* client, const char* clientIp, const char* server, const char* serverIp) {
        return model.TupleForPacket(IpFrame(client, clientIp, server, serverIp, 40000, 80));
    };
    const ReferenceSessionMap& sessions = pool.GetReferenceSessions();
    Tuple* gone = learn("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:01:01", "10.0.1.1");
    Tuple* first = learn("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:01:02", "10.0.1.2");
    Tuple* second = learn("00:00:00:00:00:03", "10.0.0.3", "00:00:00:00:01:03", "10.0.1.3");
    ASSERT_TRUE(pool.Remove(gone));
    // The last rank: the pool ranks its tuples again before it lists this one.
    Tuple* third = learn("00:00:00:00:00:04", "10.0.0.4", "00:00:00:00:01:04", "10.0.1.4");
    ASSERT_EQ(pool.GetCount(), 3);
    ASSERT_EQ(sessions.GetCount(), 6u);

    ASSERT_TRUE(pool.Remove(second));
    EXPECT_EQ(sessions.GetCount(), 4u);
    EXPECT_FALSE(sessions.Lookup(HostOrder(IpOf("10.0.1.3")), 80).has_value());
    EXPECT_EQ(sessions.Lookup(HostOrder(IpOf("10.0.1.2")), 80), 80);
    EXPECT_EQ(sessions.Lookup(HostOrder(IpOf("10.0.1.4")), 80), 80);
    ASSERT_TRUE(pool.Remove(first));
    ASSERT_TRUE(pool.Remove(third));
    EXPECT_EQ(sessions.GetCount(), 0u);
}

TEST_F(TuplePoolTest, HostlessTuplesPassTheIntegrityCheck) {
    EXPECT_TRUE(pool.CheckIntegrity(true));
    // As the pool's own factory makes them: no hosts at all.
    Tuple key(Tuple(uint8_t(0)), NullCopy, 0);
    key.SetKeyValue(6, KEY_TransportProtocol);
    bool created = false;
    TAO* made = pool.FindOrAdd(key, &created);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(made->GetTuple()->GetSource(), nullptr);
    EXPECT_EQ(pool.FindOrAdd(key, &created), made);
    EXPECT_FALSE(created);
    model.TupleForPacket(MacFrame("00:00:00:00:00:01", "00:00:00:00:00:02"));
    EXPECT_TRUE(pool.CheckIntegrity(true)) << IntegrityText();
}

// The ten indexes, each tuple shown by its list position and each host by its place in the host
// table. Orders that follow from where hosts lie in memory differ between two models, so the
// elements of host indexes and the lists of field indexes are sorted; every other order stays.
std::vector<std::string> Render(Environment& model) {
    TuplePool& pool = model.GetTuplePool();
    const auto& hosts = model.GetHostTable().GetHosts();
    auto hostName = [&](uint64_t key) {
        auto it = std::find(hosts.begin(), hosts.end(), reinterpret_cast<const HostAddress*>(key));
        return "h" + std::to_string(it - hosts.begin());
    };
    std::vector<std::string> rows;
    for (int number = 0; number < TAOPool::IndexCount; ++number) {
        const TAOIndex& index = pool.GetIndex(number);
        std::vector<std::string> elements;
        for (const auto& element : index.Ordered()) {
            std::vector<std::string> lists;
            for (const TAOList* list : element.lists) {
                std::string entries;
                for (const TAO* tao : list->Items())
                    entries += " " + std::to_string(pool.IndexOf(tao));
                lists.push_back("[" + entries + " ]");
            }
            if (!index.IsHostIndex()) std::sort(lists.begin(), lists.end());
            std::string text = index.IsHostIndex() ? hostName(element.key) : std::to_string(element.key);
            for (const std::string& list : lists)
                text += list;
            elements.push_back(text);
        }
        if (index.IsHostIndex()) std::sort(elements.begin(), elements.end());
        for (const std::string& element : elements)
            rows.push_back(std::string(index.GetMemberName()) + " " + element);
    }
    return rows;
}

// Indexes filed only when first asked for answer as those filed with every tuple on its way in:
// after removals from the middle of the list and from its end, keys sharing a bucket, and a pool
// emptied and filled again.
TEST_F(TuplePoolTest, IndexesFiledWhenFirstAskedForMatchThoseFiledAllAlong) {
    Environment filed(0);
    auto frame = [](const char* sourceIp, uint16_t dataLink, uint16_t session) {
        auto f = IpFrame("00:00:00:00:00:01", sourceIp, "00:00:00:00:00:09", "10.0.0.9");
        // Data links 1 and 18 share a bucket of the data-link index.
        f.SetProtocolId(FrameView::DataLink, dataLink);
        f.SetProtocolId(FrameView::Session, session);
        return f;
    };
    auto both = [&](const FakeFrame& f) {
        model.TupleForPacket(f);
        filed.TupleForPacket(f);
    };
    auto removeAt = [&](int position) {
        ASSERT_TRUE(pool.Remove(pool.GetList()[size_t(position)]));
        ASSERT_TRUE(filed.GetTuplePool().Remove(filed.GetTuplePool().GetList()[size_t(position)]));
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        filed.GetTuplePool().GetIndex(0);
        both(frame("10.0.0.1", 1, 0));
        both(frame("10.0.0.2", 18, 0));
        both(frame("10.0.0.3", 1, 5));
        both(frame("10.0.0.1", 18, 5));
        // The first tuple made the element of data link 1, which outlives it.
        removeAt(0);
        both(frame("10.0.0.4", 1, 0));
        removeAt(pool.GetCount() - 1);
        both(frame("10.0.0.5", 35, 5));
        EXPECT_EQ(Render(model), Render(filed));
        EXPECT_TRUE(pool.CheckIntegrity(true)) << IntegrityText();
        pool.Reset();
        filed.GetTuplePool().Reset();
    }
}

// A pool may hold tuples of one key (imports add without searching): the first by list order
// answers, and the next takes over when it leaves.
TEST_F(TuplePoolTest, EqualKeysAnswerInListOrder) {
    Tuple* stored =
        model.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    const Tuple key(*stored, ShallowCopy, 0);
    std::vector<Tuple*> twins{stored};
    for (int i = 0; i < 2; ++i) {
        twins.push_back(new Tuple(key, ShallowCopy, 0));
        pool.Add(twins.back());
    }
    EXPECT_EQ(pool.FindEqual(key), stored);
    pool.Remove(twins[1]);
    EXPECT_EQ(pool.FindEqual(key), stored);
    pool.Remove(stored);
    EXPECT_EQ(pool.FindEqual(key), twins[2]);
    pool.Remove(twins[2]);
    EXPECT_EQ(pool.FindEqual(key), nullptr);
}

// A copy lists the tuples it imports without filing them for searches: whichever search comes first
// files them all, and every search answers as if they had been filed on the way in, twins in list
// order.
TEST_F(TuplePoolTest, CopiedTuplesAnswerTheFirstSearchesAsFiledOnes) {
    const auto forth = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    const auto back = IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1");
    const Tuple* first = model.TupleForPacket(forth);
    model.TupleForPacket(back);
    pool.Add(new Tuple(*first, ShallowCopy, 0));
    Environment copy(0);
    TuplePool& copied = copy.GetTuplePool();
    copy.BeginImport();
    std::vector<Tuple*> own;
    size_t position = 0;
    while (const Tuple* tuple = pool.GetNextTuple(position))
        own.push_back(copy.ImportTuple(*tuple, 0));
    copy.EndImport();
    ASSERT_EQ(copied.GetCount(), 3);

    // A full match wants the very source host: the key takes the copy's own hosts.
    const Tuple key(*own[1], ShallowCopy, 0);
    bool created = true;
    EXPECT_EQ(copied.FindOrAdd(key, &created), own[1]);
    EXPECT_FALSE(created);
    EXPECT_EQ(copy.TupleForPacket(forth), own[0]);
    ASSERT_TRUE(copied.Remove(own[0]));
    EXPECT_EQ(copied.FindEqual(*first), own[2]);
    EXPECT_EQ(copied.GetCount(), 2);
}

// A stream that makes hosts equal without being the same object: MAC-only and IP hosts of one MAC,
// network addresses, IPX nodes of zero, imported IP-only and address-less hosts.
class StreamGenerator {
public:
    explicit StreamGenerator(unsigned seed) : m_Random(seed) {}

    FakeFrame Next() {
        char mac[2][32], ip[2][32];
        const bool fromRouter = Pick(4) == 0;
        for (int side = 0; side < 2; ++side) {
            const int station = Pick(30);
            std::snprintf(mac[side], sizeof mac[side], "02:00:00:00:00:%02x", station);
            std::snprintf(ip[side], sizeof ip[side], "10.1.0.%d", station + 1 + 40 * Pick(2));
        }
        if (fromRouter) {
            std::snprintf(mac[0], sizeof mac[0], "02:00:00:00:01:00");
            std::snprintf(ip[0], sizeof ip[0], "10.2.%d.%d", Pick(8), 1 + Pick(250));
        }
        FakeFrame frame = IpFrame(mac[0], ip[0], mac[1], ip[1]);
        switch (Pick(12)) {
        case 0:
            frame.SetIp(FrameView::Source, IpOf("0.0.0.0"));
            break;
        case 1:
            frame.SetMac(FrameView::Destination, MacOf("ff:ff:ff:ff:ff:ff"));
            frame.SetIp(FrameView::Destination, IpOf("10.1.0.255"));
            break;
        case 2:
            frame.SetIp(FrameView::Destination, IpOf("10.0.0.0"));
            break;
        case 3:
            frame.SetEtherType(0x8137);
            frame.SetIpx(FrameView::Source, Ipx{0, 0, 0, 1, 2, 0, 0, 0, 0, uint8_t(Pick(3))});
            frame.SetIpx(FrameView::Destination, Ipx{0, 0, 0, 1, 2, 0, 0, 0, 0, uint8_t(Pick(3))});
            break;
        case 4:
            frame.SetEtherType(0x80d5);
            break;
        default:
            break;
        }
        frame.SetProtocolId(FrameView::Session, uint16_t(Pick(2) * 5));
        return frame;
    }
    int Pick(int n) { return int(m_Random() % unsigned(n)); }

private:
    std::mt19937 m_Random;
};

TEST_F(TuplePoolTest, HashedSearchesAnswerAsTheLinearScans) {
    StreamGenerator stream(11);
    Environment foreign(0);
    size_t created = 0;
    // Four times the frames the slowest of the index and finder faults tried needs to show (about a
    // thousand), with ten imports: the reference scans cost the square of the frames.
    for (int i = 0; i < 4000; ++i) {
        if (i % 400 == 200) {
            // Imported tuples whose hosts have only an IP, or no address at all.
            const int station = stream.Pick(30);
            char text[32];
            std::snprintf(text, sizeof text, "10.1.0.%d", station + 1);
            HostAddress ipOnly(*foreign.FindOrAddIpAddress(IpOf(text).data(), false), HostAddress::AUTH,
                               false);
            model.BeginImport();
            HostAddress* source = model.ImportHost(ipOnly);
            model.EndImport();
            Tuple::Fields fields{};
            fields[FieldInterface] = 0;
            fields[FieldDataLink] = 1;
            fields[FieldNetwork] = 2;
            auto* tuple = new Tuple(source, &HostAddress::Invalid(), fields, 0);
            pool.Add(tuple);
        }
        const FakeFrame frame = stream.Next();
        const int before = pool.GetCount();
        HostAddress* source = model.GetHostTable().LearnSource(frame);
        HostAddress* destination = model.GetHostTable().LearnDestination(frame);
        Tuple* found = pool.FindOrAddForFrame(frame, source, destination, 0);
        if (pool.GetCount() != before) ++created;
        const Tuple probe(source, destination, found->GetFields(), 0);
        ASSERT_EQ(FirstSimilar(pool, probe), found) << "frame " << i;
    }
    EXPECT_EQ(offers.offers.size(), created);

    size_t position = 0;
    while (Tuple* tuple = pool.GetNextTuple(position))
        ASSERT_EQ(pool.FindEqual(*tuple), FirstEqual(pool, *tuple));

    Environment copy(pool);
    EXPECT_TRUE(copy.CheckIntegrity(0, true)) << IntegrityText();
    position = 0;
    while (Tuple* tuple = pool.GetNextTuple(position))
        ASSERT_EQ(copy.GetTuplePool().FindEqual(*tuple), FirstEqual(copy.GetTuplePool(), *tuple));
    EXPECT_TRUE(model.CheckIntegrity(0, true)) << IntegrityText();
}

// Checkpoints of other models imported one after another, as the history takes them, while the
// model learns frames of its own between and within the imports: each imported tuple becomes the
// first tuple a scan finds similar to it, or a new one when there is none.
TEST_F(TuplePoolTest, ImportedTuplesAnswerAsTheLinearScans) {
    StreamGenerator stream(31);
    std::vector<FakeFrame> frames;
    for (int i = 0; i < 300; ++i)
        frames.push_back(stream.Next());
    // A model that holds something takes no import as a copy.
    model.TupleForPacket(stream.Next());
    size_t found = 0;
    for (int checkpoint = 0; checkpoint < 12; ++checkpoint) {
        // Each checkpoint sees a part of the same traffic, so that most of its tuples come again.
        Environment foreign(0);
        for (int i = 0; i < 150; ++i)
            foreign.TupleForPacket(frames[size_t(stream.Pick(int(frames.size())))]);
        model.BeginImport();
        size_t position = 0;
        while (const Tuple* tuple = foreign.GetTuplePool().GetNextTuple(position)) {
            if (position % 8 == 0) model.TupleForPacket(stream.Next());
            Tuple* expected = FirstSimilar(pool, *tuple);
            bool created = false;
            Tuple* own = model.ImportTupleOnce(*tuple, &created);
            ASSERT_EQ(created, expected == nullptr) << "checkpoint " << checkpoint << " tuple " << position;
            if (expected != nullptr) {
                ASSERT_EQ(own, expected) << "checkpoint " << checkpoint << " tuple " << position;
            }
            found += created ? 0 : 1;
        }
        model.EndImport();
    }
    EXPECT_GT(found, 500u);
}

// Tuples that leave close the gaps in the finder's runs, and the finder grows past them: searches
// still answer as the scans do.
TEST_F(TuplePoolTest, SearchesAnswerAsTheScansWhileTuplesLeave) {
    StreamGenerator stream(23);
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        const FakeFrame frame = stream.Next();
        HostAddress* source = model.GetHostTable().LearnSource(frame);
        HostAddress* destination = model.GetHostTable().LearnDestination(frame);
        Tuple* found = pool.FindOrAddForFrame(frame, source, destination, 0);
        const Tuple probe(source, destination, found->GetFields(), 0);
        ASSERT_EQ(FirstSimilar(pool, probe), found) << "frame " << i;
        if (i % 3 == 2) {
            const std::vector<TAO*>& list = pool.GetList();
            ASSERT_TRUE(pool.Remove(list[random() % list.size()])) << "frame " << i;
        }
    }
    EXPECT_GT(pool.GetCount(), 100);
    for (TAO* tao : pool.GetList())
        ASSERT_EQ(pool.FindEqual(*tao), FirstEqual(pool, *tao->GetTuple()));
}

} // namespace
} // namespace vq
