#include "editors/SettingsPage.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/DialogManager.h"
#include "platform/classlib/WinApp.h"
#include "shell/COstrelixApp.h"
#include "toolkit/lists/TkTabWndBase.h"

#include <strings.h>

namespace vq {
namespace {

bool IsComboBoxWindow(HWND window) {
    char name[16] = {};
    ::vq::GetClassName(window, name, int(sizeof name));
    return ::strcasecmp(name, "ComboBox") == 0;
}

// A click changes a field on a check box or radio; a push button's click is a command.
bool IsSwitch(HWND control) {
    const LRESULT code = ::vq::SendMessage(control, WM_GETDLGCODE, 0, 0);
    return (code & DLGC_RADIOBUTTON) || ((code & DLGC_BUTTON) && !(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)));
}

bool ChangesField(UINT code, HWND control) {
    if (IsComboBoxWindow(control)) return code == CBN_SELCHANGE || code == CBN_EDITCHANGE;
    if (code == BN_CLICKED) return IsSwitch(control);
    // Typing into an edit, and a time control's new value, which it reports the same way.
    return code == EN_CHANGE;
}

} // namespace

void SettingsPage::OnInitialUpdate() {
    // The window sends the first update to every view below it, the tabs made during it included.
    if (m_Loaded) return;
    m_Loaded = true;
    Load();
    CFormView::OnInitialUpdate();
    ApplySwitches();
    m_Shown = true;
}

BOOL SettingsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The check boxes toggle themselves first; what follows them looks at their new state.
    const BOOL handled = TabPage::OnCommand(wParam, lParam);
    const auto control = HWND(lParam);
    if (!m_Shown || !control) return handled;
    if (HIWORD(wParam) == BN_CLICKED) ApplySwitches();
    NoteChange(HIWORD(wParam), control);
    return handled;
}

void SettingsPage::NoteChange(UINT code, HWND control) {
    if (!ChangesField(code, control)) return;
    if (TkTabWndBase* tabs = TkTabWndBase::FindTabWnd(this))
        if (CWnd* holder = tabs->GetParent()) holder->SendMessage(WM_SETTINGS_PAGE_CHANGED, 0, 0);
}

COstrelixApp& SettingsPage::App() const {
    return *static_cast<COstrelixApp*>(AfxGetApp());
}

bool SettingsPage::IsChecked(UINT id) const {
    return ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SettingsPage::SetChecked(UINT id, bool checked) const {
    ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(id)), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace vq
