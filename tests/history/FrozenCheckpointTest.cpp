// The monitor freezes a closed interval and the history thread builds the checkpoint from it: the
// file must not tell the two apart from a checkpoint built at once from the model.
#include "history/HistoryDatabaseMapEntry.h"
#include "monitor/DatabaseCheckpoint.h"
#include "netmodel/TrafficSnapshot.h"
#include "platform/db/Database.h"
#include "tests/history/HistoryFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace vq::history {
namespace {

using namespace vq::history::test;

// Every row of every table, in index order.
std::string Rows(const std::string& path) {
    auto database = db::Database::Open(path, db::OpenMode::ReadOnly);
    std::string text;
    for (const char* table : kCountedTables) {
        text += std::string(table) + "\n";
        auto rows = database->Prepare(std::string("SELECT * FROM \"") + table + "\" ORDER BY 1");
        while (rows.Step()) {
            for (int column = 0; column < rows.ColumnCount(); ++column)
                text += (rows.IsNull(column) ? std::string("null") : rows.GetText(column)) + "|";
            text += "\n";
        }
    }
    return text;
}

// An interval built stream by stream, with hosts of an IP address only.
struct StreamsInterval : CheckpointBuilder {
    HostAddress* IpOnly(uint32_t ip) {
        const uint8_t bytes[4] = {uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip)};
        auto* host = new HostAddress(uint8_t(0));
        host->SetIp(*Model().FindOrAddIpAddress(bytes, false), HostAddress::AUTH);
        Model().AddHost(host, false);
        return host;
    }
    void Fill() {
        for (size_t i = 0; i < streams.size(); ++i)
            Count(streams[i], int64_t(100 * (i + 1)), int64_t(i + 1));
    }
    std::vector<Tuple*> streams;
};

// What an import must get right: an interface and a tuple naming one host, two equal hosts whose
// copies merge (and so do their conversations), two hosts sharing one IP address, a host with a
// MAC address only, a tuple on an interface the model lacks and one naming no host. Last, hosts
// that only the import makes equal: a MAC-only host and an IP-only one stay apart until a host with
// both merges into the first, after which a conversation to the IP-only host, from a host that
// merges into A, joins the one to the MAC-only host, the earlier of the two that it now matches.
struct MixedInterval : StreamsInterval {
    MixedInterval() {
        a = Host(1, 0x0A000001, "alpha");
        b = Host(2, 0x0A000002);
        HostAddress* c = Host(3, 0x0A000003);
        HostAddress* sameAsC = Host(3, 0x0A000003);
        HostAddress* macOnly = Host(4);
        HostAddress* e = Host(5, 0x0A000005);
        HostAddress* sharesIpWithE = Host(6, 0x0A000005);
        Interface(0, "eth0")->SetHost(a);
        Interface(1, "eth1");
        // The equal hosts' conversations lie apart, so that what lies between them moves up.
        streams = {Stream(a, b, 0, 80),
                   Stream(b, a, NoInterface, 80),
                   Stream(c, macOnly, 1, 53),
                   Stream(e, sharesIpWithE, 7, 443),
                   Stream(sameAsC, macOnly, 1, 53),
                   Stream(&HostAddress::Invalid(), b, 0, 0)};
        HostAddress* macOnlyNine = Host(9);
        HostAddress* ipOnlyNine = IpOnly(0x0A000009);
        streams.insert(streams.end(), {Stream(a, macOnlyNine, 2, 25), Stream(a, ipOnlyNine, 2, 25),
                                       Stream(Host(9, 0x0A000009), a, 2, 25),
                                       Stream(Host(1), ipOnlyNine, 2, 25)});
        Fill();
    }
    HostAddress* a;
    HostAddress* b;
};

class FrozenCheckpointTest : public HistoryTest {};

TEST_F(FrozenCheckpointTest, AThawedCheckpointStoresTheRowsOfOneBuiltAtOnce) {
    const std::string builtPath = m_Dir.File("built.db");
    const std::string thawedPath = m_Dir.File("thawed.db");
    const std::string writtenPath = m_Dir.File("written.db");
    HistoryDatabaseMapEntry built;
    HistoryDatabaseMapEntry thawed;
    HistoryDatabaseMapEntry written;
    ASSERT_TRUE(built.Open(builtPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
    ASSERT_TRUE(thawed.Open(thawedPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
    ASSERT_TRUE(written.Open(writtenPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
    MixedInterval interval;
    const Timestamp first = Utc(2026, 3, 3, 14, 5);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Timestamp end = first + Minutes(5 * round);
        CheckpointSource source = interval.At(end);
        DatabaseCheckpoint atOnce(0, &source.m_Traffic, end, Minutes(5), source.m_Environment);
        DatabaseCheckpoint frozen(
            0, std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()),
            end, Minutes(5));
        // As the history thread takes it: the conversations stay frozen entries.
        DatabaseCheckpoint forWriting(
            0, std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()),
            end, Minutes(5));
        EXPECT_EQ(frozen.GetTraffic().GetCount(), 0);

        // What the model does after the freeze belongs to the next interval.
        interval.b->GetIp().SetNameAt(("bravo" + std::to_string(round)).c_str(), 0);
        interval.Clear();
        if (round == 1)
            interval.streams.push_back(interval.Stream(interval.Host(8, 0x0A000008), interval.a, 0, 22));
        interval.Fill();

        frozen.Thaw();
        EXPECT_FALSE(frozen.IsFrozen());
        EXPECT_EQ(frozen.GetTraffic().GetCount(), atOnce.GetTraffic().GetCount());
        EXPECT_TRUE(frozen.GetEnvironment().CheckIntegrity(0, true));
        const std::unique_ptr<TrafficSnapshot> spent = forWriting.ThawForWriting();
        ASSERT_NE(spent, nullptr);
        // Each host went once its copy was made, but the interface's, which the interface reads.
        size_t kept = 0;
        for (uint32_t number = 0; number < spent->GetHostCount(); ++number)
            kept += spent->GetHost(number) != nullptr ? 1 : 0;
        const auto& interfaces = spent->GetInterfaces();
        EXPECT_EQ(kept, size_t(std::count_if(interfaces.begin(), interfaces.end(),
                                             [](const auto& interface) { return interface->GetHost() != nullptr; })));
        EXPECT_EQ(kept, 1u);
        EXPECT_EQ(spent->GetEntries().GetCount(), 0u);
        EXPECT_FALSE(forWriting.IsFrozen());
        EXPECT_EQ(forWriting.GetTraffic().GetCount(), 0);
        // Its hosts are no longer searched, so their index is given back before the write.
        EXPECT_EQ(forWriting.GetEnvironment().GetHostTable().GetEqualityIndex().Size(), 0u);
        // The equal hosts' conversations are folded into one, as the traffic absorbs them.
        EXPECT_EQ(int(forWriting.GetFrozenConversations().GetCount()), atOnce.GetTraffic().GetCount());
        // Each frozen tuple is read as its key on the model's hosts: none is made in the pool.
        EXPECT_EQ(forWriting.GetEnvironment().GetTuplePool().GetCount(), 0);
        EXPECT_EQ(forWriting.GetFrozenConversations().GetTuples().size(), spent->GetTuples().size());
        ASSERT_TRUE(built.WriteCheckpoint({end, Minutes(5), atOnce.GetEnvironment(), atOnce.GetTraffic()}));
        ASSERT_TRUE(thawed.WriteCheckpoint({end, Minutes(5), frozen.GetEnvironment(), frozen.GetTraffic()}));
        ASSERT_TRUE(written.WriteCheckpoint({end, Minutes(5), forWriting.GetEnvironment(),
                                             forWriting.GetTraffic(), &forWriting.GetFrozenConversations()}));
    }
    EXPECT_GE(Scalar(thawedPath, "SELECT count(*) FROM Data"), 15);
    EXPECT_EQ(Rows(thawedPath), Rows(builtPath));
    EXPECT_EQ(Rows(writtenPath), Rows(builtPath));
    EXPECT_EQ(DanglingReferences(thawedPath), 0);
    EXPECT_TRUE(Reports().empty());
}

// A thaw that meets only new hosts need not search among them; a host that may equal one met
// before is searched for, and merges with it, however the hosts before it were taken. Each case
// names its hosts in the order their streams come; `mac` 0 is a host of an IP address only.
TEST_F(FrozenCheckpointTest, HostsThatMayEqualOnesMetBeforeMergeWithThem) {
    struct HostOf {
        uint32_t mac;
        uint32_t ip;
    };
    struct Case {
        const char* name;
        std::vector<HostOf> hosts;
        size_t merged; // hosts that merge with one met before
    };
    const std::vector<Case> cases = {
        {"all new, one source to two destinations",
         {{1, 0x0A000001}, {2, 0x0A000002}, {3, 0x0A000003}, {4, 0x0A000004}},
         0},
        {"a host met before", {{1, 0x0A000001}, {2, 0x0A000002}, {3, 0x0A000003}, {1, 0x0A000001}}, 1},
        {"a MAC met before", {{1, 0x0A000001}, {2, 0x0A000002}, {3, 0x0A000003}, {2, 0}}, 1},
        {"an IP address met before", {{1, 0x0A000001}, {2, 0x0A000002}, {0, 0x0A000002}, {3, 0x0A000003}}, 1},
        {"a MAC met before, with an IP address new",
         {{1, 0x0A000001}, {2, 0}, {3, 0x0A000003}, {2, 0x0A000002}},
         1},
        {"a MAC and an IP address, each met before on its own",
         {{1, 0x0A000001}, {2, 0}, {0, 0x0A000002}, {2, 0x0A000002}, {3, 0x0A000003}},
         1},
        {"a network address after a host of its network",
         {{1, 0x0A000001}, {2, 0xC0A80107}, {0, 0xC0A80100}, {3, 0x0A000003}},
         1},
        {"a host of a network after its network address",
         {{1, 0x0A000001}, {0, 0xC0A80100}, {2, 0xC0A80107}, {3, 0x0A000003}},
         1},
    };
    for (size_t number = 0; number < cases.size(); ++number) {
        const Case& c = cases[number];
        SCOPED_TRACE(c.name);
        StreamsInterval interval;
        std::vector<HostAddress*> hosts;
        for (const HostOf& host : c.hosts)
            hosts.push_back(host.mac == 0 ? interval.IpOnly(host.ip) : interval.Host(host.mac, host.ip));
        // Each host to the next: the first two streams share their source and fields, not their
        // destinations, where the hosts are all new.
        for (size_t i = 0; i + 1 < hosts.size(); ++i)
            interval.streams.push_back(interval.Stream(hosts[i == 1 ? 0 : i], hosts[i + 1], 0, 80));
        interval.Fill();
        const Timestamp end = Utc(2026, 3, 3, 14, 5);
        CheckpointSource source = interval.At(end);
        DatabaseCheckpoint atOnce(0, &source.m_Traffic, end, Minutes(5), source.m_Environment);
        DatabaseCheckpoint forWriting(
            0, std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()),
            end, Minutes(5));
        forWriting.ThawForWriting();
        EXPECT_EQ(size_t(forWriting.GetEnvironment().GetHostTable().GetCount()),
                  std::set<const HostAddress*>(hosts.begin(), hosts.end()).size() - c.merged);
        const std::string builtPath = m_Dir.File("built" + std::to_string(number) + ".db");
        const std::string writtenPath = m_Dir.File("written" + std::to_string(number) + ".db");
        HistoryDatabaseMapEntry built;
        HistoryDatabaseMapEntry written;
        ASSERT_TRUE(built.Open(builtPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
        ASSERT_TRUE(written.Open(writtenPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
        ASSERT_TRUE(built.WriteCheckpoint({end, Minutes(5), atOnce.GetEnvironment(), atOnce.GetTraffic()}));
        ASSERT_TRUE(written.WriteCheckpoint({end, Minutes(5), forWriting.GetEnvironment(),
                                             forWriting.GetTraffic(), &forWriting.GetFrozenConversations()}));
        EXPECT_EQ(Rows(writtenPath), Rows(builtPath));
    }
    EXPECT_TRUE(Reports().empty());
}

// The history takes a written checkpoint's new hosts over rather than copying them, and later
// checkpoints must find them as they would the copies: met again, gaining an address from a host
// equal to them, or matched by a host of an IP address only. Each round is a checkpoint of its own;
// `mac` 0 is a host of an IP address only.
TEST_F(FrozenCheckpointTest, HostsTakenOverAreFoundByLaterCheckpoints) {
    struct HostOf {
        uint32_t mac;
        uint32_t ip;
    };
    struct Round {
        std::vector<HostOf> hosts;
        int kept; // hosts equal to ones the history had, which the checkpoint keeps
    };
    const std::vector<Round> rounds = {
        {{{1, 0x0A000001}, {2, 0}, {3, 0x0A000003}}, 0},
        {{{2, 0x0A000002}, {3, 0x0A000003}, {4, 0x0A000004}}, 2},
        {{{0, 0x0A000002}, {1, 0x0A000001}, {0, 0x0A000004}, {5, 0}}, 3},
    };
    const std::string builtPath = m_Dir.File("built.db");
    const std::string writtenPath = m_Dir.File("written.db");
    HistoryDatabaseMapEntry built;
    HistoryDatabaseMapEntry written;
    ASSERT_TRUE(built.Open(builtPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
    ASSERT_TRUE(written.Open(writtenPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
    for (size_t round = 0; round < rounds.size(); ++round) {
        SCOPED_TRACE(round);
        StreamsInterval interval;
        std::vector<HostAddress*> hosts;
        for (const HostOf& host : rounds[round].hosts)
            hosts.push_back(host.mac == 0 ? interval.IpOnly(host.ip) : interval.Host(host.mac, host.ip));
        for (size_t i = 0; i + 1 < hosts.size(); ++i)
            interval.streams.push_back(interval.Stream(hosts[i], hosts[i + 1], 0, 80));
        interval.Fill();
        const Timestamp end = Utc(2026, 3, 3, 14, 5) + Minutes(5 * int(round));
        CheckpointSource source = interval.At(end);
        DatabaseCheckpoint atOnce(0, &source.m_Traffic, end, Minutes(5), source.m_Environment);
        auto forWriting = std::make_unique<DatabaseCheckpoint>(
            0, std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()),
            end, Minutes(5));
        forWriting->ThawForWriting();
        ASSERT_TRUE(built.WriteCheckpoint({end, Minutes(5), atOnce.GetEnvironment(), atOnce.GetTraffic()}));
        ASSERT_TRUE(written.WriteCheckpoint({end, Minutes(5), forWriting->GetEnvironment(),
                                             forWriting->GetTraffic(), &forWriting->GetFrozenConversations()}));
        EXPECT_EQ(forWriting->GetEnvironment().GetHostTable().GetCount(), rounds[round].kept);
        forWriting.reset();
    }
    EXPECT_EQ(Rows(writtenPath), Rows(builtPath));
    EXPECT_EQ(DanglingReferences(writtenPath), 0);
    EXPECT_TRUE(Reports().empty());
}

// The history thread frees a checkpoint's model, with its traffic, as soon as the write has read
// them, and writes the conversations it kept after: the file holds what it would otherwise. A
// write that fails before it has read the model never says it has.
TEST_F(FrozenCheckpointTest, TheModelGoesOnceTheWriteHasReadIt) {
    const std::string builtPath = m_Dir.File("built.db");
    HistoryDatabaseMapEntry built;
    HistoryDatabaseMapEntry written;
    ASSERT_TRUE(built.Open(builtPath, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
    ASSERT_TRUE(written.Open(m_Path, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE));
    MixedInterval interval;
    const Timestamp end = Utc(2026, 3, 3, 14, 5);
    CheckpointSource source = interval.At(end);
    auto frozen = [&source, &end] {
        return std::make_unique<DatabaseCheckpoint>(
            0, std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()),
            end, Minutes(5));
    };
    // Each write gets a checkpoint of its own and frees it in the callback; `failAfter` (when not
    // null) fails the write after that step.
    auto write = [&frozen, &end](HistoryDatabaseMapEntry& entry, const char* failAfter, int& calls) {
        std::unique_ptr<DatabaseCheckpoint> checkpoint = frozen();
        checkpoint->ThawForWriting();
        const FrozenConversations conversations = checkpoint->TakeFrozenConversations();
        entry.m_AfterStep = [failAfter](const char* step) {
            if (failAfter != nullptr && std::string(step) == failAfter) throw std::runtime_error("refused");
        };
        const bool stored = entry.WriteCheckpoint(
            {end, Minutes(5), checkpoint->GetEnvironment(), checkpoint->GetTraffic(), &conversations, [&] {
                 ++calls;
                 checkpoint.reset();
             }});
        entry.m_AfterStep = nullptr;
        return stored;
    };

    struct Case {
        const char* failAfter;
        int calls;
    };
    for (const Case& c : {Case{"TimeLine", 0}, Case{"Tuple", 0}, Case{"Data", 1}}) {
        SCOPED_TRACE(c.failAfter);
        int calls = 0;
        EXPECT_FALSE(write(written, c.failAfter, calls));
        EXPECT_EQ(calls, c.calls);
    }
    int calls = 0;
    ASSERT_TRUE(write(written, nullptr, calls));
    EXPECT_EQ(calls, 1);
    DatabaseCheckpoint atOnce(0, &source.m_Traffic, end, Minutes(5), source.m_Environment);
    ASSERT_TRUE(built.WriteCheckpoint({end, Minutes(5), atOnce.GetEnvironment(), atOnce.GetTraffic()}));
    EXPECT_EQ(Rows(m_Path), Rows(builtPath));
}

TEST_F(FrozenCheckpointTest, ACopyOfAFrozenCheckpointHoldsItsInterval) {
    MixedInterval interval;
    const Timestamp end = Utc(2026, 3, 3, 14, 5);
    CheckpointSource source = interval.At(end);
    DatabaseCheckpoint frozen(
        7, std::make_unique<TrafficSnapshot>(&source.m_Traffic, source.m_Environment.GetInterfaceTable()), end,
        Minutes(5));
    DatabaseCheckpoint copy(frozen);
    frozen.Thaw();
    EXPECT_EQ(copy.GetIdentifier(), 7u);
    EXPECT_EQ(copy.GetTraffic().GetCount(), frozen.GetTraffic().GetCount());
    EXPECT_EQ(copy.GetEnvironment().GetTuplePool().GetCount(), frozen.GetEnvironment().GetTuplePool().GetCount());
    EXPECT_EQ(copy.GetEnvironment().GetHostTable().GetCount(), frozen.GetEnvironment().GetHostTable().GetCount());
}

// The writer's thaw tells of each tuple a few entries before making it, so that its look-ups of
// the tuple load meanwhile: a tuple of new hosts, which the model adopts, is made as announced.
TEST_F(FrozenCheckpointTest, AThawAnnouncesTheTuplesItIsAboutToMake) {
    StreamsInterval interval;
    for (uint32_t i = 0; i < 24; ++i)
        interval.streams.push_back(interval.Stream(interval.IpOnly(0x0A000100 + i),
                                                   interval.IpOnly(0x0A000200 + i), 0, uint16_t(80 + i)));
    interval.Fill();
    CheckpointSource source = interval.At(Utc(2026, 3, 3, 14, 5));
    TrafficSnapshot snapshot(&source.m_Traffic, source.m_Environment.GetInterfaceTable());
    Environment model(0);
    std::vector<ThawedTuple> made;
    std::vector<ThawedTuple> announced;
    model.ThawSpentSnapshot(
        snapshot, made, [](const FrozenEntries::Entry&, uint32_t) {},
        [&announced](const ThawedTuple& likely) { announced.push_back(likely); });
    ASSERT_EQ(made.size(), 24u);
    // The first few are made before the look-ahead has reached past them.
    ASSERT_FALSE(announced.empty());
    ASSERT_LT(announced.size(), made.size());
    const size_t first = made.size() - announced.size();
    for (size_t i = 0; i < announced.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(announced[i].source, made[first + i].source);
        EXPECT_EQ(announced[i].destination, made[first + i].destination);
        EXPECT_EQ(announced[i].fields, made[first + i].fields);
    }
}

} // namespace
} // namespace vq::history
