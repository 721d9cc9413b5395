/*
 * Checks the user's registry tree, which lives in a text file: what is saved and read back, how
 * damaged or unreadable files are treated, and how access rights, deletion and change notices
 * behave. Each test works on a file in its own temporary folder, and the tree is loaded when a
 * call first needs it, so tests that prepare a file write it before touching the registry. Tests
 * that need a real process exit or change process-wide settings do so in a child.
 */
#include "platform/registry/Registry.h"
#include "platform/thread/Event.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace vq {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class UserRegistry : public ::testing::Test {
protected:
    // Points the registry at the test's own folder, so that the real user's settings are neither
    // read nor changed.
    void SetUp() override { SetUserRegistryFolder(m_Folder.Path().string()); }
    void TearDown() override {
        // This runs before m_Folder is destroyed, so the registry lets go of the folder before it
        // is deleted. The hook is cleared because hooks set by the tests capture their local
        // variables by reference.
        SetUserRegistryFolder(std::nullopt);
        SetRegistryNoticeHook(nullptr);
    }

    // Creates missing parents along the path and opens the key if it already exists. The caller
    // must close the returned handle.
    RegistryKey Create(const std::string& path, RegistryKey parent = kRegistryCurrentUser) {
        RegistryKey key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(parent, path, "", 0, kKeyAllAccess, &key, nullptr), kRegistrySuccess)
            << path;
        return key;
    }

    TempDir m_Folder;
};

struct TypedValue {
    const char* name;
    uint32_t type;
    std::vector<uint8_t> data;
};

// One value for each type tested, with the awkward cases among them: quotes, a backslash, a line
// break and non-ASCII bytes in a text, a text with no terminator, empty data, and a value with an
// empty name.
std::vector<TypedValue> EveryType() {
    std::vector<uint8_t> binary(44);
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = uint8_t(i * 37);
    return {
        {"none", 0, {1, 0, 2}},          {"text", 1, {'a', ' ', '"', '\\', '\n', 0xc2, 0xb0, 0}},
        {"unterminated", 1, {'a', 'b'}}, {"expand", 2, {'%', 'H', '%', 0}},
        {"binary", 3, binary},           {"empty binary", 3, {}},
        {"dword", 4, {1, 2, 3, 4}},      {"big endian", 5, {0, 0, 0, 9}},
        {"link", 6, {'x', 0, 'y', 0}},   {"multi", 7, {'a', 0, 'b', 'c', 0, 0}},
        {"resources", 8, {0xff}},        {"qword", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"", 1, {'d', 'e', 'f', 0}},
    };
}

TEST_F(UserRegistry, EveryValueTypeSurvivesARestartByteForByte) {
    // A child process does the writing, so the data can reach the test below only through the
    // file.
    test::RunInChild([&] {
        RegistryKey key = Create("Software\\Vorquel\\Kept");
        for (const auto& value : EveryType())
            ASSERT_EQ(
                RegSetValueEx(key, value.name, value.type, value.data.data(), uint32_t(value.data.size())),
                kRegistrySuccess);
        // Second is created before First, so the order check at the end can tell creation order
        // from alphabetical order.
        RegCloseKey(Create("Software\\Vorquel\\Kept\\Second"));
        RegCloseKey(Create("Software\\Vorquel\\Kept\\First"));
        RegCloseKey(key);
        // A change through the root itself holds no handle: the registry writes it at exit.
        const uint8_t last[] = {'x', 0};
        ASSERT_EQ(RegSetValueEx(kRegistryCurrentUser, "at exit", kRegistryString, last, 2), kRegistrySuccess);
        // std::exit runs the exit handlers, which the root's unsaved change depends on. The exit
        // code carries assertion failures out of the child, since they are not recorded in the
        // parent.
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    SetUserRegistryFolder(m_Folder.Path().string());
    RegistryKey key = nullptr;
    // The path is written in another case than it was created in, so this also checks lookup
    // without regard to case.
    ASSERT_EQ(RegOpenKeyEx(kRegistryCurrentUser, "SOFTWARE\\vorquel\\kept", &key), kRegistrySuccess);
    uint32_t index = 0;
    for (const auto& value : EveryType()) {
        SCOPED_TRACE(value.name);
        char name[64];
        uint8_t data[64];
        // No value in the list has type 99, so a type the call failed to fill in would be noticed.
        uint32_t nameSize = sizeof name, dataSize = sizeof data, type = 99;
        ASSERT_EQ(RegEnumValue(key, index++, name, &nameSize, &type, data, &dataSize), kRegistrySuccess);
        EXPECT_STREQ(name, value.name) << "values keep their order";
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(std::vector<uint8_t>(data, data + dataSize), value.data);
    }
    char name[16];
    uint32_t size = sizeof name;
    EXPECT_EQ(
        RegQueryValueEx(kRegistryCurrentUser, "at exit", nullptr, reinterpret_cast<uint8_t*>(name), &size),
        kRegistrySuccess);
    EXPECT_STREQ(name, "x");
    // The query above stored the value's length, 2, in size, so the capacity is set again.
    size = sizeof name;
    ASSERT_EQ(RegEnumKeyEx(key, 0, name, &size), kRegistrySuccess);
    EXPECT_STREQ(name, "Second") << "subkeys keep their creation order and case";
    RegCloseKey(key);
}

TEST_F(UserRegistry, ABrokenFileIsMovedAsideUnchangedAndTheNewTreeTakesWrites) {
    const std::string file = UserRegistryFile();
    // The header and the key line are valid; the value line fails because g is no hex digit.
    const std::string broken =
        "vorquel-registry 1\nkey \"Software\" class \"\" time 0\nvalue \"x\" 4 hex:0g\n";
    WriteFile(file, broken);
    std::string noticedFile, noticedDamaged, noticedLine;
    SetRegistryNoticeHook([&](const std::string& f, const std::string& damaged, const std::string& line) {
        noticedFile = f;
        noticedDamaged = damaged;
        noticedLine = line;
    });
    RegistryKey key = nullptr;
    // This first access loads the file and fires the hook. Even the valid Software key before the
    // bad line is not found: a damaged file is set aside whole rather than loaded in part.
    EXPECT_EQ(RegOpenKeyEx(kRegistryCurrentUser, "Software", &key), kRegistryFileNotFound);
    EXPECT_EQ(noticedFile, file);
    EXPECT_EQ(noticedLine, "value \"x\" 4 hex:0g");
    EXPECT_TRUE(noticedDamaged.starts_with(file + ".damaged-")) << noticedDamaged;
    EXPECT_EQ(ReadFile(noticedDamaged), broken);

    key = Create("Software\\New");
    uint8_t four[4] = {4, 0, 0, 0};
    EXPECT_EQ(RegSetValueEx(key, "n", kRegistryDword, four, 4), kRegistrySuccess);
    EXPECT_EQ(RegFlushKey(key), kRegistrySuccess);
    // The flush makes the file current, and the number 4 appears as its four bytes, lowest first.
    EXPECT_NE(ReadFile(file).find("value \"n\" 4 hex:04000000"), std::string::npos);
    RegCloseKey(key);
}

TEST_F(UserRegistry, UnreadableLinesOfEveryKindAreRefused) {
    // In order: a wrong header, a backslash inside a key name, two keys that differ only in case,
    // an unclosed quote, text for a number type, half a hex byte, and an unknown word.
    for (const char* text : {"not a registry\n", "vorquel-registry 1\nkey \"A\\\\B\" class \"\" time 0\n",
                             "vorquel-registry 1\nkey \"A\" class \"\" time 0\nkey \"a\" class \"\" time 0\n",
                             "vorquel-registry 1\nvalue \"v\" 1 \"x\nvalue\n",
                             "vorquel-registry 1\nvalue \"v\" 4 \"text for a number\"\n",
                             "vorquel-registry 1\nvalue \"v\" 3 hex:0\n", "vorquel-registry 1\ngarbage\n"}) {
        SCOPED_TRACE(text);
        // Setting the folder again makes the registry load anew in each round, so every text gets
        // its own first access.
        SetUserRegistryFolder(m_Folder.Path().string());
        WriteFile(UserRegistryFile(), text);
        bool noticed = false;
        SetRegistryNoticeHook([&](auto&, auto&, auto&) { noticed = true; });
        // The 9 must be overwritten, so a call that leaves the count alone cannot pass for an
        // empty tree.
        uint32_t subkeys = 9;
        EXPECT_EQ(RegQueryInfoKey(kRegistryCurrentUser, &subkeys, nullptr), kRegistrySuccess);
        EXPECT_TRUE(noticed);
        EXPECT_EQ(subkeys, 0u);
        // The bad file has been moved away, and merely reading the empty tree does not write a new
        // one.
        EXPECT_FALSE(std::filesystem::exists(UserRegistryFile()));
    }
}

TEST_F(UserRegistry, AFileThatCannotBeReadIsNeverReplaced) {
    std::filesystem::create_directory(UserRegistryFile()); // a folder where the file belongs
    RegistryKey key = Create("Software\\Lost");
    // The key exists in memory, but saving must fail here, as the file's previous content could
    // not be learned.
    EXPECT_EQ(RegFlushKey(key), kRegistryAccessDenied);
    RegCloseKey(key);
    EXPECT_TRUE(std::filesystem::is_directory(UserRegistryFile()));
}

TEST_F(UserRegistry, AccessAndHandlesAnswerWithTheRegistryErrors) {
    RegistryKey key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(kRegistryLocalMachine, "", kKeyWrite, &key), kRegistryAccessDenied);
    EXPECT_EQ(RegCreateKeyEx(kRegistryUsers, "x", "", 0, kKeyAllAccess, &key, nullptr),
              kRegistryAccessDenied);
    // Names under .invalid are reserved and never resolve, so the result does not depend on the
    // network.
    EXPECT_EQ(RegConnectRegistry("\\\\elsewhere.invalid", kRegistryLocalMachine, &key), kRegistryBadNetPath);
    EXPECT_EQ(RegConnectRegistry(ComputerName(), kRegistryLocalMachine, &key), kRegistrySuccess);
    // Connecting to this computer gives back the predefined root itself, so there is no new handle
    // to close.
    EXPECT_EQ(key, kRegistryLocalMachine);

    RegistryKey child = Create("Software\\Parent\\Child");
    RegistryKey readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyEx(kRegistryCurrentUser, "Software\\Parent", kKeyRead, &readOnly), kRegistrySuccess);
    uint8_t byte = 1;
    // The right to write belongs to the handle: the user may write this key, but it was opened for
    // reading.
    EXPECT_EQ(RegSetValueEx(readOnly, "v", kRegistryBinary, &byte, 1), kRegistryAccessDenied);
    EXPECT_EQ(RegDeleteKey(kRegistryCurrentUser, "Software\\Parent"), kRegistryAccessDenied)
        << "it has a subkey";
    EXPECT_EQ(RegDeleteKey(kRegistryCurrentUser, "Software\\Parent\\Child"), kRegistrySuccess);
    // A handle outlives its key. Calls through it report the deletion, and it still has to be
    // closed below.
    EXPECT_EQ(RegSetValueEx(child, "v", kRegistryBinary, &byte, 1), kRegistryKeyDeleted);
    EXPECT_EQ(RegQueryInfoKey(child, nullptr, nullptr), kRegistryKeyDeleted);
    uint32_t size = 0;
    EXPECT_EQ(RegGetKeySecurity(readOnly, 4, &byte, &size), kRegistryNotSupported);
    EXPECT_EQ(RegReplaceKey(readOnly, "a", "b", "c"), kRegistryNotSupported);
    RegCloseKey(child);
    RegCloseKey(readOnly);
}

TEST_F(UserRegistry, SaveThenRestoreCopiesASubtreeAndLoadMountsAFile) {
    RegistryKey source = Create("Software\\Source\\Inner");
    uint8_t bytes[3] = {7, 0, 9};
    ASSERT_EQ(RegSetValueEx(source, "b", kRegistryBinary, bytes, 3), kRegistrySuccess);
    RegCloseKey(source);
    // source is reopened one level up, so the saved subtree contains Inner as a child.
    ASSERT_EQ(RegOpenKeyEx(kRegistryCurrentUser, "Software\\Source", &source), kRegistrySuccess);
    const std::string saved = m_Folder.File("subtree.txt");
    EXPECT_EQ(RegSaveKey(source, saved), kRegistrySuccess);
    EXPECT_EQ(RegSaveKey(source, saved), kRegistryAlreadyExists) << "a save never replaces a file";

    // Old exists only to be removed: a restore replaces the target's content instead of merging
    // into it.
    RegistryKey target = Create("Software\\Target\\Old");
    RegCloseKey(target);
    target = Create("Software\\Target");
    EXPECT_EQ(RegRestoreKey(target, saved, 0), kRegistrySuccess);
    RegistryKey inner = nullptr;
    EXPECT_EQ(RegOpenKeyEx(target, "Old", &inner), kRegistryFileNotFound);
    ASSERT_EQ(RegOpenKeyEx(target, "Inner", &inner), kRegistrySuccess);
    uint8_t read[8];
    uint32_t size = sizeof read, type = 0;
    EXPECT_EQ(RegQueryValueEx(inner, "b", &type, read, &size), kRegistrySuccess);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(read[2], 9);
    WriteFile(m_Folder.File("bad.txt"), "vorquel-registry 1\nkey\n");
    // A damaged file and a missing one give different errors; the bad file has a key line without
    // a name.
    EXPECT_EQ(RegRestoreKey(target, m_Folder.File("bad.txt"), 0), kRegistryCorrupt);
    EXPECT_EQ(RegRestoreKey(target, m_Folder.File("missing.txt"), 0), kRegistryFileNotFound);

    // The saved file is mounted as a hive of its own, so the change made under Mounted goes to
    // that file and not to the current user's.
    EXPECT_EQ(RegLoadKey(kRegistryUsers, "Mounted", saved), kRegistrySuccess);
    RegistryKey mounted = nullptr;
    ASSERT_EQ(RegOpenKeyEx(kRegistryUsers, "Mounted\\Inner", kKeyAllAccess, &mounted), kRegistrySuccess);
    EXPECT_EQ(RegSetValueEx(mounted, "added", kRegistryBinary, bytes, 1), kRegistrySuccess);
    // The handle into the hive is closed before the hive is unloaded.
    RegCloseKey(mounted);
    EXPECT_EQ(RegUnLoadKey(kRegistryUsers, "Mounted"), kRegistrySuccess);
    EXPECT_NE(ReadFile(saved).find("\"added\""), std::string::npos) << "unloading writes the hive back";
    RegCloseKey(inner);
    RegCloseKey(target);
    RegCloseKey(source);
}

// The settings hold the user's own choices: the file is theirs alone, and so are the folders made
// for it. Saving over the file keeps its mode, whatever the user chose for it.
TEST_F(UserRegistry, TheSettingsFileAndTheFoldersMadeForItAreTheUsersAlone) {
    // The umask and the environment belong to the whole process, so they are changed in a child.
    test::RunInChild([&] {
        const test::ScopedUmask umask;
        ::setenv("XDG_CONFIG_HOME", m_Folder.File("config").c_str(), 1);
        // Without a folder set, the path follows XDG_CONFIG_HOME. None of the folders below it
        // exist yet, so the registry has to make them all.
        SetUserRegistryFolder(std::nullopt);
        const std::string file = UserRegistryFile();
        ASSERT_EQ(file, m_Folder.File("config") + "/vorquel/registry/current-user.txt");
        const uint8_t value[] = {'a', 0};
        RegistryKey key = Create("Software\\Vorquel\\Modes");
        ASSERT_EQ(RegSetValueEx(key, "v", kRegistryString, value, 2), kRegistrySuccess);
        ASSERT_EQ(RegFlushKey(key), kRegistrySuccess);
        for (const char* folder : {"config", "config/vorquel", "config/vorquel/registry"}) {
            SCOPED_TRACE(folder);
            EXPECT_EQ(test::ModeOf(m_Folder.File(folder)), 0700);
        }
        EXPECT_EQ(test::ModeOf(file), 0600);
        // 0640 is the telling case: a save that applied the default mode again would turn it back
        // into 0600.
        for (const mode_t chosen : {mode_t(0600), mode_t(0640)}) {
            ASSERT_EQ(::chmod(file.c_str(), chosen), 0);
            // Setting the value again gives the flush a change to save.
            ASSERT_EQ(RegSetValueEx(key, "w", kRegistryString, value, 2), kRegistrySuccess);
            ASSERT_EQ(RegFlushKey(key), kRegistrySuccess);
            EXPECT_EQ(test::ModeOf(file), int(chosen));
        }
        RegCloseKey(key);
    });
}

TEST_F(UserRegistry, AnotherThreadsChangeSetsTheWatchingEventOnce) {
    RegistryKey key = Create("Software\\Watched");
    Event event;
    // Watches the whole subtree for value changes only, and returns at once because the last
    // argument asks for a signal through the event.
    ASSERT_EQ(RegNotifyChangeKeyValue(key, true, kNotifyChangeLastSet, &event, true), kRegistrySuccess);
    RegistryKey sub = Create("Software\\Watched\\Deep");
    EXPECT_FALSE(event.IsSet()) << "a new subkey is no value change";
    std::thread writer([&] {
        uint8_t byte = 1;
        EXPECT_EQ(RegSetValueEx(sub, "v", kRegistryBinary, &byte, 1), kRegistrySuccess);
    });
    // Joining first means the write has finished, so the event can be checked without waiting.
    writer.join();
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    uint8_t byte = 2;
    // The same change again must not set the event, because a watch is used up by its first notice
    // and has not been renewed.
    RegSetValueEx(sub, "v", kRegistryBinary, &byte, 1);
    EXPECT_FALSE(event.IsSet()) << "one-shot";

    std::atomic<bool> returned = false;
    std::thread waiter([&] {
        // With no event and false as the last argument, the call blocks until a change comes. It
        // watches only the key's direct children, which is why Extra is created right under
        // Watched.
        EXPECT_EQ(RegNotifyChangeKeyValue(key, false, kNotifyChangeName, nullptr, false), kRegistrySuccess);
        returned = true;
    });
    // The waiter may not have begun to wait yet: new subkeys keep coming until it returns.
    while (!returned) {
        RegistryKey extra = Create("Software\\Watched\\Extra");
        // An empty path deletes the key behind the handle, so the next round creates Extra anew
        // instead of opening it, and each round is a change of names.
        RegDeleteKey(extra, "");
        RegCloseKey(extra);
    }
    waiter.join();
    RegCloseKey(sub);
    RegCloseKey(key);
}

} // namespace
} // namespace vq
