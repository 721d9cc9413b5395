#include "shell/CMainFrame.h"

#include "config/CCfgNet.h"
#include "events/ActiveTestManager.h"
#include "events/CDlg_AutoDiscover.h"
#include "events/CEventHandler.h"
#include "events/CPing.h"
#include "events/LogDoc.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MdiClient.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/SystemColours.h"
#include "platform/thread/QueueRegistry.h"
#include "platform/time/OleDateTime.h"
#include "shell/COstrelixApp.h"
#include "shell/ExplorerWindow.h"
#include "shell/OstrelixWorkspaceManager.h"
#include "shell/OutputWindow.h"
#include "shell/ReportDoc.h"
#include "shell/ShellTexts.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"
#include "monitor/HistoryBacklog.h"
#include "monitor/MonitorGlobals.h"
#include "platform/thread/MonotonicClock.h"
#include "shell/res/VorquelIds.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkWorkspaceManagerEx.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CMainFrame, TkWorkbook)

namespace {

constexpr DWORD kStatusBarStyle = 0x50008200;
constexpr UINT kStatusBarId = 0xE801;
constexpr UINT kIndicators[] = {0,
                                ID_PANE_CONFIG_DATABASE,
                                ID_PANE_HISTORY_DATABASE,
                                ID_PANE_MONITOR,
                                ID_PANE_CAPTURE,
                                ID_PANE_EVENT_HANDLER,
                                ID_PANE_ACTIVE_TESTS};
constexpr int kBitmapPaneWidth = 16;
constexpr COLORREF kPaneGrey = 0xC0C0C0;

// The docked bars: their styles and the part of the client they take.
constexpr DWORD kShortcutStyle = 0x1404;
constexpr DWORD kExplorerStyle = 0x10000004;
constexpr DWORD kOutputStyle = 0x10008204;
constexpr DWORD kBarExStyle = 0xF50;
constexpr DWORD kSideDocking = 0x5000;
constexpr DWORD kAnySideDocking = 0xF000;
constexpr int kSideBarRoom = 100;
// What the shortcut bar takes of the left row: its caption, its bar's header button and one
// shortcut's picture with its label.
constexpr int kShortcutRoom = 120;
constexpr int kOutputLength = 140;

// The cool look's extended bits of the tool bars.
constexpr DWORD kToolBarCoolBits = 768;

// The buttons of the seven default tool bars; the manager keeps pointers to them.
constexpr UINT kUserInterfaceButtons[] = {ID_WINDOW_EXPLORER,    ID_WINDOW_SHORTCUT,      ID_VIEW_STATUS_BAR,
                                          ID_TOOL_MODIFY_TOOLBAR, ID_TOGGLE_LOG,          ID_USER_INTERFACE_SPARE,
                                          ID_SHOW_TABS};
constexpr UINT kPrintButtons[] = {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW};
constexpr UINT kActiveViewsButtons[] = {ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, ID_WINDOW_TILE_HORZ,
                                        ID_WINDOW_CASCADE};
constexpr UINT kSummaryViewsButtons[] = {ID_VIEW_NETWORK,      ID_VIEW_CLASS,          ID_VIEW_DEVICE,
                                         ID_VIEW_LOG,          ID_TOOL_LOG_ACTIVITY,   ID_TOOL_PACKET_CAPTURE,
                                         ID_TOOL_RESET_MONITOR, ID_TOOL_ACTIVE_TEST_STATUS};
constexpr UINT kConfigureButtons[] = {ID_CONFIGURE_ENABLE,    ID_CONFIGURE_NETWORK, ID_CONFIGURE_CLASS,
                                      ID_CONFIGURE_DEVICE,    ID_CONFIGURE_LOG_GROUP, ID_CONFIGURE_REPORT,
                                      ID_CONFIGURE_SYSTEM};
constexpr UINT kDeviceFunctionButtons[] = {157,   159,   33015, 33009, 33010, 33026, 33011,
                                           33013, 33066, 33061, 33062, 32970, 33039};
constexpr UINT kProtocolLevelButtons[] = {33017, 32999, 32996, 32998, 33016, 33031, 33039};

struct DefaultBar {
    UINT id;
    UINT title;
    const UINT* buttons;
    int count;
};
template <std::size_t N> constexpr DefaultBar Bar(UINT id, UINT title, const UINT (&buttons)[N]) {
    return {id, title, buttons, int(N)};
}
constexpr DefaultBar kDefaultBars[] = {
    Bar(ID_BAR_USER_INTERFACE, IDS_BAR_USER_INTERFACE, kUserInterfaceButtons),
    Bar(ID_BAR_PRINT, IDS_BAR_PRINT, kPrintButtons),
    Bar(ID_BAR_ACTIVE_VIEWS, IDS_BAR_ACTIVE_VIEWS, kActiveViewsButtons),
    Bar(ID_BAR_SUMMARY_VIEWS, IDS_BAR_SUMMARY_VIEWS, kSummaryViewsButtons),
    Bar(ID_BAR_CONFIGURE, IDS_BAR_CONFIGURE, kConfigureButtons),
    Bar(ID_BAR_DEVICE_FUNCTIONS, IDS_BAR_DEVICE_FUNCTIONS, kDeviceFunctionButtons),
    Bar(ID_BAR_PROTOCOL_LEVELS, IDS_BAR_PROTOCOL_LEVELS, kProtocolLevelButtons),
};

// Restart schedules: the year of the schedule's date says which kind it is.
constexpr int kEveryYear = 1899;
constexpr int kDailyYear = 1900;
constexpr int kMonitorReset = 515;
constexpr int kMinutesPerDay = 1440;
// Half a second in days: a span of whole minutes held as a fraction of a day truncates to its
// minutes.
constexpr double kHalfSecond = 5.787037037037037e-6;
constexpr int kTicksPerMinute = 60;
constexpr int kReportTicksPerMinute = 3;

int SpanMinutes(const OleDateTimeSpan& span) {
    return int(span.GetTotalDays() * kMinutesPerDay + kHalfSecond);
}

void LaunchHelp(DWORD context) {
    if (auto* app = dynamic_cast<COstrelixApp*>(AfxGetApp())) app->WinHelp(context, COstrelixApp::kHelpContext);
}

// A running replay's pane says so beside its picture, with the file's name, and says when the
// file has ended.
void ShowReplayState(TkCustomStatusBar& bar, const COstrelixApp& app, HBITMAP picture) {
    TkStatusPaneInfo info;
    info.index = bar.FindPaneById(ID_PANE_MONITOR);
    if (info.index < 0) return;
    const std::string file = std::filesystem::path(app.GetDesktopOptions().replayFile).filename().string();
    info.text = app.HasReplayEnded() ? "Replay of " + file + " ended" : "Replaying " + file;
    info.bitmap = picture;
    info.width = kBitmapPaneWidth + TkCustomStatusBar::kBitmapTextGap + bar.TextExtent(info.text + " ").cx;
    info.mask = TkStatusPaneInfo::maskBitmap | TkStatusPaneInfo::maskText | TkStatusPaneInfo::maskWidth;
    bar.SetPaneInfoEx(info, TRUE);
    bar.Invalidate(TRUE);
}

} // namespace

CMainFrame::CMainFrame() : m_ToolBarManager(std::make_unique<TkToolBarManager>(this, this)) {
    EnableBitmapMenus(TRUE, TRUE);
    m_pMenuBar = &m_MenuBar;
    m_pHelpLauncher = &LaunchHelp;
    // Made before the window, so that the menus the frame's creation sets up share the tool bars'
    // images.
    SetControlBarManager(m_ToolBarManager.get());
}

CMainFrame::~CMainFrame() {
    for (HBITMAP* bitmap : {&m_Bitmaps.monitorRunning, &m_Bitmaps.monitorStopped, &m_Bitmaps.captureOn,
                            &m_Bitmaps.captureOff, &m_Bitmaps.eventsRunning, &m_Bitmaps.eventsStopped,
                            &m_Bitmaps.testsRunning, &m_Bitmaps.testsStopped})
        if (*bitmap) DeleteObject(*bitmap);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    // The caption is the program's name alone, never a document's.
    cs.style &= ~(FWS_PREFIXTITLE | FWS_ADDTOTITLE);
    // Left to the window layer, a main window would be as small as a dialog: it takes three
    // quarters of the screen instead, as the desktops give a new main window.
    if (cs.cx == CW_USEDEFAULT) {
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        cs.x = screenWidth / 16;
        cs.y = screenHeight / 16;
        cs.cx = screenWidth * 3 / 4;
        cs.cy = screenHeight * 3 / 4;
    }
    return TkWorkbook::PreCreateWindow(cs);
}

BOOL CMainFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CREATE:
        if (TkWorkbook::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
        *result = OnCreate();
        return TRUE;
    case WM_TIMER:
        OnTimer(UINT(wParam));
        break;
    default:
        break;
    }
    return TkWorkbook::OnWndMsg(message, wParam, lParam, result);
}

int CMainFrame::OnCreate() {
    m_App = dynamic_cast<COstrelixApp*>(AfxGetApp());
    if (!m_App || !CreateStatusBar()) return -1;
    LoadStatusBitmaps();
    SetUpToolBars();
    SetUpWorkspaces();
    // The bars made next find their frame as the application's main window.
    m_App->m_pMainWnd = this;
    if (!m_ToolBarManager->CreateDefaultBars() || !CreateDockingWindows()) return -1;
    if (!m_App->LoadConfiguration()) return -1;
    StartTimers();
    ShowDatabaseNames();
    // The bars' own visibility: the frame itself is not shown yet.
    m_ExplorerShown = (m_ExplorerWindow->GetStyle() & WS_VISIBLE) != 0;
    m_OutputShown = (m_OutputWindow->GetStyle() & WS_VISIBLE) != 0;
    m_ShortcutShown = (m_ShortcutWindow->GetStyle() & WS_VISIBLE) != 0;
    ShowEventHandlerState();
    RecalcLayout();
    Invalidate(TRUE);
    return 0;
}

BOOL CMainFrame::CreateStatusBar() {
    return m_StatusBar.CreateEx(this, 0, kStatusBarStyle, kStatusBarId) &&
           m_StatusBar.SetIndicators(kIndicators, int(std::size(kIndicators)));
}

void CMainFrame::LoadStatusBitmaps() {
    m_Bitmaps.monitorRunning = LoadBitmap(IDB_MONITOR_RUNNING);
    m_Bitmaps.monitorStopped = LoadBitmap(IDB_MONITOR_STOPPED);
    m_Bitmaps.captureOn = LoadBitmap(IDB_CAPTURE_ON);
    m_Bitmaps.captureOff = LoadBitmap(IDB_CAPTURE_OFF);
    m_Bitmaps.eventsRunning = LoadBitmap(IDB_EVENTS_RUNNING);
    m_Bitmaps.eventsStopped = LoadBitmap(IDB_EVENTS_STOPPED);
    m_Bitmaps.testsRunning = LoadBitmap(IDB_TESTS_RUNNING);
    m_Bitmaps.testsStopped = LoadBitmap(IDB_TESTS_STOPPED);
    SetPaneBitmap(ID_PANE_MONITOR, m_Bitmaps.monitorStopped, kBitmapPaneWidth);
    SetPaneBitmap(ID_PANE_CAPTURE, m_Bitmaps.captureOff, kBitmapPaneWidth);
    SetPaneBitmap(ID_PANE_EVENT_HANDLER, m_Bitmaps.eventsStopped, 0);
    SetPaneBitmap(ID_PANE_ACTIVE_TESTS, m_Bitmaps.testsStopped, 0);
}

void CMainFrame::SetPaneBitmap(UINT paneId, HBITMAP bitmap, int width) {
    TkStatusPaneInfo info;
    info.index = m_StatusBar.FindPaneById(paneId);
    if (info.index < 0) return;
    info.bitmap = bitmap;
    info.mask = TkStatusPaneInfo::maskBitmap;
    if (width > 0) {
        info.width = width;
        info.mask |= TkStatusPaneInfo::maskWidth;
    }
    // The capture and active-test panes keep their grey whatever the button face is.
    if (paneId == ID_PANE_CAPTURE || paneId == ID_PANE_ACTIVE_TESTS) {
        info.backColor = kPaneGrey;
        info.mask |= TkStatusPaneInfo::maskBackColor;
    }
    m_StatusBar.SetPaneInfoEx(info, TRUE);
    m_StatusBar.Invalidate(TRUE);
}

void CMainFrame::SetUpToolBars() {
    m_ToolBarManager->LoadButtonImages(IDR_TOOLBAR_MAIN, 0);
    m_ToolBarManager->AddButtonImages(IDR_TOOLBAR_CONFIGURE, 0);
    m_ToolBarManager->AddButtonImages(IDR_TOOLBAR_PROTOCOLS, 0);
    m_ToolBarManager->SetCoolLook(TRUE, kToolBarCoolBits);
    m_ToolBarManager->SetMenuBarMenus({IDR_MAINFRAME});
    EnableDocking(CBRS_ALIGN_ANY);
    UINT after = 0;
    for (const DefaultBar& bar : kDefaultBars) {
        m_ToolBarManager->AddDefaultBar(bar.id, ResourceString(bar.title).c_str(), bar.count, bar.buttons,
                                        CBRS_ALIGN_ANY, AFX_IDW_DOCKBAR_TOP, after, TRUE, TRUE);
        after = bar.id;
    }
}

void CMainFrame::SetUpWorkspaces() {
    const std::string location = ResourceString(IDS_REGISTRY_COMPANY) + ResourceString(IDS_REGISTRY_VERSION);
    m_App->m_WorkspacePath = location;
    m_WorkspaceManager = dynamic_cast<TkWorkspaceManagerEx*>(
        CreateWorkspaceManager(("Software\\" + location).c_str(), 1, &OstrelixWorkspaceManager::Class(), FALSE));
}

BOOL CMainFrame::CreateDockingWindows() {
    m_ShortcutWindow = std::make_unique<ShortcutWindow>();
    m_ExplorerWindow = std::make_unique<ExplorerWindow>();
    m_OutputWindow = std::make_unique<OutputWindow>(*m_App);
    // The frame counts the shortcut bar as shown from here on, so it is made visible with the
    // others rather than left for a second toggle to show.
    if (!m_ShortcutWindow->Create(this, ResourceString(IDS_SHORTCUT_BAR).c_str(), kShortcutStyle | WS_VISIBLE,
                                  kBarExStyle, ID_BAR_SHORTCUTS) ||
        !m_ExplorerWindow->Create(this, ResourceString(IDS_EXPLORER_BAR).c_str(), kExplorerStyle, kBarExStyle,
                                  ID_BAR_EXPLORER) ||
        !m_OutputWindow->Create(this, ResourceString(IDS_OUTPUT_BAR).c_str(), kOutputStyle, kBarExStyle,
                                ID_BAR_OUTPUT))
        return FALSE;
    m_ShortcutWindow->EnableDocking(kSideDocking);
    m_ExplorerWindow->EnableDocking(kSideDocking);
    m_OutputWindow->EnableDocking(kAnySideDocking);

    RECT client;
    GetClientRect(m_hWnd, &client);
    const int height = std::max(1, int(client.bottom - client.top));
    const int width = int(client.right - client.left);
    const float sideShare = float(height - kSideBarRoom) / float(height);
    DockControlBarPlaced(m_ShortcutWindow.get(), TkDockPosition{.row = 0, .column = 0}, AFX_IDW_DOCKBAR_LEFT,
                         sideShare, width / 10);
    DockControlBarPlaced(m_ExplorerWindow.get(), TkDockPosition{.row = 0, .column = 1}, AFX_IDW_DOCKBAR_LEFT,
                         sideShare, width * 2 / 10);
    if (!m_ExplorerWindow->CreateTree()) return FALSE;
    m_App->GetSystemDoc().SetTree(m_ExplorerWindow.get());
    DockControlBarPlaced(m_OutputWindow.get(), TkDockPosition{.row = 0, .column = 0}, AFX_IDW_DOCKBAR_BOTTOM, 1.0f,
                         kOutputLength);
    GiveShortcutsTheirRoom();
    m_ShortcutShown = m_ExplorerShown = true;
    return TRUE;
}

void CMainFrame::GiveShortcutsTheirRoom() {
    // The shares above are of the frame's height, which the tool bars, the log and the status bar
    // make longer than the left row: the shortcut bar is given its room of the row itself.
    RecalcLayout();
    CControlBar* left = GetControlBar(AFX_IDW_DOCKBAR_LEFT);
    RECT row{};
    if (!left || !GetClientRect(left->m_hWnd, &row) || row.bottom < 2 * kShortcutRoom) return;
    m_ShortcutWindow->m_fPctWidth = float(kShortcutRoom) / float(row.bottom);
    m_ExplorerWindow->m_fPctWidth = 1.0f - m_ShortcutWindow->m_fPctWidth;
    RecalcLayout();
}

void CMainFrame::StartTimers() {
    // A timer that cannot be made is not reported: the frame runs without it.
    m_ReportTimer = SetTimer(m_hWnd, kReportTimer, kReportPeriod, nullptr);
    m_SecondTimer = SetTimer(m_hWnd, kSecondTimer, kSecondPeriod, nullptr);
    m_ReportTicks = 0;
    m_SecondTicks = 0;
}

void CMainFrame::ShowMonitorState() {
    const bool running = m_App->GetMonitorState() == 1;
    HBITMAP picture = running ? m_Bitmaps.monitorRunning : m_Bitmaps.monitorStopped;
    if (running && m_App->IsReplaying())
        ShowReplayState(m_StatusBar, *m_App, picture);
    else
        SetPaneBitmap(ID_PANE_MONITOR, picture, 0);
}

void CMainFrame::ShowCaptureState() {
    SetPaneBitmap(ID_PANE_CAPTURE, m_App->IsCaptureOn() ? m_Bitmaps.captureOn : m_Bitmaps.captureOff, 0);
}

void CMainFrame::ShowEventHandlerState() {
    SetPaneBitmap(ID_PANE_EVENT_HANDLER,
                  m_App->IsEventHandlerRunning() ? m_Bitmaps.eventsRunning : m_Bitmaps.eventsStopped, 0);
}

void CMainFrame::ShowActiveTestState() {
    SetPaneBitmap(ID_PANE_ACTIVE_TESTS,
                  m_App->AreActiveTestsRunning() ? m_Bitmaps.testsRunning : m_Bitmaps.testsStopped, 0);
}

void CMainFrame::ShowDatabaseNames() {
    m_StatusBar.SetPaneText(m_StatusBar.FindPaneById(ID_PANE_CONFIG_DATABASE),
                            m_App->GetSystemDoc().GetName().c_str());
    m_StatusBar.SetPaneText(m_StatusBar.FindPaneById(ID_PANE_HISTORY_DATABASE), m_App->m_HistoryName.c_str());
}

void CMainFrame::OnTimer(UINT id) {
    if (id == kReportTimer)
        OnReportTick();
    else if (id == kSecondTimer)
        OnSecondTick();
    else if (id == kHistoryWriteTimer)
        ShowHistoryWrite();
    // Every timer message looks, so the pane follows the monitor within a second.
    if (m_App->GetMonitorState() != m_ShownMonitorState) {
        m_ShownMonitorState = m_App->GetMonitorState();
        ShowMonitorState();
    }
}

void CMainFrame::OnReportTick() {
    if (++m_ReportTicks == kReportTicksPerMinute) {
        m_ReportTicks = 0;
        if (LogDoc* log = m_App->GetLogDoc()) log->OnMinuteTick();
    }
    if (ReportDoc* reports = m_App->GetReportDoc()) reports->OnScheduleTick();
}

void CMainFrame::OnSecondTick() {
    const bool testsRunning = m_App->AreActiveTestsRunning();
    if (testsRunning)
        if (ActiveTestManager* manager = m_App->GetActiveTestManager())
            PostThreadMessage(manager->GetThreadId(), WM_ACTIVETEST_TICK, 0, 0);
    if (testsRunning != m_ShownActiveTests) {
        m_ShownActiveTests = testsRunning;
        ShowActiveTestState();
    }
    if (++m_SecondTicks == kTicksPerMinute) {
        m_SecondTicks = 0;
        OnMinuteTick();
    }
}

void CMainFrame::OnMinuteTick() {
    if (m_App->IsEventHandlerRunning()) m_App->GetEventHandler().RearmScheduled();
    if (m_App->m_RestartEnabled) RunRestartSchedule();
}

void CMainFrame::RunRestartSchedule() {
    ++m_RestartMinutes;
    const OleDateTime& schedule = m_App->m_RestartSchedule;
    bool due = false;
    if (schedule.GetYear() == kEveryYear) {
        due = m_RestartMinutes >= SpanMinutes(m_App->m_RestartPeriod);
    } else if (schedule.GetYear() == kDailyYear) {
        const OleDateTime now = OleDateTime::GetCurrentTime();
        // Whole minutes: a day's fraction truncated toward zero would count the minute before the
        // schedule (-1) as 0 and restart a minute early, then again a minute late.
        const int since = (now.GetHour() - schedule.GetHour()) * 60 + now.GetMinute() - schedule.GetMinute();
        // The minute count is also the time since the start, so a program started a minute before
        // the schedule waits for the next minute.
        due = (since == 0 || since == 1) && m_RestartMinutes >= 2;
    }
    if (!due) return;
    if (LogDoc* log = m_App->GetLogDoc()) log->PostSystemEvent(kMonitorReset);
    m_App->RestartMonitor();
    m_RestartMinutes = 0;
}

void CMainFrame::RestoreLayout(bool useWorkspace) {
    const bool opened = useWorkspace && m_WorkspaceManager && m_WorkspaceManager->OpenWorkspaceOrPrompt(TRUE, FALSE);
    if (!opened) OpenDefaultDisplays();
    if (m_App->GetMonitorState() == 1) m_App->StartActiveTests();
}

void CMainFrame::OpenDefaultDisplays() {
    CFrameWnd* last = nullptr;
    int opened = 0;
    for (const auto& [name, network] : m_App->GetSystemDoc().m_NetworkMap) {
        const CCfgNet* record = network->GetNetwork();
        if (!record || record->GetAdapterIndex() == -1) continue;
        last = m_App->GetViewAdmin().OpenNetworkView(network);
        ++opened;
    }
    if (opened == 1 && last) ::vq::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(last->m_hWnd), 0);
}

void CMainFrame::OnClose() {
    if (m_Closing) return;
    // A close that arrives while a dialog or menu runs its loop (a posted Exit, the caption of a
    // frame that a dialog leaves enabled) would destroy windows whose handlers still run below
    // that loop: the loops end first, and the close comes again once the outermost has returned.
    if (ModalLoopCount() > 0) {
        if (!AreModalLoopsEnding()) {
            const HWND self = m_hWnd;
            EndModalLoops([self] {
                ResetModalLoopEnding();
                ::vq::PostMessage(self, WM_CLOSE, 0, 0);
            });
        }
        return;
    }
    m_Closing = true;
    // The pings out now would hold up the end for their time-outs.
    CPing::CancelAll();
    m_App->StopActiveTests();
    m_App->GetViewAdmin().CloseConfigWindows();
    m_App->GetViewAdmin().CloseTransientDeviceViews();
    if (m_SaveWorkspaceOnClose && m_App->m_UseWorkspace) {
        ::vq::SetWindowText(m_hWnd, ResourceString(IDS_APP_TITLE).c_str());
        if (m_WorkspaceManager) {
            std::string name;
            if (m_WorkspaceManager->GetActiveWorkspace(name)) {
                m_WorkspaceManager->SaveWorkspace(m_App->m_WorkspaceName);
            } else {
                m_App->m_WorkspaceName.clear();
                m_WorkspaceManager->SaveCurrentWorkspace();
            }
        }
    }
    KillTimer(m_hWnd, kReportTimer);
    WriteCountedTraffic();
    m_App->SetClosing();
    m_App->StopMonitor();
    TkWorkbook::OnClose();
}

// Before the thread messages are refused: the last interval and the history's answer are messages.
// The frame takes no input while it waits, as under a dialog, and a dialog that a message handled
// meanwhile would open (an adapter report's assignment) ends at once, as under a signal: a program
// being closed does not wait on a dialog it opens while it closes.
void CMainFrame::WriteCountedTraffic() {
    EnableWindow(m_hWnd, FALSE);
    const bool ending = AreModalLoopsEnding();
    if (!ending) EndModalLoops({});
    m_HistoryWriteSinceNs = MonotonicNow();
    SetTimer(m_hWnd, kHistoryWriteTimer, kHistoryWritePeriod, nullptr);
    m_App->WriteCountedTraffic();
    KillTimer(m_hWnd, kHistoryWriteTimer);
    if (std::exchange(m_HistoryWriteShown, false)) m_StatusBar.HideProgress();
    if (!ending) ResetModalLoopEnding();
}

void CMainFrame::ShowHistoryWrite() {
    if (MonotonicNow() - m_HistoryWriteSinceNs < kHistoryWriteQuietNs) return;
    const HistoryBacklog::State state = TheMonitorGlobals().m_HistoryBacklog.Read();
    std::string text = HistoryBacklog::DescribeProgress(state);
    if (text.empty()) return;
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    constexpr int kScale = 1000;
    m_StatusBar.ShowProgress(text.c_str(), 0, kScale, !m_HistoryWriteShown, TkProgressCtrl::percentText);
    m_HistoryWriteShown = true;
    m_StatusBar.SetProgressPos(state.total == 0 ? 0 : int(std::min(state.done, state.total) * kScale / state.total));
}

void CMainFrame::PostNcDestroy() {
    // The main window going ends the program's message loop.
    if (m_App && m_App->m_pMainWnd == this) {
        m_App->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    TkWorkbook::PostNcDestroy();
}

} // namespace vq
