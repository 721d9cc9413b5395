/*
 * Edits the program's global settings for the configuration database, its password, active testing
 * and workspaces. Load copies them from the root record, the application and the system document
 * into members, DoDataExchange moves those to and from the controls, and Save writes them back.
 * Switching to another database, by a changed path or by the button that creates one, only points
 * the document at the new file; the program then has to stop.
 */
#include "editors/CCfgOstrelixPSConfig.h"

#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "editors/SwitchedControls.h"
#include "platform/classlib/DataExchange.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"
#include "runtime/ConfigFileNames.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/FileNames.h"
#include "shell/res/VorquelIds.h"

#include <filesystem>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CCfgOstrelixPSConfig, CFormView)

CCfgOstrelixPSConfig::CCfgOstrelixPSConfig() : SettingsPage(UINT(IDD_SETTINGS_CONFIG)) {}

void CCfgOstrelixPSConfig::Load() {
    m_PathEdit.Initialize(IDC_SETTINGS_DB_PATH, this);
    const COstrelixSystemDoc& doc = App().GetSystemDoc();
    // The second copy stays as loaded, and Save compares against it to see whether the user chose
    // another file.
    m_Path = m_InitialPath = MakeConfigFilePath(doc.GetPath(), doc.GetName());
    const CCfgOstrelix& root = *App().GetRootRecord();
    m_DisableActiveTest = root.GetDisableActiveTest();
    m_Protect = root.GetPasswordProtect();
    // An unprotected configuration shows an empty password field. Save stores the field whatever
    // the switch says.
    m_Password = root.GetPasswordProtect() ? root.GetPassword() : std::string();
    m_UseWorkspaces = App().GetUseWorkspace();
}

void CCfgOstrelixPSConfig::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_SETTINGS_DB_PATH, m_Path);
    DDX_Check(exchange, IDC_SETTINGS_PROTECT, m_Protect);
    DDX_Text(exchange, IDC_SETTINGS_PASSWORD, m_Password);
    DDX_Check(exchange, IDC_SETTINGS_NO_ACTIVE_TEST, m_DisableActiveTest);
    DDX_Check(exchange, IDC_SETTINGS_WORKSPACES, m_UseWorkspaces);
}

// The password matters only while the configuration is protected.
void CCfgOstrelixPSConfig::ApplySwitches() {
    FollowSwitch(m_hWnd, IDC_SETTINGS_PROTECT, {IDC_SETTINGS_PASSWORD});
}

// Works on the members, so the controls must have been exchanged before. The record and workspace
// settings are stored ahead of the question about the database; answering Cancel keeps them and
// leaves only the document's path as it was.
bool CCfgOstrelixPSConfig::Save() {
    CCfgOstrelix& root = *App().GetRootRecord();
    root.SetDisableActiveTest(m_DisableActiveTest != 0);
    root.SetPasswordProtect(m_Protect != 0);
    root.SetPassword(m_Password);
    App().SetUseWorkspace(m_UseWorkspaces != 0);
    // On Linux a change of case names another file.
    if (m_Path == m_InitialPath) return false;
    if (MessageBox(m_hWnd, ResourceString(IDS_SETTINGS_DB_CHANGE).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    std::string folder;
    const std::string name = SplitPath(m_Path, folder);
    COstrelixSystemDoc& doc = App().GetSystemDoc();
    doc.SetPath(folder);
    doc.SetName(name);
    return true;
}

void CCfgOstrelixPSConfig::OnNewDatabase() {
    std::string folder;
    // Reads the control itself, because m_Path holds the typed text only after a data exchange.
    std::string name = SplitPath(m_PathEdit.GetWindowText(), folder);
    // The name of the file the store makes, which is the one checked and then used.
    if (!IsConfigFileName(name)) name += ".vqd";
    const std::string caption = ResourceString(IDS_APP_TITLE);
    if (std::filesystem::exists(MakeConfigFilePath(folder, name))) {
        MessageBox(m_hWnd, ResourceString(IDS_SETTINGS_DB_EXISTS).c_str(), caption.c_str(), MB_OK);
        return;
    }
    if (MessageBox(m_hWnd, ResourceString(IDS_SETTINGS_DB_NEW_STOP).c_str(), caption.c_str(),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    COstrelixSystemDoc& doc = App().GetSystemDoc();
    // The document is pointed at the new file only once it has been created, so a failure leaves
    // the current database in use.
    if (!doc.GetStore().CreateDatabase(folder, name)) return;
    doc.SetPath(folder);
    doc.SetName(name);
    // Posted, not sent, so this handler returns before the main window starts to close.
    if (CWnd* main = App().m_pMainWnd) main->PostMessage(WM_CLOSE, 0, 0);
}

BOOL CCfgOstrelixPSConfig::OnCommand(WPARAM wParam, LPARAM lParam) {
    // An edit or combo reports other events through the same message, so the notification code is
    // tested along with the id.
    if (LOWORD(wParam) == IDC_SETTINGS_NEW_DB && HIWORD(wParam) == BN_CLICKED) {
        OnNewDatabase();
        return TRUE;
    }
    return SettingsPage::OnCommand(wParam, lParam);
}

} // namespace vq
