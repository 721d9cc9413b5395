/*
 * Offers the shared bar list and switches as a property page. The customise mode and the frame
 * lock follow the page's activation: OnSetActive takes them, OnKillActive and OnReset give them
 * back, while the registration lasts from OnInitDialog to the destructor. Switch clicks reach the
 * manager at once, and sibling pages are told of a new look or size.
 */
#include "toolkit/frames/TkToolBarsPage.h"

#include "platform/gui/ControlTypes.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkToolBarManager.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TkToolBarsPage, CPropertyPage)

TkToolBarsPage::TkToolBarsPage() : CPropertyPage(IDD_TK_TOOLBARS_PAGE) {}

TkToolBarsPage::~TkToolBarsPage() {
    // The manager is called here, so it has to outlive the page.
    if (!m_pManager) return;
    m_pManager->UnregisterDialog(this);
    m_pManager->SetCustomizeWindow(nullptr);
}

BOOL TkToolBarsPage::OnInitDialog() {
    AttachDialog(this);
    const BOOL result = CPropertyPage::OnInitDialog();
    FillBarList();
    if (m_pManager) m_pManager->RegisterDialog(this);
    return result;
}

void TkToolBarsPage::DoDataExchange(CDataExchange* exchange) {
    ExchangeSwitches(exchange);
}

BOOL TkToolBarsPage::OnSetActive() {
    if (m_pManager) {
        m_pManager->SetCustomizeMode(TRUE);
        m_pManager->LockFrameForCustomize();
        // The sheet, not the page, serves as the customise window.
        m_pManager->SetCustomizeWindow(GetParent());
    }
    return CPropertyPage::OnSetActive();
}

BOOL TkToolBarsPage::OnKillActive() {
    if (m_pManager) {
        m_pManager->SetCustomizeMode(FALSE);
        m_pManager->UnlockFrameAfterCustomize();
        // Unlocking disables the frame, which the sheet's modal loop left disabled; the sheet
        // itself stays usable.
        if (CWnd* sheet = GetParent()) EnableWindow(sheet->m_hWnd, TRUE);
    }
    return CPropertyPage::OnKillActive();
}

void TkToolBarsPage::OnReset() {
    if (m_pManager) {
        m_pManager->SetCustomizeMode(FALSE);
        m_pManager->UnlockFrameAfterCustomize();
        // OnKillActive leaves this pointer set; here it is cleared along with the mode and the
        // lock.
        m_pManager->SetCustomizeWindow(nullptr);
    }
    CPropertyPage::OnReset();
}

void TkToolBarsPage::OnOK() {
    CPropertyPage::OnOK();
    ApplySettings();
}

void TkToolBarsPage::OnCancel() {
    // Clicks change only the current values, so large buttons switched from 0 to 1 go back to the
    // saved 0.
    RestoreSettings();
}

void TkToolBarsPage::NotifySiblingPages(WPARAM code) {
    CWnd* sheet = GetParent();
    if (!sheet) return;
    // Children of the sheet that are not pages fail the cast and are skipped; a page whose window
    // does not exist yet is not reached.
    for (HWND child = GetWindow(sheet->m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (auto* page = dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(child)); page && page != this)
            page->SendMessage(WM_TOOLBARSTYLECHANGING, code, 0);
}

BOOL TkToolBarsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (OnBarListCommand(id, code)) return TRUE;
    if (code == BN_CLICKED && m_pManager) {
        switch (id) {
        case IDC_TK_NEW_BAR:
            // The sheet stays open after this, and the new item has to come from a notice with
            // code 2, as NewUserBar adds none.
            NewUserBar();
            return TRUE;
        case IDC_TK_TOOLTIPS:
            // All three switches are read, but only the clicked one is handed to the manager.
            UpdateData(TRUE);
            m_pManager->SetToolTips(m_bToolTips);
            return TRUE;
        case IDC_TK_COOL_LOOK:
            UpdateData(TRUE);
            m_pManager->SetCoolLook(m_bCoolLook, kCoolLookBits);
            NotifySiblingPages(2);
            return TRUE;
        case IDC_TK_LARGE_BUTTONS:
            UpdateData(TRUE);
            m_pManager->SetLargeButtons(m_bLargeButtons);
            NotifySiblingPages(1);
            return TRUE;
        default:
            break;
        }
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

BOOL TkToolBarsPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_BARNOTIFY) {
        *result = OnBarListNotify(wParam, lParam);
        return TRUE;
    }
    return CPropertyPage::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
