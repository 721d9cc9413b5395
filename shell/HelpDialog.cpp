/*
 * Answers WM_HELP by opening the application's help at the dialog's template id and reports it
 * handled; CDialog gets the other messages.
 */
#include "shell/HelpDialog.h"

#include "platform/gui/Help.h"
#include "shell/COstrelixApp.h"

namespace vq {

BOOL HelpDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_HELP) return CDialog::OnWndMsg(message, wParam, lParam, result);
    if (auto* app = dynamic_cast<COstrelixApp*>(AfxGetApp())) app->WinHelp(m_TemplateId, COstrelixApp::kHelpContext);
    if (result) *result = TRUE;
    return TRUE;
}

} // namespace vq
