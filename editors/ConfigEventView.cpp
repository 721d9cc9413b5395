/*
 * Builds the tabbed editor for one event and winds it up. OnInitialUpdate creates the tabs, adds
 * the pages and fits the frame; from then on the pages hold the fields, and this view tells them
 * when to check and when to store. OK runs CheckPages, StorePages and Close, while StoreAndClose
 * and CloseUnstored end the editor without telling the owner. Storing does no checking of its own,
 * so CheckPages has to succeed first.
 */
#include "editors/ConfigEventView.h"

#include "editors/ConfigFrm.h"
#include "editors/EventPSFilter.h"
#include "editors/EventPSReport.h"
#include "editors/EventPage.h"
#include "editors/EventTypes.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Help.h"
#include "platform/gui/Redraw.h"
#include "shell/COstrelixApp.h"
#include "shell/EventDoc.h"
#include "shell/ShellTexts.h"
#include "model/EventInfo.h"
#include "shell/res/EventEditorIds.h"

namespace vq {
namespace {

constexpr DWORD kTabStyle = WS_CHILD | WS_VISIBLE | 0x111;
constexpr UINT kTabPaneId = 59648;
// In dialog units: the tabs over the top of the form, the form with OK and Cancel below them.
constexpr RECT kTabUnits{0, 0, 275, 115};
constexpr RECT kViewUnits{0, 0, 275, 140};
// Pixels the frame gets beyond the view and its own borders.
constexpr int kFrameExtraWidth = 2;
constexpr int kFrameExtraHeight = 10;

COstrelixApp* App() {
    return dynamic_cast<COstrelixApp*>(AfxGetApp());
}

void SetEditorOpen(bool open) {
    if (COstrelixApp* app = App()) app->SetEventEditorOpen(open);
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(EventFrm, TkWorksheet)
VQ_IMPLEMENT_DYNCREATE(ConfigEventView, CFormView)

BOOL EventFrm::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A frame closed directly has not been through OK or Cancel, so the flag is cleared here as
    // well.
    if (message == WM_CLOSE) SetEditorOpen(false);
    return TkWorksheet::OnWndMsg(message, wParam, lParam, result);
}

ConfigEventView::ConfigEventView() : CFormView(IDD_EVENT_EDITOR) {}

EventDoc* ConfigEventView::GetEventDoc() const {
    return dynamic_cast<EventDoc*>(GetDocument());
}

CCfgEvent* ConfigEventView::GetCfgEvent() const {
    const EventDoc* document = GetEventDoc();
    const EventInfo* event = document ? document->GetEventInfo() : nullptr;
    if (!event) return nullptr;
    switch (event->m_Kind) {
    case EventInfo::kDevice:
    case EventInfo::kClass:
    case EventInfo::kNetwork: return event->m_CfgEvent;
    default: return nullptr;
    }
}

int ConfigEventView::GetObjectKind() const {
    const EventDoc* document = GetEventDoc();
    const EventInfo* event = document ? document->GetEventInfo() : nullptr;
    return event ? event->m_Kind : 0;
}

void ConfigEventView::OnInitialUpdate() {
    // An existing tab window means the editor is already built; a second pass would add the pages
    // twice.
    if (m_Tabs.m_hWnd) return;
    if (!m_Tabs.Create(this, kTabStyle, kTabPaneId)) return;
    const std::intptr_t style = ::vq::GetWindowLongPtr(m_Tabs.m_hWnd, GWL_STYLE);
    ::vq::SetWindowLongPtr(m_Tabs.m_hWnd, GWL_STYLE, style & ~std::intptr_t(WS_VSCROLL));
    RECT tabs = kTabUnits;
    MapDialogRect(&tabs);
    ::vq::SetWindowPos(m_Tabs.m_hWnd, 0, 0, 0, tabs.right, tabs.bottom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SetEditorOpen(true);
    const EventDoc* document = GetEventDoc();
    RegisterEventEditor(*this, document ? document->GetOwnerView() : nullptr);
    // An event type without a Main page gets only Filter and Report, which then take tabs 0 and 1.
    // That is why m_TabIndex is kept apart from the Page values, 1 and 2 for these two.
    if (const RuntimeClass* mainPage = MainPageOf(document ? document->GetEventType() : 0))
        AddPage(kMain, *mainPage, IDS_EVENT_TAB_MAIN);
    AddPage(kFilter, EventPSFilter::Class(), IDS_EVENT_TAB_FILTER);
    AddPage(kReport, EventPSReport::Class(), IDS_EVENT_TAB_REPORT);
    m_Tabs.SetNotifyWnd(this);
    FitFrame();
    m_Tabs.ActivateTab(0);
    CFormView::OnInitialUpdate();
}

// Finds the page by asking the tab window for the window behind its new last tab. If the tab
// cannot be added, or its window is no EventPage, the entry in m_Pages stays null and checking and
// storing pass over it.
void ConfigEventView::AddPage(Page page, const RuntimeClass& pageClass, UINT label) {
    if (!m_Tabs.AddTab(&pageClass, ResourceString(label).c_str(), nullptr, UINT(-1))) return;
    const int index = m_Tabs.GetTabCount() - 1;
    CWnd* window = nullptr;
    const char* text = nullptr;
    BOOL selected = FALSE;
    void* extra = nullptr;
    m_Tabs.GetTabInfo(index, text, selected, window, extra);
    m_Pages[page] = dynamic_cast<EventPage*>(window);
    m_TabIndex[page] = index;
    if (m_Pages[page]) m_Pages[page]->OnInitialUpdate();
}

void ConfigEventView::FitFrame() {
    RECT view = kViewUnits;
    MapDialogRect(&view);
    ::vq::SetWindowPos(m_hWnd, 0, 0, 0, view.right, view.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    // A maximised frame takes the size of the whole client area, whatever it is given: the
    // editor gets a window of its own size.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame); child && ::vq::IsZoomed(frame->m_hWnd)) child->MDIRestore();
    RECT window{};
    RECT client{};
    ::vq::GetWindowRect(frame->m_hWnd, &window);
    ::vq::GetClientRect(frame->m_hWnd, &client);
    // The window size less the client size is what borders and caption take. With a mapped view
    // 400 wide, a window of 216 and a client of 200, the frame becomes 400 + 16 + 2 = 418 pixels
    // wide.
    const int width = view.right + (window.right - window.left) - client.right + kFrameExtraWidth;
    const int height = view.bottom + (window.bottom - window.top) - client.bottom + kFrameExtraHeight;
    ::vq::SetWindowPos(frame->m_hWnd, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    KeepInsideClient(*frame);
    ::vq::RedrawWindow(frame->m_hWnd, nullptr, 0, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Asks the pages in the order Main, Filter, Report and stops at the first refusal, so the user is
// sent to one field at a time. A page that does not exist counts as passed.
bool ConfigEventView::CheckPages() {
    for (int page = 0; page < kPageCount; ++page) {
        HWND failed = 0;
        if (!m_Pages[page] || m_Pages[page]->CheckFields(failed)) continue;
        ShowRefusedField(*this, m_Tabs, m_TabIndex[page], failed);
        return false;
    }
    return true;
}

void ConfigEventView::StorePages() {
    if (m_Pages[kFilter]) m_Pages[kFilter]->Store();
    if (m_Pages[kReport]) m_Pages[kReport]->Store();
    // SendMessage returns only after the Main page has handled the message, so its store is over
    // before the caller closes the editor.
    if (m_Pages[kMain]) m_Pages[kMain]->SendMessage(WM_EVENT_PAGE_STORE, 0, 0);
}

bool ConfigEventView::Ok() {
    if (!CheckPages()) return false;
    StorePages();
    Close();
    return true;
}

void ConfigEventView::Cancel() {
    Close();
}

// The owner is told before the editor is torn down. WM_CLOSE is posted, not sent, so the frame
// closes only after the button command that led here has returned.
void ConfigEventView::Close() {
    if (const EventDoc* document = GetEventDoc()) document->NotifyOwner();
    Leave();
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE, 0, 0);
}

// Runs more than once in one closing, from Close or CloseNow and again on WM_DESTROY, so both
// calls have to bear repetition.
void ConfigEventView::Leave() {
    UnregisterEventEditor(*this);
    SetEditorOpen(false);
}

EventInfo* ConfigEventView::GetEditedEvent() const {
    const EventDoc* document = GetEventDoc();
    return document ? document->GetEventInfo() : nullptr;
}

// Unlike Ok this does not check the pages: the caller must have had true from CheckPages before.
void ConfigEventView::StoreAndClose() {
    StorePages();
    CloseNow();
}

void ConfigEventView::CloseUnstored() {
    CloseNow();
}

// The frame is closed inside this call and can take this view with it, so no member may be touched
// after the SendMessage.
void ConfigEventView::CloseNow() {
    Leave();
    // The record editor frees the edit copy next: nothing of this editor may outlive the call.
    if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_CLOSE, 0, 0);
}

BOOL ConfigEventView::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) {
    if (code == CN_COMMAND && (id == IDOK || id == IDCANCEL)) {
        // A set info means the caller only asks whether the command has a handler; TRUE answers
        // that without running it.
        if (!info) {
            if (id == IDOK)
                Ok();
            else
                Cancel();
        }
        return TRUE;
    }
    return CFormView::OnCmdMsg(id, code, extra, info);
}

BOOL ConfigEventView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (SelectRefusedField(message, wParam, result)) return TRUE;
    switch (message) {
    case WM_HELP:
        if (COstrelixApp* app = App()) app->WinHelp(IDD_EVENT_EDITOR, COstrelixApp::kHelpContext);
        if (result) *result = TRUE;
        return TRUE;
    case WM_CLOSE:
    case WM_DESTROY:
        // Whatever ends the editor frees the place for the next one.
        Leave();
        break;
    default: break;
    }
    return CFormView::OnWndMsg(message, wParam, lParam, result);
}

void RegisterEventEditorWindows() {
    COstrelixApp::SetEditorClasses(COstrelixApp::EditorWindow::kEvent, &EventDoc::Class(), &EventFrm::Class(),
                                   &ConfigEventView::Class());
}

} // namespace vq
