#pragma once

#include "chart/Chart.h"
#include "displays/TrendSeries.h"
#include "displays/ViewSplitter.h"
#include "platform/classlib/View.h"

#include <memory>
#include <string>
#include <vector>

namespace vq {

class CCmdUI;
class CDisplayDoc;
class CTrendTreeCtrl;
class PrintedPage;
class HostAddress;

// The "Trends" tab of a display: the response-time chart while the document runs an active test,
// the traffic chart, a splitter and the legend tree. Device and network trends differ only in how
// they label the elements.
class CDisplayTrend : public CView, public TrendSeriesOwner {
    VQ_DECLARE_RUNTIME_CLASS(CDisplayTrend)
    VQ_DECLARE_MESSAGE_MAP()

public:
    static constexpr int kResponseHeight = 62;

    CDisplayTrend();
    ~CDisplayTrend() override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, Object* hintObject) override;
    void OnDraw(HDC dc) override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(HDC dc, CPrintInfo* info) override;
    void OnPrint(HDC dc, CPrintInfo* info) override;

    // The host of the n-th trend element, null out of range.
    virtual const HostAddress* HostOfElement(int n) const;
    virtual int IsNetwork() const { return 0; }
    virtual int GetColumnCount() const { return 4; }
    // The label of a trend element; here the host by the name type for the per-host view.
    std::string ElementLabel(int index, const TrendElement& element) override;
    virtual int GetElementCount() const;

    // What the series ask of the view: the charts and the legend.
    void RebuildCharts(bool withResponse) override;
    void PostSampleCaption() override;
    void AddHostRow(CTrendDataSum& sum) override;
    void AddSizeRow(CTrendDataSum& sum, int sizeClass) override;
    void SetHostRowIcon(CTrendDataSum& sum) override;
    void RefreshHostRows() override;
    void RefreshSizeRows() override;
    void ResetRows() override;
    void RefreshIcons() override;

    CDisplayDoc* GetDisplayDocument() const;
    TrendRecord* GetTrend() const { return m_Trend; }
    TrendSeries* GetSeries() const { return m_Series.get(); }
    DynamicChart* GetChart() const { return m_Chart.get(); }
    DynamicChart* GetResponseChart() const { return m_Response.get(); }
    CTrendTreeCtrl* GetTree() const { return m_Tree.get(); }
    const RECT& GetSplitter() const { return m_Splitter.Rect(); }
    bool IsInitialised() const { return m_Initialised; }
    bool IsPaused() const { return m_Trend && m_Trend->m_ViewFlags[1]; }
    int GetMaxSeries() const { return m_MaxSeries; }
    int GetHelpContext() const { return m_HelpContext; }
    // Rows of the legend per printed page and the pages of the last print run.
    int GetRowsPerPage() const { return m_RowsPerPage; }
    int GetFirstPageRows() const { return m_FirstPageRows; }
    int GetPageCount() const { return m_PageCount; }

protected:
    int m_HelpContext = 154;

private:
    void SetMaxSeries();
    std::unique_ptr<DynamicChart> MakeChart(int chartType, bool automatic) const;
    void MakeResponseChart();
    void LayOutTree();
    void DrawGuide(HDC dc);
    HWND TreeWindow() const;
    void OnButtonUp();
    void OnContextMenu(LPARAM screen);
    void OnDestroyView();
    void StoreColumnWidths();
    void RestartTrend();
    void SetNameType(int nameType);
    void SetPenWidths();
    const HostAddress* SelectedHost() const;
    // The column titles at `top`, then the printed rows from `first`, `count` at most.
    void PrintRows(HDC dc, const PrintedPage& page, int top, int first, int count);
    // The chart's place on the first page: as wide as the page, its shape as on the screen.
    RECT PrintedChartPlace(const PrintedPage& page) const;
    // The legend's rows as printed: "Devices" over the host rows, "Packet Size/Type" over the
    // size rows; each host row's palette entry, -1 for the other rows.
    int PrintedRowCount() const;
    std::string PrintedCell(int printed, int column) const;
    int PrintedSwatch(int printed) const;
    // Where the main chart stands in the view: under the response chart, down to the splitter.
    RECT ChartPlace() const;

    // Commands of the view's popup.
    void OnActiveTest();
    void OnTrace();
    void OnAddressDetails();
    void OnQuickDeviceView();
    void OnCreateDevice();
    void OnNameMac();
    void OnNameAddress();
    void OnNameDetail();
    void OnNameSummary();
    void OnNameDevice();
    void OnPercent();
    void OnIsolate();
    void OnStopIsolate();
    void OnPause();
    void OnSettings();
    void OnUpdateIsolate(CCmdUI* cmd);
    void OnUpdateStopIsolate(CCmdUI* cmd);
    void OnUpdatePause(CCmdUI* cmd);
    void OnUpdatePercent(CCmdUI* cmd);
    void OnUpdateNameType(CCmdUI* cmd);

    void ActiveTest(bool trace);
    void CreateDevice(bool withView);

    CDisplayDoc* m_Doc = nullptr;
    TrendRecord* m_Trend = nullptr;
    std::unique_ptr<CTrendTreeCtrl> m_Tree;
    std::unique_ptr<DynamicChart> m_Chart;
    std::unique_ptr<DynamicChart> m_Response;
    std::unique_ptr<TrendSeries> m_Series;
    RECT m_Client{};
    ViewSplitter m_Splitter;
    bool m_LayoutNeeded = true;
    bool m_Initialised = false;
    int m_MaxSeries = 100;
    int m_PlatformMax = 100;
    int m_RowsPerPage = 1;
    int m_FirstPageRows = 0;
    int m_PageCount = 1;
    int m_PrintLine = 1;
};

} // namespace vq
