#pragma once

#include "platform/classlib/Dialog.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/thread/ThreadId.h"

#include <memory>
#include <vector>

namespace vq {

struct ActiveTestInfo;
struct ActiveTestResult;

// The modeless Active Test Monitor window: every scheduled test with its interval, next test,
// last test and last result, kept current by the active-test manager while the window is
// attached. Each row's data is the window's own copy of its test, which holds the row's last
// result; copies and results are freed with their row, on a clear and with the window. The
// window deletes itself when it is destroyed, detaching from the manager as it goes.
class CDlg_ActiveTestMonitor : public CDialog {
public:
    static constexpr UINT kTemplateId = 337;
    static constexpr UINT kCountId = 1171;
    static constexpr UINT kPrintId = 580;
    static constexpr UINT kListId = 150;
    static constexpr UINT kIconId = 492;
    static constexpr int kColumns = 5;
    enum Column : int { kDevice, kFrequency, kNextTest, kLastTest, kLastResult };

    // `manager` is the thread told when the window goes.
    explicit CDlg_ActiveTestMonitor(ThreadId manager);
    ~CDlg_ActiveTestMonitor() override;
    CDlg_ActiveTestMonitor(const CDlg_ActiveTestMonitor&) = delete;
    CDlg_ActiveTestMonitor& operator=(const CDlg_ActiveTestMonitor&) = delete;

    // Creates the window from its template and shows it; false (and the object deleted) when it
    // cannot be made.
    bool Open();
    CListCtrl& GetList() { return m_List; }
    int GetRowCount() const { return m_RowCount; }
    // The direction flag every monitor window shares: clear sorts descending.
    static void ResetSortDirection() { s_SortAscending = false; }
    void SortByColumn(int column);
    // How many of these objects exist.
    static int Count();

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void PostNcDestroy() override;

private:
    void OnAdded(std::unique_ptr<ActiveTestInfo> test);
    void OnUpdated(std::unique_ptr<ActiveTestResult> result);
    void OnRemoved(std::unique_ptr<ActiveTestInfo> test);
    void OnClear();
    void DeleteRow(int row);
    void ShowRowCount();
    void Print();
    void End();
    void Detach();
    static int Compare(LPARAM first, LPARAM second, LPARAM dialog);

    static bool s_SortAscending;
    ThreadId m_Manager;
    CListCtrl m_List;
    // The rows' tests, in no particular order: the list holds them by pointer.
    std::vector<std::unique_ptr<ActiveTestInfo>> m_Tests;
    // The caption's icon: the window only borrows it, so it lives as long as this object.
    HICON m_Icon = nullptr;
    int m_RowCount = 0;
    int m_SortColumn = -1;
    int m_Band = 0;
    bool m_Detached = false;
};

} // namespace vq
