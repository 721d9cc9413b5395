#pragma once

#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/View.h"
#include "shell/SummaryRecord.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vq {

class CDisplayDoc;
class CSummaryTreeCtrl;
class Chart;
class PrintedPage;
class ChartDisplay;
struct TrendRecord;

// Posted to a display's summary view with a caption the message owns: the new label of the tree's
// current-sample row. The caption is freed whether or not the view is still there to take it.
inline constexpr UINT WM_SAMPLE_LABEL = WM_USER + 13;
BOOL PostSampleLabel(CView& summary, std::string text);

// The first tab of a device display: in the top third three bar charts (packets, bytes and
// bandwidth, each for the current sample and the 5-minute, 1-hour and 8-hour intervals) on a grey
// band with their captions, and below them the summary tree. Each bar has its period's name
// beside it and its value with its unit at its end; each chart's scale grows with the traffic.
// It prints as the charts over a table of the tree's rows.
class CDisplaySummary : public CView {
    VQ_DECLARE_RUNTIME_CLASS(CDisplaySummary)
    VQ_DECLARE_MESSAGE_MAP()
public:
    // The bars of a chart, bottom to top.
    enum Bar : int { kCurrentBar = 0, kFiveMinuteBar, kHourBar, kEightHourBar, kBars };
    enum Measure : int { kPackets = 0, kBytes, kBandwidth, kMeasures };
    static constexpr COLORREF kBandColour = 0xC0C0C0;
    static constexpr int kPeriodSeconds[] = {300, 3600, 28800};
    // What a bar or a tree cell shows in place of a value it cannot have.
    static constexpr const char* kNotComplete = "not complete yet";
    static constexpr const char* kSpeedUnknown = "speed unknown";
    static constexpr const char* kNoSample = "no current sample";

    // Where the band's parts were last drawn: each chart's column, its captions, and beside each
    // bar its period's name and at its end its value.
    struct Band {
        int line = 0;
        int labelWidth = 0;
        std::array<RECT, kMeasures> charts{};
        std::array<RECT, kMeasures> captions{};
        std::array<std::array<RECT, kBars>, kMeasures> labels{};
        std::array<std::array<RECT, kBars>, kMeasures> values{};
        // Whether a bar's name and value are drawn: a chart too low for every line at a readable
        // size leaves out those that would overlap.
        std::array<std::array<bool, kBars>, kMeasures> shown{};
    };
    // The height of the smallest text the band draws on screen: the system font's less two points.
    static int ReadableLine(HDC dc);

    CDisplaySummary();
    ~CDisplaySummary() override;

    // Binds the frame and answers whether the document shows a configured object; unattached,
    // the display's other tabs are switched off.
    virtual bool CheckAttached();
    // The bars from the first summary record.
    virtual void UpdateCharts(const SummaryRecord& record);
    // The tree's title and Events rows.
    virtual void UpdateHeaderRows(const SummaryRecord& record);

    void OnInitialUpdate() override;
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    void OnUpdate(CView* sender, LPARAM hint, Object* hintObject) override;
    void OnDraw(HDC dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(HDC dc, CPrintInfo* info) override;
    void OnPrint(HDC dc, CPrintInfo* info) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CDisplayDoc* GetDisplayDoc() const { return m_Doc; }
    CSummaryTreeCtrl* GetTree() const { return m_Tree.get(); }
    Chart* GetChart(int measure) const { return m_Charts[std::size_t(measure)].get(); }
    // The value of a bar as last set.
    double GetBarValue(int measure, int bar) const;
    // What a bar shows at its end: its value with its unit, or why it has none.
    std::string GetBarText(int measure, int bar) const;
    // The value a chart's bars reach across its whole width.
    double GetScale(int measure) const { return m_Scales[std::size_t(measure)]; }
    const Band& GetBand() const { return m_Band; }
    bool IsInitialized() const { return m_Initialized; }
    // The subject's name and, in the tree, its event counts.
    static void ShowHeader(CSummaryTreeCtrl& tree, const CDisplayDoc& document);

protected:
    void SetBar(int measure, int bar, double value);
    // The bar shows the note instead of a value.
    void SetBarNote(int measure, int bar, const char* note);
    // The interval bars of packets and bytes: both directions' counts per second.
    void SetIntervalBars(int period, double packets, double octets);
    // An interval's three bars from its values: notes where it is not complete or its link's
    // speed is unknown.
    void SetIntervalNotes(int period, bool ready, bool speedKnown);
    // The tabs after the summary, which an unattached display cannot show.
    virtual int OtherTabCount() const { return 4; }
    // The frame takes the document: title, icon, tabs.
    virtual void BindFrame();
    template <typename Frame, typename Document> void BindFrameTo() {
        auto* frame = dynamic_cast<Frame*>(GetParentFrame());
        auto* document = dynamic_cast<Document*>(m_Doc);
        if (frame && document) frame->SetDocument(document);
    }
    // Scales below 1 would give the bars an empty range.
    static int UsableScale(int scale);
    const TrendRecord* Trend() const { return m_Trend; }

    CDisplayDoc* m_Doc = nullptr;

private:
    void PlaceTree(int width, int height);
    void CreateCharts();
    void DestroyContents();
    void DrawBand(HDC dc);
    void DrawFault(HDC dc, const std::string& fault);
    // The band's parts for charts of that height, one text line each row, in the font selected.
    void LayOutBand(HDC dc, const RECT& area, int chartHeight, int line);
    void PaintCaptions(HDC dc) const;
    // After the charts, level with their bars: each bar's period just left of it, and its value
    // at its end, inside the bar when no room is left after it.
    void PaintLabels(HDC dc);
    void PaintValues(HDC dc);
    // The line of a bar's texts across its chart's plot.
    RECT RowOf(int measure, int bar) const;
    // Each chart's scale: its configured one, or the next round value above its largest bar.
    void FitScales();
    std::string RangeText(int measure) const;
    std::string LabelText(int bar) const;
    const SummaryRecord* FirstRecord() const;
    void TakeSampleLabel(LPARAM text);
    void PrintRows(const PrintedPage& page, int top, int first, int count);

    std::unique_ptr<CSummaryTreeCtrl> m_Tree;
    TrendRecord* m_Trend = nullptr;
    bool m_Initialized = false;
    std::array<std::unique_ptr<Chart>, kMeasures> m_Charts;
    std::array<ChartDisplay*, kMeasures> m_Displays{};
    std::string m_PendingText;
    bool m_RedrawBackground = true;
    std::array<std::array<const char*, kBars>, kMeasures> m_Notes{};
    std::array<double, kMeasures> m_Scales{};
    Band m_Band;
    // Printing: the tree's rows on the first page, under the charts, and on each later page.
    int m_FirstPageRows = 0;
    int m_RowsPerPage = 1;
};

} // namespace vq
