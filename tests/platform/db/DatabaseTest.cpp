/*
 * Checks the SQLite wrapper against a real database file in a temporary folder. SetUp creates the
 * file with one table, and each test then opens its own connection to it. The cases cover which
 * files may be opened or created, binding and reading values, the text and codes of errors, and
 * transactions that roll back unless committed. The last two look at a locked database and a
 * read-only one.
 */
#include "platform/db/Database.h"

#include "platform/db/Transaction.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vq::db {
namespace {

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = Database::Create(m_Path);
        db->Execute("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, N INTEGER, D REAL)");
    }

    // An aggregate without GROUP BY yields exactly one row, even for an empty table, so a single
    // Step is enough.
    int64_t Count(Database& db) {
        auto statement = db.Prepare("SELECT count(*) FROM T");
        statement.Step();
        return statement.GetInt64(0);
    }

    // Must stay above m_Path, whose initialiser calls it; members are initialised in the order
    // they are declared.
    test::TempDir m_Dir;
    std::string m_Path = m_Dir.File("t.db");
};

TEST_F(DatabaseTest, OpenRefusesWhatIsNotAnExistingDatabase) {
    // Longer than SQLite's 100-byte header, so it is the content that gets refused and not a short
    // file.
    test::WriteFile(m_Dir.File("junk"), std::string(20000, '\x5a'));
    std::filesystem::create_directory(m_Dir.File("folder"));
    struct Case {
        std::string path;
        std::string text;
    };
    const Case cases[] = {
        {"", "No database file name given."},
        {m_Dir.File("missing.db"), "missing.db: unable to open database file (No such file or directory)"},
        {m_Dir.File("folder"), "folder: not a regular file"},
        {m_Dir.File("junk"), "junk: file is not a database"},
        {":memory:", ":memory:: unable to open database file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            Database::Open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const DatabaseError& error) {
            // Looks for a part of the message, since the full text may begin with the path of the
            // temporary folder.
            EXPECT_NE(std::string(error.what()).find(c.text), std::string::npos) << error.what();
        }
    }
    // A failed open must not leave a new empty file behind.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("missing.db")));
}

TEST_F(DatabaseTest, CreateNeverReplacesAFile) {
    EXPECT_THROW(Database::Create(m_Path), DatabaseError);
    auto db = Database::Open(m_Path);
    // The count works only if table T survived the refused Create.
    EXPECT_EQ(Count(*db), 0);
}

TEST_F(DatabaseTest, BoundValuesRoundTripAndColumnsAreFoundByPositionAndName) {
    auto db = Database::Open(m_Path);
    // Quotes, SQL text and a two-byte UTF-8 letter: bound as a value it stays data, so the table
    // survives and the text returns unchanged.
    const std::string tricky = "x' OR '1'='1 ; DROP TABLE T; -- \xc3\xa4";
    db->Prepare("INSERT INTO T (NAME, N, D) VALUES (?1, ?2, ?3)")
        .Bind(1, tricky)
        .Bind(2, -7)
        .Bind(3, -1.25)
        .Run();
    // Stores an empty text and a NULL number; the read below must keep the two apart.
    db->Prepare("INSERT INTO T (NAME, N, D) VALUES (?1, ?2, ?3)").Bind(1, "").BindNull(2).Bind(3, 0.0).Run();
    EXPECT_EQ(db->LastInsertId(), 2);

    auto statement = db->Prepare("SELECT * FROM T WHERE NAME = ?1");
    statement.Bind(1, tricky);
    ASSERT_TRUE(statement.Step());
    EXPECT_EQ(statement.ColumnCount(), 4);
    EXPECT_EQ(statement.ColumnName(1), "NAME");
    // Columns count from 0 (ID, NAME, N, D), while bound parameters count from 1.
    EXPECT_EQ(statement.ColumnIndex("D"), 3);
    EXPECT_EQ(statement.GetText(1), tricky);
    EXPECT_EQ(statement.GetInt("N"), -7);
    EXPECT_EQ(statement.GetDouble(3), -1.25);
    EXPECT_FALSE(statement.Step());

    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    statement.Reset();
    statement.Bind(1, "");
    ASSERT_TRUE(statement.Step());
    EXPECT_TRUE(statement.IsNull("N"));
    // NULL reads as 0, so only IsNull can tell it from a stored zero.
    EXPECT_EQ(statement.GetInt(2), 0);
    EXPECT_EQ(statement.GetText(1), "");
}

TEST_F(DatabaseTest, MisuseIsAnErrorNamingTheFile) {
    auto db = Database::Open(m_Path);
    // 2 to the power of 40 is 1099511627776, which fits GetInt64 but not GetInt.
    db->Prepare("INSERT INTO T (N) VALUES (?1)").Bind(1, int64_t{1} << 40).Run();
    auto statement = db->Prepare("SELECT N FROM T");
    EXPECT_THROW(statement.GetInt(0), DatabaseError); // no row yet
    ASSERT_TRUE(statement.Step());
    EXPECT_THROW(statement.GetInt(0), DatabaseError); // beyond 32 bits
    EXPECT_EQ(statement.GetInt64(0), int64_t{1} << 40);
    // The query selects only N, so neither column 1 nor NAME exists in its result.
    EXPECT_THROW(statement.GetText(1), DatabaseError);
    EXPECT_THROW(statement.GetText("NAME"), DatabaseError);
    EXPECT_THROW(statement.Bind(2, 1), DatabaseError);
    auto insert = db->Prepare("INSERT INTO T (N) VALUES (?1)");
    // The values on either side of 1, the only parameter this statement has.
    for (int parameter : {0, 2}) {
        try {
            insert.Bind(parameter, 1.5);
            ADD_FAILURE() << parameter;
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.Code(), SQLITE_RANGE);
            EXPECT_EQ(std::string(error.what()),
                      m_Path + ": parameter " + std::to_string(parameter) + " out of range");
        }
    }
    try {
        // The missing table is reported when the statement is compiled, before any Step.
        db->Prepare("SELECT * FROM Missing");
        ADD_FAILURE();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(std::string(error.what()), m_Path + ": no such table: Missing");
    }
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    auto db = Database::Open(m_Path);
    {
        // Leaving the block without Commit undoes the insert, so the count stays 0.
        Transaction transaction(*db);
        db->Execute("INSERT INTO T (NAME) VALUES ('a')");
    }
    EXPECT_EQ(Count(*db), 0);
    {
        Transaction transaction(*db);
        db->Execute("INSERT INTO T (NAME) VALUES ('a')");
        transaction.Commit();
    }
    EXPECT_EQ(Count(*db), 1);
}

TEST_F(DatabaseTest, BusyDatabaseFailsAfterTheTimeoutInsteadOfHalfWriting) {
    auto holder = Database::Open(m_Path);
    auto other = Database::Open(m_Path);
    other->SetBusyTimeout(std::chrono::milliseconds(10));
    // Takes the lock on construction, before any write. The second transaction must therefore fail
    // in its own constructor, once the 10 ms wait is over, and no statement of it has run.
    Transaction held(*holder);
    try {
        Transaction blocked(*other);
        ADD_FAILURE();
    } catch (const DatabaseError& error) {
        // The low byte is the primary result code; SQLite's extended codes add detail in the
        // higher bits.
        EXPECT_EQ(error.Code() & 0xff, SQLITE_BUSY);
    }
}

TEST_F(DatabaseTest, ReadOnlyIsDetected) {
    EXPECT_FALSE(Database::Open(m_Path)->IsReadOnly());
    // Opening succeeds; the refusal comes only when Execute tries to write.
    auto db = Database::Open(m_Path, OpenMode::ReadOnly);
    EXPECT_TRUE(db->IsReadOnly());
    try {
        db->Execute("INSERT INTO T (NAME) VALUES ('a')");
        ADD_FAILURE();
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.Code() & 0xff, SQLITE_READONLY);
        EXPECT_NE(std::string(error.what()).find("readonly"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace vq::db
