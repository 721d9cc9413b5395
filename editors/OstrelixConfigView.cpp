/*
 * Runs the settings window: a frame, a view with a tab for each page, and two buttons beneath the
 * tabs. An edit on a page reaches the view as a message that sets one changed flag, and the view
 * asks its question at closing only while that flag is set. "OK" and the question's "Yes" both go
 * through StoreAll, which checks the pages before the first of them saves and writes the root
 * record last. Saving can also call for the main window to close, which is done by posting it a
 * close message.
 */
#include "editors/OstrelixConfigView.h"

#include "config/CConfig.h"
#include "editors/CCfgOstrelixPSConfig.h"
#include "editors/CCfgOstrelixPSLog.h"
#include "editors/CCfgOstrelixPSMonitor.h"
#include "editors/CCfgOstrelixPSPacket.h"
#include "editors/CCfgOstrlxPSHistory.h"
#include "editors/ConfigFrm.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Help.h"
#include "platform/gui/MessageBox.h"
#include "platform/core/StringTable.h"
#include "shell/COstrelixApp.h"
#include "shell/ViewAdmin.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"

#include <algorithm>

namespace vq {
namespace {

constexpr DWORD kTabStyle = 0x50000111;
constexpr UINT kTabPaneId = 0xE900;
constexpr SIZE kTabSize{320, 175};
constexpr SIZE kFrameSize{330, 240};
// The band under the tabs that holds "OK" and "Cancel", right-aligned, in dialog units.
constexpr SIZE kButtonSize{50, 14};
constexpr int kButtonGap = 6;
// The button's height with a gap above and below it: 14 + 2 * 6 = 26 dialog units.
constexpr int kBandHeight = kButtonSize.cy + 2 * kButtonGap;
constexpr int kIconSize = 16;
constexpr UINT kHelpContext = 312;
constexpr int kRootWriteFailed = 801;

struct PageKind {
    const RuntimeClass& (*pageClass)();
    UINT label;
    UINT icon;
};

// The rows must stay in the order of the Page enum: a row's index becomes both the tab's index and
// the place in m_Pages, and StoreAll casts the page at each place to its class without a check.
const PageKind kPages[OstrelixConfigView::kPageCount] = {
    {&CCfgOstrelixPSConfig::Class, IDS_SETTINGS_TAB_CONFIG, IDI_CONFIG_FRAME},
    {&CCfgOstrelixPSMonitor::Class, IDS_SETTINGS_TAB_MONITOR, IDI_SETTINGS_MONITOR},
    {&CCfgOstrelixPSLog::Class, IDS_SETTINGS_TAB_LOG, IDI_SETTINGS_LOG},
    {&CCfgOstrelixPSPacket::Class, IDS_PACKET_CAPTURE, IDI_SETTINGS_PACKET},
    {&CCfgOstrlxPSHistory::Class, IDS_SETTINGS_TAB_HISTORY, IDI_SETTINGS_HISTORY},
};

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a base of 8 by 16 pixels, the tab size of 320 by 175 units becomes 640 by 350
// pixels.
SIZE DialogUnitsToPixels(SIZE units) {
    const DWORD base = GetDialogBaseUnits();
    return {units.cx * int(LOWORD(base)) / 4, units.cy * int(HIWORD(base)) / 8};
}

COstrelixApp& App() {
    return *static_cast<COstrelixApp*>(AfxGetApp());
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(OstrelixConfigDoc, CDocument)
VQ_IMPLEMENT_DYNCREATE(OstrelixConfigFrm, TkWorksheet)
VQ_IMPLEMENT_DYNCREATE(OstrelixConfigView, CView)

BOOL OstrelixConfigFrm::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The window has no document, so its view is found as the frame's pane, active or not.
    const HWND pane = ::vq::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    auto* view = dynamic_cast<OstrelixConfigView*>(CWnd::FromHandlePermanent(pane));
    // Clears the changed flag and nothing else, so a WM_CLOSE that comes afterwards passes
    // QueryClose without a question.
    if (message == WM_DISCARD_SETTINGS) {
        if (view) view->DiscardChanges();
        if (result) *result = 0;
        return TRUE;
    }
    // Keeping WM_CLOSE from the base class is what leaves the window open when the user cancels or
    // a page refuses a field.
    if (message == WM_CLOSE && view && !view->QueryClose()) {
        if (result) *result = 0;
        return TRUE;
    }
    return TkWorksheet::OnWndMsg(message, wParam, lParam, result);
}

void OstrelixConfigView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    // The tabs and buttons are created once; a repeated initial update stops here instead of
    // adding a second set.
    if (m_Tabs.m_hWnd) return;
    if (!m_Tabs.Create(this, kTabStyle, kTabPaneId)) return;
    const DWORD buttonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_Ok.Create("OK", buttonStyle | BS_DEFPUSHBUTTON, RECT{}, this, IDOK);
    m_Cancel.Create("Cancel", buttonStyle | BS_PUSHBUTTON, RECT{}, this, IDCANCEL);
    const SIZE tabs = DialogUnitsToPixels(kTabSize);
    ::vq::SetWindowPos(m_Tabs.m_hWnd, 0, 0, 0, tabs.cx, tabs.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    for (int index = 0; index < kPageCount; ++index) {
        const PageKind& kind = kPages[index];
        // A tab that cannot be added ends the setup, leaving its place and the later ones in
        // m_Pages null. StoreAll refuses to store while a page is missing.
        if (!m_Tabs.AddTab(&kind.pageClass(), ResourceString(kind.label).c_str(), nullptr, UINT(-1))) return;
        m_Tabs.SetTabIcon(index, kind.icon, kIconSize, kIconSize);
        CWnd* window = nullptr;
        const char* label = nullptr;
        BOOL selected = FALSE;
        void* extra = nullptr;
        m_Tabs.GetTabInfo(index, label, selected, window, extra);
        m_Pages[index] = dynamic_cast<SettingsPage*>(window);
        if (m_Pages[index]) m_Pages[index]->OnInitialUpdate();
    }
    m_Tabs.ActivateTab(0);
    // The frame is sized first, since that changes the client area Place needs. Place is then
    // called directly because a frame that keeps its size, such as a maximised one, brings no
    // WM_SIZE.
    FitFrameToTabs(tabs);
    RECT client{};
    ::vq::GetClientRect(m_hWnd, &client);
    Place(client.right, client.bottom);
}

// The tab window fills the view above the buttons' band, so that a maximised frame, or one the user
// resizes, shows no bare band either; the buttons keep the bottom right corner.
void OstrelixConfigView::Place(int width, int height) {
    if (!m_Tabs.m_hWnd || width <= 0 || height <= 0) return;
    const SIZE band = DialogUnitsToPixels({0, kBandHeight});
    const SIZE button = DialogUnitsToPixels(kButtonSize);
    const SIZE gap = DialogUnitsToPixels({kButtonGap, kButtonGap});
    ::vq::SetWindowPos(m_Tabs.m_hWnd, 0, 0, 0, width, std::max<int>(height - band.cy, 1),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    const int top = height - gap.cy - button.cy;
    // Placed from the right: "Cancel" takes the corner, then left moves by one button and one gap
    // for "OK". In a view 640 pixels wide, with buttons of 100 and gaps of 12, "Cancel" starts at
    // 528 and "OK" at 416.
    int left = width - gap.cx - button.cx;
    for (CButton* shown : {&m_Cancel, &m_Ok}) {
        if (shown->m_hWnd)
            ::vq::SetWindowPos(shown->m_hWnd, 0, left, top, button.cx, button.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        left -= gap.cx + button.cx;
    }
}

// The frame is sized so that the view shows the tab window and nothing below or beside it: a frame of
// fixed dialog units around it left a bare band wherever the frame's borders and caption are thinner
// than the units assume. The frame never grows beyond those units. A maximised or minimised frame
// keeps its size: the tab window fills whatever the view is given.
void OstrelixConfigView::FitFrameToTabs(SIZE tabs) {
    CFrameWnd* frame = GetParentFrame();
    if (!frame || (frame->GetStyle() & (WS_MAXIMIZE | WS_MINIMIZE))) return;
    RECT outer{};
    RECT inner{};
    ::vq::GetWindowRect(frame->m_hWnd, &outer);
    ::vq::GetClientRect(m_hWnd, &inner);
    const SIZE limit = DialogUnitsToPixels(kFrameSize);
    const SIZE band = DialogUnitsToPixels({0, kBandHeight});
    // Outer size less client size is what the borders and caption take, and it is added to the
    // wanted client size. For tabs 640 wide in a frame of 500 around a view of 484, the width is
    // 640 + 16 = 656, unless the limit is smaller.
    const int width = std::min<int>(limit.cx, tabs.cx + (outer.right - outer.left) - (inner.right - inner.left));
    const int height =
        std::min<int>(limit.cy, tabs.cy + band.cy + (outer.bottom - outer.top) - (inner.bottom - inner.top));
    ::vq::SetWindowPos(frame->m_hWnd, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    KeepInsideClient(*frame);
}

// Stops at the first page that refuses and hands its field to ShowRefusedField, so the user deals
// with one refusal at a time. A null page is passed over here; StoreAll has already turned that
// case away.
bool OstrelixConfigView::CheckPages() {
    for (int index = 0; index < kPageCount; ++index) {
        HWND failed = 0;
        if (!m_Pages[index] || m_Pages[index]->CheckFields(failed)) continue;
        ShowRefusedField(*this, m_Tabs, index, failed);
        return false;
    }
    return true;
}

// Everything that can refuse comes before the first Save: the missing page test, the field checks
// and the log page's confirmation. A new check belongs above that point too, or a refusal would
// leave some pages saved and others not.
bool OstrelixConfigView::StoreAll(bool& stop) {
    for (SettingsPage* page : m_Pages)
        if (!page) return false;
    if (!CheckPages()) return false;
    auto* log = static_cast<CCfgOstrelixPSLog*>(m_Pages[kLog]);
    // A frequent CSV logging the user takes back stores nothing and shows the page to change.
    if (!log->ConfirmSave()) {
        m_Tabs.ActivateTab(kLog);
        return false;
    }
    // This assignment overwrites the caller's stop, so it has to come before the history page adds
    // its own answer.
    stop = static_cast<CCfgOstrelixPSConfig*>(m_Pages[kConfiguration])->Save();
    log->Save();
    static_cast<CCfgOstrelixPSPacket*>(m_Pages[kPacket])->Save();
    static_cast<CCfgOstrelixPSMonitor*>(m_Pages[kMonitor])->Save();
    // Save stands to the left of the || on purpose: with stop first, a true value from the
    // configuration page would skip saving the history page.
    stop = static_cast<CCfgOstrlxPSHistory*>(m_Pages[kHistory])->Save() || stop;
    COstrelixApp& app = App();
    CConfig& store = app.GetSystemDoc().GetStore();
    if (!store.SaveRoot(*app.GetRootRecord())) FatalError(store.TakeLastError(), kRootWriteFailed);
    m_Changed = false;
    return true;
}

bool OstrelixConfigView::Save() {
    bool stop = false;
    if (!StoreAll(stop)) return false;
    Close(stop);
    return true;
}

// Both closes are posted, not sent, so the button's command finishes before the windows begin to
// go. The settings frame's message is queued ahead of the main window's.
void OstrelixConfigView::Close(bool stop) {
    // What the user chose is done: the close that follows asks nothing.
    m_Changed = false;
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
    if (stop && App().m_pMainWnd) App().m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
}

// Gives its answer to a close already under way, so "Yes" stores and returns true without calling
// Close, which would post a second WM_CLOSE to the frame. A refusal during StoreAll counts as
// staying open.
bool OstrelixConfigView::QueryClose() {
    if (!m_Changed) return true;
    std::string question = StringTable::Find(IDS_ASK_TO_SAVE).value_or("Save changes to %1?");
    // A text without %1 is shown as it is.
    if (const std::size_t at = question.find("%1"); at != std::string::npos)
        question.replace(at, 2, ResourceString(IDS_SETTINGS_TITLE));
    const std::string caption = ResourceString(IDS_APP_TITLE);
    switch (MessageBox(m_hWnd, question.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: {
        bool stop = false;
        if (!StoreAll(stop)) return false;
        if (stop && App().m_pMainWnd) App().m_pMainWnd->PostMessage(WM_CLOSE, 0, 0);
        return true;
    }
    case IDNO: m_Changed = false; return true;
    // "Cancel" arrives here, as does a message box that could not be shown; the window stays and
    // the changed flag is kept.
    default: return false;
    }
}

BOOL OstrelixConfigView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND && (id == IDOK || id == IDCANCEL)) {
        // With info set, the caller is only asking whether the command has a handler, so the
        // answer is TRUE and nothing is carried out.
        if (!info) {
            if (id == IDOK)
                Save();
            else
                Close(false);
        }
        return TRUE;
    }
    return CView::OnCmdMsg(id, code, extra, info);
}

void RegisterSettingsWindow() {
    COstrelixApp::SetSystemSettingsClasses(&OstrelixConfigDoc::Class(), &OstrelixConfigFrm::Class(),
                                           &OstrelixConfigView::Class());
}

BOOL OstrelixConfigView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (SelectRefusedField(message, wParam, result)) return TRUE;
    // There is no return here: the base class must still see WM_SIZE after the tabs and buttons
    // have been placed.
    if (message == WM_SIZE) Place(int(LOWORD(lParam)), int(HIWORD(lParam)));
    if (message == WM_ERASEBKGND) {
        // The band of the buttons has the colour of the pages above it.
        RECT client{};
        ::vq::GetClientRect(m_hWnd, &client);
        FillRect(HDC(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        if (result) *result = TRUE;
        return TRUE;
    }
    if (message == WM_SETTINGS_PAGE_CHANGED) {
        m_Changed = true;
        if (result) *result = 0;
        return TRUE;
    }
    if (message == WM_HELP) {
        App().WinHelp(kHelpContext, COstrelixApp::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    }
    return CView::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
