#pragma once

#include "platform/classlib/Dialog.h"
#include "platform/classlib/ListCtrl.h"

#include <vector>

namespace vq {

class LogDoc;
struct LogTransaction;

// The modeless Log Activity window: the event log's transactions, oldest first as filled and each
// new one added at the top, with the number of rows and the configured maximum. The log tells it
// of every transaction it adds or drops while it is open; it deletes itself when it closes.
class CDlg_LogActivity : public CDialog {
public:
    static constexpr UINT kListId = 152;
    static constexpr UINT kEntryCountId = 1171;
    static constexpr UINT kMaxEntriesId = 1172;
    static constexpr UINT kPrintId = 581;

    explicit CDlg_LogActivity(LogDoc* log);
    ~CDlg_LogActivity() override;
    CDlg_LogActivity(const CDlg_LogActivity&) = delete;
    CDlg_LogActivity& operator=(const CDlg_LogActivity&) = delete;

    // Creates the window from its template and shows it; false (and the object deleted) when it
    // cannot be made.
    bool Open();
    void OnTransactionAdded(const LogTransaction& transaction);
    void OnTransactionRemoved(const LogTransaction& transaction);
    CListCtrl& GetList() { return m_List; }
    int GetEntryCount() const { return m_EntryCount; }
    // The direction flag that every Log Activity window shares: clear sorts descending.
    static void ResetSortDirection() { s_SortAscending = false; }
    void SortByColumn(int column);

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

protected:
    void PostNcDestroy() override;

private:
    void InsertRow(const LogTransaction& transaction);
    void ShowNumbers();
    void Print();
    static int Compare(LPARAM first, LPARAM second, LPARAM dialog);

    static bool s_SortAscending;
    LogDoc* m_Log;
    // The caption's icon: the window only borrows it, so it lives as long as this object.
    HICON m_Icon = nullptr;
    CListCtrl m_List;
    // The columns' widths by their shares of the list, from which they are fitted to their texts.
    std::vector<int> m_ShareWidths;
    int m_MaxEntries = 0;
    int m_EntryCount = 0;
    int m_SortColumn = -1;
    bool m_Filling = false;
    bool m_Ready = false;
};

} // namespace vq
