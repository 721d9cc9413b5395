#pragma once

#include "platform/classlib/FormView.h"

namespace vq {

class TkTabWndBase;

// A form shown as one tab of an editor's tab window: its fields are checked before anything is
// stored, and Enter and Escape in it are the editor's OK and Cancel.
class TabPage : public CFormView {
public:
    explicit TabPage(UINT templateId) : CFormView(templateId) {}

    // Reads every field back and checks it. On a failure the user was told, the field keeps its
    // text and `failedControl` names it; nothing is stored either way.
    bool CheckFields(HWND& failedControl);
    // The view that holds the tab window answers Enter and Escape.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;
};

// After a page refused a field: shows the page's tab in the editor's view, and has the view select
// the field once the tab has given the page the focus (the message was shown over a page that may
// have been hidden).
void ShowRefusedField(CWnd& view, TkTabWndBase& tabs, int tab, HWND field);
// The view's part of it: answers true for the message posted there, selecting the field if it
// still exists.
bool SelectRefusedField(UINT message, WPARAM wParam, LRESULT* result);

} // namespace vq
