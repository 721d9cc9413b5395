#pragma once

#include "shell/HelpDialog.h"

#include <string>

namespace vq {

class COstrelixSystemDoc;

// "Network I/F Name" for an existing interface: lists those bound to no adapter.
class CDlg_AssignAdapterChoose : public HelpDialog {
public:
    CDlg_AssignAdapterChoose(const COstrelixSystemDoc& doc, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    std::string m_Name;

private:
    const COstrelixSystemDoc& m_Doc;
};

} // namespace vq
