#pragma once

#include "platform/classlib/ListCtrl.h"
#include "shell/HelpDialog.h"

namespace vq {

class COstrelixApp;

// "Capture Interface": switches packet capture to file on or off per configured interface. The
// rows change on "Toggle" only; OK stores every interface's flag as one transaction, Cancel none.
class CDlg_AssignCapture : public HelpDialog {
public:
    explicit CDlg_AssignCapture(COstrelixApp& app, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void OnToggle();

    COstrelixApp& m_App;
    CListCtrl m_List;
};

} // namespace vq
