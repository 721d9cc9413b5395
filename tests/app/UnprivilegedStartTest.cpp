#include "tests/app/DesktopDriverSupport.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/xvfb/XDisplay.h"
#include "tests/app/xvfb/XvfbServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestPaths.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vq::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous for a sanitizer build on a busy machine; the start-up dialog alone stays ten seconds.
constexpr auto kStartLimit = 180s;
constexpr auto kEndLimit = 60s;
constexpr std::uint32_t kReturnKey = 0xFF0D;
// A main window is higher than any box of the start.
constexpr int kMainWindowHeight = 400;

bool RunCommand(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Two Ethernet adapters of the test's own: a veth pair with both ends in this namespace. The first
// end has an address, so a datagram that any user sends to a neighbour on its subnet puts frames
// (the neighbour's address asked for) on the pair.
class TwoAdapters {
public:
    TwoAdapters()
        : m_First("vqsA" + std::to_string(::getpid())), m_Second("vqsB" + std::to_string(::getpid())),
          m_Subnet("10.216." + std::to_string(::getpid() % 250)) {
        m_Ready = RunCommand("ip link add " + m_First + " type veth peer name " + m_Second);
        for (const std::string& end : {m_First, m_Second})
            m_Ready = m_Ready &&
                      RunCommand("sh -c 'echo 1 > /proc/sys/net/ipv6/conf/" + end + "/disable_ipv6'") &&
                      RunCommand("ip link set " + end + " up");
        m_Ready = m_Ready && RunCommand("ip addr add " + m_Subnet + ".1/24 dev " + m_First);
    }
    ~TwoAdapters() { RunCommand("ip link del " + m_First); }
    TwoAdapters(const TwoAdapters&) = delete;
    TwoAdapters& operator=(const TwoAdapters&) = delete;

    bool Ready() const { return m_Ready; }
    // The device names, one a line, as the program takes a machine's adapters from VQ_ADAPTERS.
    std::string DeviceNames() const { return "\\Device\\" + m_First + "\n\\Device\\" + m_Second; }
    // Datagrams to a neighbour that does not answer: each makes the first end ask for it.
    void Send(int count) const {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(9);
        ASSERT_EQ(::inet_pton(AF_INET, (m_Subnet + ".2").c_str(), &to.sin_addr), 1);
        for (int i = 0; i < count; ++i)
            ::sendto(fd, "x", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ::close(fd);
    }

private:
    std::string m_First;
    std::string m_Second;
    std::string m_Subnet;
    bool m_Ready = false;
};

// What a run showed, window by window, as the test met them.
struct Shown {
    std::vector<std::string> boxes; // titles of the boxes, in order
    int mostAtOnce = 0;             // the most top-level windows seen at one time before the main window
    bool initializationSeen = false;
    // From the start, or from the last answer, to the main window: printed, for people to read.
    double secondsToMainWindow = 0;
};

// One start of the program as the user: every window that comes is saved; a box titled "Vorquel"
// is answered by `answer` (its keys) in turn; the run ends when the main window shows.
class StartWatcher {
public:
    StartWatcher(XDisplay& display, std::string folder, std::string name)
        : m_Display(display), m_Folder(std::move(folder)), m_Name(std::move(name)) {}

    std::optional<XWindow> WatchUntilMainWindow(const std::vector<std::uint32_t>& answers, Shown& shown) {
        std::map<XWindow, bool> met;
        std::size_t answered = 0;
        auto since = std::chrono::steady_clock::now();
        const auto deadline = since + kStartLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<XWindow> windows = m_Display.ShownWindows();
            for (const XWindow window : windows) {
                const std::string title = m_Display.Title(window);
                const auto area = m_Display.Area(window);
                if (!area) continue;
                if (title.starts_with("Vorquel") && area->height >= kMainWindowHeight) {
                    shown.secondsToMainWindow =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
                    Save("main");
                    return window;
                }
                if (met.contains(window)) continue;
                met[window] = true;
                if (title == "Vorquel Initialization") {
                    shown.initializationSeen = true;
                    continue;
                }
                shown.boxes.push_back(title);
                Save("box-" + std::to_string(shown.boxes.size()));
                if (title == "Vorquel" && answered < answers.size()) {
                    m_Display.Focus(window);
                    m_Display.Key(answers[answered], true);
                    m_Display.Key(answers[answered], false);
                    ++answered;
                    since = std::chrono::steady_clock::now();
                }
            }
            shown.mostAtOnce = std::max(shown.mostAtOnce, int(windows.size()));
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    void Save(const std::string& step) {
        // A window is drawn some time after it maps.
        std::this_thread::sleep_for(500ms);
        m_Display.GrabScreen().save(QString::fromStdString(m_Folder + "/" + m_Name + "-" + step + ".png"));
    }

private:
    XDisplay& m_Display;
    std::string m_Folder;
    std::string m_Name;
};

// The copy of the built program that the ordinary user starts, in a folder every user may enter,
// with the database template beside it.
std::string CopyProgram(const std::string& folder, const std::string& name) {
    const std::string program = folder + "/" + name;
    fs::copy_file(BuiltVorquel(), program, fs::copy_options::overwrite_existing);
    fs::copy_file(ConfigTemplate(), folder + "/VorquelIP.tpl", fs::copy_options::overwrite_existing);
    fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    return program;
}

// A first start by an ordinary user with fresh settings, then a second one, then one with the
// capture capabilities on a copy of the program. Without the rights: the capture warning comes
// alone, then the question whether to create network objects for all adapters, alone; Yes makes
// one for each adapter, the initialization ends by itself and the displays open, saying that they
// do not capture. The second start only warns. With the capabilities the same objects capture
// what the test sends on the adapters. Every screen is saved, and no more than one window shows
// at a time until the main window.
TEST(UnprivilegedStart, OneBoxAtATimeAndTheAdaptersShownWithoutCaptureRights) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the adapters and to drop to an ordinary user";
    if (!RunCommand("command -v setcap")) GTEST_SKIP() << "setcap is not installed (./setup installs it)";
    const TwoAdapters adapters;
    if (!adapters.Ready()) GTEST_SKIP() << "cannot make a veth pair here";
    const XvfbServer server(TestPath("VQ_XVFB"));
    // Everything the ordinary user reads or writes lies here: the build folder may be closed to it.
    TempDir shared;
    fs::permissions(shared.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    const std::string plain = CopyProgram(shared.Path().string(), "vorquel");
    const std::string capable = CopyProgram(shared.Path().string(), "vorquel-capture");
    ASSERT_TRUE(RunCommand("setcap cap_net_raw,cap_net_admin=eip '" + capable + "'"));
    DesktopFolders folders;
    TemplateDatabase(folders.DefaultDatabase()).Close();
    const std::string screens = shared.File("screens");
    fs::create_directories(screens);
    ASSERT_TRUE(RunCommand("chown -R nobody '" + folders.File(".") + "' '" + screens + "'"));

    ProgramStart start = folders.VorquelStart({folders.DefaultDatabase()});
    const std::vector<std::string> client = server.ClientEnvironment();
    start.environment.insert(start.environment.end(), client.begin(), client.end());
    start.environment.push_back("VQ_ADAPTERS=" + adapters.DeviceNames());
    const std::string history = folders.DataFolder() + "/VorquelHistory.mdb";

    // Each run as the ordinary user, in a child that drops to it.
    const auto runAs = [&](const std::string& program, const std::string& name,
                           const std::vector<std::uint32_t>& answers,
                           const std::function<void(Shown&)>& check) {
        RunInChild([&] {
            BecomeUnprivileged();
            XDisplay display(server.Display());
            ProgramStart own = start;
            own.program = program;
            own.logFile = folders.File(name + ".log");
            ProgramRun run(own);
            StartWatcher watcher(display, screens, name);
            Shown shown;
            const auto main = watcher.WatchUntilMainWindow(answers, shown);
            ASSERT_TRUE(main) << run.Log();
            EXPECT_EQ(shown.mostAtOnce, 1) << "more than one window at a time before the main window";
            EXPECT_TRUE(shown.initializationSeen);
            std::printf("%s: the main window came %.1f s after the last answer (or the start)\n",
                        name.c_str(), shown.secondsToMainWindow);
            std::fflush(stdout);
            check(shown);
            // The displays open and take their first figures.
            std::this_thread::sleep_for(3s);
            watcher.Save("displays");
            display.RequestClose(*main);
            const auto status = run.WaitForExit(kEndLimit);
            ASSERT_TRUE(status) << "the close request did not end it";
            EXPECT_EQ(DescribeStatus(*status), "status 0") << run.Log();
            EXPECT_EQ(SanitizerReport(run.Log()), "");
        });
    };

    // The warning, OK; the question, Yes.
    runAs(plain, "unprivileged-first", {kReturnKey, 'y'}, [](Shown& shown) {
        EXPECT_EQ(shown.boxes, (std::vector<std::string>{"Vorquel", "Vorquel"}));
    });
    EXPECT_EQ(
        TemplateDatabase(folders.DefaultDatabase(), true).NetworkNames(),
        (std::vector<std::string>{"vqsA" + std::to_string(::getpid()), "vqsB" + std::to_string(::getpid())}));
    // The network objects exist: only the warning.
    runAs(plain, "unprivileged-second", {kReturnKey},
          [](Shown& shown) { EXPECT_EQ(shown.boxes, (std::vector<std::string>{"Vorquel"})); });
    EXPECT_EQ(HistoryCounts(history).frames, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // With the rights: no box at all, and the frames the test sends are counted. A program with file
    // capabilities is not dumpable, so a sanitizer's run-time cannot read its options from /proc and
    // reports what its suppressions let go: this run is left to builds without one.
    runAs(capable, "capture-rights", {}, [&](Shown& shown) {
        EXPECT_EQ(shown.boxes, std::vector<std::string>{});
        std::this_thread::sleep_for(2s);
        adapters.Send(5);
    });
    EXPECT_GT(HistoryCounts(history).frames, 0);
#endif

    for (const auto& entry : fs::directory_iterator(screens))
        fs::copy_file(entry.path(), TestOutputFile(entry.path().filename().string()),
                      fs::copy_options::overwrite_existing);
}

} // namespace
} // namespace vq::test
