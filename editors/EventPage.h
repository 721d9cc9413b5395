#pragma once

#include "platform/classlib/FormView.h"

namespace vq {

class CCfgEvent;
class COstrelixApp;
class ConfigEventView;

// Tells a main page to store its fields into the event record; sent, so the page has stored when
// the call returns.
inline constexpr UINT WM_EVENT_PAGE_STORE = WM_USER + 2;

// One page on the event editor's tabs: a form whose fields load once, at the page's first update,
// and go into the event record only when the editor stores. The record is the editor view's,
// two window levels up (page, tab window, view).
class EventPage : public CFormView {
public:
    explicit EventPage(UINT templateId) : CFormView(templateId) {}

    void OnInitialUpdate() override;
    // Reads every field back and checks it. On a failure the user was told, the field keeps its
    // text and `failedControl` names it; nothing is stored either way.
    bool CheckFields(HWND& failedControl);
    // Writes the fields read by a successful CheckFields into the record.
    virtual void Store() = 0;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Enter and Escape on a page belong to the editor's view.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;

protected:
    ConfigEventView* EditorView() const;
    CCfgEvent* Event() const;
    COstrelixApp& App() const;
    virtual void Load() = 0;
    bool IsChecked(UINT id) const;
    void EnableControl(UINT id, bool enabled) const;

private:
    bool m_Loaded = false;
};

} // namespace vq
