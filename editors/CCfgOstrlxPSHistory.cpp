/*
 * Edits the history database's name and restart choice, which live in the application object; the
 * folder is loaded and shown, but Save does not store it.
 */
#include "editors/CCfgOstrlxPSHistory.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CCfgOstrlxPSHistory, CFormView)

CCfgOstrlxPSHistory::CCfgOstrlxPSHistory() : SettingsPage(UINT(IDD_SETTINGS_HISTORY)) {}

void CCfgOstrlxPSHistory::Load() {
    m_Folder = App().GetHistoryFolder();
    m_Name = App().GetHistoryName();
    m_Restart = App().GetHistoryRestart();
}

void CCfgOstrlxPSHistory::DoDataExchange(CDataExchange* exchange) {
    DDX_Text(exchange, IDC_SETTINGS_HISTORY_FOLDER, m_Folder);
    DDX_Text(exchange, IDC_SETTINGS_HISTORY_NAME, m_Name);
    DDX_Check(exchange, IDC_SETTINGS_HISTORY_RESTART, m_Restart);
}

bool CCfgOstrlxPSHistory::Save() {
    COstrelixApp& app = App();
    // Stored before the question below, so it holds even when the user declines the new database.
    app.SetHistoryRestart(m_Restart != 0);
    std::string name = m_Name;
    // The extension is added before the comparison: typing "plant" while "plant.mdb" is in use
    // counts as no change. A name with a dot anywhere stays as typed.
    if (name.find('.') == std::string::npos) name += ".mdb";
    // On Linux a change of case names another file.
    if (name == app.GetHistoryName()) return false;
    if (MessageBox(m_hWnd, ResourceString(IDS_SETTINGS_DB_CHANGE).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return false;
    app.SetHistoryName(name);
    return true;
}

} // namespace vq
