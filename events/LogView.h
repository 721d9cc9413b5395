#pragma once

#include "platform/classlib/ImageList.h"
#include "platform/classlib/ListView.h"

#include <functional>
#include <string>
#include <vector>

namespace vq {

class CCfgLogGroup;
class EventActive;
class LogDoc;

// A list of the event log's raised entries that pass the view's filter (one device, one network
// interface, one log group or everything), newest first, kept current by the log's hints.
// Acknowledge and Reset by context menu or double click; sortable by its headings; printable.
class LogView : public CListView {
    VQ_DECLARE_RUNTIME_CLASS(LogView)
    VQ_DECLARE_MESSAGE_MAP()
public:
    // View kinds.
    enum Kind : int { kNone = 0, kLogGroup = 1, kDevice = 2, kNetwork = 3, kAllEvents = 4 };
    // Filter types.
    enum Filter : int { kDeviceFilter = 0, kNetworkFilter = 1, kGroupFilter = 2 };
    enum Column : int { kStatus, kObject, kEvent, kGroup, kTime, kMessage, kColumnCount };
    static constexpr UINT kAcknowledgeCommand = 32910;
    static constexpr UINT kResetCommand = 32912;

    ~LogView() override;

    // Set up by the owner before the initial update.
    void SetLog(LogDoc* log) { m_Log = log; }
    void SetLogGroup(const CCfgLogGroup* group) { m_LogGroup = group; }
    void SetFilterKind(int type) { m_FilterType = type; }
    void SetDeviceName(std::string name) { m_DeviceFilter = std::move(name); }
    void SetNetworkName(std::string name) { m_NetworkFilter = std::move(name); }
    void SetLogGroupName(std::string name) { m_GroupFilter = std::move(name); }
    // The display document of the frame that holds the view, and its log-view query: while it
    // answers false the fill waits for the next initial update.
    void SetObject(CDocument* displayDoc, std::function<bool()> logViewReady = {}) {
        m_DisplayDoc = displayDoc;
        m_LogViewReady = std::move(logViewReady);
    }
    const std::string& GetLogGroupName() const { return m_GroupFilter; }
    // Lists every entry of the log once; later calls return at once.
    void Fill();
    // The log's hint (LogDoc::Hint) and its object, once the view is filled.
    void OnLogChanged(WPARAM hint, const void* object);
    bool IsFilled() const { return m_Filled; }
    // The entry of a row's data, null when the row lists none.
    EventActive* GetEntry(int row);
    // Sorts by a column as a click on its heading does.
    void SortByColumn(int column);
    // The direction flag that every log view shares: clear sorts descending.
    static bool IsSortAscending() { return s_SortAscending; }
    static void ResetSortDirection() { s_SortAscending = false; }

    int m_DocKind = kNone;
    bool m_Docked = false;
    int m_FilterType = kGroupFilter;
    std::string m_DeviceFilter;
    std::string m_NetworkFilter;
    std::string m_GroupFilter;
    bool m_AllEvents = false;
    int m_MatchedPair = 1;

    void OnDraw(HDC) override {}
    void OnInitialUpdate() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(HDC dc, CPrintInfo* info) override;
    void OnPrint(HDC dc, CPrintInfo* info) override;
    void OnEndPrinting(HDC dc, CPrintInfo* info) override;

    void OnAcknowledge();
    void OnReset();

private:
    void HandleHint(WPARAM hint, const void* object);
    // Whether a configured entry passes the filter; sets m_MatchedPair for a group filter.
    bool Passes(const EventActive& entry);
    bool ShowsLevels() const;
    void AddColumns();
    void SizeColumns(int width);
    void AddRow(EventActive& entry);
    void AddSystemRow(EventActive& entry);
    int FindRow(const EventActive* entry);
    void RemoveRow(const EventActive* entry);
    void OnRightClick(const void* notify);
    void OnDoubleClick(const void* notify);
    // The entry remembered by the last context menu or double click, while the log still lists it.
    EventActive* HitEntry() const;
    // The printed page: font, line height and rows per page.
    void MeasurePage(HDC dc, const CPrintInfo& info);
    void PrintLine(HDC dc, int y, int width, int row);
    void FitColumns();
    // Fits the columns once the messages already queued are handled: a burst of new rows (a scan
    // reports an address a frame) measures the texts once, not once a row. A view hidden behind
    // another tab measures nothing until it is shown.
    void FitColumnsSoon();
    void PostFit();

    static int Compare(LPARAM first, LPARAM second, LPARAM view);
    static bool s_SortAscending;

    LogDoc* m_Log = nullptr;
    const CCfgLogGroup* m_LogGroup = nullptr;
    CDocument* m_DisplayDoc = nullptr;
    std::function<bool()> m_LogViewReady;
    int m_SortColumn = -1;
    bool m_SizePending = true;
    bool m_Filled = false;
    // While the view takes in the log's entries at once, the columns are fitted once afterwards.
    bool m_Filling = false;
    bool m_FitPosted = false;
    // Rows changed while the view was hidden: its columns are fitted when it shows.
    bool m_FitWhenShown = false;
    // The columns' widths by their shares of the view, from which they are fitted to their texts.
    std::vector<int> m_ShareWidths;
    CImageList m_Images;
    const EventActive* m_HitEntry = nullptr;
    HFONT m_PrintFont = nullptr;
    int m_LineHeight = 1;
    int m_RowsPerPage = 1;
};

} // namespace vq
