/*
 * Tells the user in a modal box that a value was refused, then focuses the field, in that order
 * because the box takes the focus while open.
 */
#include "editors/RefuseField.h"

#include "platform/gui/ControlTypes.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowSystem.h"
#include "shell/ShellTexts.h"
#include "shell/res/VorquelIds.h"

namespace vq {

void RefuseField(HWND form, int field, UINT text) {
    MessageBox(form, ResourceString(text).c_str(), ResourceString(IDS_APP_TITLE).c_str(),
               MB_OK | MB_ICONEXCLAMATION);
    const HWND box = ::vq::GetDlgItem(form, field);
    ::vq::SetFocus(box);
    ::vq::SendMessage(box, EM_SETSEL, 0, -1);
}

} // namespace vq
