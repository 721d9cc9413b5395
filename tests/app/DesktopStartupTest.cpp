// Start-up in the test process: the start-up dialog, the layout and the active tests.
#include "capture/CaptureReports.h"
#include "config/CCfgOstrelix.h"
#include "events/EventActive.h"
#include "events/LogDoc.h"
#include "events/SystemEventInfo.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/gui/DialogManager.h"
#include "platform/registry/Registry.h"
#include "platform/res/Resources.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/SystemText.h"
#include "shell/CDlg_AssignAdapter.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/CDisplayDoc.h"
#include "tests/app/DesktopFixture.h"
#include "tests/shell/EventRecording.h"
#include "tests/support/FileModes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace vq::test {
namespace {

constexpr const char* kStartupTitle = "Vorquel Initialization";
constexpr UINT kStatusText = 1173;

TEST_F(DesktopAppTest, AMonitorRunningEarlyKeepsTheStartupDialogUntilItsTenthSecond) {
    database->AddNetwork("LAN", kLanMac);
    database->Close();
    std::string statusAtThree;
    bool openAtNine = false;
    desktop->WhileIdle({UntilTick(2), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(3),
                        [&] {
                            const HWND dialog = InProcessDesktop::FindWindowByTitle(kStartupTitle);
                            statusAtThree = InProcessDesktop::ControlText(dialog, kStatusText);
                            EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "desktop-startup-dialog.png"));
                            return true;
                        },
                        UntilTick(9),
                        [&] {
                            openAtNine = InProcessDesktop::FindWindowByTitle(kStartupTitle) != 0;
                            return true;
                        },
                        UntilTick(10)});
    ASSERT_TRUE(desktop->Start(Replay()));
    EXPECT_EQ(statusAtThree, "Monitor active.....");
    EXPECT_TRUE(openAtNine);
    EXPECT_EQ(InProcessDesktop::FindWindowByTitle(kStartupTitle), HWND(0));
    EXPECT_EQ(desktop->App().GetMonitorState(), 1);
    EXPECT_TRUE(desktop->App().AreActiveTestsRunning());
    EXPECT_TRUE(IsWindowVisible(desktop->Frame().m_hWnd));
    EXPECT_EQ(desktop->Close(), 0);
}

// Two replay adapters neither of which any interface names: the adapters wait for the user to
// assign them, so the monitor never runs.
void TwoUnassignedAdapters() {
    const std::string capture = NamespaceCapture();
    SetMachineAdapterList(std::vector<std::string>{"\\Device\\replay:" + capture + "?mac=02:00:00:00:00:0a",
                                                   "\\Device\\replay:" + capture + "?mac=02:00:00:00:00:0b"});
}

TEST_F(DesktopAppTest, ContinueBeforeTheMonitorRunsRestoresTheLayoutWithoutActiveTests) {
    database->AddNetwork("LAN", "02:00:00:00:00:09");
    database->Close();
    TwoUnassignedAdapters();
    // Should the two adapters bound to nothing be offered for assignment in time, the user leaves
    // that for later.
    CDlg_AssignAdapter::SetScript([](CDlg_AssignAdapter&) { return IDCANCEL; });
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::Press(IDCANCEL, kStartupTitle)});
    ASSERT_TRUE(desktop->Start({}));
    SetMachineAdapterList(std::nullopt);
    CDlg_AssignAdapter::SetScript({});
    EXPECT_EQ(InProcessDesktop::FindWindowByTitle(kStartupTitle), HWND(0));
    EXPECT_NE(desktop->App().GetMonitorState(), 1);
    EXPECT_FALSE(desktop->App().AreActiveTestsRunning());
    EXPECT_TRUE(IsWindowVisible(desktop->Frame().m_hWnd));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(DesktopAppTest, WithTheDataMonitorDisabledTheDialogWaitsForContinue) {
    database->EditRoot([](CCfgOstrelix& root) { root.SetDisableDataMonitor(true); });
    database->Close();
    bool openAtTwelve = false;
    std::string statusAtTwelve;
    desktop->WhileIdle({UntilTick(12),
                        [&] {
                            const HWND dialog = InProcessDesktop::FindWindowByTitle(kStartupTitle);
                            openAtTwelve = dialog != 0;
                            statusAtTwelve = InProcessDesktop::ControlText(dialog, kStatusText);
                            return true;
                        },
                        InProcessDesktop::Press(IDCANCEL, kStartupTitle)});
    ASSERT_TRUE(desktop->Start({}));
    EXPECT_TRUE(openAtTwelve);
    // It says why it waits, not that it waits for an initialization that will not come.
    EXPECT_EQ(statusAtTwelve, "Monitor not started: data monitoring is disabled in the system settings.");
    EXPECT_EQ(InProcessDesktop::FindWindowByTitle(kStartupTitle), HWND(0));
    EXPECT_EQ(desktop->App().GetMonitorState(), 0);
    EXPECT_EQ(desktop->Close(), 0);
}

// An interface whose adapter refuses capture to the program: the monitor runs all the same, so the
// start-up dialog ends by itself, the monitor light and the log both say it runs, and the
// interface's display opens saying, in place of its figures, why it shows none.
TEST_F(DesktopAppTest, AnAdapterWithoutCaptureRightsStillStartsTheMonitorAndItsDisplaySaysWhy) {
    database->AddNetwork("LAN", kLanMac);
    database->Close();
    SetMachineAdapterList(
        std::vector<std::string>{"\\Device\\replay:" + NamespaceCapture() + "?denied&mac=" + kLanMac});
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
    ASSERT_TRUE(desktop->Start({}));
    SetMachineAdapterList(std::nullopt);
    EXPECT_EQ(InProcessDesktop::FindWindowByTitle(kStartupTitle), HWND(0));
    EXPECT_EQ(desktop->App().GetMonitorState(), 1);
    EXPECT_EQ(desktop->App().GetMonitorStartFault(), "");
    EXPECT_EQ(boxes.texts.size(), 1u) << "the capture warning, once";
    const std::vector<int> codes = SystemEventCodes(*desktop->App().GetLogDoc());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 493), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 494), 0);
    const auto& displays = desktop->App().GetNetworkTemplate()->GetDocuments();
    ASSERT_EQ(displays.size(), 1u);
    const auto* display = dynamic_cast<const CDisplayDoc*>(displays.front());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->GetCaptureFault(), "not capturing: no capture rights (see Help)");
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-not-capturing.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(DesktopAppTest, AMissingShortcutContextMenuDoesNotStopStartUp) {
    const HiddenResource missing(RT_MENU, 222);
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(desktop->App().GetShortcutMenu(), nullptr);
    EXPECT_NE(desktop->App().GetContextMenu(), nullptr);
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(DesktopAppTest, AReplayGivesTheDatabaseItsInterfaceOnceAndTheSettingsKeepTheDatabase) {
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(desktop->App().GetSystemDoc().GetNetworks().size(), 1u);
    EXPECT_EQ(desktop->Close(), 0);
    // A second start in the same folders finds the interface and adds none.
    Restart();
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(desktop->Close(), 0);
    EXPECT_EQ(database->NetworkNames(), std::vector<std::string>{"Replay"});

    EXPECT_EQ(folders.Setting("Path"), folders.DataFolder());
    EXPECT_EQ(folders.Setting("Name"), "VorquelConfig.vqd");
}

// The database holds the configuration's passwords and the settings file the user's choices: what
// an earlier version left readable by everyone in the program's own folders is narrowed at start.
TEST_F(DesktopAppTest, FilesLeftReadableByOthersInTheOwnFoldersAreNarrowedAtStart) {
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(desktop->Close(), 0);
    const std::string settings = UserRegistryFile();
    struct Case {
        std::string path;
        mode_t wider;
        int narrowed;
    };
    const Case cases[] = {
        {folders.DataFolder(), 0755, 0700},
        {folders.DefaultDatabase(), 0644, 0600},
        {settings, 0644, 0600},
    };
    for (const Case& c : cases)
        ASSERT_EQ(::chmod(c.path.c_str(), c.wider), 0) << c.path;
    Restart();
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(desktop->Close(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ModeOf(c.path), c.narrowed);
    }
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The history thread reports from its own thread at start-up, at a moment of its own.
const SystemEventInfo* WaitForSystemEvent(InProcessDesktop& desktop, int code) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        desktop.Idle();
        for (const auto& entry : desktop.App().GetLogDoc()->GetEntries())
            if (entry->IsSystem() && entry->GetSystemInfo()->m_Code == code) return entry->GetSystemInfo();
        if (std::chrono::steady_clock::now() > deadline) return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST_F(DesktopAppTest, AHistoryThatCannotBeUsedIsASystemEventNamingItsFileAndReason) {
    const std::string history = folders.DataFolder() + "/VorquelHistory.mdb";
    const std::string foreign(65536, 'x');
    std::ofstream(history, std::ios::binary) << foreign;
    ASSERT_TRUE(StartReplaying());
    const SystemEventInfo* event = WaitForSystemEvent(*desktop, 495);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetText(), "The history database cannot be used: ");
    EXPECT_NE(event->GetDetail().find(history), std::string::npos) << event->GetDetail();
    EXPECT_NE(event->GetDetail().find("not a history database"), std::string::npos) << event->GetDetail();
    desktop->Idle();
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-history-unusable.png"));
    EXPECT_EQ(desktop->Close(), 0);
    EXPECT_EQ(ReadWhole(history), foreign);
}

// The monitor's report that an adapter refused capture to the program, as it comes from the
// monitor thread: the user is told once, with what to do, whatever the number of adapters.
TEST_F(DesktopAppTest, AnAdapterRefusingCaptureTellsTheUserOnceHowToGetTheRight) {
    ASSERT_TRUE(StartReplaying());
    boxes.texts.clear();
    const std::string refusal = FrameText(ErrorNumberText(EPERM), "W32N_OpenAdapter:", "", true, false);
    for (int adapter = 0; adapter < 2; ++adapter) {
        std::thread monitor([&] {
            PostNotification(7, 0, refusal.c_str(), "WD_Adapter", "Open", nullptr, nullptr, -1);
        });
        monitor.join();
        desktop->Idle();
    }
    std::thread other([] { PostNotification(7, 0, "W32N_OpenAdapter: 19 No such device", "WD_Adapter", "Open",
                                            nullptr, nullptr, -1); });
    other.join();
    desktop->Idle();
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Vorquel may not open the network adapters to capture on them: capture needs root, or "
                              "the capture capabilities on the program: as root, `setcap "
                              "cap_net_raw,cap_net_admin=eip " + program + "`.");
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
