#include "shell/ShortcutWindow.h"

#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

namespace vq {

namespace {
constexpr DWORD kBarsStyle = 0x50000011;
} // namespace

BOOL ShortcutWindow::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message != WM_CREATE) return TkControlBar::OnWndMsg(message, wParam, lParam, result);
    if (TkControlBar::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
    *result = m_Bars.Create(this, kBarsStyle, kShortcutBarId) ? 0 : -1;
    return TRUE;
}

void ShortcutWindow::BuildBars() {
    if (m_Bars.GetBarCount() == 0) m_Bars.AddBar(ResourceString(IDS_DEFAULT_SHORTCUTS).c_str(), TRUE);
}

} // namespace vq
