#include "platform/db/InsertBatch.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/StatementCache.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>

namespace vq::db {
namespace {

// Wide enough that a full batch has fewer rows than the widest statement allows.
const TableDeclaration kWide("W", {{"Id", ColumnType::Integer},
                                   {"A", ColumnType::Double},
                                   {"B", ColumnType::Integer},
                                   {"C", ColumnType::Double},
                                   {"D", ColumnType::Double},
                                   {"E", ColumnType::Double},
                                   {"F", ColumnType::Double},
                                   {"G", ColumnType::Double},
                                   {"H", ColumnType::Double},
                                   {"I", ColumnType::Double},
                                   {"J", ColumnType::Double},
                                   {"K", ColumnType::Double},
                                   {"L", ColumnType::Double},
                                   {"M", ColumnType::Double},
                                   {"N", ColumnType::Double},
                                   {"O", ColumnType::Double},
                                   {"P", ColumnType::Integer}});

class InsertBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Database = Database::Create(m_Dir.File("b.db"));
        m_Database->Execute(kWide.CreateTableSql());
        m_Statements = std::make_unique<StatementCache>(*m_Database);
    }
    void Append(InsertBatch& batch, int64_t key) {
        const double real = double(key) + 0.5;
        // Doubled without overflow for the keys at the top of the range.
        const auto twice = int64_t(uint64_t(key) * 2);
        batch.Append({key, real, twice, real, real, real, real, real, real, real, real, real, real, real,
                      real, real, int64_t(-key)});
    }
    int64_t Scalar(const std::string& sql) {
        auto statement = m_Database->Prepare(sql);
        statement.Step();
        return statement.GetInt64(0);
    }

    test::TempDir m_Dir;
    std::unique_ptr<Database> m_Database;
    std::unique_ptr<StatementCache> m_Statements;
};

TEST_F(InsertBatchTest, EveryCountOfRowsArrivesInOrderWithItsKinds) {
    InsertBatch batch(*m_Statements, kWide);
    // 17 columns: a statement carries at most 32 rows within 999 parameters.
    ASSERT_EQ(batch.Capacity(), 32u);
    int64_t key = 0;
    for (int64_t count : {0, 1, 31, 32, 33, 70}) {
        SCOPED_TRACE(count);
        const int64_t first = key;
        for (int64_t i = 0; i < count; ++i)
            Append(batch, key++);
        EXPECT_EQ(Scalar("SELECT count(*) FROM W"), first + count - int64_t(batch.Pending()));
        batch.Flush();
        EXPECT_EQ(batch.Pending(), 0u);
        EXPECT_EQ(Scalar("SELECT count(*) FROM W"), key);
    }
    // Row r holds r's values, integers as integers and reals as reals.
    EXPECT_EQ(Scalar("SELECT count(*) FROM W WHERE A = Id + 0.5 AND B = 2 * Id AND O = Id + 0.5 AND P = -Id "
                     "AND typeof(B) = 'integer' AND typeof(P) = 'integer' AND typeof(N) = 'real'"),
              key);
    EXPECT_EQ(Scalar("SELECT max(Id) FROM W"), key - 1);
    // Five statements at most, whatever the counts were; here every full run's keys followed the
    // table's, so its plain statement was never needed.
    EXPECT_EQ(m_Statements->Preparations(), 4);
}

TEST_F(InsertBatchTest, AWrongRowOrAFailedFlushLeavesNothingWaiting) {
    InsertBatch batch(*m_Statements, kWide);
    EXPECT_THROW(batch.Append({int64_t{1}, 2.0}), std::logic_error);
    EXPECT_EQ(batch.Pending(), 0u);

    Append(batch, 5);
    batch.Flush();
    // A full run whose last row repeats a key: its statement fails and takes every row with it.
    for (int64_t key = 100; key < 131; ++key)
        Append(batch, key);
    Append(batch, 5);
    EXPECT_THROW(batch.Flush(), DatabaseError);
    EXPECT_EQ(batch.Pending(), 0u);
    EXPECT_EQ(Scalar("SELECT count(*) FROM W"), 1);

    // The statement is usable again, and nothing dropped is written later.
    Append(batch, 6);
    Append(batch, 7);
    batch.Drop();
    Append(batch, 8);
    batch.Flush();
    EXPECT_EQ(Scalar("SELECT count(*) FROM W"), 2);
    EXPECT_EQ(Scalar("SELECT count(*) FROM W WHERE Id IN (5, 8)"), 2);
}

TEST_F(InsertBatchTest, NumbersLeftBoundAreBoundAgainOnceAnotherCallerTouchesTheStatement) {
    // A run of one row shares the table's one-row statement with any other writer of the table.
    struct Case {
        const char* name;
        bool reset;
    };
    const Case cases[] = {{"another caller binds and rewinds", false}, {"another caller resets", true}};
    int64_t key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InsertBatch batch(*m_Statements, kWide);
        // Two full runs and two single rows with the same numbers in every column but the key: the
        // second of each binds only the key.
        for (int i = 0; i < 66; ++i)
            batch.Append({key++, 1.0, int64_t{2}, 3.5, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0,
                          14.0, 15.0, int64_t{16}});
        batch.Flush();
        Statement& single = m_Statements->Get(kWide.InsertSql());
        single.Bind(1, key++);
        for (int parameter = 2; parameter <= 17; ++parameter)
            single.Bind(parameter, int64_t{-1});
        single.Run();
        if (c.reset)
            single.Reset();
        else
            single.Rewind();
        batch.Append({key++, 1.0, int64_t{2}, 3.5, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0,
                      15.0, int64_t{16}});
        batch.Flush();
    }
    EXPECT_EQ(Scalar("SELECT count(*) FROM W"), key);
    EXPECT_EQ(Scalar("SELECT count(*) FROM W WHERE A = 1 AND B = 2 AND C = 3.5 AND O = 15 AND P = 16 AND "
                     "typeof(B) = 'integer' AND typeof(C) = 'real' AND typeof(A) = 'real'"),
              key - 2);
    EXPECT_EQ(Scalar("SELECT count(*) FROM W WHERE A = -1 AND P = -1"), 2);
}

TEST_F(InsertBatchTest, FullRunsKeepTheirKeysWhereverTheTableEnds) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* name;
        std::optional<int64_t> last; // the table's one row before the run, if any
        int64_t first;
        int64_t step;
    };
    const Case cases[] = {
        {"empty table, keys from 0", std::nullopt, 0, 1},
        {"empty table, keys from 1", std::nullopt, 1, 1},
        {"keys follow the last", 10, 11, 1},
        {"keys below the last", 100, 11, 1},
        {"a gap after the last", 10, 20, 1},
        {"keys skip within the run", 10, 11, 2},
        {"negative keys follow the last", -100, -99, 1},
        {"keys end at the largest key", kMost - 32, kMost - 31, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Database->Execute("DELETE FROM W");
        if (c.last) {
            auto insert = m_Database->Prepare("INSERT INTO W(Id) VALUES (?1)");
            insert.Bind(1, *c.last).Run();
        }
        InsertBatch batch(*m_Statements, kWide);
        for (size_t row = 0; row < batch.Capacity(); ++row)
            Append(batch, c.first + int64_t(row) * c.step);
        batch.Flush();
        auto rows = m_Database->Prepare("SELECT Id, A, P FROM W WHERE A IS NOT NULL ORDER BY Id");
        for (size_t row = 0; row < batch.Capacity(); ++row) {
            const int64_t key = c.first + int64_t(row) * c.step;
            ASSERT_TRUE(rows.Step());
            EXPECT_EQ(rows.GetInt64(0), key);
            EXPECT_EQ(rows.GetDouble(1), double(key) + 0.5);
            EXPECT_EQ(rows.GetInt64(2), -key);
        }
        EXPECT_FALSE(rows.Step());
    }
}

TEST_F(InsertBatchTest, KeysOfTablesThatCountTheirOwnWayAreAlwaysGiven) {
    // Each table's largest key is 10 and the rows come with keys from 11, but SQLite would not give
    // them those: one counts on from a key deleted since, the others' key is no row id.
    struct Case {
        const char* name;
        const char* create;
    };
    const Case cases[] = {
        {"counting on from deleted keys", "CREATE TABLE K (Id INTEGER PRIMARY KEY AUTOINCREMENT, V INTEGER)"},
        {"a descending key", "CREATE TABLE K (Id INTEGER PRIMARY KEY DESC, V INTEGER)"},
        {"no row ids", "CREATE TABLE K (Id INTEGER PRIMARY KEY, V INTEGER) WITHOUT ROWID"},
    };
    const TableDeclaration table("K", {{"Id", ColumnType::Integer}, {"V", ColumnType::Integer}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Database->Execute("DROP TABLE IF EXISTS K");
        m_Database->Execute(c.create);
        m_Database->Execute("INSERT INTO K VALUES (10, 0), (100, 0); DELETE FROM K WHERE Id = 100");
        StatementCache statements(*m_Database);
        InsertBatch batch(statements, table);
        for (int64_t key = 11; key < 11 + int64_t(batch.Capacity()); ++key)
            batch.Append({key, -key});
        batch.Flush();
        EXPECT_EQ(Scalar("SELECT count(*) FROM K WHERE V = -Id"), int64_t(batch.Capacity()));
        EXPECT_EQ(Scalar("SELECT max(Id) FROM K"), 10 + int64_t(batch.Capacity()));
    }
}

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The file a batch writes of `values` in a REAL column is the file that binding each value as a
// double, row by row, writes.
template <typename Value, size_t N>
void ExpectBatchWritesAsDoubleBinds(const test::TempDir& dir, const Value (&values)[N]) {
    const TableDeclaration table("R", {{"Id", ColumnType::Integer}, {"X", ColumnType::Double}});
    auto write = [&](const std::string& path, bool batched) {
        auto database = Database::Create(path);
        database->Execute(table.CreateTableSql());
        database->Execute("BEGIN");
        if (batched) {
            StatementCache statements(*database);
            InsertBatch batch(statements, table);
            int64_t key = 0;
            for (const Value value : values)
                batch.Append({key++, value});
            batch.Flush();
        } else {
            auto insert = database->Prepare(table.InsertSql());
            int64_t key = 0;
            for (const Value value : values) {
                insert.Bind(1, key++).Bind(2, double(value)).Run();
                insert.Reset();
            }
        }
        database->Execute("COMMIT");
    };
    write(dir.File("batched.db"), true);
    write(dir.File("bound.db"), false);
    const std::string batched = Contents(dir.File("batched.db"));
    ASSERT_FALSE(batched.empty());
    EXPECT_TRUE(batched == Contents(dir.File("bound.db")));
}

TEST_F(InsertBatchTest, RealsWriteTheSameFileAsRealBindsDo) {
    // Whole numbers at the edges of the 64-bit and 53-bit ranges, beyond them, signed zero, a
    // fraction and a NaN (stored as NULL).
    const double reals[] = {0.0,     -0.0,       3.0,         -7.0,
                            0.5,     0x1p53,     0x1p53 + 2,  0x1p62,
                            -0x1p63, 0x1p63,     1e300,       -1e300,
                            0x1p47,  0x1p47 - 1, 123456789.0, std::numeric_limits<double>::quiet_NaN()};
    ExpectBatchWritesAsDoubleBinds(m_Dir, reals);
}

TEST_F(InsertBatchTest, IntegersForARealColumnWriteTheSameFileAsTheirDoublesBoundDo) {
    // Rows of counters hand their integers to REAL columns as they are: beyond 2^53 the double of
    // an integer is rounded, and the file must hold that rounded double all the same.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    const int64_t integers[] = {0,
                                3,
                                -7,
                                (int64_t{1} << 47) - 1,
                                int64_t{1} << 47,
                                -(int64_t{1} << 47) - 1,
                                (int64_t{1} << 53) + 1,
                                (int64_t{1} << 62) + 3,
                                kMax,
                                kMin,
                                kMin + 1};
    ExpectBatchWritesAsDoubleBinds(m_Dir, integers);
}

TEST_F(InsertBatchTest, RowsWhoseKeysFollowWriteTheSameFileAsOneRowInsertsDo) {
    // An index beside the key tree, and enough rows that both split pages many times.
    const TableDeclaration table("F", {{"Id", ColumnType::Integer},
                                       {"X", ColumnType::Double},
                                       {"T", ColumnType::Integer},
                                       {"S", ColumnType::VarChar, 16}});
    auto write = [&](const std::string& path, bool batched) {
        auto database = Database::Create(path);
        database->Execute(table.CreateTableSql());
        database->Execute(CreateIndexSql("F_T", "F", "T"));
        database->Execute("BEGIN");
        StatementCache statements(*database);
        InsertBatch batch(statements, table);
        auto insert = database->Prepare(table.InsertSql());
        for (int64_t key = 1; key <= 5000; ++key) {
            const double real = double(key % 97) * 1.5;
            const std::string text = "row " + std::to_string(key);
            if (batched) {
                batch.Append({key, real, key / 300, text});
            } else {
                insert.Bind(1, key).Bind(2, real).Bind(3, key / 300).Bind(4, text).Run();
                insert.Reset();
            }
        }
        batch.Flush();
        database->Execute("COMMIT");
    };
    write(m_Dir.File("batched.db"), true);
    write(m_Dir.File("single.db"), false);
    const std::string batched = Contents(m_Dir.File("batched.db"));
    ASSERT_GT(batched.size(), 100000u);
    EXPECT_TRUE(batched == Contents(m_Dir.File("single.db")));
}

TEST_F(InsertBatchTest, TextsReadWhereTheBatchHoldsThemAreStoredAsGivenWhileItsRoomMoves) {
    const TableDeclaration table("T", {{"Id", ColumnType::Integer}, {"S", ColumnType::VarChar, 255}});
    m_Database->Execute(table.CreateTableSql());
    InsertBatch batch(*m_Statements, table);
    auto text = [](int64_t key) {
        return std::string(size_t(key), char('a' + key % 26)) + std::to_string(key);
    };
    int64_t key = 0;
    // Each round's texts are longer than the last's, so the batch's room for them moves; between
    // rounds another caller writes a row of its own through the single-row statement.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 50 * (round + 1); ++i, ++key)
            batch.Append({key, text(key)});
        batch.Flush();
        Statement& single = m_Statements->Get(table.InsertSql());
        single.Bind(1, key).Bind(2, text(key)).Run();
        single.Rewind();
        ++key;
    }
    auto rows = m_Database->Prepare("SELECT Id, S FROM T ORDER BY Id");
    int64_t count = 0;
    for (; rows.Step(); ++count)
        ASSERT_EQ(rows.GetText(1), text(rows.GetInt64(0)));
    EXPECT_EQ(count, key);
}

} // namespace
} // namespace vq::db
