#include "displays/DisplayFrame.h"

#include "events/LogDoc.h"
#include "events/LogView.h"
#include "platform/gui/Icon.h"
#include "shell/CDisplayDoc.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/ExplorerInfo.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(DisplayFrame, TkWorksheet)

namespace {

LogDoc* TheLog() {
    const auto* app = dynamic_cast<COstrelixApp*>(AfxGetApp());
    return app ? app->GetLogDoc() : nullptr;
}

} // namespace

DisplayFrame::~DisplayFrame() {
    if (m_SmallIcon) DestroyIcon(m_SmallIcon);
}

BOOL DisplayFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style &= ~FWS_ADDTOTITLE;
    return TkWorksheet::PreCreateWindow(cs);
}

BOOL DisplayFrame::CreateTabs(CCreateContext* context, std::span<const Tab> tabs, int logKind) {
    if (!m_Tabs.Create(this, kTabStyle, kTabId)) return FALSE;
    SetWindowLongPtr(m_Tabs.m_hWnd, GWL_STYLE, m_Tabs.GetStyle() & ~DWORD(WS_VSCROLL));
    CCreateContext withoutDocument = context ? *context : CCreateContext{};
    withoutDocument.m_pCurrentDoc = nullptr;
    for (const Tab& tab : tabs) {
        const bool isLog = &tab.view == &LogView::Class();
        const std::string label = ResourceString(tab.label);
        TkTab* added = m_Tabs.AddTab(&tab.view, label.c_str(), isLog ? &withoutDocument : context, UINT(-1));
        if (!added) return FALSE;
        m_TabViews.push_back(TabView(m_Tabs.GetTabCount() - 1));
        m_Tabs.SetTabIcon(m_Tabs.GetTabCount() - 1, tab.icon, kSmallIconSize, kSmallIconSize);
    }
    m_LogView = dynamic_cast<LogView*>(TabView(m_Tabs.GetTabCount() - 1));
    // The first tab shows, and its view is the frame's active one, until a binding says otherwise.
    m_Tabs.ActivateTab(0);
    if (m_LogView) {
        m_LogView->m_Docked = true;
        m_LogView->m_DocKind = logKind;
        m_LogView->SetLog(TheLog());
    }
    return TRUE;
}

void DisplayFrame::RegisterLogView() {
    if (!m_LogView) return;
    if (LogDoc* log = TheLog()) log->AddWindow(m_LogView->m_hWnd);
}

void DisplayFrame::UnregisterLogView() {
    if (m_LogView)
        if (LogDoc* log = TheLog()) log->RemoveWindow(m_LogView->m_hWnd);
}

void DisplayFrame::OnClose() {
    UnregisterLogView();
    TkWorksheet::OnClose();
}

BOOL DisplayFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A frame closed with its document, not by WM_CLOSE, lets the log go as well.
    if (message == WM_DESTROY) UnregisterLogView();
    return TkWorksheet::OnWndMsg(message, wParam, lParam, result);
}

CWnd* DisplayFrame::TabView(int index) const {
    CWnd* window = nullptr;
    const char* label = nullptr;
    BOOL selected = FALSE;
    void* extra = nullptr;
    return m_Tabs.GetTabInfo(index, label, selected, window, extra) ? window : nullptr;
}

void DisplayFrame::RemoveTab(int index) {
    // The frame is bound again whenever the summary asks after its document: the tab is looked
    // for by its view, so that a second binding never takes the tab that moved into its place.
    CWnd*& view = m_TabViews.at(std::size_t(index));
    if (!view || !m_Tabs.RemoveTab(view)) return;
    // A view whose tab is gone would go on asking its document for data nobody sees.
    if (view->m_hWnd) view->DestroyWindow();
    view = nullptr;
}

void DisplayFrame::RemoveSwitchedOffTabs(const ExplorerInfo& object) {
    if (!object.IsProtocolViewEnabled()) RemoveTab(3);
    if (!object.IsConversationViewEnabled()) RemoveTab(2);
    if (!object.IsTrendViewEnabled()) RemoveTab(1);
}

void DisplayFrame::SetSmallIcon(UINT id) {
    if (!m_SmallIcon) m_SmallIcon = LoadIcon(id, kSmallIconSize, kSmallIconSize);
    if (m_SmallIcon) SendMessage(WM_SETICON, ICON_SMALL, LPARAM(m_SmallIcon));
}

void DisplayFrame::SetCaption(const std::string& text) {
    SetWindowText(text.c_str());
}

} // namespace vq
