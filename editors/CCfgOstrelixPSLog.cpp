/*
 * Edits the global settings for the default log level, the event monitor, the messaging logon and
 * CSV logging. Load attaches the combo and spin controls, fills them and copies the root record
 * into members, which DoDataExchange exchanges with the controls. ConfirmSave only asks the user
 * and stores nothing, so it belongs before Save, which writes the members back. The log level is
 * the exception: it has no member value and is read straight from its combo.
 */
#include "editors/CCfgOstrelixPSLog.h"

#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgOstrelix.h"
#include "editors/SwitchedControls.h"
#include "platform/classlib/DataExchange.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellFunctions.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"

namespace vq {
namespace {

// These limits serve both the spin ranges and the checks in DoDataExchange, so the arrows and
// typed numbers accept the same values.
constexpr int kMostMinutes = 60;
constexpr int kMostEntries = 1000;
// Below this frequency index CSV logging writes more often than once a minute.
constexpr int kFirstCalmFrequency = 4;

} // namespace

VQ_IMPLEMENT_DYNCREATE(CCfgOstrelixPSLog, CFormView)

CCfgOstrelixPSLog::CCfgOstrelixPSLog() : SettingsPage(UINT(IDD_SETTINGS_LOG)) {}

void CCfgOstrelixPSLog::Load() {
    COstrelixApp& app = App();
    const CCfgOstrelix& root = *app.GetRootRecord();
    // A control has to be attached before it is filled or given a range, as these calls go to its
    // window.
    m_Level.SubclassDlgItem(IDC_SETTINGS_LOG_LEVEL, this);
    // The stored pair is offered as the selection only if the document still has such a record;
    // otherwise an empty text is passed. The "group:level" form is the one Save takes apart again.
    const bool known = app.GetSystemDoc().FindLogGroupLevel(root.GetDefaultLogGroup(), root.GetDefaultLogLevel());
    FillLogLevelCombo(m_Level, known ? root.GetDefaultLogGroup() + ":" + root.GetDefaultLogLevel() : std::string(),
                      app);
    m_Frequency.SubclassDlgItem(IDC_SETTINGS_CSV_FREQUENCY, this);
    // Relies on the string ids being consecutive. Their order gives m_FrequencyIndex its meaning,
    // since the record stores the index and not the text.
    for (UINT text = IDS_SETTINGS_CSV_FIRST; text <= IDS_SETTINGS_CSV_LAST; ++text)
        m_Frequency.AddString(ResourceString(text).c_str());
    m_MinutesSpin.SubclassDlgItem(IDC_SETTINGS_CLEAR_SPIN, this);
    m_MinutesSpin.SetRange(0, kMostMinutes);
    m_EntriesSpin.SubclassDlgItem(IDC_SETTINGS_ENTRIES_SPIN, this);
    m_EntriesSpin.SetRange(0, kMostEntries);
    m_UseDefaultLevel = root.GetUseDefaultLevel();
    m_DisableEventMonitor = root.GetDisableEventMonitor();
    m_KeepStatus = root.GetKeepEventStatus();
    m_Entries = root.GetEventEntries();
    m_ClearMinutes = root.GetEventClearMinutes();
    m_User = root.GetMessagingUser();
    m_Password = root.GetMessagingPassword();
    m_DefaultLogon = root.GetUseDefaultLogon();
    m_Csv = root.GetCsvLogging();
    m_FrequencyIndex = root.GetCsvFrequency();
}

void CCfgOstrelixPSLog::DoDataExchange(CDataExchange* exchange) {
    DDX_Check(exchange, IDC_SETTINGS_USE_LEVEL, m_UseDefaultLevel);
    DDX_Text(exchange, IDC_SETTINGS_CLEAR_MINUTES, m_ClearMinutes);
    // Each range check must directly follow the DDX_Text of its field, as it applies to the
    // control exchanged last.
    DDV_MinMaxInt(exchange, m_ClearMinutes, 0, kMostMinutes);
    DDX_Check(exchange, IDC_SETTINGS_KEEP_STATUS, m_KeepStatus);
    DDX_Text(exchange, IDC_SETTINGS_ENTRIES, m_Entries);
    DDV_MinMaxInt(exchange, m_Entries, 0, kMostEntries);
    DDX_Check(exchange, IDC_SETTINGS_NO_EVENT_MONITOR, m_DisableEventMonitor);
    DDX_Text(exchange, IDC_SETTINGS_MAIL_USER, m_User);
    DDX_Text(exchange, IDC_SETTINGS_MAIL_PASSWORD, m_Password);
    DDX_Check(exchange, IDC_SETTINGS_DEFAULT_LOGON, m_DefaultLogon);
    DDX_Check(exchange, IDC_SETTINGS_CSV, m_Csv);
    DDX_CBIndex(exchange, IDC_SETTINGS_CSV_FREQUENCY, m_FrequencyIndex);
}

// The default level matters only while it is used, the frequency only while CSV files are written,
// and the messaging logon only while the default one is not used.
void CCfgOstrelixPSLog::ApplySwitches() {
    FollowSwitch(m_hWnd, IDC_SETTINGS_USE_LEVEL, {IDC_SETTINGS_LOG_LEVEL});
    FollowSwitch(m_hWnd, IDC_SETTINGS_CSV, {IDC_SETTINGS_CSV_FREQUENCY});
    FollowSwitch(m_hWnd, IDC_SETTINGS_DEFAULT_LOGON, {IDC_SETTINGS_MAIL_USER, IDC_SETTINGS_MAIL_PASSWORD}, false);
}

// True means that saving may go on. With CSV logging off there is no question; with it on, index 5
// and above pass silently, while 4 and below, including the -1 of an empty selection, need the
// user's OK.
bool CCfgOstrelixPSLog::ConfirmSave() {
    if (!m_Csv || m_FrequencyIndex > kFirstCalmFrequency) return true;
    return MessageBox(m_hWnd, ResourceString(IDS_SETTINGS_CSV_WARNING).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
                      MB_OKCANCEL | MB_ICONWARNING) == IDOK;
}

void CCfgOstrelixPSLog::Save() {
    COstrelixApp& app = App();
    CCfgOstrelix& root = *app.GetRootRecord();
    std::string group, level;
    const int chosen = m_Level.GetCurSel();
    // Entry 0 and no selection (-1) are treated alike: group and level stay empty, and the stored
    // default is cleared below.
    if (chosen > 0) {
        const std::string text = m_Level.GetLBText(chosen);
        // Splits at the first colon, so "Net:Debug" gives the group "Net" and the level "Debug".
        const auto colon = text.find(':');
        if (colon != std::string::npos) {
            // The names are taken from the record found, not from the combo's text. A pair the
            // document does not know leaves both empty, so the root record never gets a level
            // without its group.
            if (const CCfgLogGroupLevel* record =
                    app.GetSystemDoc().FindLogGroupLevel(text.substr(0, colon), text.substr(colon + 1))) {
                group = record->GetGroupName();
                level = record->GetName();
            }
        }
    }
    root.SetDefaultLogGroup(group);
    root.SetDefaultLogLevel(level);
    // The switch is stored apart from the level, so turning it off does not lose the level chosen.
    root.SetUseDefaultLevel(m_UseDefaultLevel != 0);
    root.SetEventClearMinutes(m_ClearMinutes);
    root.SetKeepEventStatus(m_KeepStatus != 0);
    root.SetEventEntries(m_Entries);
    root.SetDisableEventMonitor(m_DisableEventMonitor != 0);
    root.SetMessagingUser(m_User);
    root.SetMessagingPassword(m_Password);
    root.SetUseDefaultLogon(m_DefaultLogon != 0);
    root.SetCsvLogging(m_Csv != 0);
    root.SetCsvFrequency(m_FrequencyIndex);
}

} // namespace vq
