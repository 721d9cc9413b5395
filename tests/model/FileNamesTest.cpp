/*
 * Checks how file names are split, completed with an extension, stamped with the local time and
 * placed in the user's data folder. The name tests compare plain strings, the history test runs
 * under a clock set to a fixed local minute, and the folder test reads the modes of real folders
 * in a temporary directory.
 */
#include "model/FileNames.h"

#include "platform/time/Clock.h"
#include "platform/time/FileTime.h"
#include "platform/time/LocalTime.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(FileNames, SplitAndJoinNames) {
    struct Case {
        std::string path, namePart, splitFolder, splitName;
    };
    const Case cases[] = {
        {"/data/net.vqd", "net.vqd", "/data/", "net.vqd"},
        {"net.vqd", "net.vqd", "", "net.vqd"},
        {"/data/", "", "/data/", ""},
        {"", "", "", ""},
        {"/My.Data/x", "x", "/My.Data/", "x"},
    };
    for (const auto& c : cases) {
        // Starts non-empty so that a path without a folder, such as net.vqd, shows the output
        // being emptied and not merely left alone.
        std::string folder = "stale";
        EXPECT_EQ(GetFileNamePart(c.path), c.namePart) << c.path;
        EXPECT_EQ(SplitPath(c.path, folder), c.splitName) << c.path;
        EXPECT_EQ(folder, c.splitFolder) << c.path;
    }

    EXPECT_EQ(MakeConfigFileName("net"), "net.vqd");
    // An extension that is already there is kept; only a bare name gains .vqd.
    EXPECT_EQ(MakeConfigFileName("net.db"), "net.db");
    EXPECT_TRUE(IsConfigFileName("/a.b/net.vqd"));
    EXPECT_FALSE(IsConfigFileName("/a/net.VQD"));
    EXPECT_FALSE(IsConfigFileName("/a/net"));
    EXPECT_EQ(MakeConfigFilePath("/data/", "net"), "/data/net.vqd");
    EXPECT_EQ(MakeConfigFilePath("/data", "net.vqd"), "/data/net.vqd");
    EXPECT_EQ(MakeConfigFilePath("", "x.vqd"), "/x.vqd");
    EXPECT_EQ(MakeConfigFilePath("/My.Data", "x"), "/My.Data/x.vqd");
}

TEST(FileNames, HistoryPathTakesTheLocalStampInPlaceOfTheExtension) {
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 11 is December. A tm_isdst of -1 leaves open
    // whether daylight saving applies.
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 8;
    local.tm_hour = 22;
    local.tm_min = 30;
    local.tm_isdst = -1;
    int64_t seconds = 0;
    ASSERT_TRUE(UnixSecondsFromLocal(local, seconds));
    // The instant is derived from local fields, so the expected stamp 12-08-2026-22-30 holds in
    // whatever time zone the test runs.
    ManualClock clock(UnixEpochTicks + uint64_t(seconds) * TicksPerSecond);
    ScopedClock installed(clock);

    EXPECT_EQ(MakeHistoryFilePath("data/My.Data", "VorquelHistory.mdb", true),
              "data/My.Data/VorquelHistory12-08-2026-22-30.mdb");
    EXPECT_EQ(MakeHistoryFilePath("data/My.Data", "VorquelHistory.mdb", false), "data/My.Data/VorquelHistory.mdb");
    // The name is cut at its first dot, so H.x.y becomes H, the stamp and .mdb.
    EXPECT_EQ(MakeHistoryFilePath("d/", "H.x.y", true), "d/H12-08-2026-22-30.mdb");
    EXPECT_EQ(MakeHistoryFilePath("d", "History", false), "d/History.mdb");
    EXPECT_EQ(MakeHistoryFilePath("", "h.db", false), "/h.db");
}

// The desktop program's databases and logs go to a folder that only its user may enter, and so do
// the folders above it that it has to make; folders that were there already are left as they are.
TEST(FileNames, TheDataFolderAndTheFoldersMadeForItAreTheUsersAlone) {
    const test::TempDir dir;
    test::RunInChild([&] {
        // The umask and the environment belong to the whole process, so they are changed in the
        // child only.
        const test::ScopedUmask umask;
        ::setenv("XDG_DATA_HOME", dir.File("data/share").c_str(), 1);
        EXPECT_EQ(UserDataFolder(), dir.File("data/share/vorquel"));
        for (const char* folder : {"data", "data/share", "data/share/vorquel"}) {
            SCOPED_TRACE(folder);
            EXPECT_EQ(test::ModeOf(dir.File(folder)), 0700);
        }
        ::chmod(dir.File("data").c_str(), 0755);
        ::setenv("XDG_DATA_HOME", dir.File("data/other").c_str(), 1);
        // Called for the folders it makes: data exists by now and has to keep 0755, while those
        // below it are new.
        UserDataFolder();
        EXPECT_EQ(test::ModeOf(dir.File("data")), 0755);
        EXPECT_EQ(test::ModeOf(dir.File("data/other/vorquel")), 0700);
    });
}

} // namespace
} // namespace vq
