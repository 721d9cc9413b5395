/*
 * Drives a HistoryDatabaseMapEntry against real database files and checks, through separate
 * connections, which rows each checkpoint leaves behind. The tests build an interval with the
 * fixture builders, hand it to WriteCheckpoint, and compare row counts before and after, so most
 * expectations are differences rather than totals. They cover repeated and renamed objects,
 * reloading, gaps in the row numbers, matching of hosts by address, and writes that fail or are
 * abandoned. A failed write must leave the file as it was and send a report to the main thread.
 */
#include "history/HistoryDatabaseMapEntry.h"
#include "history/HistoryTime.h"
#include "monitor/HistoryBacklog.h"
#include "platform/db/Database.h"
#include "runtime/EngineGlobals.h"
#include "tests/history/HistoryFixtures.h"

#include <gtest/gtest.h>
#include <map>

namespace vq::history {
namespace {

using namespace vq::history::test;

using Counts = std::array<int64_t, 11>;
// TimeLine, MAC_Name, IP_Name, IPX_Name, MAC, IP, IPX, Host, Interface, Tuple, Data
Counts Plus(Counts counts, std::initializer_list<std::pair<int, int64_t>> changes) {
    // The first number of each pair is a position in the table order above, so {{0, 1}, {10, 2}}
    // means one more TimeLine row and two more Data rows. The counts arrive by value, so the
    // caller's baseline stays usable for later comparisons.
    for (auto [table, added] : changes)
        counts[size_t(table)] += added;
    return counts;
}

class HistoryEntryTest : public HistoryTest {
protected:
    // Create is among the flags, so the same call serves both for the first open of a missing file
    // and for reopening one that an earlier entry wrote.
    bool OpenEntry(HistoryDatabaseMapEntry& entry) {
        return entry.Open(m_Path, OPEN_LOAD | OPEN_READ | OPEN_WRITE | OPEN_CREATE);
    }
};

TEST_F(HistoryEntryTest, CheckpointsStoreEachObjectOnceAndOneDataRowPerConversation) {
    HistoryDatabaseMapEntry entry;
    ASSERT_TRUE(OpenEntry(entry));
    TwoHostCheckpoint checkpoint;
    const Timestamp end = Utc(2026, 3, 3, 14, 5);

    ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end)));
    const Counts first = RowCounts(m_Path);
    // The two hosts give MAC, IP and Host two rows each besides the placeholder, hence 3. IP_Name
    // holds its placeholder and 'alpha', while MAC_Name, IPX_Name and IPX hold just the
    // placeholder.
    EXPECT_EQ(first, (Counts{1, 1, 2, 1, 3, 3, 1, 3, 1, 2, 2}));
    // Placeholders are rows 0; stored objects count from 1, interfaces, tuples and Data from 0.
    EXPECT_EQ(Scalar(m_Path, "SELECT sum(MacIndex) FROM MAC"), 0 + 1 + 2);
    EXPECT_EQ(Scalar(m_Path, "SELECT sum(HostIndex) FROM Host"), 0 + 1 + 2);
    EXPECT_EQ(Scalar(m_Path, "SELECT sum(IpNameIndex) FROM IP_Name WHERE IpName = 'alpha'"), 1);
    EXPECT_EQ(Scalar(m_Path, "SELECT IpNameIndex FROM IP WHERE IpAddress = '10.0.0.1'"), 1);
    // The second host has no name, so its address points at the placeholder name row 0.
    EXPECT_EQ(Scalar(m_Path, "SELECT IpNameIndex FROM IP WHERE IpAddress = '10.0.0.2'"), 0);
    EXPECT_EQ(Scalar(m_Path, "SELECT min(InterfaceIndex) FROM Interface"), 0);
    EXPECT_EQ(Scalar(m_Path, "SELECT count(*) FROM Interface WHERE InterfaceDesc = 'unknown'"), 1);
    EXPECT_EQ(Scalar(m_Path, "SELECT min(InterfaceIndex) FROM Tuple"), 0);
    // The tuple from b to a was built with NoInterface, and that value is stored as it is, with no
    // Interface row behind it.
    EXPECT_EQ(Scalar(m_Path, "SELECT max(InterfaceIndex) FROM Tuple"), 65535);
    EXPECT_EQ(Scalar(m_Path, "SELECT sum(DataIndex) FROM Data"), 0 + 1);
    // The two conversations were counted with 1000 and 500 octets.
    EXPECT_EQ(Scalar(m_Path, "SELECT sum(Octets) FROM Data"), 1500);
    EXPECT_EQ(Scalar(m_Path, "SELECT count(*) FROM TimeLine WHERE Status = 0 AND Duration = 5"), 1);
    EXPECT_EQ(entry.GetFirstTime(), Before(end, Minutes(5)));
    EXPECT_EQ(entry.GetLastTime(), end);

    // The builder still holds the same model and traffic, so the second interval repeats both
    // conversations. Only a TimeLine row and two Data rows may be new; growth in any other table
    // would mean a known object was stored twice.
    ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end + Minutes(5))));
    const Counts second = RowCounts(m_Path);
    EXPECT_EQ(second, Plus(first, {{0, 1}, {10, 2}}));

    // A name learned after the address was stored adds one IP_Name row. The link runs from the
    // name row to the address through IpIndex; the IP row itself is not rewritten and keeps
    // IpNameIndex 0, as the queries below check.
    checkpoint.b->GetIp().SetNameAt("bravo", 0);
    ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end + Minutes(10))));
    EXPECT_EQ(RowCounts(m_Path), Plus(second, {{0, 1}, {2, 1}, {10, 2}}));
    EXPECT_EQ(Scalar(m_Path, "SELECT count(*) FROM IP_Name n JOIN IP i ON n.IpIndex = i.IpIndex "
                             "WHERE n.IpName = 'bravo' AND i.IpAddress = '10.0.0.2'"),
              1);
    EXPECT_EQ(Scalar(m_Path, "SELECT IpNameIndex FROM IP WHERE IpAddress = '10.0.0.2'"), 0);

    const Counts beforeMark = RowCounts(m_Path);
    // A log mark is a TimeLine row with Status 1 and no duration. It lies two minutes after the
    // last interval, yet GetLastTime must stay at the interval's end, because marks carry no
    // traffic.
    ASSERT_TRUE(entry.WriteLogMark(end + Minutes(12)));
    EXPECT_EQ(RowCounts(m_Path), Plus(beforeMark, {{0, 1}}));
    EXPECT_EQ(Scalar(m_Path, "SELECT count(*) FROM TimeLine WHERE Status = 1 AND Duration = 0"), 1);
    EXPECT_EQ(entry.GetFirstTime(), Before(end, Minutes(5)));
    EXPECT_EQ(entry.GetLastTime(), end + Minutes(10));
    EXPECT_EQ(DanglingReferences(m_Path), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(HistoryEntryTest, AReopenedFileIsLoadedAsItWasWritten) {
    TwoHostCheckpoint checkpoint;
    const Timestamp end = Utc(2026, 3, 3, 14, 5);
    // Remembers the next free index of each slot from the writing entry, to compare with what the
    // reopened entry works out from the file. A lower value after loading would make new rows
    // collide with stored ones.
    std::array<int64_t, HistoryDatabaseMapEntry::SlotCount> next{};
    {
        HistoryDatabaseMapEntry entry;
        ASSERT_TRUE(OpenEntry(entry));
        ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end)));
        ASSERT_TRUE(entry.WriteLogMark(Before(end, Minutes(30))));
        for (int slot = 0; slot < HistoryDatabaseMapEntry::SlotCount; ++slot)
            next[size_t(slot)] = entry.GetNextIndex(HistoryDatabaseMapEntry::Slot(slot));
    }
    // The first entry has gone out of scope here, so everything this one knows comes from the
    // file.
    HistoryDatabaseMapEntry entry;
    ASSERT_TRUE(OpenEntry(entry));
    for (int slot = 0; slot < HistoryDatabaseMapEntry::SlotCount; ++slot)
        EXPECT_EQ(entry.GetNextIndex(HistoryDatabaseMapEntry::Slot(slot)), next[size_t(slot)]) << slot;
    // A log mark earlier than every interval moves neither end of the stored range.
    EXPECT_EQ(entry.GetFirstTime(), Before(end, Minutes(5)));
    EXPECT_EQ(entry.GetLastTime(), end);
    EXPECT_EQ(entry.GetStoredTuples().Size(), 2u);
    // The Host table has three rows, but its placeholder row does not count as a host in the
    // loaded model.
    EXPECT_EQ(entry.GetEnvironment().GetHostTable().GetCount(), 2);

    // The loaded model recognises every object, so the same interval again adds only its rows.
    const Counts before = RowCounts(m_Path);
    ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end + Minutes(5))));
    EXPECT_EQ(RowCounts(m_Path), Plus(before, {{0, 1}, {10, 2}}));
}

// Tuple rows with gaps, as a file whose rows were deleted holds them: a loaded tuple seen again
// names its own row, a new one the row after the last, and a query gives each row's counts to its
// own tuple.
TEST_F(HistoryEntryTest, ALoadedTupleKeepsItsRowAcrossGapsInTheTable) {
    TwoHostCheckpoint checkpoint;
    const Timestamp end = Utc(2026, 3, 3, 14, 5);
    {
        HistoryDatabaseMapEntry entry;
        ASSERT_TRUE(OpenEntry(entry));
        ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end)));
    }
    {
        auto database = db::Database::Open(m_Path, db::OpenMode::ReadWrite);
        // Rows 0 and 1 become 5 and 15. Data gets the same formula, so each count still belongs to
        // its tuple, and the next free index must be 16, one past the highest row rather than the
        // number of rows.
        database->Execute("UPDATE Tuple SET TupleIndex = 10 * TupleIndex + 5");
        database->Execute("UPDATE Data SET TupleIndex = 10 * TupleIndex + 5");
    }
    HistoryDatabaseMapEntry entry;
    ASSERT_TRUE(OpenEntry(entry));
    ASSERT_EQ(entry.GetNextIndex(HistoryDatabaseMapEntry::TupleSlot), 16);
    ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end + Minutes(5))));
    EXPECT_EQ(Scalar(m_Path, "SELECT count(*) FROM Tuple"), 2);
    // Pairs the Data rows of the first and second interval that share both tuple row and octets.
    // Two pairs mean that 1000 and 500 each landed on their old row; swapped tuples would give
    // none.
    EXPECT_EQ(Scalar(m_Path, "SELECT count(*) FROM Data d JOIN Data e ON d.TupleIndex = e.TupleIndex "
                             "AND d.Octets = e.Octets WHERE d.TimeIndex = 0 AND e.TimeIndex = 1"),
              2);

    // Drops the traffic but keeps the model, so `ba` is still the same tuple while the stream on
    // application 443 is new to the file.
    checkpoint.Clear();
    checkpoint.Count(checkpoint.ba, 7, 1);
    checkpoint.Count(checkpoint.Stream(checkpoint.a, checkpoint.b, 0, 443), 300, 3);
    ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end + Minutes(10))));
    EXPECT_EQ(Scalar(m_Path, "SELECT TupleIndex FROM Data WHERE Octets = 300"), 16);
    // Tuple `ba` has 500 octets in each of the first two intervals and 7 in the third, so the 7
    // pairs with two rows.
    EXPECT_EQ(Scalar(m_Path, "SELECT count(*) FROM Data d JOIN Data e ON d.TupleIndex = e.TupleIndex "
                             "WHERE d.Octets = 500 AND e.Octets = 7"),
              2);
    EXPECT_EQ(DanglingReferences(m_Path), 0);

    // Null times at both ends ask for the whole stored range, so the totals below add up all three
    // intervals.
    auto stored = entry.Query(NULL_TIME, NULL_TIME);
    ASSERT_NE(stored, nullptr);
    std::map<uint16_t, int64_t> octetsByApplication;
    int64_t unbound = 0;
    size_t position = 0;
    // GetNextConversation moves `position` forward itself and returns null at the end, which stops
    // the loop.
    while (Conversation* conversation = stored->m_Total->GetNextConversation(position)) {
        const Tuple& tuple = *conversation->GetTuple();
        const int64_t octets = conversation->GetTraffic().Get(TrafficData::Octets);
        // Both original tuples use application 80, so the one without an interface is summed
        // apart. Otherwise its 1007 octets would blend into the 2000 of the other and hide a
        // mix-up.
        if (tuple.GetInterface() == NoInterface)
            unbound += octets;
        else
            octetsByApplication[tuple.GetField(FieldApplication)] += octets;
    }
    EXPECT_EQ(unbound, 500 + 500 + 7);
    EXPECT_EQ(octetsByApplication, (std::map<uint16_t, int64_t>{{80, 2000}, {443, 300}}));
}

// A later interval's stream whose ends equal stored hosts, whether they read the same or hold
// fewer addresses, is the stored tuple again; an end that equals no stored host makes a host and a
// tuple of its own.
TEST_F(HistoryEntryTest, AStreamWhoseEndsEqualStoredHostsIsTheirTupleAgain) {
    // `mac` and `ip` describe the source of the later stream, with `ip` 0 for none. `tupleRow` is
    // where its counts must land: 0 is the stored tuple from a to b, and 2 is the first free row
    // after the two stored ones.
    struct Case {
        const char* name;
        uint32_t mac;
        uint32_t ip;
        int64_t newHosts;
        int64_t tupleRow;
    };
    const Case cases[] = {
        {"the same host", 1, 0x0A000001, 0, 0},
        {"its MAC alone", 1, 0, 0, 0},
        {"its MAC with another IP address", 1, 0x0A000009, 1, 2},
        {"its IP address behind another MAC", 7, 0x0A000001, 1, 2},
    };
    const Timestamp end = Utc(2026, 3, 3, 14, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vq::test::TempDir dir;
        const std::string path = dir.File("h.db");
        HistoryDatabaseMapEntry entry;
        ASSERT_TRUE(entry.Open(path, 15));
        TwoHostCheckpoint first;
        ASSERT_TRUE(entry.WriteCheckpoint(first.At(end)));
        const int64_t hosts = Scalar(path, "SELECT count(*) FROM Host");

        // A separate builder has its own model, so no pointer is shared with the first interval
        // and the hosts can be recognised by their addresses alone. The source also gets no name
        // here, so the first case shows that lacking 'alpha' does not make it another host.
        CheckpointBuilder later;
        later.Interface(0, "eth0");
        HostAddress* source = later.Host(c.mac, c.ip);
        later.Count(later.Stream(source, later.Host(2, 0x0A000002), 0, 80), 100, 1);
        ASSERT_TRUE(entry.WriteCheckpoint(later.At(end + Minutes(5))));
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Host"), hosts + c.newHosts);
        EXPECT_EQ(Scalar(path, "SELECT TupleIndex FROM Data WHERE Octets = 100"), c.tupleRow);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Tuple"), c.tupleRow == 2 ? 3 : 2);
        EXPECT_EQ(DanglingReferences(path), 0);
    }
}

TEST_F(HistoryEntryTest, AFailedCheckpointLeavesNoRowAndTheNextOneStoresItsObjects) {
    struct Case {
        // A case either lets another connection take a key or makes the step hook throw after the
        // step named in `failAfter`; the null pointer leaves the hook unset.
        const char* name;
        bool intruder;
        const char* failAfter;
    };
    const Case cases[] = {
        {"a second connection holds the next Data key", true, nullptr},
        {"a failpoint after the tuples", false, "Tuple"},
        {"a failpoint after the time line", false, "TimeLine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vq::test::TempDir dir;
        const std::string path = dir.File("h.db");
        HistoryDatabaseMapEntry entry;
        ASSERT_TRUE(entry.Open(path, 15));
        TwoHostCheckpoint checkpoint;
        const Timestamp end = Utc(2026, 3, 3, 14, 5);
        ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end)));

        // A new host and stream arrive in the interval that fails.
        HostAddress* c3 = checkpoint.Host(3, 0x0A000003, "charlie");
        checkpoint.Count(checkpoint.Stream(checkpoint.a, c3, 0, 443), 700, 7);
        if (c.intruder) {
            auto other = db::Database::Open(path);
            // The first checkpoint used Data keys 0 and 1, so the entry will try 2 next and run
            // into this row.
            other->Execute("INSERT INTO Data VALUES (2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        }
        // Taken after the intruder's insert, so its row belongs to the state that the rollback
        // must restore.
        const Counts before = RowCounts(path);
        const size_t reports = Reports().size();
        if (c.failAfter != nullptr)
            entry.m_AfterStep = [&](const char* step) {
                if (std::string(step) == c.failAfter) throw std::runtime_error("injected failure");
            };

        EXPECT_FALSE(entry.WriteCheckpoint(checkpoint.At(end + Minutes(5))));
        EXPECT_EQ(RowCounts(path), before);
        EXPECT_EQ(Reports().size(), reports + 1);
        // The failed write also discards the loaded model, which may already have counted the new
        // host and tuple as stored. The next write succeeds without another Open and must store
        // them, as the checks for 'charlie' and the third tuple show.
        EXPECT_FALSE(entry.IsLoaded());

        entry.m_AfterStep = nullptr;
        ASSERT_TRUE(entry.WriteCheckpoint(checkpoint.At(end + Minutes(10)))) << Reports().back();
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM IP_Name WHERE IpName = 'charlie'"), 1);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Tuple"), 3);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Data d JOIN TimeLine l ON d.TimeIndex = l.TimeIndex "
                               "WHERE l.TimeIndex = (SELECT max(TimeIndex) FROM TimeLine)"),
                  3);
        if (c.intruder) {
            // The intruder's row refers to time 0 and tuple 0, which exist; nothing else dangles.
            EXPECT_EQ(Scalar(path, "SELECT count(*) FROM Data"), 2 + 1 + 3);
        }
        EXPECT_EQ(DanglingReferences(path), 0);
    }
}

// A write says how far it is, and once the writing is given up it ends at its next row, rolled
// back wherever it stood: the file keeps the intervals stored before, whole, and nothing else.
TEST_F(HistoryEntryTest, AWriteGivenUpAtAnyStepLeavesTheIntervalsStoredBeforeAndNothingMore) {
    // Each step gets a new folder and file, so that one abandoned write cannot affect the next
    // round.
    for (const char* step : {"TimeLine", "MAC", "Host", "Tuple", "Data"}) {
        SCOPED_TRACE(step);
        vq::test::TempDir dir;
        const std::string path = dir.File("h.db");
        HistoryDatabaseMapEntry entry;
        ASSERT_TRUE(entry.Open(path, 15));
        TwoHostCheckpoint checkpoint;
        HistoryBacklog backlog;
        CheckpointSource first = checkpoint.At(Utc(2026, 3, 3, 14, 5));
        first.m_Backlog = &backlog;
        std::map<std::string, std::pair<uint64_t, uint64_t>> walked;
        // Reads the backlog as each step ends, so `done` equal to `total` below shows that the
        // step reported progress for all of its items.
        entry.m_AfterStep = [&](const char* name) {
            const HistoryBacklog::State state = backlog.Read();
            walked[name] = {state.done, state.total};
        };
        ASSERT_TRUE(entry.WriteCheckpoint(first)) << Reports().back();
        // Each step walks all of its items: two hosts, two tuples, their two conversations.
        EXPECT_EQ(walked["Host"], std::make_pair(uint64_t(2), uint64_t(2)));
        EXPECT_EQ(walked["Tuple"], std::make_pair(uint64_t(2), uint64_t(2)));
        EXPECT_EQ(walked["Data"], std::make_pair(uint64_t(2), uint64_t(2)));

        HostAddress* c3 = checkpoint.Host(3, 0x0A000003, "charlie");
        checkpoint.Count(checkpoint.Stream(checkpoint.a, c3, 0, 443), 700, 7);
        const Counts before = RowCounts(path);
        CheckpointSource second = checkpoint.At(Utc(2026, 3, 3, 14, 10));
        second.m_Backlog = &backlog;
        // Replaces the recording hook with one that gives up after the chosen step. Giving up
        // after "Data" must fail the write too, although the conversations have already been
        // walked by then.
        entry.m_AfterStep = [&](const char* name) {
            if (std::string(name) == step) backlog.Abandon();
        };
        EXPECT_FALSE(entry.WriteCheckpoint(second));
        EXPECT_EQ(RowCounts(path), before);
        EXPECT_EQ(DanglingReferences(path), 0);
        EXPECT_EQ(Scalar(path, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
    }
}

TEST_F(HistoryEntryTest, AConversationOnATupleOfAnotherModelFailsTheCheckpointWithNoRow) {
    HistoryDatabaseMapEntry entry;
    ASSERT_TRUE(OpenEntry(entry));
    // Declared first: the checkpoint's traffic refers to its tuple until the traffic goes.
    CheckpointBuilder elsewhere;
    TwoHostCheckpoint checkpoint;
    HostAddress* stranger = elsewhere.Host(9, 0x0A000009);
    // The tuple lives in the model of `elsewhere`, while the checkpoint passes its own model along
    // with this traffic. The write therefore meets a conversation whose tuple it cannot find among
    // those it stores.
    checkpoint.Count(elsewhere.Stream(stranger, stranger, 0, 443), 100, 1);
    const Counts before = RowCounts(m_Path);

    EXPECT_FALSE(entry.WriteCheckpoint(checkpoint.At(Utc(2026, 3, 3, 14, 5))));
    EXPECT_EQ(RowCounts(m_Path), before);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports().back().find("tuple pool"), std::string::npos) << Reports().back();
}

TEST_F(HistoryEntryTest, OpenRefusesWhatItMayNotTouchAndSaysSo) {
    HistoryDatabaseMapEntry entry;
    // Without the create flag a missing file is an error, and the attempt must not leave an empty
    // file behind.
    EXPECT_FALSE(entry.Open(m_Path, OPEN_LOAD | OPEN_READ));
    EXPECT_FALSE(entry.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(m_Path));
    vq::test::WriteFile(m_Dir.File("junk.db"), "not a database at all, not at all");
    EXPECT_FALSE(entry.Open(m_Dir.File("junk.db"), 15));
    EXPECT_EQ(Reports().size(), 2u);
    // Neither Open succeeded, so this write has no database; it must return false and add a third
    // report. The temporary checkpoint lives until the call has returned.
    EXPECT_FALSE(entry.WriteCheckpoint(TwoHostCheckpoint().At(Utc(2026, 3, 3, 14, 5))));
    EXPECT_EQ(Reports().size(), 3u);
}

} // namespace
} // namespace vq::history
