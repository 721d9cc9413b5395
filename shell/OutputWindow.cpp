/*
 * Keeps a docking bar's tabs in step with the configuration's log groups. Creating the bar makes
 * the tab window and sets a hook that calls RefreshTabs when the groups change; destroying it
 * clears the hook. RefreshTabs drops the old views, then adds one for all events and one for each
 * group, and registers each view's window with the log.
 */
#include "shell/OutputWindow.h"

#include "config/CCfgLogGroup.h"
#include "events/LogDoc.h"
#include "events/LogView.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"

namespace vq {

BOOL OutputWindow::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The hook holds this object's address, so it must be gone before the bar is.
    if (message == WM_DESTROY) m_App.GetSystemDoc().SetLogGroupsChangedHook({});
    if (message != WM_CREATE) return TkControlBar::OnWndMsg(message, wParam, lParam, result);
    // A result of -1 makes Windows give up creating the window, so no tab window is made after it.
    if (TkControlBar::OnWndMsg(message, wParam, lParam, result) && *result == -1) return TRUE;
    if (!m_Tabs.Create(this, WS_CHILD | WS_VISIBLE | kTabStyle, kTabsId)) {
        *result = -1;
        return TRUE;
    }
    SetWindowLongPtr(m_Tabs.m_hWnd, GWL_STYLE, std::intptr_t(m_Tabs.GetStyle() & ~DWORD(WS_VSCROLL)));
    // A log group created or deleted in the configuration gets or loses its tab at once.
    m_App.GetSystemDoc().SetLogGroupsChangedHook([this] { RefreshTabs(); });
    *result = 0;
    return TRUE;
}

LogView* OutputWindow::GetView(int index) const {
    const char* label = nullptr;
    BOOL selected = FALSE;
    CWnd* window = nullptr;
    void* extra = nullptr;
    if (!m_Tabs.GetTabInfo(index, label, selected, window, extra)) return nullptr;
    return dynamic_cast<LogView*>(window);
}

// Removes index 0 each time, as the others move down. The view is fetched before its tab goes and
// leaves the log before its window is destroyed.
void OutputWindow::RemoveTabs() {
    LogDoc* log = m_App.GetLogDoc();
    for (int count = m_Tabs.GetTabCount(); count > 0; --count) {
        LogView* view = GetView(0);
        if (view && log) log->RemoveWindow(view->m_hWnd);
        m_Tabs.RemoveTab(0);
        // The tab lets its window go without destroying it.
        if (view) view->DestroyWindow();
    }
}

LogView* OutputWindow::AddTab(const char* label) {
    CCreateContext context;
    context.m_pNewViewClass = &LogView::Class();
    if (!m_Tabs.AddTab(context.m_pNewViewClass, label, &context, UINT(-1))) return nullptr;
    LogView* view = GetView(m_Tabs.GetTabCount() - 1);
    if (view) view->SetLog(m_App.GetLogDoc());
    return view;
}

void OutputWindow::RefreshTabs() {
    RemoveTabs();
    LogDoc* log = m_App.GetLogDoc();
    // Runs after the caller has set the view's kind and group, so that Fill works with them.
    const auto show = [log](LogView& view) {
        view.m_Docked = true;
        view.SetFilterKind(2);
        view.Fill();
        if (log) log->AddWindow(view.m_hWnd);
    };
    if (LogView* all = AddTab(ResourceString(IDS_ALL_EVENTS).c_str())) {
        all->m_DocKind = LogView::kAllEvents;
        all->SetLogGroupName({});
        show(*all);
    }
    for (const auto& group : m_App.GetSystemDoc().GetLogGroups())
        if (LogView* view = AddTab(group->GetName().c_str())) {
            view->SetLogGroup(group.get());
            view->m_DocKind = LogView::kLogGroup;
            view->SetLogGroupName(group->GetName());
            show(*view);
        }
    m_Tabs.ActivateTab(0);
}

} // namespace vq
