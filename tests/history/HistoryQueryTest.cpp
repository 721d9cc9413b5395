/*
 * Checks which time slots a stored history answers for a range, and which traffic lands in them
 * and in the totals. The tests fill the file either by SQL straight into TimeLine, which allows
 * gaps and odd durations, or through WriteCheckpoint, which stores traffic as well. They then read
 * it through FillTimes, for the slot times alone, or through Query, for slots, totals and the
 * shared environment. The SQL goes over a second connection to m_Path, while the entry under test
 * keeps the file open.
 */
#include "history/HistoryDatabaseMapEntry.h"
#include "history/HistoryTime.h"
#include "platform/db/Database.h"
#include "tests/history/HistoryFixtures.h"

#include <gtest/gtest.h>
#include <set>

namespace vq::history {
namespace {

using namespace vq::history::test;

class HistoryQueryTest : public HistoryTest {
protected:
    void SetUp() override { ASSERT_TRUE(m_Entry.Open(m_Path, 15)); }

    // Writes TimeLine rows as given (minutes after 10:00 UTC, status, duration in minutes).
    void TimeLine(std::initializer_list<std::tuple<int, int, double>> rows) {
        auto database = db::Database::Open(m_Path);
        int64_t index = 0;
        for (auto [minute, status, duration] : rows) {
            // The columns are filled by position: index, end time, duration, status. A row of the
            // list gives the status before the duration, so the binds swap the two.
            auto insert = database->Prepare("INSERT INTO TimeLine VALUES (?1, ?2, ?3, ?4)");
            insert.Bind(1, index++)
                .Bind(2, ToStoredTime(Base() + Minutes(minute)))
                .Bind(3, duration)
                .Bind(4, status);
            insert.Run();
        }
    }

    // A fresh file in `dir` holding only the given time line, loaded into `entry`.
    void LoadTimeLine(vq::test::TempDir& dir, HistoryDatabaseMapEntry& entry,
                      std::initializer_list<std::tuple<int, int, double>> rows) {
        // TimeLine opens m_Path, so the path has to move to the new file before the rows go in.
        // m_Entry stays on the file SetUp opened.
        m_Path = dir.File("h.db");
        ASSERT_TRUE(entry.Open(m_Path, OPEN_READ | OPEN_WRITE | OPEN_CREATE));
        TimeLine(rows);
        // The rows went in over another connection after the entry was opened without OPEN_LOAD;
        // this load is what lets GetFirstTime and FillTimes see them.
        entry.Load();
    }

    static Timestamp Base() { return Utc(2026, 3, 3, 10, 0); }

    static std::vector<int> MinutesAfterBase(const std::vector<Timestamp>& times) {
        std::vector<int> minutes;
        for (const Timestamp& time : times)
            minutes.push_back(int((time - Base()).GetTicks() / Minutes(1).GetTicks()));
        return minutes;
    }

    static int64_t OctetsOf(const Traffic& traffic) {
        int64_t octets = 0;
        size_t position = 0;
        while (Conversation* conversation = traffic.GetNextConversation(position))
            octets += conversation->GetTraffic().Get(TrafficData::Octets);
        return octets;
    }

    HistoryDatabaseMapEntry m_Entry;
};

TEST_F(HistoryQueryTest, TheTimeLineIsLaidOnTheGridOfItsIntervals) {
    struct Case {
        const char* name;
        std::initializer_list<std::tuple<int, int, double>> rows;
        std::vector<int> slots; // minutes after 10:00 of the filled slots
    };
    // The grid starts at the first interval and steps by its length. Rows at 5, 10 and 20 leave 15
    // open, so it is filled. A row of status 1 is a log mark and gets no slot. With a duration of
    // 0 the step is still 5 minutes. A row at 8 that follows one at 5 is put on 10, the next grid
    // time.
    const Case cases[] = {
        {"a missing interval is filled", {{5, 0, 5}, {10, 0, 5}, {20, 0, 5}}, {5, 10, 15, 20}},
        {"only log marks", {{5, 1, 0}, {7, 1, 0}}, {}},
        {"log marks are skipped", {{5, 0, 5}, {7, 1, 0}, {10, 0, 5}}, {5, 10}},
        {"a zero duration steps by the interval", {{5, 0, 0}, {20, 0, 0}}, {5, 10, 15, 20}},
        {"a row that ended early takes the grid's slot", {{5, 0, 5}, {8, 0, 5}}, {5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vq::test::TempDir dir;
        HistoryDatabaseMapEntry entry;
        LoadTimeLine(dir, entry, c.rows);
        EXPECT_EQ(MinutesAfterBase(entry.FillTimes(entry.GetFirstTime(), entry.GetLastTime()).times), c.slots);
        auto data = entry.Query(NULL_TIME, NULL_TIME);
        // An answer has at least two slots: the case with only log marks fills no time and still
        // counts 2.
        EXPECT_EQ(data->GetCount(), int32_t(std::max<size_t>(2, c.slots.size())));
    }
}

TEST_F(HistoryQueryTest, ConversationsGoToTheirIntervalsAndAddUpInTheTotals) {
    TwoHostCheckpoint checkpoint;
    for (int i = 1; i <= 12; ++i) {
        // A new TwoHostCheckpoint already holds traffic, the 1500 octets that the tests which
        // never clear it expect, so it is emptied before this interval's own count goes in.
        checkpoint.Clear();
        checkpoint.Count(checkpoint.ab, 100 * i, i);
        if (i == 12) checkpoint.Count(checkpoint.ba, 7, 1);
        ASSERT_TRUE(m_Entry.WriteCheckpoint(checkpoint.At(Base() + Minutes(5 * i))));
    }
    auto all = m_Entry.Query(NULL_TIME, NULL_TIME);
    ASSERT_EQ(all->GetCount(), 12);
    // 1 + 2 + ... + 12 is 78, so ab brings 7800 octets, and ba, counted in the last interval only,
    // brings 7. The total merges the intervals by conversation and ends with 2 of them, not 13.
    EXPECT_EQ(OctetsOf(*all->m_Total), 100 * 78 + 7);
    EXPECT_EQ(all->m_Total->GetCount(), 2);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(all->m_SlotTimes[size_t(i)], Base() + Minutes(5 * (i + 1)));
        EXPECT_EQ(OctetsOf(*all->m_Slots[size_t(i)]), 100 * (i + 1) + (i == 11 ? 7 : 0));
    }
    EXPECT_EQ(all->m_Environment->GetTuplePool().GetCount(), 2);
    EXPECT_EQ(all->m_Environment->GetHostTable().GetCount(), 2);
    ASSERT_EQ(all->m_Environment->GetInterfaceTable().GetCount(), 1);
    EXPECT_EQ(all->m_Environment->GetInterfaceTable().GetAt(0)->GetName(), "eth0");
    EXPECT_EQ(all->m_Environment->GetInterfaceTable().GetAt(0)->GetLinkSpeed(), 10'000'000'000u);

    // A bounded range over a history longer than it: each row in its own slot, the intervals
    // shared with the whole answer alike.
    auto middle = m_Entry.Query(Base() + Minutes(20), Base() + Minutes(40));
    // Both ends belong to the range: 20, 25, 30, 35 and 40 make five slots. Minute 20 ends the
    // fourth interval, hence the offset of 3 into the whole answer.
    ASSERT_EQ(middle->GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(middle->m_SlotTimes[size_t(i)], Base() + Minutes(20 + 5 * i));
        EXPECT_EQ(OctetsOf(*middle->m_Slots[size_t(i)]), OctetsOf(*all->m_Slots[size_t(3 + i)]));
    }
    EXPECT_EQ(OctetsOf(*middle->m_Total), 100 * (4 + 5 + 6 + 7 + 8));
}

TEST_F(HistoryQueryTest, ShortRangesStillGetAValidAnswer) {
    auto empty = m_Entry.Query(NULL_TIME, NULL_TIME);
    EXPECT_EQ(empty->GetCount(), 2);
    EXPECT_EQ(empty->m_Total->GetCount(), 0);

    TwoHostCheckpoint checkpoint;
    ASSERT_TRUE(m_Entry.WriteCheckpoint(checkpoint.At(Base() + Minutes(5))));
    auto one = m_Entry.Query(NULL_TIME, NULL_TIME);
    ASSERT_EQ(one->GetCount(), 2);
    EXPECT_EQ(one->m_SlotTimes[1], Base() + Minutes(5));
    EXPECT_EQ(OctetsOf(*one->m_Slots[1]), 1500);
    EXPECT_EQ(OctetsOf(*one->m_Total), 1500);

    auto after = m_Entry.Query(Base() + Minutes(60), NULL_TIME);
    EXPECT_EQ(after->GetCount(), 2);
    EXPECT_EQ(after->m_Total->GetCount(), 0);
    EXPECT_TRUE(Reports().empty());
}

// A range of more intervals than a ring holds answers the newest ones, filled as the whole range
// would fill them, and says which time it left out last; a long gap is never walked step by step.
TEST_F(HistoryQueryTest, ARingHoldsTheNewestIntervalsOfALongerRange) {
    struct Case {
        const char* name;
        std::initializer_list<std::tuple<int, int, double>> rows;
        size_t limit;
        std::vector<int> slots; // minutes after 10:00
        int leftOut;            // minutes after 10:00, -1 for none
    };
    // A limit of 2 on the grid 5, 10, 15, 20 keeps 15 and 20 and names 10, the time just before
    // the first one kept. From 5 to 120 there are 24 grid times, so a limit of 24 leaves out none.
    // A row at 33 takes 35 on the grid that began at 5, which gives 30, 35, 40.
    const Case cases[] = {
        {"everything fits", {{5, 0, 5}, {10, 0, 5}, {20, 0, 5}}, 4, {5, 10, 15, 20}, -1},
        {"a filled gap is cut", {{5, 0, 5}, {10, 0, 5}, {20, 0, 5}}, 2, {15, 20}, 10},
        {"a long gap ends as the walk would end it", {{5, 0, 5}, {120, 0, 5}}, 3, {110, 115, 120}, 105},
        {"the stored row before a long gap", {{5, 0, 5}, {120, 0, 5}}, 24, {5, 10, 15, 20, 25, 30, 35, 40,
                                                                          45, 50, 55, 60, 65, 70, 75, 80,
                                                                          85, 90, 95, 100, 105, 110, 115, 120},
         -1},
        {"a gap off the grid", {{5, 0, 5}, {33, 0, 5}, {40, 0, 5}}, 3, {30, 35, 40}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vq::test::TempDir dir;
        HistoryDatabaseMapEntry entry;
        LoadTimeLine(dir, entry, c.rows);
        const auto filled = entry.FillTimes(entry.GetFirstTime(), entry.GetLastTime(), c.limit);
        EXPECT_EQ(MinutesAfterBase(filled.times), c.slots);
        EXPECT_EQ(filled.leftOut, c.leftOut < 0 ? NULL_TIME : Base() + Minutes(c.leftOut));
    }

    // Two intervals most of a year apart: the ring ends at the newer one, and the older one's
    // traffic is in the totals only.
    TwoHostCheckpoint checkpoint;
    const Timestamp older = Base() + Minutes(5);
    const Timestamp newer = older + Minutes(5 * 100'000);
    // m_Entry still has the file from SetUp open, so the time lines of the cases above are not in
    // it.
    ASSERT_TRUE(m_Entry.WriteCheckpoint(checkpoint.At(older)));
    ASSERT_TRUE(m_Entry.WriteCheckpoint(checkpoint.At(newer)));
    auto data = m_Entry.Query(NULL_TIME, NULL_TIME);
    const auto slots = HistoryDatabaseMapEntry::kMaxQuerySlots;
    ASSERT_EQ(size_t(data->GetCount()), slots);
    EXPECT_EQ(data->m_SlotTimes.back(), newer);
    EXPECT_EQ(data->m_SlotTimes.front(), Before(newer, Minutes(5 * int64_t(slots - 1))));
    EXPECT_EQ(data->m_LeftOut, Before(data->m_SlotTimes.front(), Minutes(5)));
    EXPECT_EQ(OctetsOf(*data->m_Total), 3000);
    EXPECT_EQ(OctetsOf(*data->m_Slots.back()), 1500);
    int64_t inSlots = 0;
    for (const auto& slot : data->m_Slots)
        inSlots += OctetsOf(*slot);
    EXPECT_EQ(inSlots, 1500);
}

TEST_F(HistoryQueryTest, ADataRowOfAnUnknownTimeFailsTheQuery) {
    TwoHostCheckpoint checkpoint;
    ASSERT_TRUE(m_Entry.WriteCheckpoint(checkpoint.At(Base() + Minutes(5))));
    // The row refers to time index 77, while the one checkpoint gave TimeLine a single row. It
    // arrives after the entry was opened, so Query has to read Data from the file to notice it.
    db::Database::Open(m_Path)->Execute(
        "INSERT INTO Data VALUES (9, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77)");
    EXPECT_THROW(m_Entry.Query(NULL_TIME, NULL_TIME), db::DatabaseError);
    // The row now points at time index 0, but 1e300 is far beyond an int64_t (about 9.2e18), so
    // this time the octets have to fail the query.
    db::Database::Open(m_Path)->Execute("UPDATE Data SET TimeIndex = 0, Octets = 1e300 WHERE DataIndex = 9");
    EXPECT_THROW(m_Entry.Query(NULL_TIME, NULL_TIME), db::DatabaseError);
}

TEST_F(HistoryQueryTest, IntervalsAcrossTheAutumnChangeKeepTheirOwnTimes) {
    // Europe/Berlin leaves summer time on 25 October 2026 at 01:00 UTC.
    const Timestamp start = Utc(2026, 10, 24, 13, 0);
    TwoHostCheckpoint checkpoint;
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE(m_Entry.WriteCheckpoint(checkpoint.At(start + Minutes(5 * i))));
    // In local time the hour from 02:00 to 03:00 comes twice that night. End times kept as bare
    // local time would coincide there, and the distinct count would drop below 300.
    EXPECT_EQ(Scalar(m_Path, "SELECT count(DISTINCT EndTime) FROM TimeLine"), 300);
    HistoryDatabaseMapEntry reader;
    ASSERT_TRUE(reader.Open(m_Path, OPEN_LOAD | OPEN_READ));
    EXPECT_EQ(reader.Query(NULL_TIME, NULL_TIME)->GetCount(), 300);

    auto across = reader.Query(Utc(2026, 10, 25, 0, 0), Utc(2026, 10, 25, 2, 0));
    // Two hours hold 24 steps of 5 minutes; with both ends included that makes 25 slots.
    ASSERT_EQ(across->GetCount(), 25);
    std::set<uint64_t> distinct;
    for (int i = 0; i < across->GetCount(); ++i) {
        distinct.insert(across->m_SlotTimes[size_t(i)].GetTicks());
        EXPECT_EQ(OctetsOf(*across->m_Slots[size_t(i)]), 1500) << i;
    }
    EXPECT_EQ(distinct.size(), 25u);
}

} // namespace
} // namespace vq::history
