/*
 * Shows the target, device and detail texts of a trace, and keeps a set of the existing dialogs,
 * which the constructor and destructor maintain.
 */
#include "shell/CDlgTrace.h"

#include "shell/res/VorquelIds.h"

#include <set>

namespace vq {
namespace {

std::set<const CDlgTrace*>& LiveDialogs() {
    static std::set<const CDlgTrace*> dialogs;
    return dialogs;
}

} // namespace

CDlgTrace::CDlgTrace(CWnd* parent) : CDialog(UINT(IDD_TRACE), parent) {
    LiveDialogs().insert(this);
}

CDlgTrace::~CDlgTrace() {
    LiveDialogs().erase(this);
}

bool CDlgTrace::HasWindow(const CDlgTrace* dialog) {
    // The set is searched before the pointer is followed, so a pointer to a deleted dialog gives
    // false without being read through.
    return dialog && LiveDialogs().count(dialog) != 0 && dialog->m_hWnd && IsWindow(dialog->m_hWnd);
}

BOOL CDlgTrace::OnInitDialog() {
    CDialog::OnInitDialog();
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDC_TRACE_TARGET), m_Target.c_str());
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDC_TRACE_DEVICE), m_Device.c_str());
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, IDC_TRACE_DETAIL), m_Detail.c_str());
    return TRUE;
}

void CDlgTrace::PostNcDestroy() {
    if (m_DeleteWithWindow) delete this;
}

} // namespace vq
