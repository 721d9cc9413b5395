// The built program and its start-up failures, run as a user runs them, and the order of a close.
#include "config/CCfgDevice.h"
#include "config/CCfgOstrelix.h"
#include "events/LogDoc.h"
#include "platform/gui/WindowSystem.h"
#include "runtime/ThreadMessage.h"
#include "shell/CMainFrame.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace vq::test {
namespace {

using namespace std::chrono_literals;

// Sanitizer builds start and stop slowly; the start-up dialog alone takes ten seconds.
constexpr auto kPatience = 120s;

ProgramStart OffscreenStart(DesktopFolders& folders, const std::string& program, const std::vector<std::string>& words) {
    ProgramStart start = folders.VorquelStart(words);
    start.program = program;
    start.environment.push_back("QT_QPA_PLATFORM=offscreen");
    return start;
}

// "status N" once the run has ended within the patience, else what it did instead.
std::string EndOf(ProgramRun& run) {
    const std::optional<int> status = run.WaitForExit(kPatience);
    return status ? DescribeStatus(*status) : "still running";
}

// Whether the picture's bottom rows (the status bar) hold the running monitor's green.
bool ShowsMonitorRunning(const QImage& image) {
    for (int y = std::max(0, image.height() - 30); y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0x00FF00) return true;
    return false;
}

TEST(DesktopProgramTest, ReplaysShowsItsWindowAndClosesInOrderOnSigterm) {
    DesktopFolders folders;
    const std::string database = folders.File("site/Office.vqd");
    TemplateDatabase(database).Close();
    const std::string screenshot = TestOutputFile("desktop-program-replay.png");
    std::filesystem::remove(screenshot);

    const auto started = std::chrono::steady_clock::now();
    ProgramRun run(
        OffscreenStart(folders, BuiltVorquel(), {database, "--replay", NamespaceCapture(), "--screenshot", screenshot}));
    const auto deadline = started + kPatience;
    while (!std::filesystem::exists(screenshot) && std::chrono::steady_clock::now() < deadline && run.Running())
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(std::filesystem::exists(screenshot)) << run.Log();
    // The window shows once the start-up dialog has counted its ten seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const QImage image(QString::fromStdString(screenshot));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 600);
    EXPECT_TRUE(ShowsMonitorRunning(image));

    run.Signal(SIGTERM);
    EXPECT_EQ(EndOf(run), "status 0") << run.Log();
    EXPECT_EQ(SanitizerReport(run.Log()), "");
    EXPECT_EQ(TemplateDatabase(database, true).NetworkNames(), std::vector<std::string>{"Replay"});
    // A folder keeps its closing separator.
    EXPECT_EQ(folders.Setting("Path"), folders.File("site") + "/");
    EXPECT_EQ(folders.Setting("Name"), "Office.vqd");
}

// The program with a fault: the exit status and what the user was shown.
struct FaultCase {
    const char* name;
    const char* fault;
    // The word: a database made from the template, one of an older version, or no database.
    enum Word { kDatabase, kOldDatabase, kNoDatabase } word;
    // Shown and ended by SIGTERM; empty when the program ends by itself.
    const char* shown;
    int status;
    const char* alsoShown;
};

TEST(DesktopProgramTest, StartUpFailuresEndWithTheirStatus) {
    const FaultCase cases[] = {
        {"no database engine: the ADO dialog, 790", "probe", FaultCase::kDatabase, "shown: ADO Error", 790 & 0xFF,
         nullptr},
        {"the database selection cancelled: string 115, 778", "none", FaultCase::kNoDatabase,
         "shown: Database Selection", 778 & 0xFF, "Exiting progam. Cannot access configuration database."},
        {"a clipboard format refused: 778", "clipboard", FaultCase::kDatabase, nullptr, 778 & 0xFF, nullptr},
        {"a database of another version: no frame, 0", "none", FaultCase::kOldDatabase, "shown: Vorquel", 0,
         nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFolders folders;
        std::string word = folders.File("site/Office.vqd");
        if (c.word == FaultCase::kNoDatabase) {
            std::filesystem::create_directories(folders.File("site"));
            WriteFile(word, "not a database");
        } else {
            TemplateDatabase database(word);
            if (c.word == FaultCase::kOldDatabase)
                database.EditRoot([](CCfgOstrelix& root) { root.SetDbVersion("1.00"); });
        }
        ProgramRun run(OffscreenStart(folders, TestPath("VQ_DESKTOP_FAULTS"), {c.fault, word}));
        if (c.shown) {
            ASSERT_TRUE(run.WaitForOutput(c.shown, kPatience)) << run.Log();
            ASSERT_TRUE(run.WaitUntilSignalsBlocked(kPatience));
            run.Signal(SIGTERM);
        }
        EXPECT_EQ(EndOf(run), "status " + std::to_string(c.status)) << run.Log();
        if (c.alsoShown) {
            EXPECT_NE(run.Log().find(c.alsoShown), std::string::npos) << run.Log();
        }
        if (std::string(c.fault) == "probe") {
            // The engine is asked before any setting is read: the run left none.
            EXPECT_FALSE(std::filesystem::exists(folders.ConfigHome() + "/vorquel"));
        }
        if (c.word == FaultCase::kOldDatabase) {
            // The settings are written with the database's name cleared, for the next start.
            EXPECT_EQ(folders.Setting("Path"), folders.File("site") + "/");
            EXPECT_EQ(folders.Setting("Name"), "");
        }
    }
}

// Records the close's steps as the frame takes them, with what had happened before each.
class ClosingSpy : public COstrelixApp {
public:
    void StopActiveTests() override {
        if (GetMainFrame() && !closing) steps.push_back("stop tests" + WindowsClosed());
        COstrelixApp::StopActiveTests();
    }
    void SetClosing() override {
        closing = true;
        steps.push_back("closing" + WindowsClosed() + ReportTimer());
        COstrelixApp::SetClosing();
    }
    void StopMonitor() override {
        if (closing && GetMonitor()) steps.push_back("stop monitor" + WindowsClosed());
        COstrelixApp::StopMonitor();
    }
    // The settings window goes at once; the transient device's display has its close queued.
    std::string WindowsClosed() {
        std::string seen;
        if (settings && !IsWindow(settings)) seen += ", after close config windows";
        MSG queued;
        if (transient && PeekMessage(&queued, transient, WM_CLOSE, WM_CLOSE, PM_NOREMOVE))
            seen += ", after close transient device views";
        return seen;
    }
    // A timer that is gone cannot be killed again.
    std::string ReportTimer() {
        CMainFrame* frame = GetMainFrame();
        return frame && !KillTimer(frame->m_hWnd, CMainFrame::kReportTimer) ? ", no report timer" : ", report timer";
    }
    std::vector<std::string> steps;
    bool closing = false;
    HWND settings = 0;
    HWND transient = 0;
    CCfgDevice record;
};

TEST_F(DesktopAppTest, ACloseStopsTestsClosesWindowsThenRefusesMessagesBeforeTheMonitorStops) {
    database->Close();
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
    auto spy = std::make_unique<ClosingSpy>();
    ClosingSpy& app = *spy;
    ASSERT_TRUE(desktop->Start(Replay(), std::move(spy)));
    app.m_UseWorkspace = false;
    ASSERT_TRUE(app.AreActiveTestsRunning());
    // A configuration window and the display of a device made on the fly are open.
    app.GetViewAdmin().OpenSystemSettings();
    app.settings = desktop->Frame().MDIGetActive()->m_hWnd;
    app.record.SetName("pc9");
    app.record.SetAddressType(2);
    app.record.SetAddress("10.0.0.9");
    ExplorerInfo* device = app.GetObjectList().Create();
    device->m_Name = "pc9";
    device->SetRecord(&app.record);
    device->SetTransient();
    app.GetSystemDoc().m_DeviceMap["pc9"] = device;
    ASSERT_TRUE(app.GetViewAdmin().OpenDeviceView(device));
    app.transient = desktop->Frame().MDIGetActive()->m_hWnd;
    ASSERT_NE(app.transient, app.settings);
    EXPECT_EQ(desktop->Close(), 0);
    EXPECT_EQ(app.steps,
              (std::vector<std::string>{
                  "stop tests",
                  "closing, after close config windows, after close transient device views, no report timer",
                  "stop monitor, after close config windows, after close transient device views"}));
    // A reply the monitor posts now is refused, and its sender frees it.
    auto* late = new ThreadMessage(0x8001, false, true);
    EXPECT_FALSE(late->Send(&app.GetThreadObject()));
    delete late;
}

} // namespace
} // namespace vq::test
