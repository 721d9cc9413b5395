// The main frame's commands: selection dialogs, the configuration switch, the bar toggles, the
// database switch, the monitor reset, capture to files and the tool windows.
#include "shell/CMainFrame.h"

#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "events/ActiveTestManager.h"
#include "events/CDlg_AutoDiscover.h"
#include "events/LogDoc.h"
#include "platform/classlib/FileDialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/thread/QueueRegistry.h"
#include "shell/CDlgCfgPassword.h"
#include "shell/CDlg_CfgSelect.h"
#include "shell/CDlg_ReportSelect.h"
#include "shell/CDlg_Select.h"
#include "shell/COstrelixApp.h"
#include "shell/ExplorerWindow.h"
#include "shell/OutputWindow.h"
#include "shell/ShellTexts.h"
#include "shell/ShortcutWindow.h"
#include "events/CDlg_ActiveTestMonitor.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "model/ShellMessages.h"
#include "shell/res/VorquelIds.h"
#include "toolkit/frames/TkToolBarCmdPage.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkToolBarSheet.h"
#include "toolkit/frames/TkToolBarsPage.h"

namespace vq {

// Several ids share a handler: both device views, both log group commands and the four help ids
// each end in one method. ID_CONFIGURE_OTHER and ID_DEVICE_MODIFY have only an update entry, so
// this map sets their enabled state without answering the command. The two tab handlers are not
// declared in CMainFrame and come from its base.
VQ_BEGIN_MESSAGE_MAP(CMainFrame, TkWorkbook)
VQ_ON_COMMAND(ID_VIEW_DEVICE, OnViewDevice)
VQ_ON_COMMAND(ID_VIEW_ALL_DEVICES, OnViewDevice)
VQ_ON_COMMAND(ID_VIEW_CLASS, OnViewClass)
VQ_ON_COMMAND(ID_VIEW_NETWORK, OnViewNetwork)
VQ_ON_COMMAND(ID_VIEW_LOG, OnViewLog)
VQ_ON_COMMAND(ID_CONFIGURE_DEVICE, OnConfigureDevice)
VQ_ON_COMMAND(ID_CONFIGURE_CLASS, OnConfigureClass)
VQ_ON_COMMAND(ID_CONFIGURE_NETWORK, OnConfigureNetwork)
VQ_ON_COMMAND(ID_CONFIGURE_LOG_GROUP, OnConfigureLogGroup)
VQ_ON_COMMAND(ID_LOG_GROUP_MODIFY, OnConfigureLogGroup)
VQ_ON_COMMAND(ID_CONFIGURE_REPORT, OnConfigureReport)
VQ_ON_COMMAND(ID_CONFIGURE_SYSTEM, OnConfigureSystem)
VQ_ON_COMMAND(ID_CONFIGURE_ENABLE, OnConfigureEnable)
VQ_ON_COMMAND(ID_WINDOW_EXPLORER, OnToggleExplorer)
VQ_ON_COMMAND(ID_WINDOW_SHORTCUT, OnToggleShortcut)
VQ_ON_COMMAND(ID_TOGGLE_LOG, OnToggleOutput)
VQ_ON_COMMAND(ID_VIEW_STATUS_BAR, OnToggleStatusBar)
VQ_ON_COMMAND(ID_TOOL_MODIFY_TOOLBAR, OnModifyToolbar)
VQ_ON_COMMAND(ID_TOOL_AUTO_DISCOVERY, OnAutoDiscovery)
VQ_ON_COMMAND(ID_TOOL_ACTIVE_TEST_STATUS, OnActiveTestStatus)
VQ_ON_COMMAND(ID_TOOL_LOG_ACTIVITY, OnLogActivity)
VQ_ON_COMMAND(ID_TOOL_RESET_MONITOR, OnResetMonitor)
VQ_ON_COMMAND(ID_TOOL_PACKET_CAPTURE, OnPacketCapture)
VQ_ON_COMMAND(ID_FILE_NEW_DATABASE, OnNewDatabase)
VQ_ON_COMMAND(ID_FILE_OPEN_DATABASE, OnOpenDatabase)
VQ_ON_COMMAND(ID_DEVICE_PROTOCOLS, OnDeviceProtocols)
VQ_ON_COMMAND(ID_NETWORK_PROTOCOLS, OnNoAction)
VQ_ON_COMMAND(ID_LOG_CLEAR, OnLogClear)
VQ_ON_COMMAND(ID_SHOW_TABS, OnToggleTabs)
VQ_ON_COMMAND(ID_HELP_FINDER, OnHelpFinder)
VQ_ON_COMMAND(ID_HELP, OnHelpFinder)
VQ_ON_COMMAND(ID_CONTEXT_HELP, OnHelpFinder)
VQ_ON_COMMAND(ID_DEFAULT_HELP, OnHelpFinder)
VQ_ON_UPDATE_COMMAND_UI(ID_CONFIGURE_DEVICE, OnUpdateConfigurationCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_CONFIGURE_SYSTEM, OnUpdateConfigurationCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_CONFIGURE_CLASS, OnUpdateConfigurationCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_CONFIGURE_OTHER, OnUpdateConfigurationCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_CONFIGURE_NETWORK, OnUpdateConfigurationCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_DEVICE_MODIFY, OnUpdateConfigurationCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_CONFIGURE_LOG_GROUP, OnUpdateConfigurationCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_CONFIGURE_ENABLE, OnUpdateConfigureEnable)
VQ_ON_UPDATE_COMMAND_UI(ID_WINDOW_EXPLORER, OnUpdateExplorer)
VQ_ON_UPDATE_COMMAND_UI(ID_WINDOW_SHORTCUT, OnUpdateShortcut)
VQ_ON_UPDATE_COMMAND_UI(ID_TOGGLE_LOG, OnUpdateOutput)
VQ_ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateStatusBar)
VQ_ON_UPDATE_COMMAND_UI(ID_TOOL_PACKET_CAPTURE, OnUpdatePacketCapture)
VQ_ON_UPDATE_COMMAND_UI(ID_SHOW_TABS, OnUpdateToggleTabs)
VQ_END_MESSAGE_MAP()

namespace {

constexpr DWORD kCaptureDialogFlags = 0x806;
// The numbers of the system events that OnPacketCapture and OnResetMonitor hand to the log.
constexpr int kCaptureStarted = 660;
constexpr int kCaptureStopped = 661;
constexpr int kMonitorWasReset = 492;
// The log's commands, offered as a button group of the customisation sheet.
constexpr UINT kLogButtons[] = {174, 179, 180, 181, ID_TOOL_LOG_ACTIVITY, 182, 183, 184};

} // namespace

// The dialog is a temporary that lives until DoModal returns, and its result is not used: whatever
// the choice leads to has to happen inside the dialog. The other selection commands below work the
// same way.
void CMainFrame::OnViewDevice() {
    CDlg_DeviceSelect(*m_App, this).DoModal();
}

void CMainFrame::OnViewClass() {
    CDlg_ClassSelect(*m_App, this).DoModal();
}

void CMainFrame::OnViewNetwork() {
    CDlg_Network_Select(*m_App, this).DoModal();
}

void CMainFrame::OnViewLog() {
    CDlg_LogSelect(*m_App, this).DoModal();
}

void CMainFrame::OnConfigureDevice() {
    CDlg_CfgDeviceSelect(*m_App, this).DoModal();
}

void CMainFrame::OnConfigureClass() {
    CDlg_CfgClassSelect(*m_App, this).DoModal();
}

void CMainFrame::OnConfigureNetwork() {
    CDlg_CfgNetworkSelect(*m_App, this).DoModal();
}

void CMainFrame::OnConfigureLogGroup() {
    CDlg_LogGroupSelect(*m_App, this).DoModal();
}

void CMainFrame::OnConfigureReport() {
    CDlg_ReportSelect(*m_App, this).DoModal();
}

void CMainFrame::OnConfigureSystem() {
    m_App->GetViewAdmin().OpenSystemSettings();
}

// The dialog's result is ignored. The update handlers ask the application for the configuration
// mode each time, so menu and tool bars follow a change without being told.
void CMainFrame::OnConfigureEnable() {
    CDlgCfgPassword dialog(*m_App, this);
    dialog.DoModal();
}

// Works from the flag, not from the window: the caller's member is flipped through the reference
// and the bar is then made to match. With shown true, one call leaves it false and hides the bar.
// Code that shows or hides a bar another way must set the flag too.
void CMainFrame::ToggleBar(CControlBar* bar, bool& shown) {
    shown = !shown;
    ShowControlBar(bar, shown ? TRUE : FALSE, TRUE);
}

void CMainFrame::OnToggleExplorer() {
    ToggleBar(m_ExplorerWindow.get(), m_ExplorerShown);
}

void CMainFrame::OnToggleShortcut() {
    ToggleBar(m_ShortcutWindow.get(), m_ShortcutShown);
}

void CMainFrame::OnToggleOutput() {
    ToggleBar(m_OutputWindow.get(), m_OutputShown);
}

// The status bar is no docking window: its own visibility is its shown state.
void CMainFrame::OnToggleStatusBar() {
    ShowControlBar(&m_StatusBar, m_StatusBar.IsVisible() ? FALSE : TRUE, TRUE);
}

// The protocols are shown per device, not for the program as a whole: the command says where.
void CMainFrame::OnDeviceProtocols() {
    MessageBox(m_hWnd, ResourceString(IDS_DEVICE_PROTOCOLS_WHERE).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
               MB_OK | MB_ICONINFORMATION);
}

// Customising starts only after the tool bars dialog has closed with the customise button's id as
// its result; any other result ends the command.
void CMainFrame::OnModifyToolbar() {
    if (m_ToolBarManager && m_ToolBarManager->ShowToolBarsDialog() == int(IDC_TK_CUSTOMIZE)) CustomizeToolBars();
}

void CMainFrame::CustomizeToolBars() {
    if (!m_ToolBarManager) return;
    TkToolBarSheet sheet(ResourceString(IDS_TK_CUSTOMIZE).c_str(), this);
    TkToolBarsPage bars;
    TkToolBarCmdPage commands(IDD_TK_COMMANDS_PAGE, IDS_TK_COMMANDS);
    struct Group {
        UINT title;
        UINT bar;
    };
    // The groups offer the buttons of the default bars, in this order, with the log's commands
    // fourth.
    constexpr Group kGroups[] = {{IDS_BAR_USER_INTERFACE, ID_BAR_USER_INTERFACE},
                                 {IDS_BAR_PRINT, ID_BAR_PRINT},
                                 {IDS_BAR_CONFIGURE, ID_BAR_CONFIGURE},
                                 {IDS_GROUP_LOG, 0},
                                 {IDS_BAR_DEVICE_FUNCTIONS, ID_BAR_DEVICE_FUNCTIONS},
                                 {IDS_BAR_PROTOCOL_LEVELS, ID_BAR_PROTOCOL_LEVELS},
                                 {IDS_BAR_ACTIVE_VIEWS, ID_BAR_ACTIVE_VIEWS},
                                 {IDS_BAR_SUMMARY_VIEWS, ID_BAR_SUMMARY_VIEWS}};
    // A bar id of 0 marks the log group, whose buttons come from kLogButtons because no default
    // bar holds them. The other groups take their count and ids from the manager's default bar,
    // and a bar the manager does not find is left out of the page.
    for (const Group& group : kGroups) {
        const std::string title = ResourceString(group.title);
        if (!group.bar) {
            commands.AddButtonGroup(title.c_str(), int(std::size(kLogButtons)), kLogButtons);
        } else if (const auto* info = m_ToolBarManager->FindDefaultBar(group.bar)) {
            commands.AddButtonGroup(title.c_str(), info->m_nCount, info->m_pIDs);
        }
    }
    sheet.AddPage(&bars);
    sheet.AddPage(&commands);
    // Both pages need the manager before the sheet runs. Sheet and pages are locals, which is
    // enough because DoModal returns only when the sheet has closed.
    bars.AttachManager(m_ToolBarManager.get());
    commands.AttachManager(m_ToolBarManager.get());
    sheet.DoModal();
}

// The command always ends in a CreateWindow call. An open dialog loses its window but its object
// is used again; otherwise a new object replaces the old one, which is destroyed by the
// assignment. m_AutoDiscoverOpen then holds whether the window could be created.
void CMainFrame::OnAutoDiscovery() {
    if (m_AutoDiscover && m_AutoDiscoverOpen && m_AutoDiscover->m_hWnd) {
        m_AutoDiscover->DestroyWindow();
    } else {
        m_AutoDiscover = std::make_unique<CDlg_AutoDiscover>();
    }
    m_AutoDiscoverOpen = m_AutoDiscover->CreateWindow(this);
}

// Does nothing unless active tests are running. The monitor window is opened first because its
// handle travels in the message to the manager's thread; the message is posted, so the frame does
// not wait for that thread. Without a manager the window stays open but is not announced.
void CMainFrame::OnActiveTestStatus() {
    if (!m_App->AreActiveTestsRunning()) return;
    CWnd* window = m_App->GetViewAdmin().OpenActiveTestMonitor();
    if (!window) return;
    if (ActiveTestManager* manager = m_App->GetActiveTestManager())
        PostThreadMessage(manager->GetThreadId(), WM_ACTIVETEST_ATTACH, WPARAM(window->m_hWnd), 0);
}

void CMainFrame::OnLogActivity() {
    m_App->GetViewAdmin().OpenLogActivity();
}

// The event is posted before the restart is requested. A missing log document costs only the
// event, not the restart.
void CMainFrame::OnResetMonitor() {
    if (LogDoc* log = m_App->GetLogDoc()) log->PostSystemEvent(kMonitorWasReset);
    m_App->RestartMonitor();
}

// Asks for one file per network whose record has capture enabled, and returns true when at least
// one was chosen. With three networks, two of them enabled and one dialog cancelled, capturing is
// 2, chosen is 1 and the capture may start. If every dialog is cancelled the result is false, with
// no message.
bool CMainFrame::CaptureToFiles() {
    // The length test below guards the subtraction: size() is unsigned, so for a shorter text
    // size() - 4 would wrap to a huge position and substr would throw.
    const std::string filter = ResourceString(IDS_CAPTURE_FILTER);
    // The filter's last four characters are the extension a name without one gets.
    const std::string extension = filter.size() >= 4 ? filter.substr(filter.size() - 4) : std::string();
    int capturing = 0;
    int chosen = 0;
    // Each file dialog handles messages while it is open, so nothing that runs then may remove the
    // map entry in use.
    for (const auto& [name, network] : m_App->GetSystemDoc().m_NetworkMap) {
        CCfgNet* record = network->GetNetwork();
        if (!record || !record->GetCaptureEnabled()) continue;
        ++capturing;
        CFileDialog dialog(FALSE, extension.c_str(), nullptr, kCaptureDialogFlags, filter.c_str(), this);
        dialog.SetTitle(ResourceString(IDS_PACKET_CAPTURE) + " - " + name);
        // A cancelled dialog leaves that record's capture file as it was and goes on to the next
        // network.
        if (dialog.DoModal() != IDOK) continue;
        record->SetCaptureFile(dialog.GetPathName());
        ++chosen;
    }
    // Without a file dialog to answer, the user would see the command do nothing at all.
    if (capturing == 0) Tell(IDS_CAPTURE_NO_INTERFACE);
    return chosen > 0;
}

// The running capture is tested first, so it can still be stopped after the root record's capture
// setting has been turned off. Starting needs that setting and at least one chosen file. The pane
// is refreshed on every path, even when nothing changed.
void CMainFrame::OnPacketCapture() {
    if (m_App->IsCaptureOn()) {
        m_App->StopCapture();
        m_App->LogSystemEvent(kCaptureStopped, "");
    } else if (!m_App->GetRootRecord() || !m_App->GetRootRecord()->GetCaptureEnabled()) {
        Tell(IDS_CAPTURE_SWITCHED_OFF);
    } else if (CaptureToFiles()) {
        // Starts only after CaptureToFiles has put the chosen file names into the records.
        m_App->StartCapture();
        m_App->LogSystemEvent(kCaptureStarted, "");
    }
    ShowCaptureState();
}

// The string temporaries live until the message box returns, so the c_str() pointers stay valid
// while it is shown.
void CMainFrame::Tell(UINT text) {
    MessageBox(m_hWnd, ResourceString(text).c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK | MB_ICONINFORMATION);
}

// Folder and name are worked on as copies, and the model receives them only after the database was
// opened and the user agreed to stop the program. Leaving at either step keeps the model's present
// database.
void CMainFrame::SwitchDatabase(bool openExisting) {
    COstrelixSystemDoc& model = m_App->GetSystemDoc();
    std::string folder = model.GetPath();
    // An existing database starts from the current name, a new one from an empty name.
    std::string name = openExisting ? model.GetName() : std::string();
    if (!m_App->OpenConfigDatabase(true, folder, name)) return;
    const std::string question = ResourceString(IDS_STOP_FOR_DATABASE);
    if (MessageBox(m_hWnd, question.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    model.SetName(name);
    model.SetPath(folder);
    // Cleared before the close is posted, so the close already finds it off.
    m_SaveWorkspaceOnClose = false;
    // Posted rather than sent: the close begins from the message loop, after this command has
    // returned, and not in the middle of it.
    PostMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::OnNewDatabase() {
    SwitchDatabase(false);
}

void CMainFrame::OnOpenDatabase() {
    SwitchDatabase(true);
}

void CMainFrame::OnHelpFinder() {
    m_App->WinHelp(0, 0);
}

// Any mode other than 0 enables the command; this one handler serves all the configuration ids
// mapped to it.
void CMainFrame::OnUpdateConfigurationCommand(CCmdUI* ui) {
    ui->Enable(m_App->GetConfigurationMode() != 0);
}

// Sets only the check mark and never disables the command, so the password dialog stays reachable
// while the configuration mode is 0.
void CMainFrame::OnUpdateConfigureEnable(CCmdUI* ui) {
    ui->SetCheck(m_App->GetConfigurationMode() != 0 ? 1 : 0);
}

void CMainFrame::OnUpdateStatusBar(CCmdUI* ui) {
    ui->SetCheck(m_StatusBar.IsVisible() ? 1 : 0);
}

// Asks the window itself instead of m_ExplorerShown, so the check mark shows what is on screen.
// The pointer test comes first because there may be no bar yet. The shortcut and output handlers
// follow the same rule.
void CMainFrame::OnUpdateExplorer(CCmdUI* ui) {
    ui->SetCheck(m_ExplorerWindow && IsWindowVisible(m_ExplorerWindow->m_hWnd) ? 1 : 0);
}

void CMainFrame::OnUpdateShortcut(CCmdUI* ui) {
    ui->SetCheck(m_ShortcutWindow && IsWindowVisible(m_ShortcutWindow->m_hWnd) ? 1 : 0);
}

void CMainFrame::OnUpdateOutput(CCmdUI* ui) {
    ui->SetCheck(m_OutputWindow && IsWindowVisible(m_OutputWindow->m_hWnd) ? 1 : 0);
}

// The check mark needs both the root record's capture setting and a running capture; a missing
// root record counts as switched off.
void CMainFrame::OnUpdatePacketCapture(CCmdUI* ui) {
    const bool enabled = m_App->GetRootRecord() && m_App->GetRootRecord()->GetCaptureEnabled();
    ui->SetCheck(enabled && m_App->IsCaptureOn() ? 1 : 0);
}

} // namespace vq
