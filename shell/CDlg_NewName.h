#pragma once

#include "shell/HelpDialog.h"

#include <string>

namespace vq {

class COstrelixApp;

// "Paste": names the object a paste makes. It ends only on a name no object of the kind holds,
// compared as the record will store it; the caller pastes on OK and on kOkEdit, and opens the new
// object's editor on kOkEdit.
class CDlg_NewName : public HelpDialog {
public:
    static constexpr int kOkEdit = 1163;

    // `kind` is the explorer kind of the object being pasted; any other shows no known caption.
    CDlg_NewName(COstrelixApp& app, int kind, CWnd* parent);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    std::string m_Name;

private:
    void EndIfNameIsFree(int result);

    COstrelixApp& m_App;
    int m_Kind;
};

} // namespace vq
