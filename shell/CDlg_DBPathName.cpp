/*
 * Asks for the path of a database and carries the answer in one string, m_PathName. The
 * constructor seeds it, OnInitDialog hands it to the browse edit, and OnOK reads it back through
 * UpdateData and completes it before testing the file. DoModal looks first for a process-wide
 * script, which then answers in place of the window. The caller reads m_PathName after DoModal and
 * tells the outcomes apart by the result.
 */
#include "shell/CDlg_DBPathName.h"

#include "platform/classlib/DataExchange.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowSystem.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq {
namespace {

constexpr const char* kExtension = ".vqd";

// Built on first use, so SetScript works however early it is called; an empty function tests false
// and leaves DoModal to show the window.
CDlg_DBPathName::Script& CurrentScript() {
    static CDlg_DBPathName::Script script;
    return script;
}

// A folder opens for reading too, but holds no database.
bool IsReadableFile(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    // The test is made on the open descriptor, so it concerns the very file that opened even if
    // the path changes meanwhile.
    struct stat status {};
    const bool regular = ::fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    ::close(file);
    return regular;
}

} // namespace

CDlg_DBPathName::CDlg_DBPathName(std::string pathName, CWnd* parent, std::string message)
    : HelpDialog(UINT(IDD_DB_PATH), parent), m_PathName(std::move(pathName)), m_Message(std::move(message)) {}

int CDlg_DBPathName::DoModal() {
    if (CurrentScript()) return CurrentScript()(*this);
    return HelpDialog::DoModal();
}

void CDlg_DBPathName::SetScript(Script script) {
    CurrentScript() = std::move(script);
}

std::string CDlg_DBPathName::CompletePath(const std::string& typed) {
    // Only the file name counts: folders such as ~/.local carry dots of their own.
    const std::size_t slash = typed.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // "/home/a.b/site" has its name start at 10, finds no dot from there and becomes
    // "/home/a.b/site.vqd"; "site.db" stays as typed, and an empty text becomes ".vqd".
    return typed.find('.', nameStart) == std::string::npos ? typed + kExtension : typed;
}

BOOL CDlg_DBPathName::OnInitDialog() {
    HelpDialog::OnInitDialog();
    if (m_PathEdit.Initialize(IDC_DB_PATH, this)) {
        m_PathEdit.SetFilter(ResourceString(IDS_DB_FILTER));
        m_PathEdit.SetDefaultExtension(kExtension);
        m_PathEdit.SetInitialFileName(m_PathName);
    }
    const std::string message = m_Message.empty() ? ResourceString(IDS_DB_PROMPT) : m_Message;
    if (const HWND text = ::vq::GetDlgItem(m_hWnd, IDC_DB_MESSAGE)) ::vq::SetWindowText(text, message.c_str());
    return TRUE;
}

void CDlg_DBPathName::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_DB_PATH, m_PathName);
}

void CDlg_DBPathName::OnOK() {
    if (!UpdateData(TRUE)) return;
    m_PathName = CompletePath(m_PathName);
    if (IsReadableFile(m_PathName)) {
        EndDialog(IDOK);
        return;
    }
    std::string question = ResourceString(IDS_DB_NOT_FOUND);
    // Put in as text, not through a format call, so percent signs in the path stay as they are.
    if (const std::size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, m_PathName);
    // Any answer but Yes leaves the dialog open for another try.
    if (MessageBox(m_hWnd, question.c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        EndDialog(kCreate);
}

void CDlg_DBPathName::OnCancel() {
    m_PathName.clear();
    HelpDialog::OnCancel();
}

} // namespace vq
