/*
 * Runs the dialogs around program start and the About box. The startup dialog registers itself
 * with the application, starts the monitor and then polls its state with a one-second timer,
 * copying its members to the controls at each tick. It ends through OnCancel, whether the user or
 * the timer asks for it.
 */
#include "shell/StartupDialogs.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Icon.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/FileNames.h"
#include "shell/res/VorquelIds.h"

namespace vq {

CDlg_NoADO::CDlg_NoADO(CWnd* parent) : CDialog(UINT(IDD_NOADO), parent) {}

CDlg_Startup::CDlg_Startup(COstrelixApp& app, CWnd* parent) : CDialog(UINT(IDD_STARTUP), parent), m_App(app) {}

// Covers a dialog that goes without passing through OnCancel; clearing the registration twice does
// no harm.
CDlg_Startup::~CDlg_Startup() {
    m_App.SetStartupDialog(nullptr);
}

BOOL CDlg_Startup::OnInitDialog() {
    m_App.SetStartupDialog(this);
    m_App.StartMonitor();
    m_TimerId = SetTimer(m_hWnd, kTimer, kPeriod, nullptr);
    // The members are filled before the base call, so the controls can show them from the start.
    m_Status = StatusText();
    // Every Linux system counts as the newest family; its name is not added to the version.
    m_Version = ResourceString(IDS_VERSION);
    const COstrelixSystemDoc& model = m_App.GetSystemDoc();
    m_Database = MakeConfigFilePath(model.GetPath(), model.GetName());
    return CDialog::OnInitDialog();
}

void CDlg_Startup::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_STARTUP_DATABASE, m_Database);
    DDX_Text(exchange, IDC_STARTUP_VERSION, m_Version);
    DDX_Text(exchange, IDC_STARTUP_STATUS, m_Status);
    DDX_Text(exchange, IDC_STARTUP_SECONDS, m_Seconds);
}

BOOL CDlg_Startup::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // OnCancel sets the id to zero, so a tick still queued after that is not counted.
    if (message == WM_TIMER && m_TimerId && wParam == m_TimerId) {
        OnTick();
        *result = 0;
        return TRUE;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, result);
}

std::string CDlg_Startup::StatusText() const {
    // A running monitor outranks a start fault recorded earlier.
    if (m_App.GetMonitorState() == 1) return ResourceString(IDS_MONITOR_ACTIVE);
    // A monitor that will not start by itself says why, instead of waiting.
    const std::string& fault = m_App.GetMonitorStartFault();
    return fault.empty() ? ResourceString(IDS_MONITOR_WAITING) : fault;
}

void CDlg_Startup::OnTick() {
    ++m_Seconds;
    const bool running = m_App.GetMonitorState() == 1;
    m_Status = StatusText();
    UpdateData(FALSE);
    // Seconds are counted ticks. A monitor running at tick 4 closes the dialog at tick 10; one
    // first seen running at tick 14 closes it at once.
    if (running && m_Seconds >= kLeastSeconds) OnCancel();
}

void CDlg_Startup::OnCancel() {
    if (m_TimerId) KillTimer(m_hWnd, m_TimerId);
    m_TimerId = 0;
    m_App.SetStartupDialog(nullptr);
    EndDialog(IDCANCEL);
}

CAboutDlg::CAboutDlg(CWnd* parent) : CDialog(UINT(IDD_ABOUTBOX), parent) {}

BOOL CAboutDlg::OnInitDialog() {
    const BOOL focus = CDialog::OnInitDialog();
    if (CWnd* product = GetDlgItem(IDC_ABOUT_PRODUCT)) product->SetWindowText(ResourceString(IDS_VERSION).c_str());
    return focus;
}

BOOL CAboutDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_PAINT) return CDialog::OnWndMsg(message, wParam, lParam, result);
    // The dialog layer shows no icons of its own: the program's is drawn over the painted face.
    *result = Default();
    DrawIcon();
    return TRUE;
}

void CAboutDlg::DrawIcon() {
    RECT place{11, 17, 31, 37};
    // Dialog units become pixels here; just the left and top are used, as the icon keeps its 32 by
    // 32 size.
    MapDialogRect(&place);
    HICON icon = LoadIcon(IDR_MAINFRAME, 32, 32);
    if (!icon) return;
    HDC dc = GetDC(m_hWnd);
    ::vq::DrawIcon(dc, place.left, place.top, icon);
    ReleaseDC(m_hWnd, dc);
    DestroyIcon(icon);
}

} // namespace vq
