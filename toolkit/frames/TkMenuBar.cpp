/*
 * Builds a menu bar out of tool bar buttons, one for each top-level item of the loaded menus, and
 * shows one menu's buttons at a time through a bit mask. BuildMenuTable turns menu resources into
 * records, CreateButton turns records into buttons, and ApplyMask hides those whose bit is not in
 * m_dwMenuMask; SwitchMenu only changes that mask and lays out again. The MDI variant adds two
 * buttons for a maximised child, which it moves out of the button array before the array is
 * emptied or saved and puts back afterwards.
 */
#include "toolkit/frames/TkMenuBar.h"

#include "platform/classlib/MDIFrameWnd.h"
#include "platform/classlib/MiniDockFrameWnd.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/FrameControl.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Icon.h"
#include "platform/gui/NonClientMetrics.h"
#include "platform/res/Resources.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkCustomToolBarInfoEx.h"
#include "toolkit/frames/TkDrawing.h"
#include "toolkit/frames/TkFrameWnd.h"
#include "toolkit/frames/TkMenuTemplate.h"
#include "toolkit/frames/TkToolBarManager.h"

#include <algorithm>
#include <cwctype>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TkMenuBar, TkCustomToolBar)
VQ_IMPLEMENT_RUNTIME_CLASS(TkMDIMenuBar, TkMenuBar)

VQ_BEGIN_MESSAGE_MAP(TkMenuBar, TkCustomToolBar)
VQ_ON_MESSAGE(WM_SETTINGCHANGE, OnSettingChange)
VQ_ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
VQ_ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
VQ_ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
VQ_END_MESSAGE_MAP()

namespace {

// A mask has room for this many menus.
constexpr int kMaxMenus = 32;
// The extended toolkit style bit for dark border lines.
constexpr DWORD kDarkLines = CBX_DARKLINES;

// The caller owns the font and must delete it; null means the system metrics could not be read.
HFONT CreateSystemMenuFont() {
    NONCLIENTMETRICS metrics;
    if (!SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirect(metrics.lfMenuFont);
}

// The code point after the first single "&" of a UTF-8 text, lower-cased; 0 when there is none.
char32_t MnemonicCodePoint(const std::string& text) {
    // Stopping one short of the end means a trailing "&" marks nothing. A doubled "&&" is a
    // literal ampersand and is skipped as a pair: "A && &B" gives 'b'.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i + 1;
        const std::size_t left = text.size() - i - 1;
        char32_t cp = p[0];
        std::size_t length = 1;
        // The lead byte tells the length of the sequence, and left keeps the reads inside the
        // text. For the bytes C3 84 the third branch gives 03 << 6 | 04 = C4. A sequence cut short
        // falls through to a shorter form or to its lead byte alone.
        if (p[0] >= 0xF0 && left >= 4)
            cp = char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 |
                 char32_t(p[3] & 0x3F),
            length = 4;
        else if (p[0] >= 0xE0 && left >= 3)
            cp = char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F), length = 3;
        else if (p[0] >= 0xC0 && left >= 2)
            cp = char32_t(p[0] & 0x1F) << 6 | char32_t(p[1] & 0x3F), length = 2;
        (void)length;
        return char32_t(std::towlower(wint_t(cp)));
    }
    return 0;
}

// The MDI frame the bar belongs to, docked or floating.
CMDIFrameWnd* OwningMDIFrame(const CControlBar* bar) {
    return bar && bar->m_hWnd ? dynamic_cast<CMDIFrameWnd*>(bar->GetDockingFrame()) : nullptr;
}

} // namespace

TkMenuBar::TkMenuBar() : m_hMenuFont(CreateSystemMenuFont()) {}

TkMenuBar::~TkMenuBar() {
    // The window goes while the font its buttons measure with still exists.
    DestroyWindow();
    if (m_hMenuFont) DeleteObject(m_hMenuFont);
}

BOOL TkMenuBar::ReadTopLevelItems(std::span<const unsigned char> bytes, std::vector<std::string>& texts) {
    texts.clear();
    std::vector<TkMenuTopItem> items;
    if (!ReadTopLevelMenuItems(bytes, items)) return FALSE;
    for (TkMenuTopItem& item : items)
        texts.push_back(std::move(item.text));
    return TRUE;
}

// Button ids run on across all menus while the bit changes per menu. With two menus of 3 and 2
// items, ids 0 to 2 carry bit 1 and ids 3 and 4 carry bit 2. The menu map is emptied even when the
// build then fails.
BOOL TkMenuBar::BuildMenuTable(const std::vector<UINT>& menuIds, std::vector<TkBtnMapEntry>& table,
                               std::deque<std::string>& texts) {
    table.clear();
    texts.clear();
    m_mapMenus.clear();
    std::vector<std::pair<UINT, std::vector<std::string>>> menus;
    for (UINT id : menuIds) {
        // Each menu needs its own bit in a 32-bit mask, so only menus that gave items count
        // towards the limit.
        if (int(menus.size()) == kMaxMenus) break;
        std::vector<std::string> items;
        if (ReadTopLevelItems(FindResource(RT_MENU, id), items) && !items.empty())
            menus.emplace_back(id, std::move(items));
    }
    if (menus.empty()) return FALSE;
    DWORD bit = 1;
    std::uintptr_t buttonId = 0;
    for (auto& [id, items] : menus) {
        for (std::size_t index = 0; index < items.size(); ++index) {
            texts.push_back(std::move(items[index]));
            TkBtnMapEntry record;
            record.m_pClass = &TkTBMenuBtn::kClass;
            record.m_nID = UINT(buttonId++);
            record.m_dwStyle = kMenuButtonStyle;
            record.m_data[0] = id;
            record.m_data[1] = index;
            // The record keeps a bare pointer into the deque. Adding at the end of a deque leaves
            // its earlier elements where they are; a vector could move them and break the pointers
            // already stored.
            record.m_data[2] = reinterpret_cast<std::uintptr_t>(texts.back().c_str());
            record.m_data[3] = bit;
            table.push_back(record);
        }
        m_mapMenus[id] = bit;
        bit <<= 1;
    }
    // The closing record has no class, and that is what the loops over a table stop at or skip.
    table.push_back(TkBtnMapEntry{});
    return TRUE;
}

BOOL TkMenuBar::SetMenus(const std::vector<UINT>& menuIds) {
    std::vector<TkBtnMapEntry> table;
    const BOOL built = BuildMenuTable(menuIds, table, m_arrTexts);
    // Taken over even after a failed build, when it is empty, so that no old record is left
    // pointing at the texts just cleared.
    m_ownTable = std::move(table);
    if (!built) return FALSE;
    std::vector<UINT> ids;
    for (const TkBtnMapEntry& record : m_ownTable)
        if (record.m_pClass) ids.push_back(record.m_nID);
    SetButtons(ids.data(), int(ids.size()));
    return TRUE;
}

// A manager's table takes precedence, and m_ownTable is then not consulted. Null means the bar has
// no records at all.
const TkBtnMapEntry* TkMenuBar::MenuTable() const {
    if (TkToolBarManager* manager = GetToolBarManager()) return manager->GetMenuButtonMap();
    return m_ownTable.empty() ? nullptr : m_ownTable.data();
}

// Looks the id up in the table and lets the ordinary tool bar make the button when it is not
// there, so a menu bar can hold other commands too.
std::unique_ptr<TkStdBtn> TkMenuBar::CreateButton(UINT id, TkCustomToolBar* owner) {
    const TkBtnMapEntry* entry = nullptr;
    for (const TkBtnMapEntry* e = MenuTable(); e && e->m_pClass && !entry; ++e)
        if (e->m_nID == id) entry = e;
    if (!entry) return TkCustomToolBar::CreateButton(id, owner);
    std::unique_ptr<TkStdBtn> button = TkStdBtn::CreateButtonOfClass(*entry->m_pClass);
    if (!button) return nullptr;
    button->SetStyleWord(entry->m_dwStyle);
    button->m_nID = id;
    button->m_nImage = 0;
    // The four data words are those BuildMenuTable stored: menu id, item index, text pointer and
    // mask bit.
    button->InitButton(owner ? owner : this, entry->m_data);
    return button;
}

// Ids for which no button can be made are left out, so the bar may end up with fewer than count.
// The mask is applied last, because new buttons do not yet reflect it.
BOOL TkMenuBar::SetButtons(const UINT* ids, int count) {
    RemoveAllButtons();
    ClearSelection(FALSE);
    // Menu button ids start at 0, which a plain bar reads as a separator.
    for (int i = 0; ids && i < count; ++i)
        if (std::unique_ptr<TkStdBtn> button = CreateButton(ids[i], nullptr)) m_buttons.push_back(std::move(button));
    ApplyMask();
    return TRUE;
}

void TkMenuBar::OnSetBarInfoEx(TkControlBarInfo* info, CFrameWnd* frame) {
    const auto* record = dynamic_cast<const TkCustomToolBarInfoEx*>(info->m_pBarInfoEx.get());
    // State saved by another kind of bar is ignored and leaves the buttons as they are.
    if (!record) return;
    TkCustomToolBar::OnSetBarInfoEx(info, frame);
    // A saved 0 is the first menu button the first time it comes, a separator after that.
    const TkBtnMapEntry* table = MenuTable();
    // The repair is needed only if the table really starts with id 0.
    const bool hasZero = table && table->m_pClass && table->m_nID == 0;
    for (auto& button : m_buttons)
        if (hasZero && button->IsSeparator()) {
            if (std::unique_ptr<TkStdBtn> first = CreateButton(0, nullptr)) button = std::move(first);
            break;
        }
    ApplyMask();
}

void TkMenuBar::ApplyMask() {
    for (int i = 0; i < GetButtonCount(); ++i) {
        const auto* button = dynamic_cast<const TkTBMenuBtn*>(GetButtonAt(i));
        // The child's system-menu button also derives from TkTBMenuBtn but has another kind. This
        // test leaves its visibility to UpdateCaptionButtons.
        if (!button || button->m_nKind != TKBK_MENU) continue;
        const bool shown = (button->m_dwMenuBit & m_dwMenuMask) != 0;
        // Skips buttons already in the right state. With mask 2, a visible button with bit 1 gets
        // hidden, while a visible one with bit 2 is passed over here.
        if (shown == !(button->GetStyleWord() & TKBS_HIDDEN)) continue;
        SetButtonHidden(i, shown ? FALSE : TRUE);
    }
}

void TkMenuBar::LayOutFrame() {
    if (!m_hWnd) return;
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout(TRUE);
    Invalidate(TRUE);
}

void TkMenuBar::SetMenuMask(DWORD mask, BOOL redraw) {
    // The mask is stored and applied even without a window; only the layout and repainting need
    // one.
    m_dwMenuMask = mask;
    ApplyMask();
    if (!redraw || !m_hWnd) return;
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
    Invalidate(TRUE);
    UpdateWindow(m_hWnd);
}

BOOL TkMenuBar::SelectMenuById(UINT menuId) {
    auto it = m_mapMenus.find(menuId);
    if (it == m_mapMenus.end() && menuId == IDR_TK_CHILDFLOAT) {
        // The frames of bars floated in the main window show the main window's own menu.
        if (CWinApp* app = AfxGetApp()) {
            if (auto* main = dynamic_cast<TkMDIFrameWnd*>(app->m_pMainWnd))
                it = m_mapMenus.find(main->m_nFrameResourceId);
            else if (auto* single = dynamic_cast<TkFrameWnd*>(app->m_pMainWnd))
                it = m_mapMenus.find(single->m_nMenuId);
        }
    }
    // An unknown menu leaves both the mask and m_nMenuId as they were.
    if (it == m_mapMenus.end()) return FALSE;
    SetMenuMask(it->second, FALSE);
    // Records the id asked for, even when the main window's menu was used in its place.
    m_nMenuId = menuId;
    return TRUE;
}

void TkMenuBar::SwitchMenu(UINT menuId) {
    SelectMenuById(menuId);
    // In the middle of such a transition the layout is only requested from the frame, not carried
    // out here.
    if (auto* mdi = dynamic_cast<TkMDIFrameWnd*>(GetParentFrame()); mdi && mdi->m_bFloatInMainTransition) {
        if (m_hWnd) Invalidate(TRUE);
        mdi->DelayRecalcLayout(TRUE);
        return;
    }
    LayOutFrame();
}

// Hidden buttons are passed over, so the mnemonics of menus that are not showing do not respond.
// The character must come in lower case, because the button's own is lower-cased before the
// comparison.
int TkMenuBar::FindMnemonic(char32_t character) const {
    for (int i = 0; i < GetButtonCount(); ++i) {
        const auto* button = dynamic_cast<const TkTBMenuBtn*>(GetButtonAt(i));
        if (!button || button->m_nKind != TKBK_MENU || (button->GetStyleWord() & TKBS_HIDDEN)) continue;
        if (MnemonicCodePoint(button->m_strText) == character) return i;
    }
    return -1;
}

// Refills the bar from the manager's list or, without a manager, from its own table. SetButtons is
// virtual, so an MDI bar runs its own version here.
void TkMenuBar::ResetButtons(BOOL noLayout) {
    std::vector<UINT> ids;
    if (TkToolBarManager* manager = GetToolBarManager())
        ids = manager->GetMenuBarButtons();
    else
        for (const TkBtnMapEntry& record : m_ownTable)
            if (record.m_pClass) ids.push_back(record.m_nID);
    SetButtons(ids.data(), int(ids.size()));
    if (!noLayout) LayOutFrame();
}

BOOL TkMenuBar::CreateToolBarEx(DWORD exStyle, CWnd* parent, DWORD style, UINT id, const char* title) {
    return TkCustomToolBar::CreateToolBarEx(exStyle | kDarkLines, parent, style | CBRS_BORDER_3D, id, title);
}

void TkMenuBar::InsertButton(int index, UINT id, BOOL separator, BOOL noUpdate) {
    // The base is told not to update, so that the frame is laid out once, after the mask has
    // decided whether the new button shows.
    TkCustomToolBar::InsertButton(index, id, separator, TRUE);
    ApplyMask();
    if (noUpdate || !m_hWnd) return;
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
    Invalidate(TRUE);
}

void TkMenuBar::OnBarStyleChange(DWORD oldStyle, DWORD newStyle) {
    // Only the change from docked to floating sets the flag, not a style change while already
    // floating.
    if ((newStyle & CBRS_FLOATING) && !(oldStyle & CBRS_FLOATING)) m_bFloatFixup = TRUE;
    TkCustomToolBar::OnBarStyleChange(oldStyle, newStyle);
}

void TkMenuBar::FixUpFloatingFrame() {
    // The floating bit may come without a style-change notice (a bar floated by its frame).
    if (!m_bFloatFixup && !(m_dwStyle & CBRS_FLOATING)) return;
    auto* mini = dynamic_cast<CMiniDockFrameWnd*>(GetParentFrame());
    // The flag stays set when the parent is not a mini frame yet, so a later layout tries again.
    if (!mini) return;
    m_bFloatFixup = FALSE;
    // A floating menu bar has no close box: hiding it would leave the frame without its menu.
    if (!(mini->GetStyle() & WS_SYSMENU)) return;
    SetWindowLongPtr(mini->m_hWnd, GWL_STYLE, std::intptr_t(mini->GetStyle() & ~DWORD(WS_SYSMENU)));
    // A changed window style reaches the non-client area only once SWP_FRAMECHANGED makes the
    // frame recalculate. Size, position, order and activation stay as they are.
    SetWindowPos(mini->m_hWnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Both layout entries, this one and CalcDynamicLayout, fix the frame first. Repeated calls cost
// little, since the fix ends early once the close box is gone.
LRESULT TkMenuBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
    FixUpFloatingFrame();
    return OnSizeParentMsg(wParam, lParam);
}

SIZE TkMenuBar::CalcDynamicLayout(int length, DWORD mode) {
    FixUpFloatingFrame();
    return TkCustomToolBar::CalcDynamicLayout(length, mode);
}

void TkMenuBar::DelayShow(BOOL show) {
    // After SetHiddenForInPlace(TRUE) one hide request is swallowed and the mark cleared; the next
    // hide goes through as usual.
    if (!show && m_bInPlace) {
        m_bInPlace = FALSE;
        return;
    }
    TkCustomToolBar::DelayShow(show);
}

LRESULT TkMenuBar::OnSettingChange(WPARAM, LPARAM) {
    // The old font is deleted only once a new one exists, so a failed query leaves the bar with a
    // usable font.
    if (HFONT font = CreateSystemMenuFont()) {
        if (m_hMenuFont) DeleteObject(m_hMenuFont);
        m_hMenuFont = font;
    }
    // Must be reset before measuring: CalcButtonSize only ever raises this maximum, so buttons
    // that became narrower would otherwise keep the old width.
    m_nWidestButton = 0;
    for (auto& button : m_buttons)
        button->CalcButtonSize();
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
    LayOutFrame();
    return Default();
}

LRESULT TkMenuBar::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
    return OnLButtonDownMsg(wParam, lParam);
}

LRESULT TkMenuBar::OnLButtonDblClk(WPARAM wParam, LPARAM lParam) {
    return OnLButtonDblClkMsg(wParam, lParam);
}

// Caption buttons.

const TkBtnClass TkBtnCaption::kClass{[]() -> std::unique_ptr<TkStdBtn> { return std::make_unique<TkBtnCaption>(); }};

TkBtnCaption::TkBtnCaption()
    : m_nPartWidth(GetSystemMetrics(SM_CXSIZE) - 2), m_nPartHeight(GetSystemMetrics(SM_CYSIZE) - 4) {
    m_nKind = TKBK_CAPTION;
}

void TkBtnCaption::CalcButtonSize() {
    // Three parts and a gap of 2 before the last. With parts 16 wide the button is 50 wide, and
    // PartRect puts them at 0, 16 and 34.
    m_cx = 3 * m_nPartWidth + 2;
    m_cy = m_nPartHeight;
    if (m_pBar) m_pBar->m_nWidestButton = std::max(m_pBar->m_nWidestButton, m_cx);
}

RECT TkBtnCaption::PartRect(int part) const {
    const std::int32_t x = m_x + (part == 2 ? 2 * m_nPartWidth + 2 : part * m_nPartWidth);
    return RECT{x, m_y, x + m_nPartWidth, m_y + m_nPartHeight};
}

// Takes the same coordinates as m_x and m_y. Without a system menu nothing can be hit, and without
// a minimise box only part 2 can. The gap before close belongs to no part.
int TkBtnCaption::HitTest(std::int32_t x, std::int32_t y) const {
    if (!(m_dwCapturedStyle & WS_SYSMENU)) return -1;
    const bool minimise = (m_dwCapturedStyle & WS_MINIMIZEBOX) != 0;
    for (int part = 0; part < 3; ++part) {
        if ((part < 2 && !minimise) || !PartRect(part).Contains(x, y)) continue;
        return part;
    }
    return -1;
}

BOOL TkBtnCaption::OnPress(std::int32_t x, std::int32_t y) {
    if (m_dwStyle & TKBS_DISABLED) return FALSE;
    m_nPressedPart = HitTest(x, y);
    if (m_nPressedPart < 0) return FALSE;
    m_dwStyle |= TKBS_PRESSED;
    return TRUE;
}

// The part first pressed stays the target: moving off it releases the look, and moving back
// presses it again, while other parts do not react.
void TkBtnCaption::OnTrack(std::int32_t x, std::int32_t y) {
    if (m_nPressedPart >= 0 && HitTest(x, y) == m_nPressedPart)
        m_dwStyle |= TKBS_PRESSED;
    else
        m_dwStyle &= ~DWORD(TKBS_PRESSED);
}

UINT TkBtnCaption::OnRelease(std::int32_t x, std::int32_t y) {
    // Copied before the reset, since the check below needs to know where the press began. A
    // release on another part does nothing.
    const int part = m_nPressedPart;
    m_nPressedPart = -1;
    m_dwStyle &= ~DWORD(TKBS_PRESSED);
    if (part < 0 || HitTest(x, y) != part || !m_pBar) return 0;
    // Indexed by part, so the order must match that of HitTest and PartRect.
    static constexpr UINT kCommands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
    POINT screen{x, y};
    ClientToScreen(m_pBar->m_hWnd, &screen);
    if (CMDIFrameWnd* mdi = OwningMDIFrame(m_pBar))
        if (CMDIChildWnd* child = mdi->MDIGetActive())
            child->PostMessage(WM_SYSCOMMAND, kCommands[part], MAKELPARAM(screen.x, screen.y));
    // The command went to the child: the bar has none to post.
    return 0;
}

void TkBtnCaption::CancelPress() {
    m_nPressedPart = -1;
    TkStdBtn::CancelPress();
}

void TkBtnCaption::PaintButton(HDC barDC, TkBtnPaintContext&) {
    const RECT bounds = GetBounds();
    if (!RectVisible(barDC, &bounds)) return;
    FillSolid(barDC, m_x, m_y, m_cx, m_cy, tkSysMetrics.m_crButtonFace);
    if (!(m_dwCapturedStyle & WS_SYSMENU)) return;
    static constexpr UINT kKinds[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
    const bool minimise = (m_dwCapturedStyle & WS_MINIMIZEBOX) != 0;
    for (int part = 0; part < 3; ++part) {
        UINT state = kKinds[part];
        // Minimise and restore are drawn inactive under the same condition that makes HitTest
        // ignore them.
        if (part < 2 && !minimise) state |= DFCS_INACTIVE;
        if ((m_dwStyle & TKBS_PRESSED) && m_nPressedPart == part) state |= DFCS_PUSHED;
        RECT r = PartRect(part);
        DrawFrameControl(barDC, &r, DFC_CAPTION, state);
    }
}

// The child's system-menu button.

const TkBtnClass TkCapMenuBtn::kClass{[]() -> std::unique_ptr<TkStdBtn> { return std::make_unique<TkCapMenuBtn>(); }};

TkCapMenuBtn::TkCapMenuBtn() {
    m_nKind = TKBK_SYSMENU;
}

void TkCapMenuBtn::CalcButtonSize() {
    m_cx = m_cy = 16;
    if (m_pBar) m_pBar->m_nWidestButton = std::max(m_pBar->m_nWidestButton, m_cx);
}

void TkCapMenuBtn::PaintButton(HDC barDC, TkBtnPaintContext&) {
    const RECT bounds = GetBounds();
    if (!RectVisible(barDC, &bounds)) return;
    FillSolid(barDC, m_x, m_y, m_cx, m_cy, tkSysMetrics.m_crButtonFace);
    if (m_hIcon) DrawIconEx(barDC, m_x, m_y, m_hIcon, 16, 16, 0, nullptr, DI_NORMAL);
}

// Gives 0 without opening anything when there is no bar, MDI frame, active child or system menu.
LRESULT TkCapMenuBtn::OpenMenu() {
    if (!m_pBar) return 0;
    CMDIFrameWnd* mdi = OwningMDIFrame(m_pBar);
    CMDIChildWnd* child = mdi ? mdi->MDIGetActive() : nullptr;
    if (!child) return 0;
    HMENU menu = GetSystemMenu(child->m_hWnd, FALSE);
    if (!menu) return 0;
    // An existing default item is kept, even a disabled one; only a menu without a default gets
    // Close.
    if (GetMenuDefaultItem(menu, FALSE, GMDI_USEDISABLED) == UINT(-1)) SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
    // A handle does not fit the menu id of OpenButtonMenu: the request carries it whole.
    m_pBar->m_nMenuSel = m_pBar->IndexOfButton(this);
    m_pBar->UpdateHotButton(FALSE);
    return SendNotify(TKN_DROPMENU, reinterpret_cast<LPARAM>(menu), -1);
}

// The MDI menu bar.

TkMDIMenuBar::TkMDIMenuBar() {
    auto caption = std::make_unique<TkBtnCaption>();
    auto sysMenu = std::make_unique<TkCapMenuBtn>();
    // These plain pointers stay valid for the life of the bar: ownership moves between the array
    // and the held members, but the buttons themselves do not move. Both have the same id, so they
    // are told apart by pointer.
    m_pCaption = caption.get();
    m_pSysMenu = sysMenu.get();
    for (TkStdBtn* button : {static_cast<TkStdBtn*>(m_pCaption), static_cast<TkStdBtn*>(m_pSysMenu)}) {
        button->m_nID = kCaptionButtonId;
        button->SetStyleWord(kMenuButtonStyle | TKBS_HIDDEN);
    }
    m_captionHeld = std::move(caption);
    m_sysMenuHeld = std::move(sysMenu);
}

TkMDIMenuBar::~TkMDIMenuBar() {
    // The buttons in the array go with it; those held here go with this.
    DestroyWindow();
}

void TkMDIMenuBar::TakeOutSpecialButtons() {
    if (!m_buttons.empty() && m_buttons.back().get() == m_pCaption) {
        m_captionHeld = std::move(m_buttons.back());
        m_buttons.pop_back();
    }
    if (!m_buttons.empty() && m_buttons.front().get() == m_pSysMenu) {
        m_sysMenuHeld = std::move(m_buttons.front());
        m_buttons.erase(m_buttons.begin());
        // Removing the first element moves the others down by one: index 3 becomes 2. An index
        // that was on the system-menu button itself goes from 0 to -1, meaning none.
        if (m_nCurrent >= 0) --m_nCurrent;
        if (m_nHot >= 0) --m_nHot;
        if (m_nMenuSel >= 0) --m_nMenuSel;
    }
    // Anywhere else they are moved out all the same, never deleted.
    for (auto it = m_buttons.begin(); it != m_buttons.end();) {
        if (it->get() == m_pCaption) m_captionHeld = std::move(*it);
        else if (it->get() == m_pSysMenu) m_sysMenuHeld = std::move(*it);
        else {
            ++it;
            continue;
        }
        it = m_buttons.erase(it);
    }
}

// A button that is not held is skipped, so a second call cannot insert it twice. Indexes move up
// by one to undo the shift made in TakeOutSpecialButtons, and -1 stays -1.
void TkMDIMenuBar::PutBackSpecialButtons() {
    if (m_sysMenuHeld) {
        m_sysMenuHeld->AttachToBar(this);
        m_buttons.insert(m_buttons.begin(), std::move(m_sysMenuHeld));
        if (m_nCurrent >= 0) ++m_nCurrent;
        if (m_nHot >= 0) ++m_nHot;
        if (m_nMenuSel >= 0) ++m_nMenuSel;
    }
    if (m_captionHeld) {
        m_captionHeld->AttachToBar(this);
        m_buttons.push_back(std::move(m_captionHeld));
    }
    m_bDirtyFloat = m_bDirtyHorz = m_bDirtyVert = TRUE;
}

// The base empties the array through the virtual RemoveAllButtons, which first saves the two
// special buttons; here they return around the new ones.
BOOL TkMDIMenuBar::SetButtons(const UINT* ids, int count) {
    TkMenuBar::SetButtons(ids, count);
    PutBackSpecialButtons();
    UpdateCaptionButtons(FALSE);
    return TRUE;
}

void TkMDIMenuBar::RemoveAllButtons() {
    // The base must not find the special buttons in the array: deleting them would leave
    // m_pCaption and m_pSysMenu dangling.
    TakeOutSpecialButtons();
    TkMenuBar::RemoveAllButtons();
}

void TkMDIMenuBar::OnGetBarInfoEx(TkControlBarInfo* info) {
    const int before = GetButtonCount();
    TakeOutSpecialButtons();
    // Buttons that were already held outside the array before the call stay there.
    const bool tookOut = GetButtonCount() != before;
    TkMenuBar::OnGetBarInfoEx(info);
    if (tookOut) PutBackSpecialButtons();
}

void TkMDIMenuBar::OnSetBarInfoEx(TkControlBarInfo* info, CFrameWnd* frame) {
    TkMenuBar::OnSetBarInfoEx(info, frame);
    PutBackSpecialButtons();
    UpdateCaptionButtons(FALSE);
}

void TkMDIMenuBar::ResetButtons(BOOL noLayout) {
    TakeOutSpecialButtons();
    // The base is told to skip the layout, so that it happens at most once, with the special
    // buttons in place.
    TkMenuBar::ResetButtons(TRUE);
    if (!noLayout) LayOutFrame();
}

void TkMDIMenuBar::RestoreSpecialButtons(BOOL noUpdate) {
    // Remembered as a button rather than an index, because taking out and putting back changes
    // positions.
    const TkStdBtn* current = GetButtonAt(m_nCurrent);
    TakeOutSpecialButtons();
    PutBackSpecialButtons();
    if (current) m_nCurrent = IndexOfButton(current);
    if (noUpdate || !m_hWnd) return;
    if (CFrameWnd* frame = GetParentFrame()) frame->RecalcLayout(TRUE);
    Invalidate(TRUE);
}

BOOL TkMDIMenuBar::DropButton(const RECT& rect, TkStdBtn* button, BOOL copy, BOOL noUpdate) {
    const BOOL result = TkMenuBar::DropButton(rect, button, copy, noUpdate);
    // Done whatever the drop returned.
    RestoreSpecialButtons(noUpdate);
    return result;
}

void TkMDIMenuBar::SwitchMenu(UINT menuId) {
    TkMenuBar::SwitchMenu(menuId);
    // The base has already laid out for the new mask; a second pass is needed only if the special
    // buttons changed with it.
    if (UpdateCaptionButtons(FALSE)) LayOutFrame();
}

void TkMDIMenuBar::SetMenuMaskAndButtons(DWORD mask) {
    SetMenuMask(mask, FALSE);
    UpdateCaptionButtons(FALSE);
}

CMDIChildWnd* TkMDIMenuBar::ActiveChild(BOOL* maximised) const {
    *maximised = FALSE;
    CMDIFrameWnd* mdi = OwningMDIFrame(this);
    CMDIChildWnd* child = mdi ? mdi->MDIGetActive(maximised) : nullptr;
    // A child being maximised has the style before its client counts it as maximised.
    if (child && IsZoomed(child->m_hWnd)) *maximised = TRUE;
    return child;
}

// Shows both buttons for a maximised active child that has a system menu and hides them otherwise.
// The result tells the caller whether a new layout is needed.
BOOL TkMDIMenuBar::UpdateCaptionButtons(BOOL hide) {
    const int sysIndex = IndexOfButton(m_pSysMenu);
    const int capIndex = IndexOfButton(m_pCaption);
    const bool captionHidden = (m_pCaption->GetStyleWord() & TKBS_HIDDEN) != 0;
    BOOL maximised = FALSE;
    CMDIChildWnd* child = hide ? nullptr : ActiveChild(&maximised);
    if (child && maximised && (child->GetStyle() & WS_SYSMENU)) {
        BOOL changed = FALSE;
        if (m_pSysMenu->GetStyleWord() & TKBS_HIDDEN) {
            SetButtonHidden(sysIndex, FALSE);
            // With the button outside the array there is no index to hide or show by, so its style
            // word is changed directly.
            if (sysIndex < 0) m_pSysMenu->SetStyleWord(m_pSysMenu->GetStyleWord() & ~DWORD(TKBS_HIDDEN));
            changed = TRUE;
        }
        auto icon = HICON(child->SendMessage(WM_GETICON, ICON_SMALL));
        // Falls back from the window's small icon to its big one and then to the class's small
        // icon. If all are null, the button paints only its background.
        if (!icon) icon = HICON(child->SendMessage(WM_GETICON, ICON_BIG));
        if (!icon) icon = HICON(GetClassLongPtr(child->m_hWnd, GCLP_HICONSM));
        if (icon != m_pSysMenu->m_hIcon) {
            m_pSysMenu->m_hIcon = icon;
            // A new icon needs only repainting, not a layout: the button is always 16 by 16.
            InvalidateButton(sysIndex);
        }
        const DWORD style = child->GetStyle() & (WS_SYSMENU | WS_MAXIMIZEBOX | WS_MINIMIZEBOX);
        if (captionHidden || style != m_pCaption->m_dwCapturedStyle) {
            SetButtonHidden(capIndex, FALSE);
            if (capIndex < 0) m_pCaption->SetStyleWord(m_pCaption->GetStyleWord() & ~DWORD(TKBS_HIDDEN));
            // HitTest and PaintButton read this copy of the child's style, so it must follow the
            // child shown now, even when the buttons were already visible.
            m_pCaption->m_dwCapturedStyle = style;
            InvalidateButton(capIndex);
            changed = TRUE;
        }
        return changed;
    }
    // The two buttons are shown and hidden together, so the caption's state answers for both.
    if (captionHidden) return FALSE;
    for (auto [index, button] : {std::pair<int, TkStdBtn*>{sysIndex, m_pSysMenu}, {capIndex, m_pCaption}}) {
        if (index >= 0)
            SetButtonHidden(index, TRUE);
        else
            button->SetStyleWord(button->GetStyleWord() | TKBS_HIDDEN);
    }
    return TRUE;
}

} // namespace vq
