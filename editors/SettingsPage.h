#pragma once

#include "platform/classlib/FormView.h"

namespace vq {

class COstrelixApp;

// One page of the system settings window: a form whose fields load once, when the page is first
// updated, and go back to the records only when the window saves.
class SettingsPage : public CFormView {
public:
    explicit SettingsPage(UINT templateId) : CFormView(templateId) {}

    void OnInitialUpdate() override;
    // Reads every field back and checks it. On a failure the user was told, the field keeps its
    // text and `failedControl` names it; nothing is stored either way.
    bool CheckFields(HWND& failedControl);
    // Enter and Escape in a page save or close the whole window: the window's view answers them.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override;

protected:
    COstrelixApp& App() const;
    virtual void Load() = 0;
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool checked) const;

private:
    bool m_Loaded = false;
};

} // namespace vq
