/*
 * Shows groups of commands on a property page and keeps them in step with the tool bar manager.
 * Groups are added before the dialog exists; OnInitDialog then gives each one a window over the
 * same area and an entry in the list box, so a list index is also an index into m_groups.
 * SelectGroup decides which window is visible. Making the page active starts customising through
 * the manager, and leaving or cancelling ends it. Notices about the bars come in through OnWndMsg
 * and change the description or lay out the page's own bars again.
 */
#include "toolkit/frames/TkToolBarCmdPage.h"

#include "platform/classlib/ControlBar.h"
#include "platform/gui/ControlTypes.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/res/Resources.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkStdBtn.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkToolBarsBase.h"

namespace vq {

namespace {

// The group area keeps this far inside the group box's frame and caption, in dialog units.
constexpr int kGroupInsetX = 6;
constexpr int kGroupInsetY = 8;

// The dialog units of a font as dialogs measure them: the average width of the letters, and the
// height with the external leading.
SIZE FontUnits(HWND window, HFONT font) {
    // Without a font the system's dialog base units are used: the low word is the horizontal unit,
    // the high word the vertical one.
    if (!font) {
        const DWORD units = GetDialogBaseUnits();
        return {std::int32_t(LOWORD(units)), std::int32_t(HIWORD(units))};
    }
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32(dc, kLetters, 52, &extent);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // Adding 26, half of 52, rounds the average to the nearest pixel: an extent of 338 gives 364 /
    // 52 = 7, while 337 gives 6.
    return {(extent.cx + 26) / 52, tm.tmHeight + tm.tmExternalLeading};
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(TkToolBarCmdPage, CPropertyPage)

TkToolBarCmdPage::TkToolBarCmdPage(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId) {}

TkToolBarCmdPage::~TkToolBarCmdPage() {
    // The manager holds plain pointers to this page and to the sheet, so both are withdrawn here;
    // the manager has to outlive the page.
    if (m_pManager) {
        m_pManager->UnregisterDialog(this);
        m_pManager->SetCustomizeWindow(nullptr);
    }
    // m_menuBarIds is declared after m_groups and so is destroyed before it. Clearing the groups
    // here makes them go while the ids they point to still exist.
    m_groups.clear();
}

void TkToolBarCmdPage::AddButtonGroup(const char* title, int count, const UINT* ids) {
    m_groups.push_back(std::make_unique<TkTBBtnGroup>(title, count, ids));
}

void TkToolBarCmdPage::AddMenuGroup(const char* title, int count, const UINT* ids) {
    m_groups.push_back(std::make_unique<TkMenuBtnGroup>(title, count, ids));
}

// Needs AttachManager to have been called first; without a manager or a menu bar no group is
// added.
void TkToolBarCmdPage::AddMenuBarGroup(const char* title) {
    TkMenuBar* menuBar = m_pManager ? m_pManager->GetFrameMenuBar() : nullptr;
    if (!menuBar) return;
    std::vector<UINT> ids;
    const DWORD shown = menuBar->GetMenuMask();
    for (int i = 0; i < menuBar->GetButtonCount(); ++i) {
        const auto* button = dynamic_cast<const TkTBMenuBtn*>(menuBar->GetButtonAt(i));
        std::string text;
        // A button is listed when its menu bit is in the mask and it has a menu text: with a mask
        // of 3, a button with bit 4 is left out. The text serves only as a test here.
        if (button && (button->m_dwMenuBit & shown) && TkMenuBtnGroup::MenuText(*m_pManager, button->m_nID, text))
            ids.push_back(button->m_nID);
    }
    // Growing a deque at its end does not move the vectors already in it, so the ids handed to
    // earlier groups stay valid too.
    const std::vector<UINT>& kept = m_menuBarIds.emplace_back(std::move(ids));
    AddMenuGroup(title, int(kept.size()), kept.data());
}

void TkToolBarCmdPage::AttachManager(TkToolBarManager* manager) {
    m_pManager = manager;
    if (manager) manager->RegisterDialog(this);
}

void TkToolBarCmdPage::ShowDescription(UINT command) {
    std::string text;
    char buffer[1024];
    // For -1 the text stays empty, which clears the description.
    if (command != UINT(-1)) {
        const int length = LoadString(command, buffer, int(sizeof buffer));
        if (length > 0) text.assign(buffer, std::size_t(length));
    }
    if (const std::size_t end = text.find('\n'); end != std::string::npos) text.resize(end);
    ::vq::SetWindowText(::vq::GetDlgItem(m_hWnd, int(IDC_TK_DESCRIPTION)), text.c_str());
}

RECT TkToolBarCmdPage::GroupArea() const {
    RECT area{};
    const HWND box = ::vq::GetDlgItem(m_hWnd, int(IDC_TK_BUTTON_GROUPS));
    if (!box) return area;
    GetWindowRect(box, &area);
    // The rectangle is mapped as two points, from the screen to the page.
    MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    const SIZE units = FontUnits(m_hWnd, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    // A horizontal dialog unit is a quarter of the average width, a vertical one an eighth of the
    // height. With units of 6 by 13, dx is 6 * 6 / 4 = 9 and dy is 8 * 13 / 8 = 13.
    const std::int32_t dx = kGroupInsetX * units.cx / 4;
    const std::int32_t dy = kGroupInsetY * units.cy / 8;
    return {area.left + dx, area.top + dy, area.right - dx, area.bottom - dy};
}

BOOL TkToolBarCmdPage::OnInitDialog() {
    const BOOL result = CPropertyPage::OnInitDialog();
    const RECT area = GroupArea();
    const HWND categories = ::vq::GetDlgItem(m_hWnd, int(IDC_TK_BAR_LIST));
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        TkBtnGroup& group = *m_groups[i];
        // Ids run downwards: 59567, 59566 and so on. A failure ends the loop, so the groups from
        // there on get neither window nor list entry and the list indexes still match m_groups.
        if (!group.CreateGroupWindow(this, m_pManager, kFirstGroupId - UINT(i))) break;
        const HWND window = group.GetGroupWindow()->m_hWnd;
        // Over the group box, which would otherwise take the clicks meant for the buttons.
        SetWindowPos(window, HWND_TOP, area.left, area.top, area.Width(), area.Height(), SWP_NOACTIVATE);
        group.SetGroupRect(area);
        ShowWindow(window, i == 0 ? SW_SHOWNA : SW_HIDE);
        ::vq::SendMessage(categories, LB_ADDSTRING, 0, LPARAM(group.GetTitle().c_str()));
    }
    ::vq::SendMessage(categories, LB_SETCURSEL, 0, 0);
    // Its group box comes first in the template and would paint over it.
    SetWindowPos(::vq::GetDlgItem(m_hWnd, int(IDC_TK_DESCRIPTION)), HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return result;
}

BOOL TkToolBarCmdPage::OnSetActive() {
    if (m_pManager) {
        m_pManager->SetCustomizeMode(TRUE);
        m_pManager->LockFrameForCustomize();
        m_pManager->SetCustomizeWindow(GetParent());
    }
    const int selected = int(::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(IDC_TK_BAR_LIST)), LB_GETCURSEL, 0, 0));
    // The list gives a negative value when nothing is selected, and a group whose window was not
    // created has no handle; neither is activated.
    if (selected >= 0 && selected < int(m_groups.size()) && m_groups[std::size_t(selected)]->GetGroupWindow()->m_hWnd) {
        m_groups[std::size_t(selected)]->ActivateGroup(TRUE);
        m_nActiveGroup = selected;
    }
    return CPropertyPage::OnSetActive();
}

BOOL TkToolBarCmdPage::OnKillActive() {
    if (m_pManager) {
        m_pManager->SetCustomizeMode(FALSE);
        m_pManager->UnlockFrameAfterCustomize();
        // Unlocking has just disabled the frame; the sheet is enabled explicitly so that it goes
        // on taking input.
        if (CWnd* sheet = GetParent()) EnableWindow(sheet->m_hWnd, TRUE);
    }
    if (m_nActiveGroup >= 0) m_groups[std::size_t(m_nActiveGroup)]->ActivateGroup(FALSE);
    m_nActiveGroup = -1;
    return CPropertyPage::OnKillActive();
}

void TkToolBarCmdPage::OnReset() {
    if (m_pManager) {
        // OnKillActive may have done these two steps already; both calls return at once when there
        // is nothing left to undo.
        m_pManager->SetCustomizeMode(FALSE);
        m_pManager->UnlockFrameAfterCustomize();
        m_pManager->SetCustomizeWindow(nullptr);
    }
    CPropertyPage::OnReset();
}

void TkToolBarCmdPage::SelectGroup(int index) {
    if (index < 0 || index >= int(m_groups.size())) return;
    // The old group is deactivated before the new one is activated, so m_nActiveGroup names the
    // one active group.
    if (m_nActiveGroup >= 0) m_groups[std::size_t(m_nActiveGroup)]->ActivateGroup(FALSE);
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (CWnd* window = m_groups[i]->GetGroupWindow(); window->m_hWnd)
            ShowWindow(window->m_hWnd, int(i) == index ? SW_SHOWNA : SW_HIDE);
    m_groups[std::size_t(index)]->ActivateGroup(TRUE);
    m_nActiveGroup = index;
}

void TkToolBarCmdPage::OnBarSelectionChanged(UINT barId) {
    TkCustomToolBar* bar = m_pManager ? m_pManager->BarFromId(barId) : nullptr;
    // Runs only when the manager found no bar on the frame: the id may then belong to a bar of one
    // of the page's own groups.
    for (std::size_t i = 0; !bar && i < m_groups.size(); ++i)
        if (auto* group = dynamic_cast<TkTBBtnGroup*>(m_groups[i].get());
            group && group->GetBar()->m_hWnd && group->GetBar()->GetDlgCtrlID() == barId)
            bar = group->GetBar();
    const TkStdBtn* selected = bar && bar->HoldsSelection() ? bar->GetButtonAt(bar->m_nCurrent) : nullptr;
    ShowDescription(selected ? selected->m_nID : UINT(-1));
}

void TkToolBarCmdPage::OnStyleChanging(WPARAM code) {
    for (const auto& each : m_groups) {
        auto* group = dynamic_cast<TkTBBtnGroup*>(each.get());
        if (!group || !group->GetBar()->m_hWnd) continue;
        TkCustomizeToolBar* bar = group->GetBar();
        if (code == 1 && m_pManager) m_pManager->ApplyImageSize(bar);
        if (code == 2) {
            const bool cool = m_pManager && m_pManager->GetCoolLook();
            // Only the cool look bits change: 0x0004 becomes 0x0304 when on and goes back to
            // 0x0004 when off.
            bar->SetExBarStyle(cool ? bar->m_dwExStyle | kCoolLookBits : bar->m_dwExStyle & ~kCoolLookBits, FALSE);
            bar->m_bDirtyFloat = bar->m_bDirtyHorz = bar->m_bDirtyVert = TRUE;
        }
        bar->CalcLayout(-1, LM_COMMIT | LM_MRUWIDTH | LM_HORZ);
        bar->Invalidate(TRUE);
    }
}

BOOL TkToolBarCmdPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_TK_BAR_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
        SelectGroup(int(::vq::SendMessage(::vq::GetDlgItem(m_hWnd, int(IDC_TK_BAR_LIST)), LB_GETCURSEL, 0, 0)));
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL TkToolBarCmdPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_BARNOTIFY) {
        // The bar id is in wParam and the code in lParam, as NotifyDialogs sends them. Other codes
        // are consumed without effect.
        if (lParam == 4) OnBarSelectionChanged(UINT(wParam));
        *result = 0;
        return TRUE;
    }
    if (message == WM_TOOLBARSTYLECHANGING) {
        OnStyleChanging(wParam);
        *result = 0;
        return TRUE;
    }
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
