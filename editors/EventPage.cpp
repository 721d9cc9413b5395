/*
 * Answers the editor's store request and finds the record a page edits by climbing the parent
 * windows at each call, so no pointer to it is kept here.
 */
#include "editors/EventPage.h"

#include "editors/ConfigEventView.h"
#include "platform/gui/DialogManager.h"

namespace vq {

BOOL EventPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_EVENT_PAGE_STORE) {
        // Asked on its own, the page still stores only fields that pass their checks.
        HWND failed = 0;
        if (CheckFields(failed)) Store();
        if (result) *result = 0;
        return TRUE;
    }
    return SettingsPage::OnWndMsg(message, wParam, lParam, result);
}

ConfigEventView* EventPage::EditorView() const {
    CWnd* tabs = GetParent();
    // A grandparent of another class makes the cast null, and Event() passes that on as a null
    // record.
    return tabs ? dynamic_cast<ConfigEventView*>(tabs->GetParent()) : nullptr;
}

CCfgEvent* EventPage::Event() const {
    ConfigEventView* view = EditorView();
    return view ? view->GetCfgEvent() : nullptr;
}

void EventPage::EnableControl(UINT id, bool enabled) const {
    ::vq::EnableWindow(::vq::GetDlgItem(m_hWnd, int(id)), enabled);
}

} // namespace vq
