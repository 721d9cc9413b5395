/*
 * Checks a tab page's fields and leads the user back to a refused one. The return has two halves:
 * ShowRefusedField switches tabs and posts a message to the view, and SelectRefusedField acts on
 * it when it arrives.
 */
#include "editors/TabPage.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/DialogManager.h"
#include "toolkit/lists/TkTabWndBase.h"

namespace vq {
namespace {

constexpr UINT kSelectRefusedField = WM_USER + 1;

} // namespace

bool TabPage::CheckFields(HWND& failedControl) {
    CDataExchange exchange(this, TRUE);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        // The exchange keeps the control it handled last, here the one whose check threw.
        failedControl = exchange.m_hWndLastControl;
        return false;
    }
    return true;
}

BOOL TabPage::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    // Without a tab window or a parent for it, the command takes the form's ordinary route.
    if (code == CN_COMMAND && (id == IDOK || id == IDCANCEL))
        if (TkTabWndBase* tabs = TkTabWndBase::FindTabWnd(this))
            if (CWnd* owner = tabs->GetParent()) return owner->OnCmdMsg(id, code, extra, info);
    return CFormView::OnCmdMsg(id, code, extra, info);
}

void ShowRefusedField(CWnd& view, TkTabWndBase& tabs, int tab, HWND field) {
    tabs.ActivateTab(tab);
    if (field) view.PostMessage(kSelectRefusedField, WPARAM(field), 0);
}

bool SelectRefusedField(UINT message, WPARAM wParam, LRESULT* result) {
    if (message != kSelectRefusedField) return false;
    const HWND field = HWND(wParam);
    // The field may be destroyed while the message waits; the message still counts as handled.
    if (::vq::IsWindow(field)) {
        ::vq::SetFocus(field);
        ::vq::SendMessage(field, EM_SETSEL, 0, -1);
    }
    if (result) *result = 0;
    return true;
}

} // namespace vq
