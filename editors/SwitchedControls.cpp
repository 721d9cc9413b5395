/*
 * Matches the enabled state of a list of controls to one check box, and changes nothing when the
 * form lacks that box.
 */
#include "editors/SwitchedControls.h"

#include "platform/gui/DialogManager.h"

namespace vq {

void FollowSwitch(HWND form, UINT check, std::initializer_list<UINT> governed, bool whileChecked) {
    const HWND box = ::vq::GetDlgItem(form, int(check));
    if (!box) return;
    const bool checked = ::vq::SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // With `whileChecked` false, an enabled, unchecked box gives true.
    const bool live = ::vq::IsWindowEnabled(box) && checked == whileChecked;
    for (UINT id : governed)
        if (const HWND control = ::vq::GetDlgItem(form, int(id))) ::vq::EnableWindow(control, live);
}

} // namespace vq
