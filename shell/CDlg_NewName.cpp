/*
 * Asks for the name of a pasted object and stays open until the model has no object of that kind
 * under it. OK and the kOkEdit button share EndIfNameIsFree and differ in the result they end
 * with. The model is read, not changed, and m_Name keeps the text as typed rather than its stored
 * form.
 */
#include "shell/CDlg_NewName.h"

#include "config/CfgName.h"
#include "platform/classlib/DataExchange.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowSystem.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {
namespace {

constexpr int kNameLength = 32;

UINT CaptionOf(int kind) {
    switch (kind) {
    case ExplorerInfo::kDevice: return IDS_PASTING_DEVICE;
    case ExplorerInfo::kClass: return IDS_PASTING_CLASS;
    case ExplorerInfo::kNetwork: return IDS_PASTING_NETWORK;
    default: return IDS_OOPS;
    }
}

} // namespace

CDlg_NewName::CDlg_NewName(COstrelixApp& app, int kind, CWnd* parent)
    : HelpDialog(UINT(IDD_NEW_NAME), parent), m_App(app), m_Kind(kind) {}

BOOL CDlg_NewName::OnInitDialog() {
    HelpDialog::OnInitDialog();
    if (const HWND caption = ::vq::GetDlgItem(m_hWnd, IDC_NEW_NAME_CAPTION))
        ::vq::SetWindowText(caption, ResourceString(CaptionOf(m_Kind)).c_str());
    return TRUE;
}

void CDlg_NewName::DoDataExchange(CDataExchange* exchange) {
    HelpDialog::DoDataExchange(exchange);
    DDX_Text(exchange, IDC_NEW_NAME, m_Name);
    // Has to follow the DDX_Text call: it checks the value just read, and a failure is reported on
    // the control exchanged last.
    DDV_MaxChars(exchange, m_Name, kNameLength);
}

void CDlg_NewName::OnOK() {
    EndIfNameIsFree(IDOK);
}

BOOL CDlg_NewName::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kOkEdit) return HelpDialog::OnCommand(wParam, lParam);
    EndIfNameIsFree(kOkEdit);
    return TRUE;
}

void CDlg_NewName::EndIfNameIsFree(int result) {
    // A name of more than 32 characters fails the exchange, so the dialog stays open before the
    // model is searched.
    if (!UpdateData(TRUE)) return;
    const COstrelixSystemDoc& model = m_App.GetSystemDoc();
    // The record stores "/" as "-", so "a/b" would take the name of an existing "a-b".
    const std::string stored = CfgObjectName(m_Name);
    // The search covers one kind, so a device and a class may share a name. For a kind outside
    // these three, an empty name is the one thing refused.
    const bool used = m_Kind == ExplorerInfo::kDevice    ? model.FindDevice(stored) != nullptr
                      : m_Kind == ExplorerInfo::kClass   ? model.FindClass(stored) != nullptr
                      : m_Kind == ExplorerInfo::kNetwork ? model.FindNetwork(stored) != nullptr
                                                         : false;
    if (m_Name.empty() || used) {
        MessageBox(m_hWnd, ResourceString(IDS_NAME_IN_USE).c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK);
        return;
    }
    EndDialog(result);
}

} // namespace vq
