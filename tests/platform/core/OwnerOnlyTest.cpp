#include "platform/core/OwnerOnly.h"

#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vq {
namespace {

namespace fs = std::filesystem;

// What group and others may do is taken away below the folder, the owner's own rights stay, and a
// link leads nowhere: what it names outside keeps its mode.
TEST(OwnerOnlyTest, NarrowingTakesOnlyTheRightsOfOthersAndFollowsNoLink) {
    const test::TempDir dir;
    const std::string own = dir.File("own");
    const std::string outside = dir.File("outside.txt");
    fs::create_directories(own + "/logs");
    struct Case {
        std::string path;
        mode_t before;
        int after;
    };
    const Case cases[] = {
        {own, 0755, 0700},
        {own + "/logs", 0775, 0700},
        {own + "/config.vqd", 0644, 0600},
        {own + "/logs/Event.txt", 0666, 0600},
        {own + "/read-only", 0444, 0400},
        {own + "/already", 0600, 0600},
        {own + "/tool", 0755, 0700},
        {outside, 0644, 0644},
    };
    for (const Case& c : cases) {
        if (!fs::exists(c.path)) test::WriteFile(c.path, "x");
        fs::permissions(c.path, fs::perms(c.before));
    }
    fs::create_symlink(outside, own + "/link");
    NarrowToOwner(own);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(test::ModeOf(c.path), c.after);
    }
}

// Only the folders that are missing are made, each for its owner alone; a file in the way fails.
TEST(OwnerOnlyTest, MakingFoldersLeavesThoseThatExistAndRefusesAFileInTheWay) {
    const test::ScopedUmask umask;
    const test::TempDir dir;
    fs::create_directory(dir.File("shared"));
    fs::permissions(dir.File("shared"), fs::perms(0755));
    std::error_code error;
    ASSERT_TRUE(MakeOwnerOnlyFolders(dir.File("shared/a/b"), error)) << error.message();
    EXPECT_EQ(test::ModeOf(dir.File("shared")), 0755);
    EXPECT_EQ(test::ModeOf(dir.File("shared/a")), 0700);
    EXPECT_EQ(test::ModeOf(dir.File("shared/a/b")), 0700);
    EXPECT_TRUE(MakeOwnerOnlyFolders(dir.File("shared/a/b"), error));

    test::WriteFile(dir.File("file"), "x");
    EXPECT_FALSE(MakeOwnerOnlyFolders(dir.File("file"), error));
    EXPECT_EQ(error, std::errc::not_a_directory);
    EXPECT_FALSE(MakeOwnerOnlyFolders(dir.File("file/below"), error));
    EXPECT_TRUE(error);
}

} // namespace
} // namespace vq
