#pragma once

#include "platform/gui/Bitmap.h"
#include "toolkit/frames/TkCustomStatusBar.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkWorkbook.h"

#include <array>
#include <memory>

namespace vq {

class CDlg_AutoDiscover;
class COstrelixApp;
class EventInfo;
class ExplorerWindow;
class OutputWindow;
class ShortcutWindow;
class TkToolBarManager;
class TkWorkspaceManagerEx;

// The program's main window: a workbook of the display, configuration and log windows, with the
// menu bar, seven tool bars, the shortcut, explorer and log output bars, a status bar of seven panes
// and the two timers that drive the shell's periodic work.
class CMainFrame : public TkWorkbook {
    VQ_DECLARE_RUNTIME_CLASS(CMainFrame)
    VQ_DECLARE_MESSAGE_MAP()
public:
    // The 20-second timer of the report schedule and the event log's minute, and the 1-second
    // timer of the active tests, the minute work and the monitor state pane.
    static constexpr UINT kReportTimer = 257;
    static constexpr UINT kSecondTimer = 7;
    static constexpr UINT kReportPeriod = 20'000;
    static constexpr UINT kSecondPeriod = 1'000;
    // While the close waits for the history: how often the status bar looks at the write, and how
    // long the write goes unmentioned.
    static constexpr UINT kHistoryWriteTimer = 9;
    static constexpr UINT kHistoryWritePeriod = 250;
    static constexpr std::int64_t kHistoryWriteQuietNs = 2'000'000'000;

    CMainFrame();
    ~CMainFrame() override;

    // The panes of the status bar.
    void ShowMonitorState();
    void ShowCaptureState();
    void ShowEventHandlerState();
    void ShowActiveTestState();
    void ShowDatabaseNames();

    BOOL CreateDockingWindows();
    // Once, after the start-up dialog: the most recent workspace or the default displays, then the
    // active tests when the monitor runs.
    void RestoreLayout(bool useWorkspace);
    void OpenDefaultDisplays();

    ShortcutWindow* GetShortcutWindow() const { return m_ShortcutWindow.get(); }
    ExplorerWindow* GetExplorerWindow() const { return m_ExplorerWindow.get(); }
    OutputWindow* GetOutputWindow() const { return m_OutputWindow.get(); }
    TkCustomStatusBar& GetStatusBar() { return m_StatusBar; }
    TkMDIMenuBar& GetMenuBarWindow() { return m_MenuBar; }
    TkToolBarManager* GetToolBarManager() const { return m_ToolBarManager.get(); }
    TkWorkspaceManagerEx* GetWorkspaceManager() const { return m_WorkspaceManager; }
    CDlg_AutoDiscover* GetAutoDiscoverDialog() const { return m_AutoDiscover.get(); }
    bool IsSaveWorkspaceOnClose() const { return m_SaveWorkspaceOnClose; }
    // Set by a log view's context menu; the log's Clear command forgets it.
    EventInfo* m_NamedLogEvent = nullptr;

    // The bar toggles of the Window menu keep these in step with the bars.
    bool m_ExplorerShown = false;
    bool m_ShortcutShown = false;
    bool m_OutputShown = false;

    // The commands of the main menu and tool bars that no view or toolkit part answers.
    void OnViewDevice();
    void OnViewClass();
    void OnViewNetwork();
    void OnViewLog();
    void OnConfigureDevice();
    void OnConfigureClass();
    void OnConfigureNetwork();
    void OnConfigureLogGroup();
    void OnConfigureReport();
    void OnConfigureSystem();
    void OnConfigureEnable();
    void OnToggleExplorer();
    void OnToggleShortcut();
    void OnToggleOutput();
    void OnToggleStatusBar();
    void OnModifyToolbar();
    // The customisation sheet: the Toolbars page and the Commands page with the program's eight
    // button groups.
    void CustomizeToolBars();
    void OnAutoDiscovery();
    void OnActiveTestStatus();
    void OnLogActivity();
    void OnResetMonitor();
    void OnPacketCapture();
    void OnNewDatabase();
    void OnOpenDatabase();
    void OnNoAction() {}
    void OnDeviceProtocols();
    void OnLogClear() { m_NamedLogEvent = nullptr; }
    void OnHelpFinder();
    void OnUpdateConfigurationCommand(CCmdUI* ui);
    void OnUpdateConfigureEnable(CCmdUI* ui);
    void OnUpdateExplorer(CCmdUI* ui);
    void OnUpdateShortcut(CCmdUI* ui);
    void OnUpdateOutput(CCmdUI* ui);
    void OnUpdateStatusBar(CCmdUI* ui);
    void OnUpdatePacketCapture(CCmdUI* ui);

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnClose() override;
    void PostNcDestroy() override;

private:
    void GiveShortcutsTheirRoom();
    int OnCreate();
    BOOL CreateStatusBar();
    void LoadStatusBitmaps();
    void SetPaneBitmap(UINT paneId, HBITMAP bitmap, int width);
    void SetUpToolBars();
    void SetUpWorkspaces();
    void StartTimers();
    void OnTimer(UINT id);
    void OnReportTick();
    void OnSecondTick();
    void OnMinuteTick();
    void RunRestartSchedule();
    // The close's wait while the history writes what was counted, and its status bar text.
    void WriteCountedTraffic();
    void ShowHistoryWrite();
    // Both database switches: the chosen database is used by the next start.
    void SwitchDatabase(bool openExisting);
    bool CaptureToFiles();
    // A message box over the frame with the string table's text.
    void Tell(UINT text);
    void ToggleBar(CControlBar* bar, bool& shown);

    COstrelixApp* m_App = nullptr;
    TkCustomStatusBar m_StatusBar;
    // Outlives the tool bar manager, which created its window.
    TkMDIMenuBar m_MenuBar;
    std::unique_ptr<TkToolBarManager> m_ToolBarManager;
    std::unique_ptr<ShortcutWindow> m_ShortcutWindow;
    std::unique_ptr<ExplorerWindow> m_ExplorerWindow;
    std::unique_ptr<OutputWindow> m_OutputWindow;
    TkWorkspaceManagerEx* m_WorkspaceManager = nullptr;
    std::unique_ptr<CDlg_AutoDiscover> m_AutoDiscover;
    bool m_AutoDiscoverOpen = false;
    bool m_SaveWorkspaceOnClose = true;
    std::uintptr_t m_ReportTimer = 0;
    std::uintptr_t m_SecondTimer = 0;
    int m_ReportTicks = 0;
    int m_SecondTicks = 0;
    int m_RestartMinutes = 0;
    int m_ShownMonitorState = 0;
    bool m_ShownActiveTests = false;
    // From the close's first step on: a close that comes again meanwhile is the same close.
    bool m_Closing = false;
    std::int64_t m_HistoryWriteSinceNs = 0;
    bool m_HistoryWriteShown = false;

    // The status bitmaps, by the resource ids of the pane table.
    struct StatusBitmaps {
        HBITMAP monitorRunning = nullptr;
        HBITMAP monitorStopped = nullptr;
        HBITMAP captureOn = nullptr;
        HBITMAP captureOff = nullptr;
        HBITMAP eventsRunning = nullptr;
        HBITMAP eventsStopped = nullptr;
        HBITMAP testsRunning = nullptr;
        HBITMAP testsStopped = nullptr;
    } m_Bitmaps;
};

} // namespace vq
