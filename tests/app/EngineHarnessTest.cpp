#include "app/EngineHarness.h"

#include "app/ReplyPrinter.h"
#include "platform/db/Database.h"
#include "platform/net/FakeResolver.h"
#include "tests/platform/packet/VethPair.h"
#include "tests/support/FileModes.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace vq {
namespace {

namespace fs = std::filesystem;

std::string Capture() {
    return test::TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Sets an environment variable, or unsets it for nullopt, until the end of the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        Set(value);
    }
    ~ScopedVariable() { Set(m_Old); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(m_Name, value->c_str(), 1);
        else
            ::unsetenv(m_Name);
    }
    const char* m_Name;
    std::optional<std::string> m_Old;
};

struct RunOutput {
    int status = 0;
    std::string out;
    std::string err;
};

RunOutput RunCaptured(const EngineOptions& options) {
    RunOutput output;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    output.status = EngineHarness(options).Run();
    output.err = testing::internal::GetCapturedStderr();
    output.out = testing::internal::GetCapturedStdout();
    return output;
}

// An adapter that refuses capture to a process without the right to it: the engine says how to
// get that right, naming its own file, and ends as for other bad input. The loopback interface
// is on every machine; root gives up the capability for the test, others never had it.
TEST(EngineHarnessTest, AnAdapterThatRefusesCaptureSaysHowToGetTheRight) {
    const test::WithoutRawCapability without;
    EngineOptions options;
    options.adapters = {"lo"};
    const RunOutput output = RunCaptured(options);
    EXPECT_EQ(output.status, 2);
    EXPECT_EQ(output.out, "");
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(output.err, "vorquel-engine: cannot open adapter lo: Operation not permitted; capture needs root, or "
                          "the capture capabilities on the program: as root, `setcap cap_net_raw,cap_net_admin=eip " +
                              program + "`\n");
}

// Without --config the files go to a folder of the engine's own in the user's data folder, are
// named before anything else is said, and stay for the next run, which reads them again.
TEST(EngineHarnessTest, DefaultFilesAreKeptInTheUsersDataFolderAndNamedAtStart) {
    const test::TempDir home;
    struct Case {
        const char* name;
        std::optional<std::string> dataHome;
        std::string folder;
    };
    const Case cases[] = {
        {"XDG_DATA_HOME", home.File("data"), home.File("data") + "/vorquel/engine"},
        {"no XDG_DATA_HOME", std::nullopt, home.File("home") + "/.local/share/vorquel/engine"},
        // Relative is invalid and ignored.
        {"relative XDG_DATA_HOME", "data", home.File("home") + "/.local/share/vorquel/engine"},
    };
    const ScopedVariable homeVariable("HOME", home.File("home"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable data("XDG_DATA_HOME", c.dataHome);
        EngineOptions options;
        options.replay = Capture();
        options.noNameLookups = true;
        for (int run = 0; run < 2; ++run) {
            const RunOutput output = RunCaptured(options);
            ASSERT_EQ(output.status, 0) << output.err;
            const std::vector<std::string> lines = Lines(output.err);
            ASSERT_GE(lines.size(), 2u) << output.err;
            EXPECT_EQ(lines[0], "vorquel-engine: configuration " + c.folder + "/engine.vqd");
            EXPECT_EQ(lines[1], "vorquel-engine: history " + c.folder + "/history.vqh");
        }
        EXPECT_TRUE(fs::is_regular_file(c.folder + "/engine.vqd"));
        EXPECT_GT(fs::file_size(c.folder + "/history.vqh"), 0u);
        fs::remove_all(c.folder);
    }
}

struct ModeCase {
    std::string path;
    int mode;
};

void ExpectModes(const std::vector<ModeCase>& cases) {
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(test::ModeOf(c.path), c.mode);
    }
}

// The configuration holds passwords, the history who talked to whom and a capture file whole
// frames: under the usual umask every file the engine makes is its user's alone, the history's log
// and shared memory too while it is open, and so is every folder made for them.
TEST(EngineHarnessTest, TheFilesAndFoldersTheEngineMakesAreItsUsersAlone) {
    const test::ScopedUmask umask;
    const test::TempDir home;
    const ScopedVariable homeVariable("HOME", home.File("home"));
    const ScopedVariable data("XDG_DATA_HOME", std::nullopt);
    EngineOptions options;
    options.replay = Capture();
    options.noNameLookups = true;
    options.capture = home.File("replay.snoop");
    const RunOutput output = RunCaptured(options);
    ASSERT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(test::ReadFile(options.capture).substr(0, 5), "snoop");
    const std::string folder = home.File("home") + "/.local/share/vorquel/engine";
    ExpectModes({{home.File("home") + "/.local", 0700},
                 {home.File("home") + "/.local/share", 0700},
                 {home.File("home") + "/.local/share/vorquel", 0700},
                 {folder, 0700},
                 {folder + "/engine.vqd", 0600},
                 {folder + "/history.vqh", 0600},
                 {options.capture, 0600}});
    auto history = db::Database::Open(folder + "/history.vqh");
    history->Execute("BEGIN IMMEDIATE; CREATE TABLE Probe (A INTEGER); ROLLBACK");
    ExpectModes({{folder + "/history.vqh-wal", 0600}, {folder + "/history.vqh-shm", 0600}});
}

// Files an earlier version left readable by everyone in the engine's own folder are narrowed at
// the next start; the same files named on the command line elsewhere are the user's to share.
TEST(EngineHarnessTest, WiderFilesInTheOwnFolderAreNarrowedAndNamedOnesKeepTheirMode) {
    const test::ScopedUmask umask;
    const test::TempDir home;
    const ScopedVariable homeVariable("HOME", home.File("home"));
    const ScopedVariable data("XDG_DATA_HOME", std::nullopt);
    EngineOptions options;
    options.replay = Capture();
    options.noNameLookups = true;
    ASSERT_EQ(RunCaptured(options).status, 0);
    const std::string folder = home.File("home") + "/.local/share/vorquel/engine";
    const std::string elsewhere = home.File("shared");
    fs::create_directory(elsewhere);
    fs::copy_file(folder + "/engine.vqd", elsewhere + "/named.vqd");
    fs::copy_file(folder + "/history.vqh", elsewhere + "/named.vqh");
    for (const std::string& path : {folder, elsewhere})
        fs::permissions(path, fs::perms(0755));
    for (const std::string& path : {folder + "/engine.vqd", folder + "/history.vqh", elsewhere + "/named.vqd",
                                    elsewhere + "/named.vqh"})
        fs::permissions(path, fs::perms(0644));

    const RunOutput own = RunCaptured(options);
    ASSERT_EQ(own.status, 0) << own.err;
    ExpectModes({{folder, 0700}, {folder + "/engine.vqd", 0600}, {folder + "/history.vqh", 0600}});

    options.config = elsewhere + "/named.vqd";
    options.history = elsewhere + "/named.vqh";
    const RunOutput named = RunCaptured(options);
    ASSERT_EQ(named.status, 0) << named.err;
    ExpectModes({{elsewhere, 0755}, {elsewhere + "/named.vqd", 0644}, {elsewhere + "/named.vqh", 0644}});
}

// Each reply line names its action once, and the start line's noun agrees with its count.
TEST(EngineHarnessTest, ReplyLinesSayEachActionOnce) {
    const test::TempDir folder;
    EngineOptions options;
    options.replay = Capture();
    options.config = folder.File("c.vqd");
    options.history = folder.File("h.vqh");
    options.noNameLookups = true;
    options.alarms.push_back(*AlarmSpec::Parse("packets:1:60"));
    const RunOutput output = RunCaptured(options);
    ASSERT_EQ(output.status, 0) << output.err;
    const std::vector<std::string> lines = Lines(output.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "started: 1 adapter capturing");
    std::vector<std::string> kinds;
    for (const std::string& line : lines) {
        for (const char* action : {"summary", "trend", "conversations", "alarm 1"}) {
            const std::string name = std::string(action) + " on adapter 0 ";
            if (!line.starts_with(name)) continue;
            kinds.emplace_back(action);
            const std::string event = line.substr(name.size(), line.find(' ', name.size()) - name.size());
            EXPECT_TRUE(event == "initialize" || event == "update" || event == "triggered") << line;
        }
    }
    for (const char* action : {"summary", "trend", "conversations", "alarm 1"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), action), kinds.end()) << action << "\n" << output.out;
}

TEST(EngineHarnessTest, RatesOfQuietRunsKeepTheirFraction) {
    struct Case {
        uint64_t count;
        double seconds;
        const char* text;
    };
    const Case cases[] = {
        {56, 151.0, "0.37"}, {1, 1000.0, "0.001"},        {9, 1.0, "9"},   {95, 10.0, "9.5"},
        {15, 1.0, "15"},     {1'890'000, 1.0, "1890000"}, {0, 151.0, "0"}, {5, 0.0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplyPrinter::FormatRate(c.count, c.seconds), c.text);
    }
}

// The engine asks the current resolver for the names of the addresses it meets, unless told not to.
TEST(EngineHarnessTest, NoDnsAsksForNoNameWhileTheDefaultDoes) {
    auto resolver = std::make_shared<net::FakeResolver>();
    const net::ScopedResolver scoped(resolver);
    // A held look-up stays counted however soon the run ends after asking.
    resolver->Hold();
    for (const bool noDns : {true, false}) {
        const test::TempDir folder;
        EngineOptions options;
        options.replay = test::TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap";
        // A new configuration is a copy of the template, which lies beside the program, not the test.
        options.config = folder.File("c.vqd");
        std::filesystem::copy_file(test::TestPath("VQ_CONFIG_TEMPLATE"), options.config);
        options.history = folder.File("h.vqh");
        options.noNameLookups = noDns;
        ASSERT_EQ(EngineHarness(options).Run(), 0) << "no-dns " << noDns;
        if (noDns)
            EXPECT_EQ(resolver->HostCalls(), 0);
        else
            EXPECT_TRUE(resolver->WaitUntilHeld(1));
    }
    resolver->Release();
}

} // namespace
} // namespace vq
