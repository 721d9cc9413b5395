/*
 * Splits a layout's devices between two list boxes by their enabled flag and moves them from one
 * to the other. The constructor gathers the usable device elements once. After that the flags in
 * the elements are the only state: a button click changes flags, then both lists are rebuilt from
 * them.
 */
#include "displays/CDlg_LayoutDisable.h"

#include "shell/LayoutElement.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

namespace vq {

CDlg_LayoutDisable::CDlg_LayoutDisable(std::vector<std::unique_ptr<LayoutElement>>& layout, CWnd* parent)
    : HelpDialog(UINT(IDD_LAYOUT_DISABLE), parent) {
    // An element without a valid device is left out, so Fill can read the device's name without a
    // null check.
    for (const auto& element : layout)
        if (element->IsDevice() && element->m_Device && element->m_Device->IsValid())
            m_Devices.push_back(element.get());
}

BOOL CDlg_LayoutDisable::OnInitDialog() {
    HelpDialog::OnInitDialog();
    m_Enabled.SubclassDlgItem(IDC_LAYOUT_ENABLED, this);
    m_Disabled.SubclassDlgItem(IDC_LAYOUT_DISABLED, this);
    Refill();
    return TRUE;
}

void CDlg_LayoutDisable::Refill() {
    Fill(m_Enabled, 1);
    Fill(m_Disabled, 0);
}

void CDlg_LayoutDisable::Fill(CListBox& list, int enabled) {
    if (!list.m_hWnd) return;
    list.ResetContent();
    for (LayoutElement* element : m_Devices) {
        // Both sides are reduced to zero or nonzero, so a flag of 2 also counts as enabled.
        if ((element->m_Enabled != 0) != (enabled != 0)) continue;
        const int row = list.AddString(element->m_Device->m_Name.c_str());
        // The element is attached at the row AddString returned, since a sorting list box may not
        // append.
        list.SetItemData(row, reinterpret_cast<std::intptr_t>(element));
    }
}

void CDlg_LayoutDisable::SetSelected(const CListBox& list, int enabled) {
    if (!list.m_hWnd) return;
    // GetSel gives a negative value on error, so only a positive one counts as selected.
    for (int row = 0; row < list.GetCount(); ++row)
        if (list.GetSel(row) > 0) reinterpret_cast<LayoutElement*>(list.GetItemData(row))->m_Enabled = enabled;
}

void CDlg_LayoutDisable::SetAll(int enabled) {
    for (LayoutElement* element : m_Devices)
        element->m_Enabled = enabled;
}

BOOL CDlg_LayoutDisable::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Other notifications, and clicks on other buttons, go to the base class and leave the lists
    // alone.
    if (HIWORD(wParam) != BN_CLICKED) return HelpDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_LAYOUT_DISABLE:
        SetSelected(m_Enabled, 0);
        break;
    case IDC_LAYOUT_ENABLE:
        SetSelected(m_Disabled, 1);
        break;
    case IDC_LAYOUT_DISABLE_ALL:
        SetAll(0);
        break;
    case IDC_LAYOUT_ENABLE_ALL:
        SetAll(1);
        break;
    default:
        return HelpDialog::OnCommand(wParam, lParam);
    }
    Refill();
    return TRUE;
}

} // namespace vq
