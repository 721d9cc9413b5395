#include "events/LogFrm.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(LogFrm, TkWorksheet)

BOOL LogFrm::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~FWS_ADDTOTITLE;
    return TkWorksheet::PreCreateWindow(cs);
}

BOOL LogFrm::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The other document frames answer this query; a log window has nothing to tell.
    if (message == WM_USER + 14) {
        *result = 0;
        return TRUE;
    }
    return TkWorksheet::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
