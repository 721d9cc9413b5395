#include "platform/db/Database.h"
#include "platform/db/StagedDatabase.h"
#include "platform/db/StagedFile.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace vq::db {
namespace {

// A staged file placed where none was is its owner's alone, or an ordinary file when asked; one
// that replaces a file takes that file's mode, so saving never widens who may read it.
TEST(FileModeTest, AStagedFileTakesTheModeOfWhatItReplacesOrTheOwnersAlone) {
    const test::ScopedUmask umask;
    const test::TempDir dir;
    struct Case {
        const char* name;
        std::optional<mode_t> existing;
        mode_t newFileMode;
        int expected;
    };
    const Case cases[] = {
        {"new", std::nullopt, kOwnerOnlyFileMode, 0600},
        {"new ordinary file", std::nullopt, 0666, 0644},
        {"replaces the owner's file", 0600, kOwnerOnlyFileMode, 0600},
        {"replaces the owner's file, asked ordinary", 0600, 0666, 0600},
        {"replaces a file shared with the group", 0640, kOwnerOnlyFileMode, 0640},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("f" + std::to_string(index++));
        if (c.existing) {
            test::WriteFile(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), *c.existing), 0);
        }
        StagedFile staged(path, c.newFileMode);
        staged.Write("new", 3);
        if (c.existing)
            staged.CommitReplace();
        else
            staged.CommitNew();
        EXPECT_EQ(test::ModeOf(path), c.expected);
        EXPECT_EQ(test::ReadFile(path), "new");
    }
}

// SQLite makes the log and the shared-memory file beside a database with the database's mode.
TEST(FileModeTest, NewDatabasesAndTheirSideFilesAreTheOwnersAlone) {
    const test::ScopedUmask umask;
    const test::TempDir dir;
    {
        auto created = Database::Create(dir.File("created.db"));
        created->Execute("PRAGMA journal_mode=WAL; CREATE TABLE T (A INTEGER)");
        for (const char* name : {"created.db", "created.db-wal", "created.db-shm"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(test::ModeOf(dir.File(name)), 0600);
        }
    }
    {
        StagedDatabase staged(dir.File("staged.db"));
        staged.Connection().Execute("PRAGMA journal_mode=WAL; CREATE TABLE T (A INTEGER)");
        EXPECT_EQ(test::ModeOf(staged.Connection().Path() + "-wal"), 0600);
        staged.CommitNew();
    }
    EXPECT_EQ(test::ModeOf(dir.File("staged.db")), 0600);
    auto reopened = Database::Open(dir.File("staged.db"));
    reopened->Execute("INSERT INTO T VALUES (1)");
    for (const char* name : {"staged.db-wal", "staged.db-shm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(test::ModeOf(dir.File(name)), 0600);
    }
}

} // namespace
} // namespace vq::db
