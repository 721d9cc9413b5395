#pragma once

#include "displays/ViewSplitter.h"
#include "platform/classlib/ImageList.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/View.h"
#include "runtime/Timestamp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class CDisplayDoc;
class Chart;
class ChartData;
class ChartDisplay;
class COstrelixApp;
class HostAddress;
class PrintedPage;
struct ConversationRecord;

// The Conversations and Protocols tabs of the device and interface displays: a strip of
// cumulative shares, the main chart (pie, columns or one bar), a grey splitter and a list with one
// row per host or protocol. The document installs the monitor's action and merges its replies;
// the view turns them into rows, cells and chart values. Rows carry their own sums and never point
// into the document's records, which the document frees as hosts go.
class CDisplayConversations : public CView {
    VQ_DECLARE_RUNTIME_CLASS(CDisplayConversations)
    VQ_DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kListId = 2;
    static constexpr int kStripHeight = 47;
    static constexpr int kChartFontSize = 8;
    // A row of the list: its own sums of what the records it stands for exchanged, measured by
    // the traffic type, and the texts it shows.
    struct Row {
        // Its place of creation: the list's item data, its swatch and its chart colour.
        int slot = 0;
        int listIndex = 0;
        // What several records share a row by (a MAC text, the last two labels of a name).
        std::string key;
        std::unique_ptr<HostAddress> host;
        std::string name;
        bool notName = false;
        std::int64_t currentIn = 0;
        std::int64_t currentOut = 0;
        std::int64_t totalIn = 0;
        std::int64_t totalOut = 0;
        Timestamp inChanged;
        Timestamp outChanged;
        std::vector<std::string> cells;
        ChartData* mainItem = nullptr;
        ChartData* stripItem = nullptr;
    };

    CDisplayConversations();
    ~CDisplayConversations() override;

    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    void OnUpdate(CView* sender, LPARAM hint, Object* hintObject) override;
    void OnDraw(HDC dc) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(HDC dc, CPrintInfo* info) override;
    void OnPrint(HDC dc, CPrintInfo* info) override;

    CListCtrl& GetList() { return m_List; }
    Chart* GetMainChart() const { return m_Main.get(); }
    Chart* GetStripChart() const { return m_Strip.get(); }
    ChartDisplay* GetMainDisplay() const { return m_MainDisplay; }
    const RECT& GetSplitter() const { return m_Splitter.Rect(); }
    ConversationRecord* GetRecord() const { return m_Record; }
    bool IsBuilt() const { return m_Built; }
    bool IsPaused() const { return m_Paused; }
    int GetRowCount() const { return int(m_Rows.size()); }
    const Row& GetRow(int slot) const { return *m_Rows[std::size_t(slot)]; }
    // The row shown at a place of the list, null when there is none.
    const Row* RowAt(int listIndex) const;
    int GetRowsPerPage() const { return m_RowsPerPage; }
    // The rows the first printed page holds under the charts.
    int GetFirstPageRows() const { return m_FirstPageRows; }
    int GetPageCount() const { return m_PageCount; }
    // Red in the low byte.
    static COLORREF PaletteColour(int slot);

    // The commands every tab has.
    void OnShowPercent();
    void OnSettings();

protected:
    // Slots of the tabs.
    virtual bool PercentAllowed() const { return true; }
    virtual int ColumnLayoutSet() const = 0;
    virtual int ColumnCount() const = 0;
    virtual std::string ColumnTitle(int index) const = 0;
    virtual void UpdateRows(LPARAM hint, bool force) = 0;
    virtual void CancelAction(bool notify) = 0;
    virtual ConversationRecord* InstallAction(bool force) = 0;
    virtual UINT HelpId() const = 0;
    // "Active PS Tab" while the tab is active.
    virtual int ActiveTab() const = 0;
    // The program's context popup and how it is set before it shows; false when the click
    // should get the default handling instead.
    virtual bool PrepareContextMenu(HMENU popup, POINT client) = 0;
    virtual int ContextPopup() const = 0;
    // The sort state: the direction is class-wide for the host tabs.
    virtual bool& Ascending() = 0;
    // Negative when the first row goes before the second in ascending order.
    virtual int CompareRows(const Row& a, const Row& b, int column) const = 0;

    // Sizes the columns for a list of that width; first stores the current widths when asked.
    void SizeColumns(int width, bool storeFirst);
    void StoreColumnWidths();
    void SortByColumn(int column);
    virtual void ClearRows();
    void RebuildCharts();
    // A new row at the end of the list, with its chart items unless the charts are off.
    Row& AppendRow(const std::string& text, bool chartItems);
    // Writes a cell when its text changed.
    void SetCell(Row& row, int column, const std::string& text);
    // The first cell and the swatch, with the warning mark for a label that is not a name.
    void SetLabel(Row& row, std::string label, bool notName);
    // The chart values of a row from its current and cumulative values and the totals.
    void SetChartValues(Row& row, double current, double cumulative, double currentTotal,
                        double cumulativeTotal);
    // A row's current and cumulative value in the direction the settings' traffic view shows:
    // out, in, or both.
    void TrafficViewValues(const Row& row, double& current, double& cumulative) const;
    // A value or its share of the total as the show-percent switch asks.
    std::string ShareText(double value, double total) const;
    // The row under the last right click, null when none.
    Row* ClickedRow();
    CDisplayDoc* Document() const { return m_Doc; }
    COstrelixApp* App() const { return m_App; }
    // Cancels the action, drops the rows and charts, installs the action again and builds the
    // charts again.
    void Reinstall();

    std::vector<std::unique_ptr<Row>> m_Rows;
    CDisplayDoc* m_Doc = nullptr;
    COstrelixApp* m_App = nullptr;
    ConversationRecord* m_Record = nullptr;
    bool m_Built = false;
    bool m_Paused = false;
    bool m_Initialised = false;
    int m_SortColumn = -1;
    int m_SelectedRow = -1;
    POINT m_LastClick{};

private:
    void CreateList();
    void Layout(HDC dc);
    void PlaceSplitter();
    void OnLButtonUp();
    void OnContextMenu(LPARAM screen);
    void Destroy();
    void ReindexRows();
    // Where the charts go on the first printed page, and their printing there.
    RECT PrintedChartsPlace(const PrintedPage& page) const;
    void PrintCharts(HDC dc, const RECT& place);
    // Where the charts end on the screen: the main chart's bottom, or the strip's.
    int ShownChartsBottom() const;

    std::unique_ptr<Chart> m_Main;
    std::unique_ptr<Chart> m_Strip;
    ChartDisplay* m_MainDisplay = nullptr;
    CListCtrl m_List;
    CImageList m_Images;
    RECT m_Client{};
    ViewSplitter m_Splitter;
    int m_ListWidth = 0;
    bool m_LayoutNeeded = true;
    int m_LineHeight = 1;
    int m_FirstPageRows = 0;
    int m_RowsPerPage = 1;
    int m_PageCount = 1;
};

} // namespace vq
