#pragma once

#include "platform/classlib/PropertySheet.h"

namespace vq {

class TkToolBarManager;

// The modal customisation dialogs and the frame's floating tool bars show active captions
// together: WM_FLOATSTATUS activates or deactivates the dialog's caption, and the dialog's own
// activation reaches the floating windows.
BOOL TkOnFloatStatus(CWnd& dialog, WPARAM flags, LRESULT* result);
void TkTellFloatingWindows(CWnd& dialog, WPARAM activation);

// The customisation sheet: a property sheet whose caption goes and comes with the floating bars'.
class TkToolBarSheet : public CPropertySheet {
    VQ_DECLARE_RUNTIME_CLASS(TkToolBarSheet)
public:
    explicit TkToolBarSheet(const char* caption, CWnd* parent = nullptr);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

} // namespace vq
