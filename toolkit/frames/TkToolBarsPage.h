#pragma once

#include "platform/classlib/PropertySheet.h"
#include "toolkit/frames/TkToolBarsBase.h"

namespace vq {

// The Toolbars page of the customisation sheet: the Toolbars dialog's list and switches, with the
// bars customised while the page is the active one. Cancel brings back the switches of the time
// the manager was attached.
class TkToolBarsPage : public CPropertyPage, public TkToolBarsBase {
    VQ_DECLARE_RUNTIME_CLASS(TkToolBarsPage)
public:
    TkToolBarsPage();
    ~TkToolBarsPage() override;

    // Tells every other page of the sheet that the bars' image size (1) or cool look (2) changed.
    void NotifySiblingPages(WPARAM code);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnReset() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

} // namespace vq
