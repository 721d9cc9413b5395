#include "shell/CDlg_DBPathName.h"

#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"

#include <filesystem>

namespace vq {
namespace {

CDlg_DBPathName::Script& CurrentScript() {
    static CDlg_DBPathName::Script script;
    return script;
}

} // namespace

int CDlg_DBPathName::DoModal() {
    if (CurrentScript()) return CurrentScript()(*this);
    const std::string question = "Use the configuration database " + m_PathName +
                                 "?\n\nYes uses it, and creates it when there is none; No ends the program.";
    if (MessageBox(0, question.c_str(), "Database Selection", MB_YESNO | MB_ICONQUESTION) != IDYES) return IDCANCEL;
    std::error_code error;
    return std::filesystem::is_regular_file(m_PathName, error) ? IDOK : kCreate;
}

void CDlg_DBPathName::SetScript(Script script) {
    CurrentScript() = std::move(script);
}

} // namespace vq
