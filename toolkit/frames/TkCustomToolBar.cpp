/*
 * Implements a toolbar that keeps its own list of buttons instead of using the system control,
 * covering creation, loading, saving, painting, mouse handling, hot tracking and menu mode. Three
 * indices into that list steer the interaction: m_nCurrent for the pressed or selected button,
 * m_nHot for the highlighted one and m_nMenuSel for the one whose menu is active, with -1 meaning
 * none. Code that adds or removes buttons has to keep these in step and set the dirty flags. A
 * press runs through PressAt, OnMouseMoveMsg and OnLButtonUpMsg under mouse capture and ends in a
 * posted WM_COMMAND. Button states come from the frame's command handlers through a CCmdUI
 * adapter, and an attached manager supplies the button map and a shared paint context.
 */
#include "toolkit/frames/TkCustomToolBar.h"

#include "platform/classlib/CmdTarget.h"
#include "platform/classlib/ToolTipCtrl.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiObjectTable.h"
#include "platform/res/Resources.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkBmpMgr.h"
#include "toolkit/frames/TkBtnPaintContext.h"
#include "toolkit/frames/TkCustomToolBarInfoEx.h"
#include "toolkit/frames/TkDockContext.h"
#include "toolkit/frames/TkDrawing.h"
#include "toolkit/frames/TkMenuTemplate.h"
#include "toolkit/frames/TkToolBarManager.h"

#include <algorithm>

namespace vq {

namespace {

// One flag for all bars of the process, not one per bar: while it is set, PressAt starts no press
// and UpdateHotButton leaves the highlight alone on whichever bar is asked.
BOOL commandInProgress = FALSE;

POINT PointOf(LPARAM lParam) {
    // The GET_ macros keep the sign, so a point left of or above the origin stays negative. That
    // happens during capture and with screen points on a second monitor.
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// The state a bar's command handlers give one button.
class TkCustomToolCmdUI : public CCmdUI {
public:
    // The adapter keeps an index, not a pointer, and goes through the bar's style accessors, so it
    // is good only for one update round in which the list does not change.
    TkCustomToolCmdUI(TkCustomToolBar* bar, int index) : m_pBar(bar), m_nButton(index) {
        m_nID = bar->GetButtonCommand(index);
        m_pOther = bar;
    }

    void Enable(BOOL enable) override {
        // Records that the enabled state has been set in this round, as the CCmdUI protocol
        // expects of an override.
        m_bEnableChanged = TRUE;
        const DWORD style = m_pBar->GetButtonStyle(m_nButton);
        m_pBar->SetButtonStyle(m_nButton, enable ? style & ~DWORD(TKBS_DISABLED) : style | TKBS_DISABLED);
    }
    void SetCheck(int check) override {
        // Both state bits go first because checked and indeterminate exclude each other. A check
        // of 1 sets the first, 2 the second, and 0 leaves neither, while the checkbox bit is set
        // in all three cases.
        DWORD style = m_pBar->GetButtonStyle(m_nButton) & ~DWORD(TKBS_CHECKED | TKBS_INDETERMINATE);
        style |= TKBS_CHECKBOX;
        if (check == 1) style |= TKBS_CHECKED;
        if (check == 2) style |= TKBS_INDETERMINATE;
        m_pBar->SetButtonStyle(m_nButton, style);
    }
    // Handlers may set a menu text for the same command; the bar ignores it and leaves the
    // button's caption as it is.
    void SetText(const char*) override {}

private:
    TkCustomToolBar* m_pBar;
    int m_nButton;
};

} // namespace

VQ_IMPLEMENT_DYNCREATE(TkCustomToolBar, TkControlBar)
VQ_IMPLEMENT_RUNTIME_CLASS(TkCustomizeToolBar, TkCustomToolBar)

VQ_BEGIN_MESSAGE_MAP(TkCustomToolBar, TkControlBar)
VQ_ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDownMsg)
VQ_ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClkMsg)
VQ_ON_MESSAGE(WM_MOUSEMOVE, OnMouseMoveMsg)
VQ_ON_MESSAGE(WM_LBUTTONUP, OnLButtonUpMsg)
VQ_ON_MESSAGE(WM_CANCELMODE, OnCancelModeMsg)
VQ_ON_MESSAGE(WM_MOUSEACTIVATE, OnMouseActivateMsg)
VQ_ON_MESSAGE(WM_TIMER, OnTimerMsg)
VQ_ON_MESSAGE(WM_SHOWWINDOW, OnShowWindowMsg)
VQ_ON_MESSAGE(WM_WINDOWPOSCHANGING, OnWindowPosChangingMsg)
VQ_ON_MESSAGE(WM_WINDOWPOSCHANGED, OnWindowPosChangedMsg)
VQ_ON_MESSAGE(WM_DESTROY, OnDestroyMsg)
VQ_ON_MESSAGE(WM_NODELAYHIDE, OnNoDelayHide)
VQ_ON_MESSAGE(TB_ADDBUTTONS, OnAddButtons)
VQ_ON_MESSAGE(TB_DELETEBUTTON, OnDeleteButton)
VQ_ON_MESSAGE(WM_SIZEPARENT, OnSizeParentMsg)
VQ_ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMsg)
VQ_END_MESSAGE_MAP()

BOOL TkCustomToolBar::IsCommandInProgress() {
    return commandInProgress;
}

void TkCustomToolBar::SetCommandInProgress(BOOL on) {
    commandInProgress = on;
}

// The bar starts with an image store of its own, so images can be loaded before or without a
// manager. It holds one reference, which AttachManager or the destructor gives back.
TkCustomToolBar::TkCustomToolBar() : m_pBmpMgr(new TkBmpMgr) {
    m_cyTopBorder = m_cyBottomBorder = 3;
    m_gripper.m_nHorzOuter = m_gripper.m_nVertOuter = 2;
    m_gripper.m_nHorzLine1 = m_gripper.m_nVertLine1 = 3;
    m_gripper.m_nHorzGap = m_gripper.m_nVertGap = 1;
    m_gripper.m_nHorzLine2 = m_gripper.m_nVertLine2 = 3;
    m_gripper.m_nHorzInner = m_gripper.m_nVertInner = 2;
    m_gripper.m_nSideMargin = 0;
    // A stock font belongs to the system, so there is no need to delete it.
    m_hFont = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

TkCustomToolBar::~TkCustomToolBar() {
    // The window goes first: its last messages still reach this class's handlers.
    DestroyWindow();
    // The buttons are destroyed while the bar still holds its reference to the image store.
    m_buttons.clear();
    m_pOwnPaint.reset();
    if (m_pBmpMgr) m_pBmpMgr->ReleaseReference();
    m_pBmpMgr = nullptr;
}

TkToolBarManager* TkCustomToolBar::GetToolBarManager() const {
    return dynamic_cast<TkToolBarManager*>(m_pManager);
}

// Ties the bar to a manager and, if one is given, to another image store. A null store, or the one
// already in use, leaves the store and its reference count alone.
void TkCustomToolBar::AttachManager(TkToolBarManager* manager, TkBmpMgr* store) {
    m_pManager = manager;
    if (store && store != m_pBmpMgr) {
        // The new store is referenced before the old one is released, so the bar holds a counted
        // store throughout the exchange. The caller keeps its own reference.
        store->AddReference();
        if (m_pBmpMgr) m_pBmpMgr->ReleaseReference();
        m_pBmpMgr = store;
    }
    // The manager's paint context serves every one of its bars.
    if (manager) m_pOwnPaint.reset();
}

BOOL TkCustomToolBar::CreateToolBar(CWnd* parent, DWORD style, UINT id, const char* title) {
    return CreateToolBarEx(0, parent, style, id, title);
}

BOOL TkCustomToolBar::CreateToolBarEx(DWORD exStyle, CWnd* parent, DWORD style, UINT id, const char* title) {
    // The CBRS_ bits stay in the bar and are stripped from the window style below. They are stored
    // before the window exists, so handlers running during creation already see them.
    m_dwStyle = style & CBRS_ALL;
    // The extended style passed to the window is 0: exStyle holds the bar's own CBX_ flags, which
    // are kept in m_dwExStyle and mean nothing to the system.
    const BOOL created = CWnd::CreateEx(0, ControlBarClassName(), title,
                                        (style & ~DWORD(CBRS_ALL)) | WS_CHILD, RECT{}, parent, id);
    if (created) {
        EnableToolTips(TRUE);
        NotifyManager(2);
    }
    m_dwExStyle = exStyle | CBX_TOOLBARLIKE;
    // No layout has been worked out yet, so the floating, horizontal and vertical sizes all count
    // as stale.
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
    return created;
}

// Class name and rectangle are ignored: the bar registers its own class and gets its size from
// layout. CBRS_HIDE_INPLACE is added to whatever style the caller passes.
BOOL TkCustomToolBar::CreateEx(const char*, const char* title, UINT id, DWORD style, DWORD exStyle,
                               const RECT&, CWnd* parent) {
    return CreateToolBarEx(exStyle, parent, style | CBRS_HIDE_INPLACE, id, title);
}

BOOL TkCustomToolBar::IsCopyDrag() const {
    // The high bit of the key state makes the value negative while the key is down.
    return GetKeyState(VK_CONTROL) < 0;
}

std::int32_t TkCustomToolBar::GetImageWidth() const {
    // Without an image store the bar falls back to images 16 wide and, in GetImageHeight, 15 high,
    // so button sizes never come out as zero for that reason.
    return m_pBmpMgr ? m_pBmpMgr->GetImageSize().cx : 16;
}

std::int32_t TkCustomToolBar::GetImageHeight() const {
    return m_pBmpMgr ? m_pBmpMgr->GetImageSize().cy : 15;
}

// Where notifications, status messages and commands go: the owner if one is set, otherwise the
// window's parent.
HWND TkCustomToolBar::GetNotifyWindow() const {
    return m_hWndOwner ? m_hWndOwner : ::vq::GetParent(m_hWnd);
}

// The record lives on the stack, so it has to be sent and not posted. Without a button the
// receiver sees item 0 and index -1. The result is whatever the receiver's WM_NOTIFY handler
// returns.
LRESULT TkCustomToolBar::SendNotify(UINT code, const TkStdBtn* button, LPARAM param1, LPARAM param2) {
    TkToolBarNotify notify;
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = GetDlgCtrlID();
    notify.hdr.code = code;
    notify.iItem = button ? std::int32_t(button->m_nID) : 0;
    notify.nIndex = button ? IndexOfButton(button) : -1;
    notify.lParam1 = param1;
    notify.lParam2 = param2;
    return ::vq::SendMessage(GetNotifyWindow(), WM_NOTIFY, notify.hdr.idFrom,
                             reinterpret_cast<LPARAM>(&notify));
}

// Passes on a change in the bar's life: 0 for shown, 1 for hidden, 2 for created and 3 for
// destroyed. A bar without a manager tells nobody.
void TkCustomToolBar::NotifyManager(int code) {
    if (TkToolBarManager* manager = GetToolBarManager()) manager->NotifyDialogs(GetDlgCtrlID(), code);
}

// Buttons.

int TkCustomToolBar::IndexOfCommand(UINT id) const {
    // Returns the first match, so if a command appears twice on the bar the later button is not
    // found this way.
    for (int i = 0; i < GetButtonCount(); ++i)
        if (m_buttons[std::size_t(i)]->m_nID == id) return i;
    return -1;
}

int TkCustomToolBar::IndexOfButton(const TkStdBtn* button) const {
    for (int i = 0; i < GetButtonCount(); ++i)
        if (m_buttons[std::size_t(i)].get() == button) return i;
    return -1;
}

// The one bounds check that the index-taking methods lean on. It turns -1 and stale indices past
// the end into null, which is why callers can pass m_nCurrent, m_nHot or m_nMenuSel without
// testing them first.
TkStdBtn* TkCustomToolBar::GetButtonAt(int index) const {
    return index >= 0 && index < GetButtonCount() ? m_buttons[std::size_t(index)].get() : nullptr;
}

UINT TkCustomToolBar::GetButtonCommand(int index) const {
    const TkStdBtn* button = GetButtonAt(index);
    return button ? button->m_nID : 0;
}

RECT TkCustomToolBar::GetButtonRect(int index) const {
    const TkStdBtn* button = GetButtonAt(index);
    return button ? button->GetBounds() : RECT{};
}

DWORD TkCustomToolBar::GetButtonStyle(int index) const {
    const TkStdBtn* button = GetButtonAt(index);
    return button ? button->GetStyleWord() : 0;
}

void TkCustomToolBar::SetButtonStyle(int index, DWORD style) {
    TkStdBtn* button = GetButtonAt(index);
    // An unchanged style must not repaint. The command update sets the style of its buttons again
    // and again, and without this test the bar would be redrawn each time.
    if (!button || button->GetStyleWord() == style) return;
    button->SetStyleWord(style);
    InvalidateButton(index);
}

void TkCustomToolBar::SetButtonHidden(int index, BOOL hidden) {
    TkStdBtn* button = GetButtonAt(index);
    if (!button) return;
    const DWORD style = button->GetStyleWord();
    button->SetStyleWord(hidden ? style | TKBS_HIDDEN : style & ~DWORD(TKBS_HIDDEN));
    button->OnHiddenChanged();
    // Hiding changes the space the buttons need in every orientation. The layout is only marked
    // stale here; the caller brings about the new one.
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
}

void TkCustomToolBar::InvalidateButton(int index) {
    const TkStdBtn* button = GetButtonAt(index);
    if (!button || !m_hWnd) return;
    const RECT r = button->GetBounds();
    InvalidateRect(m_hWnd, &r, FALSE);
}

// Paints at once instead of waiting for the queue to run dry, so a press or release shows even if
// a slow handler follows.
void TkCustomToolBar::RedrawButtonNow(int index) {
    InvalidateButton(index);
    if (m_hWnd) UpdateWindow(m_hWnd);
}

std::int32_t TkCustomToolBar::GetImageIndex(UINT id, HBITMAP* bitmap) {
    HBITMAP found = nullptr;
    std::int32_t index = 0;
    // An id without an image yields index 0 and a null bitmap. Index 0 is a valid image as well,
    // so a caller that must tell the two apart has to ask for the bitmap.
    if (!m_pBmpMgr || !m_pBmpMgr->GetImage(id, found, index, FALSE)) found = nullptr, index = 0;
    if (bitmap) *bitmap = found;
    return index;
}

// Builds a button for a command. The map entry decides its class, style and creation data; a
// command in neither map gets a plain TkStdBtn. The result may belong to another bar, given as
// owner, and is null if the mapped class cannot be created.
std::unique_ptr<TkStdBtn> TkCustomToolBar::CreateButton(UINT id, TkCustomToolBar* owner) {
    TkToolBarManager* manager = GetToolBarManager();
    // The manager's map replaces the bar's own primary map, so one command looks the same on all
    // bars of a manager. The map is an array ended by an entry without a class.
    const TkBtnMapEntry* primary = manager ? manager->GetButtonMap() : m_pPrimaryMap;
    const TkBtnMapEntry* entry = nullptr;
    for (const TkBtnMapEntry* e = primary; e && e->m_pClass && !entry; ++e)
        if (e->m_nID == id) entry = e;
    for (const TkBtnMapEntry& e : m_secondaryMap) {
        // An entry found in the primary map wins, so the secondary map can only add commands and
        // not override them. An entry without a class ends this map too.
        if (entry || !e.m_pClass) break;
        if (e.m_nID == id) entry = &e;
    }
    std::unique_ptr<TkStdBtn> button;
    if (entry) {
        button = TkStdBtn::CreateButtonOfClass(*entry->m_pClass);
        if (!button) return nullptr;
        button->SetStyleWord(entry->m_dwStyle);
    } else {
        button = std::make_unique<TkStdBtn>();
    }
    TkCustomToolBar* bar = owner ? owner : this;
    button->m_nID = id;
    // The image index is set before InitButton, so the button can rely on it there. Menu buttons
    // show text and skip the lookup.
    button->m_nImage = button->m_nKind == TKBK_MENU ? 0 : GetImageIndex(id, nullptr);
    button->InitButton(bar, entry ? entry->m_data : nullptr);
    // The mode comes from the receiving bar, which may be laid out differently from the one
    // creating the button.
    button->SetBarMode(bar->m_dwOrientation);
    return button;
}

std::unique_ptr<TkStdBtn> TkCustomToolBar::CreateSeparator(TkCustomToolBar* owner) {
    auto button = std::make_unique<TkStdBtn>();
    button->SetStyleWord(TKBS_SEPARATOR);
    // A separator has no command to initialise from, so its size is set by hand: the bar's
    // separator width and the full button height.
    button->m_cx = m_nSeparatorWidth;
    button->m_cy = GetButtonHeight();
    button->AttachToBar(owner ? owner : this);
    return button;
}

void TkCustomToolBar::RemoveAllButtons() {
    m_buttons.clear();
    // The indices point into the list just emptied, so they go with it. No layout or repaint
    // happens here; that is left to the caller.
    m_nCurrent = m_nHot = m_nMenuSel = -1;
    StopHotTimer();
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
}

void TkCustomToolBar::OnGetBarInfoEx(TkControlBarInfo* info) {
    auto record = std::make_unique<TkCustomToolBarInfoEx>();
    record->m_strTitle = GetWindowText();
    for (const auto& button : m_buttons) {
        auto saved = std::make_unique<TkBtnInfo>();
        // Id 0 stands for a separator in the saved record, the same convention that SetButtons
        // uses, and OnSetBarInfoEx reads it back that way.
        saved->m_nID = button->IsSeparator() ? 0 : button->m_nID;
        std::int32_t length = 0;
        const std::uint8_t* data = nullptr;
        button->GetSaveData(length, data);
        // Data longer than the record format allows is dropped whole and not cut short. The button
        // itself is still saved and comes back without its data.
        if (data && length > 0 && std::size_t(length) <= TkCustomToolBarInfoEx::kMaxDataLength)
            saved->m_data.assign(data, data + length);
        record->m_arrButtons.push_back(std::move(saved));
    }
    info->m_pBarInfoEx = std::move(record);
}

void TkCustomToolBar::OnSetBarInfoEx(TkControlBarInfo* info, CFrameWnd*) {
    const auto* record = dynamic_cast<const TkCustomToolBarInfoEx*>(info->m_pBarInfoEx.get());
    // A record of another kind leaves the bar untouched, because this test comes before the old
    // buttons are removed.
    if (!record) return;
    RemoveAllButtons();
    ClearSelection(FALSE);
    if (!record->m_strTitle.empty()) SetWindowText(record->m_strTitle.c_str());
    // The frame is laid out by the dock state once every record is applied.
    for (const auto& saved : record->m_arrButtons) {
        std::unique_ptr<TkStdBtn> button = saved->m_nID ? CreateButton(saved->m_nID, nullptr) : CreateSeparator(nullptr);
        // A button that can no longer be created is left out, and the rest of the saved bar is
        // still restored.
        if (!button) continue;
        // For a button saved without data the length is 0 and the pointer may be null.
        button->SetSaveData(std::int32_t(saved->m_data.size()), saved->m_data.data());
        m_buttons.push_back(std::move(button));
    }
}

// Replaces the whole content; an id of 0 gives a separator. A null array just empties the bar, and
// ids that yield no button are skipped. The dirty flags are set by RemoveAllButtons, and the
// layout is the caller's job.
BOOL TkCustomToolBar::SetButtons(const UINT* ids, int count) {
    RemoveAllButtons();
    ClearSelection(FALSE);
    for (int i = 0; ids && i < count; ++i) {
        std::unique_ptr<TkStdBtn> button = ids[i] ? CreateButton(ids[i], nullptr) : CreateSeparator(nullptr);
        if (button) m_buttons.push_back(std::move(button));
    }
    return TRUE;
}

void TkCustomToolBar::InsertButton(int index, UINT id, BOOL separator, BOOL noUpdate) {
    // Positions out of range are pulled in: a negative one inserts at the front, one past the end
    // appends.
    index = std::clamp(index, 0, GetButtonCount());
    std::unique_ptr<TkStdBtn> button = separator ? CreateSeparator(nullptr) : CreateButton(id, nullptr);
    if (!button) return;
    // The remembered row width grows with the button, so that the bar does not wrap merely because
    // one was added. It is read before the button is moved into the list.
    m_nMRUWidth += button->m_cx;
    m_buttons.insert(m_buttons.begin() + index, std::move(button));
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
    // The selected and hot buttons move one place up if the new one lands at or before them. With
    // the selection at 2, inserting at 1 makes it 3, still the same button.
    if (HoldsSelection() && m_nCurrent >= index) {
        ++m_nCurrent;
        Invalidate(FALSE);
    }
    if (IsCoolLook() && m_nHot >= index) ++m_nHot;
    UpdateButton(index);
    // Callers adding several buttons pass TRUE for all but the last, which spares a frame layout
    // for each one.
    if (noUpdate) return;
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    Invalidate(TRUE);
}

BOOL TkCustomToolBar::IsUserBar() const {
    // The menu bar has the last id of the range, and an empty menu bar stays.
    const UINT id = GetDlgCtrlID();
    return id >= kFirstUserBarId && id < kMenuBarId;
}

// Removes a button together with a separator it would leave at an edge or next to another one.
// Returns TRUE if buttons remain, so FALSE means a bad index, an emptied bar, or a user bar whose
// window has just been destroyed.
BOOL TkCustomToolBar::RemoveButton(int index, BOOL noUpdate) {
    if (index < 0 || index >= GetButtonCount()) return FALSE;
    // Original positions of what goes: the button, then at most one separator.
    std::vector<int> removed{index};
    m_buttons.erase(m_buttons.begin() + index);
    const int count = GetButtonCount();
    auto isSeparator = [this](int i) { return m_buttons[std::size_t(i)]->IsSeparator(); };
    if (index == 0) {
        if (count > 0 && isSeparator(0)) {
            m_buttons.erase(m_buttons.begin());
            removed.push_back(1);
        }
    } else if (count > 0 && isSeparator(count - 1)) {
        m_buttons.pop_back();
        removed.push_back(count);
    } else if (index < count && isSeparator(index - 1) && isSeparator(index)) {
        m_buttons.erase(m_buttons.begin() + index);
        removed.push_back(index + 1);
    }
    // Carries an old index over to the shrunken list. With 2 and 3 removed, an index of 4 drops by
    // two to 2; an index that was itself removed becomes -1, and the result TRUE says so.
    auto follow = [&removed](int& at) {
        if (at < 0) return false;
        if (std::find(removed.begin(), removed.end(), at) != removed.end()) {
            at = -1;
            return true;
        }
        at -= int(std::count_if(removed.begin(), removed.end(), [at](int r) { return r < at; }));
        return false;
    };
    // HoldsSelection is tested first, because outside a selection m_nCurrent is not this bar's to
    // correct here.
    if (HoldsSelection() && follow(m_nCurrent))
        if (TkToolBarManager* manager = GetToolBarManager()) manager->SetSelectedBar(nullptr);
    if (follow(m_nHot)) StopHotTimer();
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
    if (noUpdate) return !m_buttons.empty();
    if (m_buttons.empty() && IsUserBar()) {
        // An auto-deleting bar is gone once its window is: nothing here may touch it after this.
        DestroyWindow();
        return FALSE;
    }
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout();
    Invalidate(TRUE);
    return !m_buttons.empty();
}

void TkCustomToolBar::OnImageSizeChanged(std::int32_t, std::int32_t) {
    // A width left over from larger images must not survive. DoPaint uses the greater of this and
    // the standard button width for its work bitmaps.
    m_nWidestButton = 0;
    for (auto& button : m_buttons)
        button->CalcButtonSize();
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
}

BOOL TkCustomToolBar::LoadButtonsFromResource(UINT toolBar) {
    std::vector<std::uint32_t> items;
    // The images have to be in the store first, because CreateButton looks up each button's image
    // index as SetButtons runs. If either reading step fails, the present buttons stay.
    if (!m_pBmpMgr || !m_pBmpMgr->AddImages(toolBar, 0, TRUE)) return FALSE;
    if (!TkBmpMgr::ReadToolBarItems(toolBar, items)) return FALSE;
    std::vector<UINT> ids(items.begin(), items.end());
    return SetButtons(ids.data(), int(ids.size()));
}

BOOL TkCustomToolBar::LoadMenuButtons(UINT menuId) {
    constexpr UINT kMenuButtonIdBit = 0x80000000;
    std::vector<TkMenuTopItem> items;
    // The menu is read before anything is removed, so a missing or unreadable menu leaves the bar
    // as it was.
    if (!ReadTopLevelMenuItems(FindResource(RT_MENU, menuId), items)) return FALSE;
    RemoveAllButtons();
    ClearSelection(FALSE);
    for (std::size_t index = 0; index < items.size(); ++index) {
        // Top-level items that are plain commands get no button, but they still count in the
        // position. If items 0 and 2 are popups and 1 is a command, the two buttons carry
        // positions 0 and 2.
        if (!items[index].popup) continue;
        const std::uintptr_t data[] = {menuId, index,
                                       reinterpret_cast<std::uintptr_t>(items[index].text.c_str()), 0};
        auto button = std::make_unique<TkTBMenuBtn>();
        button->SetStyleWord(kMenuButtonStyle);
        // The high bit keeps these ids apart from ordinary command ids, since a bare position such
        // as 2 could clash with one. Position 2 becomes 0x80000002.
        button->m_nID = UINT(index) | kMenuButtonIdBit;
        button->InitButton(this, data);
        button->SetBarMode(m_dwOrientation);
        m_buttons.push_back(std::move(button));
    }
    return TRUE;
}

BOOL TkCustomToolBar::LoadButtonsWithImages(UINT bitmap, const UINT* ids, int count) {
    std::vector<std::uint32_t> imageIds;
    // Separators have no picture in the strip, so their zeros are left out and the images pair up
    // with the real commands: ids 10, 0, 11 give the image list 10, 11. Here ids must hold count
    // entries.
    for (int i = 0; i < count; ++i)
        if (ids[i]) imageIds.push_back(ids[i]);
    if (m_pBmpMgr) m_pBmpMgr->AddImageSet(bitmap, 0, imageIds.data(), std::int32_t(imageIds.size()), TRUE);
    return SetButtons(ids, count);
}

// Command state.

void TkCustomToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    for (int i = 0; i < GetButtonCount(); ++i) {
        const TkStdBtn* button = m_buttons[std::size_t(i)].get();
        if (button->IsSeparator()) continue;
        TkCustomToolCmdUI state(this, i);
        // A button flagged TKBS_KEEPENABLED is not greyed when no handler exists for its command;
        // a handler that does exist can still disable it.
        state.DoUpdate(target, (button->GetStyleWord() & TKBS_KEEPENABLED) ? FALSE : disableIfNoHandler);
    }
}

// Refreshes one button outside the idle round, before a press or release and after an insertion,
// so that the action rests on the handlers' current answer. Separators and a bar without window
// are passed over.
void TkCustomToolBar::UpdateButton(int index) {
    const TkStdBtn* button = GetButtonAt(index);
    if (!button || button->IsSeparator() || !m_hWnd) return;
    // The owner is asked if it is a frame known to the class library, otherwise the frame the bar
    // sits in. With neither, the state stays as it is.
    CFrameWnd* target = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(m_hWndOwner));
    if (!target) target = GetParentFrame();
    if (!target) return;
    TkCustomToolCmdUI state(this, index);
    state.DoUpdate(target, (button->GetStyleWord() & TKBS_KEEPENABLED) ? FALSE : TRUE);
}

void TkCustomToolBar::SetStateForCommand(UINT id, DWORD set, DWORD clear, BOOL allBars) {
    TkToolBarManager* manager = GetToolBarManager();
    // The manager reaches this bar along with its others, so the loop below is not run as well.
    if (allBars && manager) {
        manager->BroadcastButtonState(id, set, clear);
        return;
    }
    // A bar without manager still shows the change on its own buttons.
    for (auto& button : m_buttons)
        if (button->m_nID == id) button->ModifyState(1, set, clear);
}

void TkCustomToolBar::SetOrientation(DWORD orientation) {
    if (orientation == m_dwOrientation) return;
    m_dwOrientation = orientation;
    for (auto& button : m_buttons)
        button->SetBarMode(orientation);
}

void TkCustomToolBar::EnableCustomize(BOOL on) {
    // Both sides are reduced to bool because a BOOL may hold any non-zero value: 1 and 2 both mean
    // on and must not count as a change.
    if (bool(on) == bool(m_bCustomize)) return;
    ClearSelection(FALSE);
    m_bCustomize = on;
    if (m_hWnd) Invalidate(TRUE);
}

// Painting.

TkBtnPaintContext* TkCustomToolBar::GetPaintContext() {
    // The bar's own context is made at the first paint that finds no manager, and kept.
    // AttachManager drops it when a manager arrives, which is what lets the next line take over.
    if (m_pOwnPaint) return m_pOwnPaint.get();
    if (TkToolBarManager* manager = GetToolBarManager()) return &manager->GetPaintContext();
    m_pOwnPaint = std::make_unique<TkBtnPaintContext>();
    return m_pOwnPaint.get();
}

void TkCustomToolBar::DoPaint(HDC dc) {
    TkControlBar::DoPaint(dc);
    // Borders and gripper are already drawn by the base class, so an empty bar still looks like a
    // bar.
    if (m_buttons.empty()) return;
    TkBtnPaintContext* context = GetPaintContext();
    // The work bitmaps must be wide enough for the widest button. If they cannot be made, the
    // buttons are skipped for this paint and there is nothing to release.
    if (!context->PrepareWorkBitmaps(dc, std::max(m_nWidestButton, GetButtonWidth()), this)) return;
    for (auto& button : m_buttons)
        if (!(button->GetStyleWord() & TKBS_HIDDEN)) button->PaintButton(dc, *context);
    context->ReleaseWorkBitmaps();
}

void TkCustomToolBar::DrawBorders(HDC dc, RECT& rect) {
    if (!(m_dwStyle & CBRS_BORDER_ANY)) return;
    if (m_dwExStyle & CBX_FLATBORDERS) {
        const TkSysMetrics& m = tkSysMetrics;
        const COLORREF topLeft = (m_dwStyle & CBRS_BORDER_3D) ? m.m_crButtonHighlight : m.m_crButtonShadow;
        const std::int32_t w = rect.Width(), h = rect.Height();
        if (m_dwStyle & CBRS_BORDER_LEFT) FillSolid(dc, rect.left, rect.top, 1, h, topLeft);
        if (m_dwStyle & CBRS_BORDER_TOP) FillSolid(dc, rect.left, rect.top, w, 1, topLeft);
        if (m_dwStyle & CBRS_BORDER_RIGHT) FillSolid(dc, rect.right - 1, rect.top, 1, h, m.m_crButtonShadow);
        if (m_dwStyle & CBRS_BORDER_BOTTOM)
            FillSolid(dc, rect.left, rect.bottom - 1, w, 1, m.m_crButtonShadow);
        // A bar without a dock context gets a two-pixel groove across its top, dark then light.
        // This comes last because it paints over the top border drawn above.
        if (!m_pDockContext) {
            FillSolid(dc, rect.left, rect.top, w, 1, m.m_crButtonShadow);
            FillSolid(dc, rect.left, rect.top + 1, w, 1, m.m_crButtonHighlight);
        }
    } else {
        // The rectangle is the caller's, so the pixel taken off the right and bottom also counts
        // for whatever is drawn after this call.
        rect.right -= 1;
        rect.bottom -= 1;
    }
    TkControlBar::DrawBorders(dc, rect);
}

void TkCustomToolBar::AdjustForGripper(RECT& rect, BOOL horz) {
    TkControlBar::AdjustForGripper(rect, horz);
    // Bars with a hide button keep two more pixels free behind the gripper, along the direction
    // the bar runs.
    if (m_dwExStyle & CBX_HIDEBUTTON) {
        if (horz)
            rect.left += 2;
        else
            rect.top += 2;
    }
}

// Mouse.

void TkCustomToolBar::PressAt(POINT p) {
    const int index = ButtonFromPoint(p.x, p.y, nullptr);
    TkStdBtn* button = GetButtonAt(index);
    const bool alt = GetKeyState(VK_MENU) < 0;
    if (!button || IsCommandInProgress() || ((button->GetStyleWord() & TKBS_DISABLED) && !alt)) {
        TkControlBar::OnLButtonDown(0, MAKELPARAM(p.x, p.y));
        return;
    }
    if (alt && GetToolBarManager()) {
        AltDrag(index, p);
        return;
    }
    // The handlers are asked right before the press, so OnPress works with the current state and
    // not that of the last idle round.
    UpdateButton(index);
    // A button may refuse the press; then m_nCurrent and the capture stay untouched, and the later
    // button-up goes to the base class.
    if (!button->OnPress(p.x, p.y)) return;
    m_nCurrent = index;
    RedrawButtonNow(index);
    // With the capture, moves and the release reach this bar even when the mouse has left it, so
    // the press always has a chance to end properly.
    SetCapture(m_hWnd);
    ::vq::SendMessage(GetNotifyWindow(), WM_SETMESSAGESTRING, button->m_nID, 0);
}

LRESULT TkCustomToolBar::OnLButtonDownMsg(WPARAM wParam, LPARAM lParam) {
    const POINT p = PointOf(lParam);
    if (!m_bCustomize) {
        PressAt(p);
        return 0;
    }
    const int index = ButtonFromPoint(p.x, p.y, nullptr);
    TkStdBtn* button = GetButtonAt(index);
    if (!button || !button->CanDrag()) return TkControlBar::OnLButtonDown(wParam, lParam);
    // The drag may destroy this bar: nothing after it may touch a member.
    DragButton(index, p.x, p.y);
    return 0;
}

LRESULT TkCustomToolBar::OnLButtonDblClkMsg(WPARAM wParam, LPARAM lParam) {
    const POINT p = PointOf(lParam);
    if (m_bCustomize || ButtonFromPoint(p.x, p.y, nullptr) < 0)
        return TkControlBar::OnLButtonDblClk(wParam, lParam);
    // The second click of a quick pair arrives as a double click. Treating it as a press keeps
    // fast clicking from losing every other click.
    PressAt(p);
    return 0;
}

LRESULT TkCustomToolBar::OnMouseMoveMsg(WPARAM, LPARAM lParam) {
    const POINT p = PointOf(lParam);
    if (TkStdBtn* button = GetButtonAt(m_nCurrent); button && !m_bCustomize) {
        const DWORD before = button->GetStyleWord();
        if (GetCapture() == m_hWnd) {
            button->OnTrack(p.x, p.y);
        } else {
            // The capture has gone elsewhere, so no button-up will follow for this press. It is
            // cancelled here and the status text put back.
            button->CancelPress();
            m_nCurrent = -1;
            ::vq::SendMessage(GetNotifyWindow(), WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
        }
        // The index is looked up from the pointer because m_nCurrent may just have been set to -1.
        // Comparing the style words limits the redraw to moves that changed the look.
        if (button->GetStyleWord() != before) RedrawButtonNow(IndexOfButton(button));
        return 0;
    }
    UpdateHotButton(FALSE);
    return Default();
}

LRESULT TkCustomToolBar::OnLButtonUpMsg(WPARAM wParam, LPARAM lParam) {
    TkStdBtn* button = GetButtonAt(m_nCurrent);
    if (!button || m_bCustomize) return TkControlBar::OnLButtonUp(wParam, lParam);
    const POINT p = PointOf(lParam);
    // The index is kept in a local so the redraw after the release still names the right button.
    const int index = m_nCurrent;
    if (GetCapture() == m_hWnd) ReleaseCapture();
    UpdateButton(index);
    const UINT command = button->OnRelease(p.x, p.y);
    HWND target = GetNotifyWindow();
    ::vq::SendMessage(target, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    UpdateButton(index);
    RedrawButtonNow(index);
    m_nCurrent = -1;
    // A result of 0 means there is nothing to run, for instance when the button reports no command
    // for this release.
    if (command) {
        SetCommandInProgress(TRUE);
        ::vq::PostMessage(target, WM_COMMAND, command, 0);
        SetCommandInProgress(FALSE);
    }
    return 0;
}

LRESULT TkCustomToolBar::OnCancelModeMsg(WPARAM, LPARAM) {
    if (m_bMenuMode) EndMenuMode();
    // While customising or Alt dragging, m_nCurrent is the selected button and not a press, so it
    // must survive the cancel.
    if (!m_bCustomize && !IsAltDragging() && m_nCurrent >= 0) {
        if (GetCapture() == m_hWnd) ReleaseCapture();
        if (TkStdBtn* button = GetButtonAt(m_nCurrent)) button->CancelPress();
        RedrawButtonNow(m_nCurrent);
        m_nCurrent = -1;
    }
    return Default();
}

LRESULT TkCustomToolBar::OnMouseActivateMsg(WPARAM, LPARAM) {
    // Clicking a docked bar while customising must not activate its frame, but the click itself
    // still arrives. A floating bar keeps the normal behaviour.
    if (m_bCustomize && !IsFloating()) return MA_NOACTIVATE;
    return Default();
}

// Hot tracking.

void TkCustomToolBar::StopHotTimer() {
    if (m_bHotTimer && m_hWnd) KillTimer(m_hWnd, kHotTimerId);
    m_bHotTimer = FALSE;
}

// Works out which button should be highlighted and moves TKBS_HOT to it. Called on mouse moves, by
// the timer and when a menu opens or closes. It does nothing during a press, a command or an Alt
// drag, or while the application is inactive.
void TkCustomToolBar::UpdateHotButton(BOOL updateNow) {
    if (!IsCoolLook() || !m_hWnd || !GetActiveWindow() || IsCommandInProgress() || IsAltDragging() ||
        m_nCurrent >= 0)
        return;
    if (m_nMenuSel >= 0 && m_nMenuSel == m_nHot) return;
    // An open menu's button outranks the cursor, so the highlight stays on it while the mouse is
    // down in the menu.
    int target = m_nMenuSel;
    if (target < 0) {
        POINT cursor;
        GetCursorPos(&cursor);
        // The window under the cursor is checked first, so a bar covered by another window does
        // not light up.
        if (WindowFromPoint(cursor) == m_hWnd) {
            ScreenToClient(m_hWnd, &cursor);
            target = ButtonFromPoint(cursor.x, cursor.y, nullptr);
        }
    }
    // Separators and disabled buttons count as no button: passing over one removes the highlight.
    if (const TkStdBtn* button = GetButtonAt(target);
        button && (button->IsSeparator() || (button->GetStyleWord() & TKBS_DISABLED)))
        target = -1;
    TkStdBtn* hot = GetButtonAt(m_nHot);
    if (target < 0) {
        if (hot) {
            hot->SetStyleWord(hot->GetStyleWord() & ~DWORD(TKBS_HOT));
            InvalidateButton(m_nHot);
        }
        m_nHot = -1;
        StopHotTimer();
        return;
    }
    // Still on the same button: returning here avoids a repaint at every timer tick.
    if (target == m_nHot) return;
    if (hot) {
        hot->SetStyleWord(hot->GetStyleWord() & ~DWORD(TKBS_HOT));
        InvalidateButton(m_nHot);
    }
    // Windows sends no move message once the mouse is outside the bar, so the timer polls ten
    // times a second to notice the departure. It runs only while a button is hot; a failed start
    // is tried again when the highlight next changes.
    if (!m_bHotTimer) m_bHotTimer = SetTimer(m_hWnd, kHotTimerId, 100, nullptr) != 0;
    m_nHot = target;
    TkStdBtn* button = GetButtonAt(target);
    button->SetStyleWord(button->GetStyleWord() | TKBS_HOT);
    InvalidateButton(target);
    if (updateNow) UpdateWindow(m_hWnd);
}

LRESULT TkCustomToolBar::OnTimerMsg(WPARAM wParam, LPARAM) {
    if (wParam != kHotTimerId) return Default();
    UpdateHotButton(TRUE);
    return 0;
}

// Tool tips.

std::intptr_t TkCustomToolBar::OnToolHitTest(POINT point, ToolHit* hit) const {
    // The base class may have child controls with tips of their own; -1 means it found none and
    // the buttons are asked.
    if (const std::intptr_t own = TkControlBar::OnToolHitTest(point, hit); own != -1) return own;
    // Tips switched off show none for the buttons either.
    if (!(m_dwStyle & CBRS_TOOLTIPS)) return -1;
    RECT r;
    const int index = ButtonFromPoint(point.x, point.y, &r);
    TkStdBtn* button = GetButtonAt(index);
    if (!button) return -1;
    return std::intptr_t(button->GetToolInfo(point.x, point.y, hit ? &hit->info : nullptr));
}

// Menu mode.

void TkCustomToolBar::BeginMenuMode(int index) {
    if (TkStdBtn* previous = GetButtonAt(m_nMenuSel)) {
        previous->SetStyleWord(previous->GetStyleWord() & ~DWORD(TKBS_HOT));
        InvalidateButton(m_nMenuSel);
    }
    m_nMenuSel = index;
    TkStdBtn* button = GetButtonAt(index);
    if (!button) {
        m_nMenuSel = -1;
        return;
    }
    m_bMenuMode = TRUE;
    button->SetStyleWord(button->GetStyleWord() | TKBS_HOT);
    InvalidateButton(index);
    SendNotify(TKN_MENUMODEBEGIN, nullptr, 0, 0);
    ::vq::SendMessage(GetNotifyWindow(), WM_SETMESSAGESTRING, 0, 0);
}

LRESULT TkCustomToolBar::EndMenuMode() {
    // Cleared before the notification: the owner's code runs inside SendNotify, and a
    // WM_CANCELMODE from there would otherwise end the mode a second time.
    m_bMenuMode = FALSE;
    const LRESULT result = SendNotify(TKN_MENUMODEEND, nullptr, 0, 0);
    if (TkStdBtn* button = GetButtonAt(m_nMenuSel)) {
        button->SetStyleWord(button->GetStyleWord() & ~DWORD(TKBS_HOT));
        InvalidateButton(m_nMenuSel);
    }
    // The highlight was just taken off this button. If m_nHot still named it, UpdateHotButton
    // would see no change and leave it unlit with the mouse over it.
    if (m_nHot == m_nMenuSel) m_nHot = -1;
    m_nMenuSel = -1;
    ::vq::SendMessage(GetNotifyWindow(), WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    return result;
}

int TkCustomToolBar::BeginMenuModeAtPoint(POINT client) {
    const int index = ButtonFromPoint(client.x, client.y, nullptr);
    BeginMenuMode(index);
    return index;
}

namespace {

// Hidden buttons never qualify. With popupOnly the system menu button is left out, which is what
// sets GetFirstPopupButton apart from GetFirstMenuButton.
bool IsMenuKind(const TkStdBtn* button, bool popupOnly) {
    if (!button || (button->GetStyleWord() & TKBS_HIDDEN)) return false;
    return button->m_nKind == TKBK_MENU || (!popupOnly && button->m_nKind == TKBK_SYSMENU);
}

} // namespace

void TkCustomToolBar::PressMenuButton(int index) {
    if (m_bMenuMode) EndMenuMode();
    TkStdBtn* button = GetButtonAt(index);
    if (!button || (button->m_nKind != TKBK_MENU && button->m_nKind != TKBK_SYSMENU)) return;
    // The button whose menu was active is released first, so two buttons do not look pressed while
    // the menu moves across.
    if (TkStdBtn* previous = GetButtonAt(m_nMenuSel); previous && previous != button) previous->CancelPress();
    // The button's own corner serves as the point, so the press hits it wherever the mouse is.
    // This also serves the keyboard.
    button->OnPress(button->m_x, button->m_y);
}

LRESULT TkCustomToolBar::OpenButtonMenu(TkStdBtn* button, UINT menuId, std::int32_t itemIndex) {
    // Set before the highlight is updated, because UpdateHotButton takes the menu's button from
    // here. The owner then learns which menu to open from the notification.
    m_nMenuSel = IndexOfButton(button);
    UpdateHotButton(FALSE);
    return SendNotify(TKN_DROPMENU, button, LPARAM(menuId), LPARAM(itemIndex));
}

void TkCustomToolBar::CancelMenuButton() {
    if (TkStdBtn* button = GetButtonAt(m_nMenuSel)) button->CancelPress();
    m_nMenuSel = -1;
    UpdateHotButton(FALSE);
}

// Handles mouse messages seen while a button's menu is open; TRUE means the message is used up.
// Moving onto another menu button opens that one's menu, and moving onto an ordinary button or
// clicking the open one sends TKN_DROPNOMENU.
BOOL TkCustomToolBar::FilterMenuModeMessage(const MSG& msg) {
    TkStdBtn* selected = GetButtonAt(m_nMenuSel);
    if (!selected) return FALSE;
    POINT p = PointOf(msg.lParam);
    // The point in the message is in screen coordinates here, unlike the one in an ordinary mouse
    // message to a window.
    ScreenToClient(m_hWnd, &p);
    const int index = ButtonFromPoint(p.x, p.y, nullptr);
    TkStdBtn* button = GetButtonAt(index);
    if (msg.message == WM_MOUSEMOVE) {
        if (button && button != selected) {
            if (button->m_nKind == TKBK_MENU || button->m_nKind == TKBK_SYSMENU)
                PressMenuButton(index);
            else
                SendNotify(TKN_DROPNOMENU, selected, 0, 0);
        }
        // Moves are used up even if nothing changed, as long as a button is selected.
        return TRUE;
    }
    if (msg.message == WM_LBUTTONDOWN && button == selected) {
        SendNotify(TKN_DROPNOMENU, selected, 0, 0);
        return TRUE;
    }
    return FALSE;
}

int TkCustomToolBar::GetFirstMenuButton() const {
    for (int i = 0; i < GetButtonCount(); ++i)
        if (IsMenuKind(GetButtonAt(i), false)) return i;
    return -1;
}

int TkCustomToolBar::GetLastMenuButton() const {
    for (int i = GetButtonCount() - 1; i >= 0; --i)
        if (IsMenuKind(GetButtonAt(i), false)) return i;
    return -1;
}

int TkCustomToolBar::GetFirstPopupButton() const {
    for (int i = 0; i < GetButtonCount(); ++i)
        if (IsMenuKind(GetButtonAt(i), true)) return i;
    return -1;
}

// Without a selection the search starts at the end the direction comes from. It skips other kinds
// of button and does not wrap: with menus at 0 and 2, forward from 0 gives 2 and from 2 gives -1,
// so wrapping is up to the caller.
int TkCustomToolBar::GetNextMenuButton(BOOL forward) const {
    if (m_nMenuSel < 0) return forward ? GetFirstMenuButton() : GetLastMenuButton();
    for (int i = m_nMenuSel + (forward ? 1 : -1); i >= 0 && i < GetButtonCount(); i += forward ? 1 : -1)
        if (IsMenuKind(GetButtonAt(i), false)) return i;
    return -1;
}

// Window life.

LRESULT TkCustomToolBar::OnShowWindowMsg(WPARAM wParam, LPARAM) {
    NotifyManager(wParam ? 0 : 1);
    return Default();
}

LRESULT TkCustomToolBar::OnWindowPosChangingMsg(WPARAM, LPARAM) {
    // The class library's handler must not reserve room for the borders the bar draws itself.
    const DWORD style = m_dwStyle;
    m_dwStyle &= ~DWORD(CBRS_BORDER_ANY);
    const LRESULT result = Default();
    // Put back at once, since DrawBorders and later layouts read the real border bits.
    m_dwStyle = style;
    return result;
}

LRESULT TkCustomToolBar::OnWindowPosChangedMsg(WPARAM, LPARAM lParam) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (pos->flags & SWP_SHOWWINDOW) NotifyManager(0);
    if (pos->flags & SWP_HIDEWINDOW) NotifyManager(1);
    // A dynamic bar can wrap its buttons differently at a new size, so the whole bar is repainted
    // and not just the newly exposed strip.
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && !(pos->flags & SWP_NOSIZE)) Invalidate(TRUE);
    return Default();
}

LRESULT TkCustomToolBar::OnDestroyMsg(WPARAM wParam, LPARAM lParam) {
    // Selection, timer and notification come before the base handler, while the window and its
    // control id still exist.
    ClearSelection(FALSE);
    StopHotTimer();
    NotifyManager(3);
    return OnDestroyBar(wParam, lParam);
}

void TkCustomToolBar::DelayShow(BOOL show) {
    TkToolBarManager* manager = GetToolBarManager();
    // While customising, a floating bar the user hides goes at once, not at a layout that the
    // modal customisation dialog holds back.
    if (!show && manager && manager->IsFrameLocked() && IsFloating() && m_hWnd && IsWindowVisible(m_hWnd)) {
        // The two pending states exclude each other, so the show is dropped as the hide is noted.
        // The message is posted so that the hide happens after the present call has finished.
        m_nStateFlags = (m_nStateFlags & ~UINT(delayShow)) | delayHide;
        PostMessage(WM_NODELAYHIDE);
        return;
    }
    CControlBar::DelayShow(show);
}

LRESULT TkCustomToolBar::OnNoDelayHide(WPARAM, LPARAM) {
    // Checked again because things may have changed since the message was posted. If so, the
    // pending flag stays.
    if (m_bCustomize && IsFloating()) {
        m_nStateFlags &= ~UINT(delayHide);
        if (CFrameWnd* frame = GetDockingFrame()) frame->ShowControlBar(this, FALSE, FALSE);
    }
    return 0;
}

void TkCustomToolBar::OnBarStyleChange(DWORD, DWORD newStyle) {
    for (auto& button : m_buttons)
        button->OnBarStyleChanged(newStyle);
}

LRESULT TkCustomToolBar::OnAddButtons(WPARAM wParam, LPARAM lParam) {
    const auto* records = reinterpret_cast<const TBBUTTON*>(lParam);
    const int count = int(wParam);
    for (int i = 0; records && i < count; ++i) {
        const TBBUTTON& record = records[i];
        const int at = GetButtonCount();
        // Records are appended in order, with command 0 giving a separator. Only the last
        // insertion updates the layout: of three records the first two pass TRUE for noUpdate.
        InsertButton(at, UINT(record.idCommand), record.idCommand == 0, i + 1 < count ? TRUE : FALSE);
        if (TkStdBtn* button = GetButtonAt(at)) {
            // The record's enabled bit would read as the word's disabled bit: enabling is the
            // command handlers' business, so it is left out.
            const DWORD state = DWORD(record.fsState & ~TBSTATE_ENABLED) << 16;
            button->SetStyleWord(button->GetStyleWord() | state | record.fsStyle);
        }
    }
    return TRUE;
}

LRESULT TkCustomToolBar::OnDeleteButton(WPARAM wParam, LPARAM) {
    RemoveButton(int(wParam), FALSE);
    return TRUE;
}

void TkCustomToolBar::FitToParent(SizeParentParams*) {
    // A bar with a dock context is sized by docking, so only bars without one are stretched here.
    if (m_pDockContext) return;
    // A bar in a dialog has no dock bar to size it: it spans its parent.
    HWND parent = ::vq::GetParent(m_hWnd);
    if (!parent) return;
    RECT client;
    GetClientRect(parent, &client);
    RECT window;
    GetWindowRect(m_hWnd, &window);
    POINT topLeft{window.left, window.top};
    ScreenToClient(parent, &topLeft);
    // An alignment or border at the left or right marks a vertical bar. It keeps its x and width
    // and takes the parent's full height; otherwise it keeps its y and height and takes the full
    // width.
    const bool vertical =
        (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT)) != 0;
    if (vertical)
        SetWindowPos(m_hWnd, 0, topLeft.x, 0, window.Width(), client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    else
        SetWindowPos(m_hWnd, 0, 0, topLeft.y, client.Width(), window.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TkCustomToolBar::OnSizeParentMsg(WPARAM wParam, LPARAM lParam) {
    // Stretched first, so that the base handler then works with the new size.
    FitToParent(reinterpret_cast<SizeParentParams*>(lParam));
    return OnSizeParentMessage(wParam, lParam);
}

LRESULT TkCustomToolBar::OnSysColorChangeMsg(WPARAM, LPARAM) {
    const LRESULT result = Default();
    // The colours are read again before the brushes and images are rebuilt, since those have to
    // match the new scheme.
    tkSysMetrics.UpdateSysColors();
    if (m_pOwnPaint) m_pOwnPaint->RecreateDitherBrush();
    if (TkToolBarManager* manager = GetToolBarManager()) manager->GetPaintContext().RecreateDitherBrush();
    if (m_pBmpMgr) m_pBmpMgr->RefreshAll(TRUE);
    if (m_hWnd) Invalidate(TRUE);
    return result;
}

void TkCustomizeToolBar::SetGroupWidth(const RECT& rect) {
    // The width is stored first because the layout call, given -1 for its length, is told by
    // LM_MRUWIDTH to use it. LM_COMMIT makes the resulting button positions take effect.
    m_nMRUWidth = rect.Width();
    CalcLayout(-1, LM_COMMIT | LM_MRUWIDTH | LM_HORZ);
}

} // namespace vq
