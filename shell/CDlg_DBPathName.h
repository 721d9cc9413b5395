#pragma once

#include "shell/HelpDialog.h"
#include "toolkit/controls/TkBrowseFileEdit.h"

#include <functional>
#include <string>

namespace vq {

// "Database Selection": the user confirms or edits the path of the configuration database, or
// asks for a missing one to be created. OK ends only on a readable regular file; a missing one is
// offered for creation (kCreate); Cancel empties the path. Tests of the callers may answer from a
// script instead of the window.
class CDlg_DBPathName : public HelpDialog {
public:
    // The result that asks for the entered database to be created.
    static constexpr int kCreate = 1078;
    using Script = std::function<int(CDlg_DBPathName& dialog)>;

    explicit CDlg_DBPathName(std::string pathName, CWnd* parent = nullptr, std::string message = {});

    int DoModal() override;
    static void SetScript(Script script);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    void OnOK() override;
    void OnCancel() override;

    // The file OK tries for a typed path: ".vqd" is added when the file name has no extension.
    static std::string CompletePath(const std::string& typed);

    std::string m_PathName;

private:
    std::string m_Message;
    TkBrowseFileEdit m_PathEdit;
};

} // namespace vq
