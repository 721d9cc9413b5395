#pragma once

#include "editors/SettingsPage.h"
#include "toolkit/controls/TkBrowseFileEdit.h"

#include <string>

namespace vq {

// The settings window's "Configuration" page: the configuration database and its password, active
// testing and workspaces.
class CCfgOstrelixPSConfig : public SettingsPage {
    VQ_DECLARE_RUNTIME_CLASS(CCfgOstrelixPSConfig)
public:
    CCfgOstrelixPSConfig();

    // Answers whether the program must stop: the user chose another configuration database.
    bool Save();
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void Load() override;
    void ApplySwitches() override;

private:
    void OnNewDatabase();

    TkBrowseFileEdit m_PathEdit;
    std::string m_Path;
    std::string m_InitialPath;
    std::string m_Password;
    int m_DisableActiveTest = 0;
    int m_Protect = 0;
    int m_UseWorkspaces = 0;
};

} // namespace vq
