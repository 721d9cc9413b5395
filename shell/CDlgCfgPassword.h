#pragma once

#include "shell/HelpDialog.h"

#include <string>

namespace vq {

class COstrelixApp;

// "Configuration Password": configuration mode goes on only for the pass phrase, typed exactly,
// with "Disable Configuration Mode" cleared; OK with anything else turns it off. Cancel leaves it.
class CDlgCfgPassword : public HelpDialog {
public:
    CDlgCfgPassword(COstrelixApp& app, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

private:
    COstrelixApp& m_App;
    std::string m_Password;
    int m_Disable = 0;
};

} // namespace vq
