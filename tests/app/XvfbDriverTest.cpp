/*
 * Drives a probe window program on an Xvfb display and checks that the driver's answers match what
 * the probe itself reports. One server lasts for the whole suite, while each test gets its own
 * display connection and temporary folder. Evidence comes back two ways: through the display, as
 * titles, areas, grabbed pictures and ping answers, and through the probe's log, which the tests
 * poll for expected lines. A test first waits for the window, since the later calls need its
 * handle. The last two tests hand the monkey a factory, so that it can start probes itself.
 */
#include "tests/app/xvfb/Monkey.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/xvfb/XDisplay.h"
#include "tests/app/xvfb/XvfbServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace vq::test {
namespace {

using namespace std::chrono_literals;

// X11 keysyms. Latin letters have their character code as keysym, which is why the tests can pass
// a plain 'a' beside these.
constexpr std::uint32_t kShift = 0xFFE1, kControl = 0xFFE3, kAlt = 0xFFE9;
constexpr std::uint32_t kEscape = 0xFF1B, kReturn = 0xFF0D, kLeft = 0xFF51;

// The driver's machinery against a window of known content and known answers, on a display
// shared by the tests of this program.
class XvfbDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_Server = std::make_unique<XvfbServer>(TestPath("VQ_XVFB")); }
    // Destroys the server when the suite ends, not at program exit as a static would be.
    static void TearDownTestSuite() { s_Server.reset(); }

    void SetUp() override { m_Display = std::make_unique<XDisplay>(s_Server->Display()); }

    // The title is the probe's first argument and the options follow it. The log lies in the
    // test's own folder, so WaitForLine cannot meet lines from another test.
    std::unique_ptr<ProgramRun> StartProbe(const std::string& title, std::vector<std::string> options = {}) {
        ProgramStart start;
        start.program = TestPath("VQ_PROBE_WINDOW");
        start.arguments = {title};
        start.arguments.insert(start.arguments.end(), options.begin(), options.end());
        start.environment = s_Server->ClientEnvironment();
        start.environment.push_back("XDG_RUNTIME_DIR=" + m_Folder.Path().string());
        start.logFile = m_Folder.File("probe.log");
        return std::make_unique<ProgramRun>(start);
    }

    // Whether the probe's output came to hold `line` within `limit`.
    static bool WaitForLine(const ProgramRun& run, const std::string& line, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // The added newline keeps "press 1 50 60" from matching the beginning of "press 1 50 600".
        // The search covers the whole log, so a line printed earlier counts too; expectations
        // within one run must therefore differ from each other.
        while (run.Log().find(line + "\n") == std::string::npos) {
            // Checked after the search, so even a limit of zero looks at the log once.
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // Modifiers go down in the given order and come up in reverse: {kControl, kAlt} with kLeft
    // gives Ctrl down, Alt down, Left down, Left up, Alt up, Ctrl up. One left down would alter
    // the next key typed.
    void TypeKey(std::initializer_list<std::uint32_t> modifiers, std::uint32_t key) {
        for (const auto modifier : modifiers) m_Display->Key(modifier, true);
        m_Display->Key(key, true);
        m_Display->Key(key, false);
        for (auto modifier = std::rbegin(modifiers); modifier != std::rend(modifiers); ++modifier)
            m_Display->Key(*modifier, false);
    }

    static inline std::unique_ptr<XvfbServer> s_Server;
    TempDir m_Folder;
    std::unique_ptr<XDisplay> m_Display;
};

TEST_F(XvfbDriverTest, FindsTheWindowByTitleAndGrabsWhatItPainted) {
    const std::string own = m_Folder.File("own.png");
    auto probe = StartProbe("Probe - net.vqd", {"--screenshot", own});
    const auto window = m_Display->WaitForWindow("Probe", 20s);
    ASSERT_TRUE(window);
    EXPECT_EQ(m_Display->Title(*window), "Probe - net.vqd");
    // A title matches whole or before its document's name, never in part.
    EXPECT_FALSE(m_Display->WaitForWindow("Prob", 0ms));
    EXPECT_FALSE(m_Display->WaitForWindow("net.vqd", 0ms));

    // The picture may be read only once the probe says it is saved; before that the file could be
    // absent or half written.
    ASSERT_TRUE(WaitForLine(*probe, "saved", 20s));
    // QImage's comparison takes the format into account, so the loaded PNG is brought to a fixed
    // one first.
    const QImage painted = QImage(QString::fromStdString(own)).convertToFormat(QImage::Format_RGB32);
    const auto area = m_Display->Area(*window);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->width, 400);
    EXPECT_EQ(area->height, 300);
    const QImage grabbed = m_Display->GrabUntil(*area, [&](const QImage& image) { return image == painted; }, 20s);
    // Stored before the verdict, so a mismatch leaves a picture to look at.
    grabbed.save(QString::fromStdString(TestPath("VQ_TEST_OUTPUT_DIR") + "/xvfb-driver-probe.png"));
    EXPECT_EQ(grabbed, painted);
}

TEST_F(XvfbDriverTest, PointerAndKeysReachTheWindowAsAimed) {
    auto probe = StartProbe("Probe");
    const auto window = m_Display->WaitForWindow("Probe", 20s);
    ASSERT_TRUE(window);
    ASSERT_TRUE(m_Display->Ping(*window, 10s));
    const auto area = m_Display->Area(*window);
    ASSERT_TRUE(area);

    // The pointer moves in display coordinates while the probe reports window ones, hence the
    // area's origin is added.
    m_Display->MovePointer(area->x + 50, area->y + 60);
    m_Display->Button(1, true);
    m_Display->Button(1, false);
    EXPECT_TRUE(WaitForLine(*probe, "press 1 50 60", 10s));
    // The last pixel of the 400 by 300 window, which would show an aim that is off by one.
    m_Display->MovePointer(area->x + 399, area->y + 299);
    m_Display->Button(3, true);
    m_Display->Button(3, false);
    EXPECT_TRUE(WaitForLine(*probe, "press 2 399 299", 10s)) << "Qt numbers the right button 2";

    // Clicks go by pointer position, but keys go to the window that has the focus.
    m_Display->Focus(*window);
    const struct {
        std::initializer_list<std::uint32_t> modifiers;
        std::uint32_t key;
        const char* seen;
    } keys[] = {
        {{}, 'a', "key A"},
        {{kShift}, 'a', "key Shift+A"},
        {{kControl, kAlt}, kLeft, "key Ctrl+Alt+Left"},
        {{kAlt}, 'f', "key Alt+F"},
        {{}, kEscape, "key Esc"},
        {{kControl}, kReturn, "key Ctrl+Return"},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.seen);
        TypeKey(key.modifiers, key.key);
        EXPECT_TRUE(WaitForLine(*probe, key.seen, 10s));
    }
}

TEST_F(XvfbDriverTest, PingIsAnsweredOnlyWhileTheProgramRuns) {
    auto probe = StartProbe("Probe");
    const auto window = m_Display->WaitForWindow("Probe", 20s);
    ASSERT_TRUE(window);
    EXPECT_TRUE(m_Display->Ping(*window, 10s));
    // A stopped process keeps its display connection and so its window, but nothing in it runs to
    // answer.
    probe->Signal(SIGSTOP);
    // This wait runs its full length when the test passes, so it is kept short.
    EXPECT_FALSE(m_Display->Ping(*window, 500ms));
    probe->Signal(SIGCONT);
    EXPECT_TRUE(m_Display->Ping(*window, 10s));
}

TEST_F(XvfbDriverTest, CloseRequestAndTerminationEndWithStatusZero) {
    for (const bool closeRequest : {true, false}) {
        SCOPED_TRACE(closeRequest ? "close request" : "SIGTERM");
        auto probe = StartProbe("Probe");
        const auto window = m_Display->WaitForWindow("Probe", 20s);
        ASSERT_TRUE(window);
        ASSERT_TRUE(m_Display->Ping(*window, 10s));
        if (closeRequest)
            m_Display->RequestClose(*window);
        else
            probe->Signal(SIGTERM);
        const auto status = probe->WaitForExit(20s);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(DescribeStatus(*status), "status 0");
        // The next turn looks for the same title, so a window left behind could be taken for the
        // new probe's.
        EXPECT_FALSE(m_Display->Area(*window)) << "its window outlived it";
    }
}

// The monkey against a program that lives through its input, and one that ends by its own Exit
// now and then: it is started again and gets the next events.
TEST_F(XvfbDriverTest, MonkeyPassesALivingProgramAndRestartsOneThatExits) {
    for (const int exitAfter : {0, 40}) {
        SCOPED_TRACE(exitAfter);
        const std::vector<std::string> options = {"--after", std::to_string(exitAfter), "exit"};
        MonkeyLimits limits;
        limits.events = 150;
        // The factory runs at every start and holds `options` by reference, so they are declared
        // before the monkey.
        Monkey monkey(*m_Display, "Probe", [&] { return StartProbe("Probe", options); }, 1, limits);
        EXPECT_EQ(monkey.Run(), "");
        EXPECT_EQ(monkey.Played(), 150);
        if (exitAfter == 0)
            EXPECT_EQ(monkey.Starts(), 1);
        else
            EXPECT_GE(monkey.Starts(), 2);
    }
}

TEST_F(XvfbDriverTest, MonkeyReportsACrashAndAHangWithItsSeedAndTheLastEvents) {
    const struct {
        const char* failure;
        const char* seen;
    } cases[] = {{"crash", "it ended with signal 6"}, {"hang", "no answer to a ping within 2 s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        MonkeyLimits limits;
        limits.watchdog = 2s;
        Monkey monkey(*m_Display, "Probe", [&] { return StartProbe("Probe", {"--after", "60", c.failure}); }, 77,
                      limits);
        const std::string failure = monkey.Run();
        // Searching backwards from position 0 can match only there, which makes this a test for
        // the beginning of the report.
        EXPECT_EQ(failure.rfind(c.seen, 0), 0U) << failure;
        EXPECT_NE(failure.find("seed 77,"), std::string::npos) << failure;
        EXPECT_NE(failure.find("the last 50 events:\n  "), std::string::npos) << failure;
        // The fault is set for 60, so a count near 200 would mean that the monkey played on after
        // it.
        EXPECT_LT(monkey.Played(), 200);
    }
}

} // namespace
} // namespace vq::test
