/*
 * Offers configured objects in a combo box and opens the display of the chosen one. CDlg_Select
 * does the shared work: it fills the box from Names(), storing each object's pointer with its
 * entry, and sends Apply and OK to OpenChosen(), which the derived dialogs supply. Further buttons
 * go to OnButton(), overridden by the device dialog for its test and trace route. CDlg_LogSelect
 * does not share that base and finds its group by the entry's position.
 */
#include "shell/CDlg_Select.h"

#include "config/CCfgLogGroup.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowSystem.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "shell/ViewAdmin.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
CDlg_Select::CDlg_Select(COstrelixApp& app, UINT templateId, UINT listId, CWnd* parent)
    : HelpDialog(templateId, parent), m_App(app), m_ListId(listId) {}

BOOL CDlg_Select::OnInitDialog() {
    HelpDialog::OnInitDialog();
    const HWND list = ::vq::GetDlgItem(m_hWnd, m_ListId);
    if (!list) return TRUE;
    for (const auto& [name, object] : Names()) {
        // A sorting combo box may place the entry elsewhere than last, so the pointer is attached
        // at the index returned. A negative index means the entry was not added.
        const auto index = ::vq::SendMessage(list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
        if (index >= 0) ::vq::SendMessage(list, CB_SETITEMDATA, WPARAM(index), LPARAM(object));
    }
    ::vq::SendMessage(list, CB_SETCURSEL, 0, 0);
    // With nothing listed, the commands on the chosen object have nothing to act on.
    const bool listed = ::vq::SendMessage(list, CB_GETCOUNT, 0, 0) > 0;
    // One loop serves the different templates: a button that a dialog lacks gives no handle and is
    // passed over.
    for (const UINT command : {UINT(IDOK), kApply, CDlg_DeviceSelect::kTest, CDlg_DeviceSelect::kTraceRoute})
        if (const HWND button = ::vq::GetDlgItem(m_hWnd, int(command))) ::vq::EnableWindow(button, listed);
    SetFocus(list);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its default control.
    return FALSE;
}

BOOL CDlg_Select::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id == kApply) {
        OpenChosen();
        return TRUE;
    }
    // OK and Cancel are kept from OnButton so that they reach the base class. An id that OnButton
    // does not know goes there too.
    if (HIWORD(wParam) == BN_CLICKED && id != IDOK && id != IDCANCEL && OnButton(id)) return TRUE;
    return HelpDialog::OnCommand(wParam, lParam);
}

void CDlg_Select::OnOK() {
    // With no usable choice the dialog stays open.
    if (OpenChosen()) EndDialog(IDOK);
}

// Gives null when the list is missing, nothing is selected, or the entry's object is gone or of
// another kind, so callers have one test to make.
ExplorerInfo* CDlg_Select::Chosen(int kind) const {
    const HWND list = ::vq::GetDlgItem(m_hWnd, m_ListId);
    const auto index = list ? ::vq::SendMessage(list, CB_GETCURSEL, 0, 0) : -1;
    if (index < 0) return nullptr;
    auto* object = reinterpret_cast<ExplorerInfo*>(::vq::SendMessage(list, CB_GETITEMDATA, WPARAM(index), 0));
    // The object list keeps every record for the run; a deleted object's is marked invalid.
    if (!object || !object->IsValid() || object->m_Kind != kind) return nullptr;
    return object;
}

std::string CDlg_Select::ChosenText() const {
    const HWND list = ::vq::GetDlgItem(m_hWnd, m_ListId);
    if (!list) return {};
    // One character more than the text, for the terminating null: "eth0" needs 5, GetWindowText
    // returns 4, and the resize cuts the null off again.
    std::string text(std::size_t(::vq::GetWindowTextLength(list)) + 1, '\0');
    text.resize(std::size_t(std::max(0, ::vq::GetWindowText(list, text.data(), int(text.size())))));
    return text;
}

CDlg_DeviceSelect::CDlg_DeviceSelect(COstrelixApp& app, CWnd* parent)
    : CDlg_Select(app, IDD_DEVICE_SELECT, IDC_SELECT_LIST, parent) {}

const COstrelixSystemDoc::NameMap& CDlg_DeviceSelect::Names() const {
    return m_App.GetSystemDoc().m_DeviceMap;
}

bool CDlg_DeviceSelect::OpenChosen() {
    ExplorerInfo* device = Chosen(ExplorerInfo::kDevice);
    if (!device) return false;
    m_App.GetViewAdmin().OpenDeviceView(device);
    return true;
}

bool CDlg_DeviceSelect::OnButton(UINT id) {
    if (id != kTest && id != kTraceRoute) return false;
    if (ExplorerInfo* device = Chosen(ExplorerInfo::kDevice)) {
        if (id == kTest)
            m_App.GetViewAdmin().OpenDeviceActiveTestDialog(device);
        else
            TraceRoute(*device);
    }
    // The button counts as handled even when no device is chosen, so the base class does not see
    // the command.
    return true;
}

void CDlg_DeviceSelect::TraceRoute(ExplorerInfo& device) {
    m_App.GetViewAdmin().OpenDeviceTraceDialog(device, m_hWnd);
}

CDlg_ClassSelect::CDlg_ClassSelect(COstrelixApp& app, CWnd* parent)
    : CDlg_Select(app, IDD_CLASS_SELECT, IDC_SELECT_LIST, parent) {}

const COstrelixSystemDoc::NameMap& CDlg_ClassSelect::Names() const {
    return m_App.GetSystemDoc().m_ClassMap;
}

bool CDlg_ClassSelect::OpenChosen() {
    ExplorerInfo* cfgClass = Chosen(ExplorerInfo::kClass);
    if (!cfgClass) return false;
    m_App.GetViewAdmin().OpenClassView(cfgClass);
    return true;
}

CDlg_Network_Select::CDlg_Network_Select(COstrelixApp& app, CWnd* parent)
    : CDlg_Select(app, IDD_NETWORK_SELECT, IDC_SELECT_NETWORK_LIST, parent) {}

const COstrelixSystemDoc::NameMap& CDlg_Network_Select::Names() const {
    return m_App.GetSystemDoc().m_NetworkMap;
}

bool CDlg_Network_Select::OpenChosen() {
    // The lookup is made afresh by name, so a name the model no longer finds returns false and OK
    // leaves the dialog open.
    ExplorerInfo* network = m_App.GetSystemDoc().FindNetwork(ChosenText());
    if (!network) return false;
    // An interface without an adapter is named in a message instead; it was found all the same.
    m_App.GetViewAdmin().OpenNetworkView(network);
    return true;
}

CDlg_LogSelect::CDlg_LogSelect(COstrelixApp& app, CWnd* parent)
    : HelpDialog(IDD_LOG_SELECT, parent), m_App(app) {}

BOOL CDlg_LogSelect::OnInitDialog() {
    HelpDialog::OnInitDialog();
    const HWND list = ::vq::GetDlgItem(m_hWnd, IDC_LOG_SELECT_GROUP);
    if (!list) return TRUE;
    ::vq::SendMessage(list, CB_ADDSTRING, 0, LPARAM(ResourceString(IDS_ALL_EVENTS).c_str()));
    // The entries must keep the order of the model's groups behind the first one, because
    // OpenChosen turns a position back into a group.
    for (const auto& group : m_App.GetSystemDoc().GetLogGroups())
        ::vq::SendMessage(list, CB_ADDSTRING, 0, LPARAM(group->GetName().c_str()));
    ::vq::SendMessage(list, CB_SETCURSEL, 0, 0);
    SetFocus(list);
    return FALSE;
}

BOOL CDlg_LogSelect::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SELECT_APPLY) {
        OpenChosen();
        return TRUE;
    }
    return HelpDialog::OnCommand(wParam, lParam);
}

void CDlg_LogSelect::OnOK() {
    OpenChosen();
    // Closes whether or not a log window was opened, unlike CDlg_Select::OnOK.
    EndDialog(IDOK);
}

void CDlg_LogSelect::OpenChosen() {
    const HWND list = ::vq::GetDlgItem(m_hWnd, IDC_LOG_SELECT_GROUP);
    const auto index = list ? ::vq::SendMessage(list, CB_GETCURSEL, 0, 0) : -1;
    if (index < 0) return;
    // The first entry is every event, whose log window has the empty name.
    if (index == 0) return m_App.GetViewAdmin().OpenLogView({});
    const auto& groups = m_App.GetSystemDoc().GetLogGroups();
    // Entry 3 is groups[2], one less for the entry of all events. The groups are read again here
    // and may be fewer than when the box was filled, so the position is checked first.
    if (std::size_t(index - 1) < groups.size()) m_App.GetViewAdmin().OpenLogView(groups[std::size_t(index - 1)]->GetName());
}

} // namespace vq
