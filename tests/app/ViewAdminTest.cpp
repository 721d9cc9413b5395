// The view administration in the running program: which window comes to the front and which
// opens, what closes, the CSV-logging documents and the refused tool dialogs.
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "displays/NetworkDoc.h"
#include "editors/EventTypes.h"
#include "events/LogDoc.h"
#include "events/LogTemplateDoc.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/View.h"
#include "platform/gui/OffscreenHarness.h"
#include "events/CDlg_ActiveTest.h"
#include "events/CDlg_ActiveTestMonitor.h"
#include "shell/ShellFunctions.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/frames/TkWorkbook.h"

#include <filesystem>
#include <functional>
#include <fstream>

namespace vq::test {

// The router configuration with a second router, "Blank", that has no address.
class ViewAdminTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(AddRouterConfiguration());
        ASSERT_TRUE(database->AddDevice("Blank", "Routers", "", 0));
    }
    COstrelixApp& App() { return desktop->App(); }
    ViewAdmin& Views() { return App().GetViewAdmin(); }
    COstrelixSystemDoc& Model() { return App().GetSystemDoc(); }
    ExplorerInfo* Device(const std::string& name) { return Model().FindDevice(name); }
    ExplorerInfo* Network(const std::string& name) { return Model().FindNetwork(name); }
    static int Count(const CMultiDocTemplate* docTemplate) { return int(docTemplate->GetDocuments().size()); }
    static CFrameWnd* FrameOf(const CDocument* document) {
        return document->GetViews().empty() ? nullptr : document->GetViews().front()->GetParentFrame();
    }
    int Logged(int code, const std::string& detail) {
        int count = 0;
        for (const auto& entry : App().GetLogDoc()->GetEntries())
            if (const SystemEventInfo* system = entry->GetSystemInfo())
                count += system->m_Code == code && system->GetDetail() == detail ? 1 : 0;
        return count;
    }
};

namespace {

// The window procedures of the frames a test watches, and the order WM_CLOSE reached them.
std::vector<std::pair<HWND, WNDPROC>> watchedFrames;
std::vector<HWND> closesSeen;

LRESULT WatchingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) closesSeen.push_back(window);
    for (const auto& [watched, proc] : watchedFrames)
        if (watched == window) return CallWindowProc(proc, window, message, wParam, lParam);
    return 0;
}

void Watch(HWND frame) {
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&WatchingProc)));
    watchedFrames.emplace_back(frame, previous);
}

// Whether the pixel at a point of the window's client area is as dark as letters are.
bool DarkAt(HWND window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    RECT frame;
    GetWindowRect(window, &frame);
    const COLORREF pixel = OffscreenHarness::Pixel(window, at.x - frame.left, at.y - frame.top);
    return (pixel & 0xFF) < 0x60 && (pixel >> 8 & 0xFF) < 0x60 && (pixel >> 16 & 0xFF) < 0x60;
}

TEST_F(ViewAdminTest, WindowsOfAnObjectOpenOrComeToTheFrontAsTheirKindSays) {
    ASSERT_TRUE(StartReplaying());
    ExplorerInfo* router = Device("Router1");
    ASSERT_NE(router, nullptr);

    // Displays: a new one every time.
    ASSERT_TRUE(Views().OpenDeviceView(router));
    ASSERT_TRUE(Views().OpenDeviceView(router));
    EXPECT_EQ(Count(App().GetDeviceTemplate()), 2);
    const CDocument* display = App().GetDeviceTemplate()->GetDocuments().front();
    EXPECT_EQ(display->GetTitle(), router->GetDisplayName());

    // The configuration window opens first; the displays' closes were posted and follow.
    Views().OpenDeviceConfig(router);
    ASSERT_EQ(Count(App().GetDeviceConfigTemplate()), 1);
    EXPECT_EQ(Count(App().GetDeviceTemplate()), 2);
    desktop->Idle();
    EXPECT_EQ(Count(App().GetDeviceTemplate()), 0);
    CDocument* config = App().GetDeviceConfigTemplate()->GetDocuments().front();
    EXPECT_EQ(FrameOf(config)->GetWindowText(), "Configure: Router1");

    // A second request activates the first configuration window.
    Views().OpenDeviceView(router);
    desktop->Idle();
    ASSERT_NE(desktop->Frame().MDIGetActive(), FrameOf(config));
    Views().OpenDeviceConfig(router);
    EXPECT_EQ(Count(App().GetDeviceConfigTemplate()), 1);
    EXPECT_EQ(desktop->Frame().MDIGetActive(), FrameOf(config));

    // The event editor is one at a time: with one open, a request does nothing.
    App().SetEventEditorOpen(true);
    EventInfo event;
    Views().OpenEventConfig(&event, nullptr);
    EXPECT_EQ(Count(App().GetEventTemplate()), 0);
    App().SetEventEditorOpen(false);

    // One settings window, one view per log group and one for every event.
    const auto sheets = [&] { return desktop->Frame().GetSheetCount(); };
    const int before = sheets();
    Views().OpenSystemSettings();
    Views().OpenSystemSettings();
    EXPECT_EQ(sheets(), before + 1);
    for (const char* group : {"", "G", "", "G"})
        Views().OpenLogView(group);
    ASSERT_EQ(Count(App().GetLogTemplate()), 2);
    const auto* groupLog = dynamic_cast<LogTemplateDoc*>(App().GetLogTemplate()->GetDocuments().back());
    ASSERT_NE(groupLog, nullptr);
    EXPECT_EQ(groupLog->m_ViewName, "G");
    EXPECT_EQ(FrameOf(groupLog)->GetWindowText(), "Log View: G");
    EXPECT_EQ(desktop->Frame().MDIGetActive(), FrameOf(groupLog));

    // The active tab shows its title: dark letters on the face of the tab.
    desktop->Frame().SendMessage(WM_COMMAND, ID_SHOW_TABS, 0);
    desktop->Idle();
    auto* sheet = dynamic_cast<TkWorksheet*>(desktop->Frame().MDIGetActive());
    ASSERT_NE(sheet, nullptr);
    const TkTabPolygon tab = desktop->Frame().GetTabPolygon(sheet);
    const RECT text = desktop->Frame().GetTabTextRect(tab, 16);
    int dark = 0;
    for (int y = text.top; y < text.bottom; ++y)
        for (int x = text.left; x < text.right; ++x)
            dark += DarkAt(desktop->Frame().m_hWnd, x, y) ? 1 : 0;
    EXPECT_GT(dark, 10);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-view-admin.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

// Answers that the monitor does not run while the test says so.
class MonitorStateSpy : public COstrelixApp {
public:
    int GetMonitorState() const override { return stopped ? 0 : COstrelixApp::GetMonitorState(); }
    bool stopped = false;
};

TEST_F(ViewAdminTest, RefusalsSayWhyAndOpenNothing) {
    database->Close();
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
    auto spy = std::make_unique<MonitorStateSpy>();
    MonitorStateSpy& app = *spy;
    ASSERT_TRUE(desktop->Start(Replay(), std::move(spy)));
    // Without a running monitor a trace is refused.
    app.stopped = true;
    Views().OpenTraceDialog("10.0.0.1", "Router1", "");
    app.stopped = false;
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"This feature is not available."});
    // A device without an address type: no window, a system event naming it.
    EXPECT_FALSE(Views().OpenDeviceView(Device("Blank")));
    desktop->Idle();
    EXPECT_EQ(Count(App().GetDeviceTemplate()), 0);
    EXPECT_EQ(Logged(280, "Blank"), 1);

    // An interface without an adapter.
    Network("Lan")->GetNetwork()->SetAdapterIndex(-1);
    EXPECT_EQ(Views().OpenNetworkView(Network("Lan")), nullptr);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Network I/F Lan not in use.");
    EXPECT_EQ(Views().StartNetworkLogging(Network("Lan")), 0);
    Network("Lan")->GetNetwork()->SetAdapterIndex(0);

    // The tests do not run: the active-test dialogs are refused.
    App().StopActiveTests();
    boxes.texts.clear();
    Views().OpenActiveTestDialog("10.0.0.1", "Router1", "");
    Views().OpenDeviceActiveTestDialog(Device("Router1"));
    EXPECT_EQ(Views().OpenActiveTestMonitor(), nullptr);
    EXPECT_EQ(boxes.texts, std::vector<std::string>(3, "This feature is not available."));
    EXPECT_EQ(InProcessDesktop::FindWindowByTitle("Active Test"), HWND(0));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ViewAdminTest, TheActiveTestMonitorOpensOnceAndTheDialogsOfADeviceOpenWhileTestsRun) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_TRUE(App().AreActiveTestsRunning());
    CDlg_ActiveTestMonitor* monitor = Views().OpenActiveTestMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(Views().OpenActiveTestMonitor(), nullptr);
    EXPECT_EQ(CDlg_ActiveTestMonitor::Count(), 1);
    // Closed, it is forgotten, so the next request opens one again.
    monitor->DestroyWindow();
    EXPECT_EQ(Views().GetActiveTestMonitor(), nullptr);
    Views().OpenDeviceActiveTestDialog(Device("Router1"));
    const HWND test = InProcessDesktop::FindWindowByTitle("Active Test");
    ASSERT_NE(test, HWND(0));
    EXPECT_EQ(InProcessDesktop::ControlText(test, CDlg_ActiveTest::kAddressId), "10.0.0.1");
    EXPECT_EQ(InProcessDesktop::ControlText(test, CDlg_ActiveTest::kNameId), "Router1");
    DestroyWindow(test);
    CDlg_ActiveTest::WaitForPings();
    EXPECT_EQ(desktop->Close(), 0);
}

// The captions the program composes for its windows, each in its own format: a prefix and the
// object's name, the editor of an event its object, a colon, "Configure " and the type's name.
TEST_F(ViewAdminTest, EachWindowIsCaptionedInItsOwnFormat) {
    ASSERT_TRUE(StartReplaying());
    ExplorerInfo* routers = Model().FindClass("Routers");
    ASSERT_NE(routers, nullptr);
    ExplorerInfo* lanCopy = nullptr;
    struct Case {
        const char* window;
        std::function<void()> open;
        std::string caption;
    };
    const Case cases[] = {
        {"class display", [&] { Views().OpenClassView(routers); }, "Class View: Routers"},
        {"class editor", [&] { Views().OpenClassConfig(routers); }, "Configure: Routers"},
        {"interface editor", [&] { Views().OpenNetworkConfig(Network("Lan")); }, "Configure: Lan"},
        {"new report", [&] { Views().OpenReportConfig(""); }, "Configure: "},
        {"report", [&] { Views().OpenReportConfig("Weekly"); }, "Configure: Weekly"},
        {"log view", [&] { Views().OpenLogView("G"); }, "Log View: G"},
        {"log group editor", [&] { Views().OpenLogGroupConfig(Model().FindLogGroup("G")->GetLogGroup()); }, "G"},
        {"interface event editor",
         [&] {
             for (CDocument* document : App().GetNetworkConfigTemplate()->GetDocuments())
                 lanCopy = static_cast<NetworkDoc*>(document)->GetEditCopy();
             ASSERT_NE(lanCopy, nullptr);
             Views().OpenEventConfig(NewNetworkEvent(*lanCopy, kNetworkEventOffset + 1), nullptr);
         },
         "Lan:Configure High Traffic Volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        c.open();
        desktop->Idle();
        CMDIChildWnd* shown = desktop->Frame().MDIGetActive();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetWindowText(), c.caption);
    }
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ViewAdminTest, ClosingTheConfigurationWindowsSendsInTemplateOrderAndLeavesDisplays) {
    ASSERT_TRUE(StartReplaying());
    Views().OpenNetworkConfig(Network("Lan"));
    Views().OpenSystemSettings();
    Views().OpenLogGroupConfig(Model().FindLogGroup("G")->GetLogGroup());
    Views().OpenClassConfig(Model().FindClass("Routers"));
    Views().OpenDeviceConfig(Device("Router1"));
    desktop->Idle();
    Views().OpenDeviceView(Device("Router1"));
    std::vector<HWND> expected;
    for (CMultiDocTemplate* docTemplate : {App().GetDeviceConfigTemplate(), App().GetClassConfigTemplate(),
                                           App().GetLogGroupTemplate()}) {
        ASSERT_EQ(Count(docTemplate), 1);
        expected.push_back(FrameOf(docTemplate->GetDocuments().front())->m_hWnd);
    }
    // The settings window has no document: it is the one sheet titled "Settings".
    HWND settings = 0;
    for (HWND child = GetWindow(desktop->Frame().m_hWndMDIClient, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (CWnd::FromHandlePermanent(child) && CWnd::FromHandlePermanent(child)->GetWindowText() == "Settings")
            settings = child;
    ASSERT_NE(settings, 0);
    expected.push_back(settings);
    expected.push_back(FrameOf(App().GetNetworkConfigTemplate()->GetDocuments().front())->m_hWnd);
    watchedFrames.clear();
    closesSeen.clear();
    for (HWND frame : expected)
        Watch(frame);

    Views().CloseConfigWindows();
    // Sent, not posted: every window is gone when the call returns.
    EXPECT_EQ(closesSeen, expected);
    for (HWND frame : expected)
        EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(Count(App().GetDeviceTemplate()), 1);
    watchedFrames.clear();
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ViewAdminTest, CsvLoggingDocumentsStartOnceAndReportFilesThatCannotOpen) {
    database->EditRoot([](CCfgOstrelix& root) { root.SetCsvLogging(true); });
    ASSERT_TRUE(StartReplaying());
    ExplorerInfo* lan = Network("Lan");
    ExplorerInfo* router = Device("Router1");
    EXPECT_EQ(Views().StartNetworkLogging(lan), 1);
    EXPECT_EQ(Views().StartNetworkLogging(lan), 1);
    EXPECT_EQ(Count(App().GetNetworkLoggingTemplate()), 1);
    auto* logging = dynamic_cast<NetworkDoc*>(App().GetNetworkLoggingTemplate()->GetDocuments().front());
    ASSERT_NE(logging, nullptr);
    EXPECT_TRUE(logging->IsLogging());
    EXPECT_TRUE(logging->GetViews().empty());

    // A log folder that is a file cannot take the device's log.
    const std::string folder = LogDoc::LogFolder(Model().GetPath(), Model().GetName());
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    EXPECT_TRUE(Views().StartDeviceLogging(router));
    EXPECT_EQ(Logged(609, "Router1"), 1);

    App().GetRootRecord()->SetCsvLogging(false);
    EXPECT_FALSE(Views().StartDeviceLogging(Device("Blank")));
    EXPECT_EQ(Views().StartNetworkLogging(lan), 0);
    EXPECT_EQ(Count(App().GetDeviceLoggingTemplate()), 1);
    std::filesystem::remove(folder);
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ViewAdminTest, UpdatingAnInterfaceRebindsOrClosesEveryDocumentOfIt) {
    database->EditRoot([](CCfgOstrelix& root) { root.SetCsvLogging(true); });
    ASSERT_TRUE(StartReplaying());
    ExplorerInfo* lan = Network("Lan");
    // The default layout opened one display already.
    ASSERT_NE(Views().OpenNetworkView(lan), nullptr);
    ASSERT_EQ(Views().StartNetworkLogging(lan), 1);
    std::vector<NetworkDoc*> documents;
    for (CMultiDocTemplate* docTemplate : {App().GetNetworkTemplate(), App().GetNetworkLoggingTemplate()})
        for (CDocument* document : docTemplate->GetDocuments())
            documents.push_back(dynamic_cast<NetworkDoc*>(document));
    ASSERT_EQ(documents.size(), 3u);

    ExplorerInfo* copy = App().GetObjectList().Create();
    copy->CopyFrom(*lan);
    App().UpdateNetworkDocuments(lan, copy);
    for (NetworkDoc* document : documents)
        EXPECT_EQ(document->GetCfgNet(), copy->GetNetwork());

    // Without a replacement every document goes before the caller lets the record go.
    App().UpdateNetworkDocuments(lan, nullptr);
    EXPECT_EQ(Count(App().GetNetworkTemplate()), 0);
    EXPECT_EQ(Count(App().GetNetworkLoggingTemplate()), 0);
    copy->DeleteRecords();
    desktop->Idle();
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
