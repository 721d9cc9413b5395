#pragma once

#include "editors/TabPage.h"

namespace vq {

class COstrelixApp;

// Sent by a settings page to the window that holds its tab window once the user has changed one of
// its fields: the check boxes, radios, lists, edits and time controls the page exchanges.
inline constexpr UINT WM_SETTINGS_PAGE_CHANGED = WM_APP + 20;

// One page of the system settings window: a form whose fields load once, when the page is first
// updated, and go back to the records only when the window saves.
class SettingsPage : public TabPage {
public:
    explicit SettingsPage(UINT templateId) : TabPage(templateId) {}

    void OnInitialUpdate() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    COstrelixApp& App() const;
    virtual void Load() = 0;
    // Enables the controls that follow a switch of the page: after loading and after every click.
    virtual void ApplySwitches() {}
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool checked) const;

private:
    void NoteChange(UINT code, HWND control);

    bool m_Loaded = false;
    // Set once the loaded fields are shown: what the controls report before is no change of the user's.
    bool m_Shown = false;
};

} // namespace vq
