#pragma once

#include "platform/classlib/ListCtrl.h"
#include "shell/HelpDialog.h"

namespace vq {

class COstrelixApp;

// "Configure Report": lists the configured reports, the last one first, with when each runs and
// how often it repeats. "Edit" opens the report editor of the selected report, "New" an editor of
// a report yet to be named; both close the dialog.
class CDlg_ReportSelect : public HelpDialog {
public:
    static constexpr UINT kNew = 1078;

    explicit CDlg_ReportSelect(COstrelixApp& app, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FillList();
    void ApplySelection();

    COstrelixApp& m_App;
    CListCtrl m_List;
};

} // namespace vq
