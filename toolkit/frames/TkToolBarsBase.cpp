/*
 * Keeps a dialog's check list, name field and switches in step with the tool bars of a manager.
 * List items carry control IDs, from which the manager finds the bars when they are needed.
 * Control notifications enter through OnBarListCommand and change the bars; notices about bars
 * come back through OnBarListNotify and change the list. AttachManager has to run before
 * FillBarList for the list to be filled, and AttachDialog before UpdateNameField, which uses
 * m_pDialog unchecked. The switches travel separately, between controls and members by
 * ExchangeSwitches and on to the manager by ApplySettings.
 */
#include "toolkit/frames/TkToolBarsBase.h"

#include "platform/classlib/ControlBar.h"
#include "platform/classlib/DataExchange.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/gui/ControlTypes.h"
#include "platform/res/Resources.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkNewToolBar.h"
#include "toolkit/frames/TkToolBarManager.h"

namespace vq {

namespace {

std::string LoadText(UINT id) {
    char buffer[256];
    const int length = LoadString(id, buffer, int(sizeof buffer));
    return length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLength(window);
    std::string text(std::size_t(std::max(length, 0)) + 1, '\0');
    text.resize(std::size_t(std::max(GetWindowText(window, text.data(), int(text.size())), 0)));
    return text;
}

// Bars that pass may be renamed and deleted; the menu bar is ruled out even if its ID lies at or
// above kFirstUserBarId.
BOOL IsUserBarId(UINT id) {
    return id >= kFirstUserBarId && id != kMenuBarId;
}

// Where a bar made by New... floats: just below the left end of the top dock bar, or without one
// just beyond the frame's client area.
POINT NewBarPlace(CFrameWnd* frame) {
    RECT r;
    if (CControlBar* top = frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)) {
        GetWindowRect(top->m_hWnd, &r);
        return {r.left + 5, r.bottom + 5};
    }
    GetClientRect(frame->m_hWnd, &r);
    POINT corner{r.right, r.bottom};
    ClientToScreen(frame->m_hWnd, &corner);
    return {corner.x + 5, corner.y + 5};
}

} // namespace

void TkToolBarsBase::AttachManager(TkToolBarManager* manager) {
    m_pManager = manager;
    if (!manager) return;
    // The saved copies are taken only here, so RestoreSettings goes back to this moment however
    // often the switches are applied later.
    m_bToolTips = m_bSavedToolTips = manager->GetToolTips() ? 1 : 0;
    m_bCoolLook = m_bSavedCoolLook = manager->GetCoolLook() ? 1 : 0;
    m_bLargeButtons = m_bSavedLargeButtons = manager->GetLargeButtons() ? 1 : 0;
}

void TkToolBarsBase::ApplySettings() {
    if (!m_pManager) return;
    m_pManager->SetToolTips(m_bToolTips);
    m_pManager->SetCoolLook(m_bCoolLook, kCoolLookBits);
    m_pManager->SetLargeButtons(m_bLargeButtons);
}

void TkToolBarsBase::RestoreSettings() {
    if (!m_pManager) return;
    m_pManager->SetToolTips(m_bSavedToolTips);
    m_pManager->SetCoolLook(m_bSavedCoolLook, kCoolLookBits);
    m_pManager->SetLargeButtons(m_bSavedLargeButtons);
}

void TkToolBarsBase::AttachDialog(CWnd* dialog) {
    m_pDialog = dialog;
    m_barList.SubclassDlgItem(IDC_TK_BAR_LIST, dialog);
}

void TkToolBarsBase::ExchangeSwitches(CDataExchange* exchange) {
    DDX_Check(exchange, IDC_TK_TOOLTIPS, m_bToolTips);
    DDX_Check(exchange, IDC_TK_COOL_LOOK, m_bCoolLook);
    DDX_Check(exchange, IDC_TK_LARGE_BUTTONS, m_bLargeButtons);
}

void TkToolBarsBase::FillBarList() {
    if (!m_pManager || !m_barList.m_hWnd) return;
    m_barList.ResetContent();
    for (TkCustomToolBar* bar : m_pManager->GetCustomBars()) {
        if (!bar->m_hWnd) continue;
        const int item = m_barList.AddString(bar->GetWindowText().c_str());
        // The ID is stored rather than the bar's address, so an item whose bar is gone leads to a
        // failed lookup and not to a dangling pointer.
        m_barList.SetItemData(item, std::intptr_t(bar->GetDlgCtrlID()));
        m_barList.SetCheck(item, IsWindowVisible(bar->m_hWnd));
    }
    // Selecting from code sends no LBN_SELCHANGE, so the name field has to be refreshed by hand.
    m_barList.SetCurSel(0);
    UpdateNameField();
}

int TkToolBarsBase::FindBarItem(UINT id) const {
    for (int i = 0; i < m_barList.GetCount(); ++i)
        if (UINT(m_barList.GetItemData(i)) == id) return i;
    return -1;
}

TkCustomToolBar* TkToolBarsBase::GetSelectedBar() const {
    const int item = m_barList.GetCurSel();
    if (!m_pManager || item < 0) return nullptr;
    return m_pManager->BarFromId(UINT(m_barList.GetItemData(item)));
}

// With no selection the field is left empty and disabled. The same user-bar test picks the
// button's text here and its action in ResetOrDeleteBar, so the two must agree. Clearing the
// modify flag at the end marks the text as unedited for RenameSelectedBar.
void TkToolBarsBase::UpdateNameField() {
    const HWND edit = ::vq::GetDlgItem(m_pDialog->m_hWnd, int(IDC_TK_BAR_NAME));
    SetWindowText(edit, "");
    TkCustomToolBar* bar = GetSelectedBar();
    if (bar) SetWindowText(edit, bar->GetWindowText().c_str());
    const BOOL user = bar && IsUserBarId(bar->GetDlgCtrlID());
    EnableWindow(edit, user);
    EnableWindow(::vq::GetDlgItem(m_pDialog->m_hWnd, int(IDC_TK_NAME_LABEL)), user);
    SetWindowText(::vq::GetDlgItem(m_pDialog->m_hWnd, int(IDC_TK_RESET_BAR)),
                  LoadText(user ? IDS_TK_DELETE : IDS_TK_RESET).c_str());
    ::vq::SendMessage(edit, EM_SETMODIFY, FALSE, 0);
}

void TkToolBarsBase::RenameSelectedBar() {
    const HWND edit = ::vq::GetDlgItem(m_pDialog->m_hWnd, int(IDC_TK_BAR_NAME));
    TkCustomToolBar* bar = GetSelectedBar();
    // Leaving the field without typing must not rebuild the item, and a disabled field belongs to
    // a bar that may not be renamed.
    if (!bar || !IsWindowEnabled(edit) || !::vq::SendMessage(edit, EM_GETMODIFY, 0, 0)) return;
    std::string name = WindowText(edit);
    if (name.size() > std::size_t(kMaxBarNameLength)) {
        name.resize(std::size_t(kMaxBarNameLength));
        SetWindowText(edit, name.c_str());
    }
    bar->SetWindowText(name.c_str());
    // A floating bar sits in a frame window of its own, whose caption would otherwise keep the old
    // name.
    if (bar->IsFloating()) {
        if (CFrameWnd* floating = bar->GetParentFrame()) floating->SetWindowText(name.c_str());
        if (bar->m_pDockBar) bar->m_pDockBar->SetWindowText(name.c_str());
    }
    // A list box can't change an item's text in place, so the item is replaced at the same index
    // and its ID, check and selection are put back.
    const int item = m_barList.GetCurSel();
    const std::intptr_t data = m_barList.GetItemData(item);
    const int check = m_barList.GetCheck(item);
    m_barList.DeleteString(item);
    m_barList.InsertString(item, name.c_str());
    m_barList.SetItemData(item, data);
    m_barList.SetCheck(item, check);
    m_barList.SetCurSel(item);
    ::vq::SendMessage(edit, EM_SETMODIFY, FALSE, 0);
}

// Goes through the whole list instead of only the selection, so it also works when the check that
// changed isn't on the selected item.
void TkToolBarsBase::ShowSelectedBar() {
    CFrameWnd* frame = m_pManager ? m_pManager->GetFrameWnd() : nullptr;
    if (!frame) return;
    for (int item = 0; item < m_barList.GetCount(); ++item) {
        TkCustomToolBar* bar = m_pManager->BarFromId(UINT(m_barList.GetItemData(item)));
        if (!bar) continue;
        const BOOL checked = m_barList.GetCheck(item) == 1;
        if (bar->GetDlgCtrlID() == kMenuBarId) {
            if (!checked) m_barList.SetCheck(item, 1);
            continue;
        }
        // Both sides are reduced to bool since any nonzero BOOL means true; bars already in the
        // wanted state skip the layout.
        if (bool(checked) == bool(IsWindowVisible(bar->m_hWnd))) continue;
        frame->ShowControlBar(bar, checked, FALSE);
        frame->RecalcLayout();
    }
}

BOOL TkToolBarsBase::NewUserBar() {
    CFrameWnd* frame = m_pManager ? m_pManager->GetFrameWnd() : nullptr;
    if (!frame) return FALSE;
    // The new dialog is modal over this one: the frame waits meanwhile.
    m_pManager->UnlockFrameAfterCustomize();
    TkNewToolBar dialog(m_pDialog);
    const int answer = dialog.DoModal();
    // The lock is restored before the answer is looked at, so that cancelling leaves the frame
    // locked too.
    m_pManager->LockFrameForCustomize();
    if (answer != IDOK) return FALSE;
    TkCustomToolBar* bar = m_pManager->CreateUserBar(dialog.m_strName.c_str());
    if (!bar) return FALSE;
    frame->FloatControlBar(bar, NewBarPlace(frame), CBRS_ALIGN_TOP);
    return TRUE;
}

void TkToolBarsBase::ResetOrDeleteBar() {
    TkCustomToolBar* bar = GetSelectedBar();
    CFrameWnd* frame = m_pManager ? m_pManager->GetFrameWnd() : nullptr;
    if (!bar || !frame) return;
    const UINT id = bar->GetDlgCtrlID();
    if (IsUserBarId(id)) {
        // The bar deletes itself; its notice takes the item off the list.
        bar->DestroyWindow();
        return;
    }
    if (auto* menuBar = dynamic_cast<TkMenuBar*>(bar)) {
        menuBar->ResetButtons(FALSE);
        return;
    }
    const TkToolBarManager::DefaultBarInfo* info = m_pManager->FindDefaultBar(id);
    if (!info) return;
    bar->SetButtons(info->m_pIDs, info->m_nCount);
    frame->RecalcLayout();
    bar->Invalidate(TRUE);
}

// Code 0 checks the bar's item, 1 unchecks it, 2 adds one and 3 removes one. Unknown codes, and
// codes 0, 1 and 3 for a bar that isn't listed, change nothing.
LRESULT TkToolBarsBase::OnBarListNotify(WPARAM barId, LPARAM code) {
    if (!m_barList.m_hWnd) return 0;
    const UINT id = UINT(barId);
    const int item = FindBarItem(id);
    switch (code) {
    case 0:
    case 1:
        if (item >= 0) m_barList.SetCheck(item, code == 0 ? 1 : 0);
        break;
    case 2: {
        TkCustomToolBar* bar = m_pManager ? m_pManager->BarFromId(id) : nullptr;
        if (!bar || item >= 0) break;
        int at = 0;
        // The item goes in front of the first greater ID: among 10, 20 and 40, ID 30 stops the
        // loop at index 2.
        while (at < m_barList.GetCount() && UINT(m_barList.GetItemData(at)) <= id)
            ++at;
        const int added = m_barList.InsertString(at, bar->GetWindowText().c_str());
        m_barList.SetItemData(added, std::intptr_t(id));
        m_barList.SetCheck(added, 1);
        break;
    }
    case 3: {
        if (item < 0) break;
        const bool selected = m_barList.GetCurSel() == item;
        m_barList.DeleteString(item);
        if (selected) {
            // The next item moves up into the freed index. Removing index 2 of three items leaves
            // a count of 2, so index 1 is selected; removing the only item gives -1, which clears
            // the selection.
            m_barList.SetCurSel(item < m_barList.GetCount() ? item : item - 1);
            UpdateNameField();
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

BOOL TkToolBarsBase::OnBarListCommand(UINT id, UINT code) {
    if (id == IDC_TK_BAR_LIST && code == LBN_SELCHANGE) {
        UpdateNameField();
        return TRUE;
    }
    if (id == IDC_TK_BAR_LIST && code == CLBN_CHKCHANGE) {
        ShowSelectedBar();
        return TRUE;
    }
    if (id == IDC_TK_BAR_NAME && code == EN_KILLFOCUS) {
        RenameSelectedBar();
        return TRUE;
    }
    if (id == IDC_TK_RESET_BAR && code == BN_CLICKED) {
        ResetOrDeleteBar();
        return TRUE;
    }
    return FALSE;
}

} // namespace vq
