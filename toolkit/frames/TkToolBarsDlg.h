#pragma once

#include "platform/classlib/Dialog.h"
#include "toolkit/frames/TkToolBarsBase.h"

namespace vq {

// The Toolbars dialog: shows, hides, renames, makes, resets or deletes tool bars and switches tool
// tips, cool look and large buttons. While it runs the bars are customised in place. It ends with
// 1 (Close), 2 (cancel) or, to open the customisation sheet, with its Customize result.
class TkToolBarsDlg : public CDialog, public TkToolBarsBase {
    VQ_DECLARE_RUNTIME_CLASS(TkToolBarsDlg)
public:
    explicit TkToolBarsDlg(CWnd* parent = nullptr);

    void CloseDialog(int code);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnOK() override;
    void OnCancel() override;
};

} // namespace vq
