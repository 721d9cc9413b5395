#include "editors/EventPage.h"

#include "editors/ConfigEventView.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "shell/COstrelixApp.h"

namespace vq {

void EventPage::OnInitialUpdate() {
    // The editor's window sends the first update to every view below it, the pages included.
    if (m_Loaded) return;
    m_Loaded = true;
    Load();
    CFormView::OnInitialUpdate();
}

bool EventPage::CheckFields(HWND& failedControl) {
    CDataExchange exchange(this, TRUE);
    try {
        DoDataExchange(&exchange);
    } catch (const DataExchangeFailure&) {
        failedControl = exchange.m_hWndLastControl;
        return false;
    }
    return true;
}

BOOL EventPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_EVENT_PAGE_STORE) {
        // Asked on its own, the page still stores only fields that pass their checks.
        HWND failed = 0;
        if (CheckFields(failed)) Store();
        if (result) *result = 0;
        return TRUE;
    }
    return CFormView::OnWndMsg(message, wParam, lParam, result);
}

BOOL EventPage::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND && (id == IDOK || id == IDCANCEL))
        if (ConfigEventView* view = EditorView()) return view->OnCmdMsg(id, code, extra, info);
    return CFormView::OnCmdMsg(id, code, extra, info);
}

ConfigEventView* EventPage::EditorView() const {
    CWnd* tabs = GetParent();
    return tabs ? dynamic_cast<ConfigEventView*>(tabs->GetParent()) : nullptr;
}

CCfgEvent* EventPage::Event() const {
    ConfigEventView* view = EditorView();
    return view ? view->GetCfgEvent() : nullptr;
}

COstrelixApp& EventPage::App() const {
    return *static_cast<COstrelixApp*>(AfxGetApp());
}

bool EventPage::IsChecked(UINT id) const {
    return ::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void EventPage::EnableControl(UINT id, bool enabled) const {
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, int(id)), enabled);
}

} // namespace vq
