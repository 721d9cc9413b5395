// The built program and its start-up failures, run as a user runs them, and the order of a close
// and what it keeps.
#include "config/CCfgDevice.h"
#include "config/CCfgOstrelix.h"
#include "events/LogDoc.h"
#include "platform/gui/WindowSystem.h"
#include "runtime/ThreadMessage.h"
#include "shell/CMainFrame.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "monitor/MonitorGlobals.h"
#include "platform/db/Database.h"
#include "shell/res/VorquelIds.h"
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
namespace fs = std::filesystem;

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
    // What was counted is in the history, closed whole beside the database.
    const std::string history = folders.File("site/VorquelHistory.mdb");
    EXPECT_EQ(HistoryLeftovers(history), std::vector<std::string>{});
    EXPECT_EQ(HistoryCounts(history), EngineCountsOfCapture(folders.File("")));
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
    void WriteCountedTraffic() override {
        if (GetMainFrame() && !closing) steps.push_back("write counted traffic" + WindowsClosed());
        COstrelixApp::WriteCountedTraffic();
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
    // The settings window goes at once; the transient device's display has its close queued, and
    // handled while the close waits for the history.
    std::string WindowsClosed() {
        std::string seen;
        if (settings && !IsWindow(settings)) seen += ", after close config windows";
        MSG queued;
        if (transient && (!IsWindow(transient) || PeekMessage(&queued, transient, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)))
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

TEST_F(DesktopAppTest, ACloseStopsTestsClosesWindowsWritesWhatWasCountedThenRefusesMessagesAndStopsTheMonitor) {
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
                  "write counted traffic, after close config windows, after close transient device views",
                  "closing, after close config windows, after close transient device views, no report timer",
                  "stop monitor, after close config windows, after close transient device views"}));
    // A reply the monitor posts now is refused, and its sender frees it.
    auto* late = new ThreadMessage(0x8001, false, true);
    EXPECT_FALSE(late->Send(&app.GetThreadObject()));
    delete late;
}

// The history's file and its write lock, held by a second connection until released.
class HeldHistory {
public:
    explicit HeldHistory(const std::string& path) : m_Database(db::Database::Open(path)) {
        m_Database->Execute("BEGIN IMMEDIATE");
    }
    void Release() {
        if (!m_Database) return;
        m_Database->Execute("ROLLBACK");
        m_Database.reset();
    }

private:
    std::unique_ptr<db::Database> m_Database;
};

// A replay closed by File > Exit while a second connection holds the history's write lock, so that
// the close waits for the write.
class HistoryCloseTest : public DesktopAppTest {
protected:
    // The close, with a second signal's give-up once the status bar shows the write; answers the
    // exit status and leaves what the bar said in `shown`.
    int CloseWhileTheHistoryIsHeld(bool giveUp) {
        HeldReplay* replay = StartHoldingTheReplay();
        if (!replay) return -1;
        history = desktop->App().GetHistoryDatabasePath();
        // The history thread makes its file as it starts, beside the monitor's start.
        for (int waited = 0; !fs::exists(history) && waited < 1000; ++waited)
            std::this_thread::sleep_for(10ms);
        if (!fs::exists(history)) return -1;
        desktop->AdvanceSeconds(2);
        HeldHistory held(history);
        // The end of the file closes its interval, whose write waits for the lock.
        replay->Release();
        for (int waited = 0; !desktop->App().HasReplayEnded() && waited < 1000; ++waited) {
            std::this_thread::sleep_for(10ms);
            desktop->PumpInput();
        }
        if (!desktop->App().HasReplayEnded()) return -1;
        TkCustomStatusBar& status = desktop->Frame().GetStatusBar();
        const std::vector<InProcessDesktop::Step> whileClosing = {
            // The last interval is with the history, which waits for the lock, and the monitor has
            // taken the stop, so nothing more is to come: two seconds pass.
            InProcessDesktop::Bounded([&] {
                const HistoryBacklog::State backlog = TheMonitorGlobals().m_HistoryBacklog.Read();
                if (backlog.intervals == 0 || !backlog.countingStopped) return false;
                desktop->AdvanceSeconds(3);
                return true;
            }),
            InProcessDesktop::Bounded([&] {
                if (status.GetProgress() == nullptr) return false;
                shown = status.GetPaneText(0);
                if (giveUp)
                    desktop->App().GiveUpHistoryWriting();
                else
                    EXPECT_TRUE(
                        InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-close-writing-history.png"));
                held.Release();
                return true;
            }),
        };
        if (!desktop->ChooseMenu("&File", ID_APP_EXIT, false, whileClosing)) return -1;
        return desktop->Close();
    }

    std::string history;
    std::string shown;
};

// The frame waits for the write, which the status bar shows once it has taken two seconds; then the
// history holds every frame the engine counts of the same capture, and its database is closed whole,
// with no -wal or -shm file beside it.
TEST_F(HistoryCloseTest, FileExitWaitsForTheHistoryShowingTheWriteAndLeavesItWholeAndClosed) {
    const Counted engine = EngineCountsOfCapture(folders.File(""));
    ASSERT_GT(engine.frames, 0) << "the engine's final table";
    EXPECT_EQ(CloseWhileTheHistoryIsHeld(false), 0);
    // Starting on it, or waiting for the lock as it prepares it.
    EXPECT_EQ(shown.rfind("Writing the last interval: ", 0), 0u) << shown;
    EXPECT_NE(shown.find(" its 17 conversations"), std::string::npos) << shown;
    EXPECT_EQ(HistoryLeftovers(history), std::vector<std::string>{});
    EXPECT_EQ(HistoryCounts(history), engine);
}

// A second signal while the close waits gives the write up: the program ends at once with its own
// status, and the history is left whole without the interval.
TEST_F(HistoryCloseTest, ASecondSignalWhileTheCloseWaitsGivesTheWriteUpAndEndsWithItsStatus) {
    EXPECT_EQ(CloseWhileTheHistoryIsHeld(true), COstrelixApp::kWritingGivenUpStatus);
    EXPECT_EQ(HistoryLeftovers(history), std::vector<std::string>{});
    EXPECT_EQ(HistoryCounts(history), (Counted{0, 0}));
    auto file = db::Database::Open(history, db::OpenMode::ReadOnly);
    auto check = file->Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.GetText(0), "ok");
}

} // namespace
} // namespace vq::test
