#pragma once

#include "platform/classlib/ListBox.h"
#include "shell/HelpDialog.h"

#include <memory>
#include <vector>

namespace vq {

struct LayoutElement;

// "Device Enable/Disable": which devices of a layout are drawn. The enabled devices are listed
// under "Enabled", the hidden ones under "Disabled"; every move changes the elements' flags at
// once.
class CDlg_LayoutDisable : public HelpDialog {
public:
    // The layout must outlive the dialog; only its device elements are shown.
    explicit CDlg_LayoutDisable(std::vector<std::unique_ptr<LayoutElement>>& layout, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Refill();
    void Fill(CListBox& list, int enabled);
    // The flag of every element whose row is selected in the list.
    static void SetSelected(const CListBox& list, int enabled);
    void SetAll(int enabled);

    std::vector<LayoutElement*> m_Devices;
    CListBox m_Enabled;
    CListBox m_Disabled;
};

} // namespace vq
