#pragma once

#include "editors/TabPage.h"

namespace vq {

class COstrelixApp;

// One page of the system settings window: a form whose fields load once, when the page is first
// updated, and go back to the records only when the window saves.
class SettingsPage : public TabPage {
public:
    explicit SettingsPage(UINT templateId) : TabPage(templateId) {}

    void OnInitialUpdate() override;

protected:
    COstrelixApp& App() const;
    virtual void Load() = 0;
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool checked) const;

private:
    bool m_Loaded = false;
};

} // namespace vq
