#pragma once

#include "platform/classlib/ImageList.h"
#include "platform/classlib/ListCtrl.h"
#include "shell/HelpDialog.h"

#include <vector>

namespace vq {

class ExplorerInfo;

// "Print Selection": moves devices and network interfaces between a report's subjects
// ("Enabled") and the objects it leaves out ("Disabled"). The dialog changes the two lists it was
// given in place; each move refills both list controls from them.
class CDlg_PrintSelection : public HelpDialog {
public:
    explicit CDlg_PrintSelection(CWnd* parent = nullptr);

    // The lists the dialog shows and changes; both must outlive it.
    void SetLists(std::vector<ExplorerInfo*>& subjects, std::vector<ExplorerInfo*>& excluded);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void PrepareList(CListCtrl& list, UINT id);
    void Refill();
    static void Fill(CListCtrl& list, const std::vector<ExplorerInfo*>& objects);
    // Moves the objects of the list's selected rows, in their order, to the end of `to`.
    static void MoveSelected(const CListCtrl& list, std::vector<ExplorerInfo*>& from, std::vector<ExplorerInfo*>& to);
    static void MoveAll(std::vector<ExplorerInfo*>& from, std::vector<ExplorerInfo*>& to);

    std::vector<ExplorerInfo*>* m_SubjectList = nullptr;
    std::vector<ExplorerInfo*>* m_ExcludedList = nullptr;
    CListCtrl m_Subjects;
    CListCtrl m_Excluded;
    CImageList m_Images;
};

} // namespace vq
