/*
 * Asks for the pass phrase and switches the application's configuration mode on or off.
 * OnInitDialog masks the entry and focuses it, DoDataExchange links the controls to the members,
 * and OnOK decides from them.
 */
#include "shell/CDlgCfgPassword.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/Edit.h"
#include "shell/COstrelixApp.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"

namespace vq {

CDlgCfgPassword::CDlgCfgPassword(COstrelixApp& app, CWnd* parent)
    : HelpDialog(UINT(IDD_CFG_PASSWORD), parent), m_App(app) {}

BOOL CDlgCfgPassword::OnInitDialog() {
    HelpDialog::OnInitDialog();
    const HWND password = ::vq::GetDlgItem(m_hWnd, IDC_CFG_PASSWORD);
    if (!password) return TRUE;
    ::vq::SendMessage(password, EM_SETPASSWORDCHAR, WPARAM('*'), 0);
    SetFocus(password);
    // The focus is placed here, not by the dialog manager.
    return FALSE;
}

void CDlgCfgPassword::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_CFG_PASSWORD, m_Password);
    DDX_Check(exchange, IDC_CFG_DISABLE, m_Disable);
}

void CDlgCfgPassword::OnOK() {
    // The members hold the typed values only after this call; if it fails, the dialog stays open
    // and the mode is unchanged.
    if (!UpdateData(TRUE)) return;
    const bool on = !m_Disable && m_App.GetSystemDoc().CheckPassword(m_Password);
    m_App.SetConfigurationMode(on ? 1 : 0);
    EndDialog(IDOK);
}

} // namespace vq
