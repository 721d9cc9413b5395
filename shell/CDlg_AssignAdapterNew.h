#pragma once

#include "shell/HelpDialog.h"

#include <string>

namespace vq {

// "Network I/F Name" for a new interface: OK needs a name.
class CDlg_AssignAdapterNew : public HelpDialog {
public:
    CDlg_AssignAdapterNew(std::string name, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;

    std::string m_Name;
};

} // namespace vq
