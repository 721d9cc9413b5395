/*
 * Runs a dialog that picks or names an object, with four variants supplying how objects are found,
 * opened, created and listed. UpdateData brings the typed name into m_Name, CfgObjectName turns it
 * into its stored form, and that goes to Find or Create. An unknown name under "Edit" goes to
 * EditUnknown, which by default takes the same path as "New". The level-name dialog at the end
 * stands apart and writes into its caller's string.
 */
#include "shell/CDlg_CfgSelect.h"

#include "config/CCfgClass.h"
#include "config/CCfgDevice.h"
#include "config/CCfgLogGroup.h"
#include "config/CCfgNet.h"
#include "config/CfgName.h"
#include "platform/classlib/ComboBox.h"
#include "platform/classlib/DataExchange.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowSystem.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {
namespace {

// Shared by the typing limit, the exchange check and the level-name buffer, so that they agree.
constexpr int kNameLength = 32;

template <class Record>
std::vector<std::string> NamesOf(const CfgList<Record>& records) {
    std::vector<std::string> names;
    // A cut object keeps its record, renamed, until it is pasted: it is no longer configured.
    for (const auto& record : records)
        if (!record->GetName().starts_with(COstrelixSystemDoc::kCutPrefix)) names.push_back(record->GetName());
    return names;
}

} // namespace

CDlg_CfgSelect::CDlg_CfgSelect(COstrelixApp& app, UINT templateId, UINT comboId, CWnd* parent)
    : HelpDialog(templateId, parent), m_App(app), m_ComboId(comboId) {}

BOOL CDlg_CfgSelect::OnInitDialog() {
    HelpDialog::OnInitDialog();
    if (const HWND combo = ::vq::GetDlgItem(m_hWnd, m_ComboId)) {
        // The names go in before the first is selected; with no names there is nothing to select
        // and the field stays blank.
        for (const std::string& name : Names())
            ::vq::SendMessage(combo, CB_ADDSTRING, 0, LPARAM(name.c_str()));
        ::vq::SendMessage(combo, CB_LIMITTEXT, kNameLength, 0);
        ::vq::SendMessage(combo, CB_SETCURSEL, 0, 0);
    }
    return TRUE;
}

void CDlg_CfgSelect::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    // The length check must follow the transfer, since it tests the value just read.
    DDX_CBString(exchange, m_ComboId, m_Name);
    DDV_MaxChars(exchange, m_Name, kNameLength);
}

BOOL CDlg_CfgSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only a click counts; other notices from this button go to the base class.
    if (LOWORD(wParam) != kNew || HIWORD(wParam) != BN_CLICKED) return HelpDialog::OnCommand(wParam, lParam);
    // OnNew reads m_Name, so the exchange comes first. A refusal keeps the dialog open, unlike in
    // OnOK.
    if (UpdateData(TRUE) && OnNew()) EndDialog(IDOK);
    return TRUE;
}

void CDlg_CfgSelect::OnOK() {
    if (!UpdateData(TRUE)) return;
    // The lookup uses the stored form, so a typed "lab/1" finds the object kept as "lab-1".
    if (ExplorerInfo* object = Find(CfgObjectName(m_Name)))
        OpenEditor(*object);
    else
        EditUnknown();
    // "Edit" closes also when the name was refused.
    EndDialog(IDOK);
}

// An empty name is caught before Create, so that a false from Create can be reported as a name in
// use.
bool CDlg_CfgSelect::OnNew() {
    if (m_Name.empty()) {
        ShowNameNeeded();
        return false;
    }
    if (Create(CfgObjectName(m_Name))) return true;
    ShowNameInUse(MB_ICONSTOP);
    return false;
}

void CDlg_CfgSelect::ShowNameNeeded() const {
    MessageBox(m_hWnd, ResourceString(IDS_NAME_NEEDED).c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK);
}

void CDlg_CfgSelect::ShowNameInUse(UINT icon) const {
    std::string text = ResourceString(IDS_NAME_TAKEN);
    // Replaces only the first "%1", two characters long, with the name as typed, not as stored. A
    // text without it is shown unchanged.
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, m_Name);
    MessageBox(m_hWnd, text.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK | icon);
}

CDlg_CfgDeviceSelect::CDlg_CfgDeviceSelect(COstrelixApp& app, CWnd* parent)
    : CDlg_CfgSelect(app, IDD_CFG_DEVICE_SELECT, IDC_CFG_DEVICE_NAME, parent) {}

ExplorerInfo* CDlg_CfgDeviceSelect::Find(const std::string& stored) const {
    return m_App.GetSystemDoc().FindDevice(stored);
}

void CDlg_CfgDeviceSelect::OpenEditor(ExplorerInfo& object) {
    m_App.GetViewAdmin().OpenDeviceConfig(&object);
}

bool CDlg_CfgDeviceSelect::Create(const std::string& stored) {
    return m_App.GetSystemDoc().CreateDevice(stored, std::string());
}

std::vector<std::string> CDlg_CfgDeviceSelect::Names() const {
    return NamesOf(m_App.GetSystemDoc().GetDevices());
}

CDlg_CfgClassSelect::CDlg_CfgClassSelect(COstrelixApp& app, CWnd* parent)
    : CDlg_CfgSelect(app, IDD_CFG_CLASS_SELECT, IDC_CFG_CLASS_NAME, parent) {}

ExplorerInfo* CDlg_CfgClassSelect::Find(const std::string& stored) const {
    return m_App.GetSystemDoc().FindClass(stored);
}

void CDlg_CfgClassSelect::OpenEditor(ExplorerInfo& object) {
    m_App.GetViewAdmin().OpenClassConfig(&object);
}

// Placing the object and opening its editor are separate steps here. AddClass comes first, so the
// editor opens on an object already handed to the model; a null object means the name was refused.
bool CDlg_CfgClassSelect::Create(const std::string& stored) {
    COstrelixSystemDoc& model = m_App.GetSystemDoc();
    ExplorerInfo* object = model.CreateNewClass(stored, nullptr);
    if (!object) return false;
    model.AddClass(*object);
    m_App.GetViewAdmin().OpenClassConfig(object);
    return true;
}

std::vector<std::string> CDlg_CfgClassSelect::Names() const {
    return NamesOf(m_App.GetSystemDoc().GetClasses());
}

CDlg_CfgNetworkSelect::CDlg_CfgNetworkSelect(COstrelixApp& app, CWnd* parent)
    : CDlg_CfgSelect(app, IDD_CFG_NETWORK_SELECT, IDC_CFG_NETWORK_NAME, parent) {}

ExplorerInfo* CDlg_CfgNetworkSelect::Find(const std::string& stored) const {
    return m_App.GetSystemDoc().FindNetwork(stored);
}

void CDlg_CfgNetworkSelect::OpenEditor(ExplorerInfo& object) {
    m_App.GetViewAdmin().OpenNetworkConfig(&object);
}

bool CDlg_CfgNetworkSelect::Create(const std::string& stored) {
    return m_App.GetSystemDoc().CreateNetwork(stored);
}

std::vector<std::string> CDlg_CfgNetworkSelect::Names() const {
    return NamesOf(m_App.GetSystemDoc().GetNetworks());
}

// Takes the same steps as the base version but passes 0, so the refusal has no icon.
bool CDlg_CfgNetworkSelect::OnNew() {
    if (m_Name.empty()) {
        ShowNameNeeded();
        return false;
    }
    if (Create(CfgObjectName(m_Name))) return true;
    ShowNameInUse(0);
    return false;
}

void CDlg_CfgNetworkSelect::EditUnknown() {
    // An unknown name makes the interface outright; only an empty one reaches "New".
    if (m_Name.empty()) {
        // OnNew stops at its own empty test, so this only asks for a name.
        OnNew();
    } else if (!Create(CfgObjectName(m_Name))) {
        ShowNameInUse(0);
    }
}

CDlg_LogGroupSelect::CDlg_LogGroupSelect(COstrelixApp& app, CWnd* parent)
    : CDlg_CfgSelect(app, IDD_LOG_GROUP_SELECT, IDC_LOG_GROUP_NAME, parent) {}

ExplorerInfo* CDlg_LogGroupSelect::Find(const std::string& stored) const {
    return m_App.GetSystemDoc().FindLogGroup(stored);
}

void CDlg_LogGroupSelect::OpenEditor(ExplorerInfo& object) {
    // This editor takes the group record, not the explorer object as the other kinds do.
    m_App.GetViewAdmin().OpenLogGroupConfig(object.GetLogGroup());
}

bool CDlg_LogGroupSelect::Create(const std::string& stored) {
    // CreateLogGroup gives no result that is used here, so a name already taken must be found
    // beforehand, or the caller would be told true.
    if (Find(stored)) return false;
    m_App.GetSystemDoc().CreateLogGroup(stored);
    return true;
}

// Lists each group in the model's order, without the filter for cut objects that NamesOf applies.
std::vector<std::string> CDlg_LogGroupSelect::Names() const {
    std::vector<std::string> names;
    for (const auto& group : m_App.GetSystemDoc().GetLogGroups())
        names.push_back(group->GetName());
    return names;
}

// Holds a reference to the caller's string, which must outlive the dialog. Only OnOK writes to it,
// so cancelling leaves it as it was.
CDlg_LogGroupLevelName::CDlg_LogGroupLevelName(std::string& name, CWnd* parent)
    : HelpDialog(IDD_LOG_LEVEL_NAME, parent), m_Name(name) {}

BOOL CDlg_LogGroupLevelName::OnInitDialog() {
    HelpDialog::OnInitDialog();
    const HWND edit = ::vq::GetDlgItem(m_hWnd, IDC_LOG_LEVEL_NAME);
    if (!edit) return TRUE;
    ::vq::SendMessage(edit, EM_LIMITTEXT, kNameLength, 0);
    SetFocus(edit);
    // FALSE says the focus has been set here; TRUE would let the dialog manager move it to its
    // default control.
    return FALSE;
}

void CDlg_LogGroupLevelName::OnOK() {
    // Room for 32 characters and the closing zero, 33 in all. The buffer starts zeroed, so a
    // missing edit control gives an empty name, which is accepted like an empty field.
    char text[kNameLength + 1] = {};
    if (const HWND edit = ::vq::GetDlgItem(m_hWnd, IDC_LOG_LEVEL_NAME)) ::vq::GetWindowText(edit, text, sizeof text);
    m_Name = text;
    HelpDialog::OnOK();
}

} // namespace vq
