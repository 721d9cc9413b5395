/*
 * Runs modeless tool dialogs that fill their template's text controls from a list of strings and
 * free themselves. A dialog enters a shared live list when constructed and leaves it when
 * destroyed, so Existing can search the list by template. Open creates and shows the window,
 * OnInitDialog fills the controls, and PostNcDestroy deletes the object, which must therefore come
 * from new.
 */
#include "shell/StandInDialogs.h"

#include "config/CCfgDevice.h"
#include "shell/COstrelixApp.h"
#include "shell/model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
namespace {

// A function-local static exists from its first use, and appending at the end keeps the dialogs
// oldest first.
std::vector<StandInToolDialog*>& LiveDialogs() {
    static std::vector<StandInToolDialog*> dialogs;
    return dialogs;
}

constexpr int kTextControls[] = {IDC_TOOL_TEXT_1, IDC_TOOL_TEXT_2, IDC_TOOL_TEXT_3, IDC_TOOL_TEXT_4};

ViewAdmin* TheViewAdmin() {
    auto* app = dynamic_cast<COstrelixApp*>(AfxGetApp());
    return app ? &app->GetViewAdmin() : nullptr;
}

} // namespace

StandInToolDialog::StandInToolDialog(UINT templateId, std::vector<std::string> texts)
    : CDialog(templateId, nullptr), m_TemplateId(templateId), m_Texts(std::move(texts)) {
    LiveDialogs().push_back(this);
}

StandInToolDialog::~StandInToolDialog() {
    std::erase(LiveDialogs(), this);
}

bool StandInToolDialog::Open() {
    if (!Create(m_TemplateId, nullptr)) {
        // After false the pointer is dead, so the caller must not touch it.
        delete this;
        return false;
    }
    ShowWindow(m_hWnd, SW_SHOW);
    return true;
}

BOOL StandInToolDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // The shorter list sets the limit: two texts fill the first two controls, and a fifth text is
    // dropped.
    for (std::size_t index = 0; index < m_Texts.size() && index < std::size(kTextControls); ++index)
        if (HWND control = ::vq::GetDlgItem(m_hWnd, kTextControls[index])) ::vq::SetWindowText(control, m_Texts[index].c_str());
    return TRUE;
}

std::vector<StandInToolDialog*> StandInToolDialog::Existing(UINT templateId) {
    std::vector<StandInToolDialog*> found;
    for (StandInToolDialog* dialog : LiveDialogs())
        if (dialog->m_TemplateId == templateId) found.push_back(dialog);
    return found;
}

void StandInToolDialog::PostNcDestroy() {
    delete this;
}

CDlg_ActiveTest::CDlg_ActiveTest(const std::string& address, const std::string& name, const std::string& detail)
    : StandInToolDialog(IDD_ACTIVE_TEST, {address, name, detail}) {}

CDlg_ActiveTest::CDlg_ActiveTest(const ExplorerInfo& device)
    : StandInToolDialog(IDD_ACTIVE_TEST, {device.GetDevice() ? device.GetDevice()->GetAddress() : std::string(),
                                          device.m_Name, device.GetDescription()}) {}

CDlg_ActiveTestMonitor::CDlg_ActiveTestMonitor() : StandInToolDialog(IDD_ACTIVE_TEST_MONITOR, {}) {}

void CDlg_ActiveTestMonitor::PostNcDestroy() {
    // The administration lets go first, because the base call deletes this object.
    if (ViewAdmin* admin = TheViewAdmin()) admin->ForgetActiveTestMonitor();
    StandInToolDialog::PostNcDestroy();
}

} // namespace vq
