/*
 * Builds the windows from which commands are dragged while tool bars are customized: a bar of
 * buttons, or a list box of menu texts. Each group's constructor makes the window object, and
 * CreateGroupWindow later creates the actual window and fills it from the id array, with settings
 * or texts taken from the manager. In the list, every entry carries its command id as item data,
 * which a mouse press turns into a temporary button for the tool bar's drag tracking.
 */
#include "toolkit/frames/TkBtnGroup.h"

#include "platform/classlib/ControlBar.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/gui/ControlTypes.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkToolBarCmdPage.h"
#include "toolkit/frames/TkToolBarManager.h"

namespace vq {

namespace {

constexpr std::size_t kMaxMenuText = 255;

// The map ends at the first entry without a class; a null map simply finds nothing.
const TkBtnMapEntry* FindEntry(const TkBtnMapEntry* map, UINT id) {
    for (const TkBtnMapEntry* e = map; e && e->m_pClass; ++e)
        if (e->m_nID == id) return e;
    return nullptr;
}

} // namespace

// The id array is not copied, so it must outlive the group. A null array forces the count to 0,
// which keeps loops over it from running.
TkBtnGroup::TkBtnGroup(const char* title, int count, const UINT* ids)
    : m_strTitle(title ? title : ""), m_nCount(ids ? count : 0), m_pIDs(ids) {}

TkTBBtnGroup::TkTBBtnGroup(const char* title, int count, const UINT* ids) : TkBtnGroup(title, count, ids) {
    m_pWnd = std::make_unique<TkCustomizeToolBar>();
}

TkCustomizeToolBar* TkTBBtnGroup::GetBar() const {
    // The cast holds because the constructor puts a TkCustomizeToolBar into m_pWnd; code that
    // replaces the window must keep that type.
    return static_cast<TkCustomizeToolBar*>(m_pWnd.get());
}

BOOL TkTBBtnGroup::CreateGroupWindow(CWnd* parent, TkToolBarManager* manager, UINT id) {
    TkCustomizeToolBar* bar = GetBar();
    DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BORDER_3D | CBRS_SIZE_DYNAMIC | CBRS_FLOATING;
    DWORD exStyle = 0;
    // The manager is optional: without one the bar gets the basic styles and still receives its
    // buttons.
    if (manager) {
        if (manager->GetFlyBy()) style |= CBRS_FLYBY;
        if (manager->GetToolTips()) style |= CBRS_TOOLTIPS;
        if (manager->GetCoolLook()) exStyle = kCoolLookBits;
    }
    if (!bar->CreateToolBarEx(exStyle, parent, style, id, "")) return FALSE;
    if (manager) {
        bar->AttachManager(manager, manager->GetBmpMgr());
        manager->ApplyImageSize(bar);
        bar->SetOwner(manager->GetFrameWnd());
    }
    return bar->SetButtons(m_pIDs, m_nCount);
}

void TkTBBtnGroup::SetGroupRect(const RECT& rect) {
    GetBar()->SetGroupWidth(rect);
}

void TkTBBtnGroup::ActivateGroup(BOOL on) {
    GetBar()->EnableCustomize(on);
}

TkMenuBtnGroup::TkMenuBtnGroup(const char* title, int count, const UINT* ids) : TkBtnGroup(title, count, ids) {
    m_pWnd = std::make_unique<TkMenuListBox>();
}

BOOL TkMenuBtnGroup::MenuText(const TkToolBarManager& manager, UINT id, std::string& text) {
    const TkBtnMapEntry* entry = FindEntry(manager.GetButtonMap(), id);
    // The menu map is asked only if the button map lacks the id. An entry of another class in the
    // button map therefore ends in FALSE, even if the menu map has a menu button for it.
    if (!entry) entry = FindEntry(manager.GetMenuButtonMap(), id);
    if (!entry || entry->m_pClass != &TkTBMenuBtn::kClass || !entry->m_data[2]) return FALSE;
    text = reinterpret_cast<const char*>(entry->m_data[2]);
    // The cut comes before the mark is removed, so a long text with a mark in its first 255
    // characters ends up with 254. Only the first mark goes: "&File" becomes "File".
    if (text.size() > kMaxMenuText) text.resize(kMaxMenuText);
    if (const std::size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
    return TRUE;
}

BOOL TkMenuBtnGroup::CreateGroupWindow(CWnd* parent, TkToolBarManager* manager, UINT id) {
    auto* list = static_cast<TkMenuListBox*>(m_pWnd.get());
    if (!list->CreateEx(WS_EX_CLIENTEDGE, "LISTBOX", nullptr, WS_CHILD | WS_BORDER | WS_VSCROLL, RECT{}, parent,
                        id))
        return FALSE;
    list->m_pManager = manager;
    list->SendMessage(WM_SETFONT, WPARAM(parent->SendMessage(WM_GETFONT)), FALSE);
    // Without a manager there are no maps to take texts from, so the list stays empty but counts
    // as created.
    if (!manager) return TRUE;
    for (int i = 0; i < m_nCount; ++i) {
        std::string text;
        if (!MenuText(*manager, m_pIDs[i], text)) continue;
        const int item = list->AddString(text.c_str());
        // Skipped commands make list positions differ from array positions, so the id is stored
        // with the item instead of being derived from its index.
        list->SetItemData(item, std::intptr_t(m_pIDs[i]));
    }
    return TRUE;
}

VQ_IMPLEMENT_RUNTIME_CLASS(TkMenuListBox, CListBox)

VQ_BEGIN_MESSAGE_MAP(TkMenuListBox, CListBox)
VQ_ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMsg)
VQ_END_MESSAGE_MAP()

int TkMenuListBox::ItemAt(POINT point) const {
    if (!m_bOldWindows) {
        BOOL outside = FALSE;
        const UINT item = ItemFromPoint(point, outside);
        return outside ? -1 : int(item);
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The walk starts at the first visible item and stops at the first one below the client area.
    // Right and bottom edges are exclusive: with items 16 high, y 16 belongs to the second, not
    // the first.
    for (int i = GetTopIndex(); i < GetCount(); ++i) {
        RECT r;
        if (GetItemRect(i, &r) == LB_ERR || r.top >= client.bottom) break;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return i;
    }
    return -1;
}

LRESULT TkMenuListBox::OnLButtonDownMsg(WPARAM, LPARAM lParam) {
    // The message is not passed on to the list box, so focus and selection are set by hand here.
    SetFocus(m_hWnd);
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const int item = ItemAt(p);
    if (item < 0) return 0;
    SetCurSel(item);
    const std::intptr_t command = GetItemData(item);
    // An entry without a command, or a list without a manager, can be selected but starts no drag.
    if (!m_pManager || command == -1 || command == LB_ERR) return 0;
    // The description appears only if the list's parent is the Commands page itself; under another
    // parent the cast gives null and the drag goes on without it.
    if (auto* page = dynamic_cast<TkToolBarCmdPage*>(GetParent())) page->ShowDescription(UINT(command));
    // This button lives on the stack, so it is gone once the handler returns and nothing may keep
    // its address beyond that.
    TkStdBtn button;
    button.m_nID = UINT(command);
    button.SetButtonPos(p.x, p.y);
    // Without a move the tracker would take the press for a click: the drag starts at once.
    PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x - 1, p.y - 1));
    TkCustomToolBar::TrackButtonDrag(m_pManager, &button, 0, p.x, p.y, nullptr, this, TRUE);
    return 0;
}

} // namespace vq
