// The summary views of the displays, each in a window of its own over a document that takes
// replies made up by the test: the bar band, the tree's rows and the printed page.
#include "chart/Chart.h"
#include "chart/ChartDisplay.h"
#include "config/CCfgClass.h"
#include "config/CCfgDevice.h"
#include "displays/CDisplaySummary.h"
#include "displays/CSummaryTreeCtrl.h"
#include "displays/ClassDoc.h"
#include "displays/ClassSummary.h"
#include "displays/DeviceDoc.h"
#include "monitor/MonitorSummary.h"
#include "shell/TrendRecord.h"
#include "platform/classlib/PrintInfo.h"
#include "model/ExplorerInfo.h"
#include "tests/displays/ScriptedSummaries.h"
#include "tests/events/EventsFixture.h"
#include "tests/shell/ScriptedConversations.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/PdfWords.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
// Last: Qt's keywords would rename a member of the monitor's headers.
#include "platform/gui/OffscreenHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace vq {
namespace {

using test::SummaryOf;

constexpr COLORREF kBand = 0xC0C0C0;

bool IsDark(COLORREF pixel) {
    return GetRValue(pixel) < 0x60 && GetGValue(pixel) < 0x60 && GetBValue(pixel) < 0x60;
}

std::string Trim(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

class SummaryViewTest : public test::EventsFixture {
protected:
    void SetUp() override {
        EventsFixture::SetUp();
        SaveDevice("pc7", 2, "10.0.0.7");
        SaveDevice("pc8", 2, "10.0.0.8");
        CDisplayDoc::SetMonitorThread(&m_Monitor);
    }
    void TearDown() override {
        Close();
        CDisplayDoc::SetMonitorThread(nullptr);
        EventsFixture::TearDown();
    }
    // The document closes with its last view.
    void Close() {
        if (m_Parent.m_hWnd)
            m_Parent.DestroyWindow();
        else if (m_Document)
            m_Document->OnCloseDocument();
        m_Document = nullptr;
        OffscreenHarness::RunUntilIdle();
    }
    void StartApp() {
        Start();
        m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
    }
    // The document opened by name, and its summary view filling a window of that size.
    template <typename Document, typename View = CDisplaySummary>
    View* Show(const std::string& name, int width, int height) {
        auto* document = new Document;
        if (!document->OnOpenDocument(name.c_str())) {
            delete document;
            return nullptr;
        }
        m_Document = document;
        if (!m_Parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, width, height}, nullptr, 0))
            return nullptr;
        auto* view = new View;
        document->AddView(view);
        if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, width, height}, &m_Parent,
                          AFX_IDW_PANE_FIRST))
            return nullptr;
        view->OnInitialUpdate();
        OffscreenHarness::RunUntilIdle();
        return view;
    }
    // One summary reply for the device at 10.0.0.x: what it sent and received per period.
    void Summarise(const std::vector<std::tuple<const char*, test::SummaryPeriod, test::SummaryPeriod>>& devices) {
        SummaryArray array;
        for (const auto& [ip, sent, received] : devices) {
            std::vector<test::SummaryPeriod> sources, destinations;
            for (int minutes : {5, 60, 480}) {
                sources.push_back({minutes, sent.octets, true, sent.packets, sent.capacity});
                destinations.push_back({minutes, received.octets, true, received.packets, received.capacity});
            }
            array.AddCopy(SummaryOf(ip, KEY_Source, sources), DeepCopy);
            array.AddCopy(SummaryOf(ip, KEY_Destination, destinations), DeepCopy);
        }
        MonitorSummaryReply reply(nullptr, &array, MODE_UPDATE, TimeRange());
        m_Document->OnSummaryUpdate(reply, CDisplayDoc::kDeviceSummaryOwner);
    }
    void Repaint(CView& view) {
        InvalidateRect(view.m_hWnd, nullptr, TRUE);
        OffscreenHarness::RunUntilIdle();
    }
    // One sample of the subject's first series: so many octets and packets in 10 seconds on a
    // link that carries `capacity` octets in that time (0: a link that reports no speed).
    void Sample(std::uint32_t octets, std::uint32_t packets, double capacity) {
        TrendRecord& trend = *m_Document->GetTrendSettings();
        trend.m_Elements.clear();
        auto element = std::make_unique<TrendElement>();
        for (MonitorDataStatistic* statistic : {&element->m_Change, &element->m_Cumulative}) {
            statistic->SetParameters(TimeSpan(10, Unit::Seconds), MODE_OCTETS, EVALUATE_RATE, 1000.0, capacity);
            test::SetTraffic(*statistic, octets, packets);
        }
        trend.m_Elements.push_back(std::move(element));
        m_Document->NotifyViews(nullptr, CDisplayDoc::kHintTrend);
    }
    COLORREF At(CView& view, int x, int y) { return OffscreenHarness::Pixel(view.m_hWnd, x, y); }
    int CountIn(CView& view, RECT area, const std::function<bool(COLORREF)>& pass) {
        int counted = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                counted += pass(At(view, x, y)) ? 1 : 0;
        return counted;
    }
    bool AnyDark(CView& view, RECT area) {
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (IsDark(At(view, x, y))) return true;
        return false;
    }
    static ChartDisplay& Display(CDisplaySummary& view, int measure) {
        return *static_cast<ChartDisplay*>(view.GetChart(measure)->FindComponent(0, chartDisplayType));
    }
    void Save(CView& view, const std::string& name) {
        const std::string folder = test::TestPath("VQ_TEST_OUTPUT_DIR");
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(OffscreenHarness::SaveScreenshot(view.m_hWnd, folder + "/" + name));
    }

    CWnd m_Parent;
    CDisplayDoc* m_Document = nullptr;
};

// A 360-pixel view: a 120-pixel band of three 40-pixel charts whose captions are 10 pixels high.
// 5 minutes of 150,000 octets and 4,500 packets each way are 1,000 bytes and 30 packets a
// second: the bytes bar of "5 Min." reaches the byte scale's end, the packets bar half of 60.
TEST_F(SummaryViewTest, TheBandCarriesThreeCaptionedChartsWithBarsToScale) {
    StartApp();
    m_App->WriteSettingInt("Device\\pc7", "Trend Packet Scale", 60);
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 600, 360);
    ASSERT_TRUE(view && view->IsInitialized());
    Summarise({{"10.0.0.7", {5, 150000, true, 4500}, {5, 150000, true, 4500}}});
    Repaint(*view);
    Save(*view, "summary-device.png");

    EXPECT_DOUBLE_EQ(view->GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar), 1000.0);
    EXPECT_DOUBLE_EQ(view->GetBarValue(CDisplaySummary::kPackets, CDisplaySummary::kFiveMinuteBar), 30.0);
    EXPECT_DOUBLE_EQ(view->GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kHourBar), 300000.0 / 3600);
    EXPECT_EQ(At(*view, 300, 118), kBand) << "the band reaches a third down";
    EXPECT_NE(At(*view, 300, 125), kBand);
    for (int measure = 0; measure < 3; ++measure) {
        SCOPED_TRACE(measure);
        const int top = measure * 40;
        EXPECT_TRUE(AnyDark(*view, {5, top + 10, 40, top + 20})) << "the measure's name";
        EXPECT_TRUE(AnyDark(*view, {5, top + 20, 40, top + 30})) << "its range";
    }
    const COLORREF bar = ChartSeriesColour(0);
    const struct {
        int measure;
        double share;
    } ends[] = {{CDisplaySummary::kBytes, 1.0}, {CDisplaySummary::kPackets, 0.5}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.measure);
        const RECT plot = Display(*view, end.measure).GetPlotRect();
        const int y = int(plot.bottom - 1.5 * (plot.bottom - plot.top) / 4);
        const int x = plot.left + int(end.share * (plot.right - plot.left) + 0.5);
        EXPECT_EQ(At(*view, plot.left + 2, y), bar);
        EXPECT_EQ(At(*view, x - 2, y), bar);
        if (end.share < 1) {
            EXPECT_NE(At(*view, x + 3, y), bar);
        }
    }
}

// Under 36 pixels the band has no room for captions; scales of 0 and below still give the bars
// a range.
TEST_F(SummaryViewTest, ALowViewDrawsTheBandAloneAndScalesBelowOneAreOne) {
    StartApp();
    m_App->WriteSettingInt("Device\\pc7", "Trend Packet Scale", 0);
    m_App->WriteSettingInt("Device\\pc7", "Trend Byte Scale", -5);
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 400, 30);
    ASSERT_TRUE(view);
    // Under one octet and one packet a second: the scales stay at their floor of one.
    Summarise({{"10.0.0.7", {5, 150, true, 30}, {5, 0, true, 0}}});
    Repaint(*view);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(At(*view, 200, y), kBand) << y;
    EXPECT_FALSE(AnyDark(*view, {0, 0, 400, 10}));

    SetWindowPos(m_Parent.m_hWnd, HWND(0), 0, 0, 400, 240, SWP_NOZORDER);
    SetWindowPos(view->m_hWnd, HWND(0), 0, 0, 400, 240, SWP_NOZORDER);
    Repaint(*view);
    Save(*view, "summary-scales-below-one.png");
    for (int measure : {CDisplaySummary::kPackets, CDisplaySummary::kBytes}) {
        EXPECT_DOUBLE_EQ(Display(*view, measure).GetUpperValueLimit(), 1.0);
        EXPECT_TRUE(std::isfinite(Display(*view, measure).GetValueSpan()));
    }
}

// Each bar has its period's name just left of it and its value with its unit at its end, inside
// the bar when the bar leaves no room after it. No text of the band touches another, and every
// dark pixel of the band belongs to one of them.
TEST_F(SummaryViewTest, EachBarCarriesItsPeriodBesideItAndItsValueAtItsEnd) {
    StartApp();
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 900, 480);
    ASSERT_TRUE(view);
    const double link = 125'000'000.0 * 300;
    Summarise({{"10.0.0.7", {5, 600000, true, 4500, link}, {5, 563000, true, 4500, link}}});
    Sample(38'760, 310, 125'000'000.0 * 10);
    Repaint(*view);
    Save(*view, "summary-values.png");

    const CDisplaySummary::Band& band = view->GetBand();
    ASSERT_EQ(band.line, 13);
    std::vector<RECT> texts;
    for (int measure = 0; measure < CDisplaySummary::kMeasures; ++measure) {
        SCOPED_TRACE(measure);
        const RECT plot = Display(*view, measure).GetPlotRect();
        EXPECT_EQ(plot, band.charts[std::size_t(measure)]) << "the bars take the whole chart";
        texts.push_back(band.captions[std::size_t(measure)]);
        for (int bar = 0; bar < CDisplaySummary::kBars; ++bar) {
            SCOPED_TRACE(bar);
            const RECT& label = band.labels[std::size_t(measure)][std::size_t(bar)];
            const RECT& value = band.values[std::size_t(measure)][std::size_t(bar)];
            const double slot = double(plot.bottom - plot.top) / CDisplaySummary::kBars;
            const int rowMiddle = int(plot.bottom - slot * (bar + 0.5));
            EXPECT_LE(label.right, plot.left);
            EXPECT_GE(label.right, plot.left - 10) << "beside its bar";
            EXPECT_LE(std::abs((label.top + label.bottom) / 2 - rowMiddle), 1);
            EXPECT_EQ(value.top, label.top);
            EXPECT_GE(value.left, plot.left);
            EXPECT_LE(value.right, plot.right);
            EXPECT_GT(CountIn(*view, label, IsDark), 3) << "the name is written";
            EXPECT_GT(CountIn(*view, value, [](COLORREF p) { return IsDark(p) || p == RGB(255, 255, 255); }), 3)
                << view->GetBarText(measure, bar);
            texts.push_back(label);
            texts.push_back(value);
        }
    }
    const auto overlap = [](const RECT& a, const RECT& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    for (std::size_t a = 0; a < texts.size(); ++a)
        for (std::size_t b = a + 1; b < texts.size(); ++b)
            EXPECT_FALSE(overlap(texts[a], texts[b])) << a << " and " << b;
    RECT client;
    GetClientRect(view->m_hWnd, &client);
    int stray = 0;
    for (int y = 0; y < client.bottom / 3; ++y)
        for (int x = 0; x < client.right; ++x) {
            // Inside the charts the bars have their dark outlines.
            if (!IsDark(At(*view, x, y)) || std::any_of(band.charts.begin(), band.charts.end(), [&](const RECT& r) {
                    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                }))
                continue;
            stray += std::none_of(texts.begin(), texts.end(), [&](const RECT& r) {
                return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            });
        }
    EXPECT_EQ(stray, 0) << "dark pixels beside the charts outside every text";

    // The values a network administrator reads, per second, with their units.
    const struct {
        int measure, bar;
        const char* text;
    } shown[] = {
        {CDisplaySummary::kBytes, CDisplaySummary::kCurrentBar, "3.88 KB/s"},
        {CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar, "3.88 KB/s"},
        {CDisplaySummary::kBytes, CDisplaySummary::kHourBar, "323 B/s"},
        {CDisplaySummary::kBytes, CDisplaySummary::kEightHourBar, "40.4 B/s"},
        {CDisplaySummary::kPackets, CDisplaySummary::kCurrentBar, "31.0 packets/s"},
        {CDisplaySummary::kPackets, CDisplaySummary::kEightHourBar, "0.31 packets/s"},
        {CDisplaySummary::kBandwidth, CDisplaySummary::kCurrentBar, "0.00%"},
        {CDisplaySummary::kBandwidth, CDisplaySummary::kFiveMinuteBar, "0.00%"},
    };
    for (const auto& c : shown)
        EXPECT_EQ(view->GetBarText(c.measure, c.bar), c.text) << c.measure << "/" << c.bar;
}

// The configured scale holds while the traffic stays under it; above it the scale grows to the
// next round value, so that the bars differ and none runs past its chart.
TEST_F(SummaryViewTest, TheScaleGrowsToTheNextRoundValueAboveTheTraffic) {
    StartApp();
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 900, 480);
    ASSERT_TRUE(view);
    const struct {
        std::uint32_t octets;
        double scale;
        const char* range;
    } cases[] = {{150'000, 1000, "(0-1000)"}, {300'300, 2000, "(0-2000)"}, {1'162'800, 5000, "(0-5000)"},
                 {3'600'000, 20000, "(0-20000)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        Summarise({{"10.0.0.7", {5, c.octets, true, 30}, {5, 0, true, 0}}});
        Repaint(*view);
        EXPECT_DOUBLE_EQ(view->GetScale(CDisplaySummary::kBytes), c.scale);
        EXPECT_DOUBLE_EQ(view->GetScale(CDisplaySummary::kPackets), 30.0) << "the configured scale";
        const RECT plot = Display(*view, CDisplaySummary::kBytes).GetPlotRect();
        const double share = c.octets / 300.0 / c.scale;
        const int end = plot.left + int(share * (plot.right - plot.left) + 0.5);
        const int y = plot.bottom - (plot.bottom - plot.top) * 3 / 8;
        EXPECT_EQ(At(*view, end - 2, y), ChartSeriesColour(0));
        if (share < 0.95) EXPECT_NE(At(*view, end + 2, y), ChartSeriesColour(0));
    }
    Save(*view, "summary-scaled.png");
}

// An interval the monitor has not counted whole says so on its bars and rows instead of zeros, and
// a link that reports no speed says that instead of a share of 0.00%.
TEST_F(SummaryViewTest, AnIncompleteIntervalAndALinkWithoutSpeedSaySo) {
    StartApp();
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 900, 480);
    ASSERT_TRUE(view);
    SummaryArray array;
    const std::vector<test::SummaryPeriod> periods = {{5, 3000, true, 30}, {60, 3000, false, 30}, {480, 3000, false, 30}};
    array.AddCopy(SummaryOf("10.0.0.7", KEY_Source, periods), DeepCopy);
    array.AddCopy(SummaryOf("10.0.0.7", KEY_Destination, periods), DeepCopy);
    MonitorSummaryReply reply(nullptr, &array, MODE_UPDATE, TimeRange());
    m_Document->OnSummaryUpdate(reply, CDisplayDoc::kDeviceSummaryOwner);
    Sample(38'760, 310, 0);
    Repaint(*view);
    Save(*view, "summary-incomplete-no-speed.png");

    for (int measure = 0; measure < CDisplaySummary::kMeasures; ++measure) {
        SCOPED_TRACE(measure);
        for (int bar : {CDisplaySummary::kHourBar, CDisplaySummary::kEightHourBar}) {
            EXPECT_EQ(view->GetBarText(measure, bar), CDisplaySummary::kNotComplete);
            EXPECT_DOUBLE_EQ(view->GetBarValue(measure, bar), 0.0);
        }
    }
    EXPECT_EQ(view->GetBarText(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar), "20.0 B/s");
    EXPECT_EQ(view->GetBarText(CDisplaySummary::kBandwidth, CDisplaySummary::kFiveMinuteBar), CDisplaySummary::kSpeedUnknown);
    EXPECT_EQ(view->GetBarText(CDisplaySummary::kBandwidth, CDisplaySummary::kCurrentBar), CDisplaySummary::kSpeedUnknown);
    EXPECT_EQ(view->GetBarText(CDisplaySummary::kBytes, CDisplaySummary::kCurrentBar), "3.88 KB/s");
    const RECT& note = view->GetBand().values[CDisplaySummary::kPackets][CDisplaySummary::kHourBar];
    EXPECT_GT(CountIn(*view, note, IsDark), 3);

    // The tree's rows read the same: the current sample beside intervals that are not complete.
    CSummaryTreeCtrl& tree = *view->GetTree();
    EXPECT_EQ(tree.GetCellText(2, 1), CDisplaySummary::kSpeedUnknown);
    EXPECT_EQ(tree.GetCellText(3, 1), CDisplaySummary::kSpeedUnknown);
    EXPECT_EQ(Trim(tree.GetCellText(3, 2)), "6000");
    for (int row : {4, 5}) {
        EXPECT_EQ(tree.GetCellText(row, 1), CDisplaySummary::kNotComplete) << row;
        EXPECT_EQ(tree.GetCellText(row, 2), "") << row;
    }

    // Once the link's speed is known, the share comes back.
    Summarise({{"10.0.0.7", {5, 3000, true, 30, 60000}, {5, 3000, true, 30, 60000}}});
    Repaint(*view);
    EXPECT_EQ(view->GetBarText(CDisplaySummary::kBandwidth, CDisplaySummary::kFiveMinuteBar), "5.00%");
    EXPECT_EQ(tree.GetCellText(3, 1), "5.00%");
}

class SummaryTreeTest : public SummaryViewTest {
protected:
    CSummaryTreeCtrl& Tree(CDisplaySummary& view) { return *view.GetTree(); }
    // The texts of the rows under a group row, each as its four cells joined by '|'.
    std::vector<std::string> Rows(CSummaryTreeCtrl& tree, const std::string& group) {
        std::vector<std::string> rows;
        const std::vector<SummaryRow*> all = tree.GetRowsInOrder();
        for (std::size_t index = 0; index < all.size(); ++index) {
            if (all[index]->m_Cells[0].Get() != group) continue;
            for (HTREEITEM child = tree.GetChildItem(all[index]->m_Item); child; child = tree.GetNextSiblingItem(child)) {
                const auto* row = reinterpret_cast<const SummaryRow*>(tree.GetItemData(child));
                std::string text;
                for (int cell = 0; cell < 4; ++cell)
                    text += (cell ? "|" : "") + row->m_Cells[std::size_t(cell)].Get();
                rows.push_back(text);
            }
        }
        return rows;
    }
};

// The first host list after the rows exist is passed over; from the second on the largest totals
// are listed, the earlier of two equal ones first, hosts without bytes never.
TEST_F(SummaryTreeTest, TopHostsFromTheSecondListLargestFirst) {
    StartApp();
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 600, 360);
    ASSERT_TRUE(view);
    test::ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.0.0.7", KEY_Source);
    hosts.Count(element, "10.0.0.7", "10.0.0.1", test::kScriptStart, 100);
    hosts.Count(element, "10.0.0.7", "10.0.0.2", test::kScriptStart, 300);
    hosts.Count(element, "10.0.0.3", "10.0.0.7", test::kScriptStart, 100);
    const auto deliver = [&] {
        std::unique_ptr<MonitorConversationReply> reply(hosts.Reply(nullptr));
        m_Document->OnConversationUpdate(*reply, CDisplayDoc::kHostsOwner);
    };
    deliver();
    for (const std::string& row : Rows(Tree(*view), "Top Hosts"))
        EXPECT_EQ(row, "|||");
    deliver();
    const std::vector<std::string> rows = Rows(Tree(*view), "Top Hosts");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].substr(0, rows[0].find('|')), "10.0.0.2");
    EXPECT_NE(rows[0].find("300 (60%)"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[1].substr(0, rows[1].find('|')), "10.0.0.1") << "met before 10.0.0.3 with as many bytes";
    EXPECT_EQ(rows[2].substr(0, rows[2].find('|')), "10.0.0.3");
    EXPECT_EQ(rows[3], "|||");
    EXPECT_EQ(rows[4], "|||");
}

// The group rows show their column captions only while open; the header and the counts come from
// the subject.
TEST_F(SummaryTreeTest, GroupCaptionsShowWhileOpenAndTheHeaderNamesTheSubject) {
    StartApp();
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 600, 360);
    ASSERT_TRUE(view);
    Summarise({{"10.0.0.7", {5, 600, true, 6}, {5, 0, true, 0}}});
    Repaint(*view);
    CSummaryTreeCtrl& tree = Tree(*view);
    const std::vector<SummaryRow*> rows = tree.GetRowsInOrder();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->m_Cells[0].Get(), Device("pc7").GetDisplayName());
    SummaryRow* hosts = nullptr;
    for (SummaryRow* row : rows)
        if (row->m_Cells[0].Get() == "Top Hosts") hosts = row;
    ASSERT_TRUE(hosts);
    EXPECT_EQ(tree.GetItemText(hosts->m_Item, 1), "") << "collapsed";
    tree.Expand(hosts->m_Item, TVE_EXPAND);
    EXPECT_EQ(tree.GetItemText(hosts->m_Item, 1), "Tot Bytes");
    EXPECT_EQ(tree.GetItemText(hosts->m_Item, 2), "Tot Packets");
    EXPECT_EQ(tree.GetItemText(hosts->m_Item, 3), "Cur Bytes");
    EXPECT_EQ(tree.GetCellText(int(rows.size()) - 2, 1), "0 Configured");
    EXPECT_EQ(tree.GetCellText(int(rows.size()) - 1, 0), "Active Test");
    const std::vector<std::string> intervals = Rows(tree, "Bandwidth");
    ASSERT_EQ(intervals.size(), 4u);
    EXPECT_EQ(intervals[0].substr(0, intervals[0].find('|')), "Current Sample");
    EXPECT_EQ(Trim(intervals[1].substr(intervals[1].find('|', intervals[1].find('|') + 1) + 1)), "600|        6");
}

// The device's maximum bandwidth is in bits per second: 12,500,000 octets in a 10-second sample
// fill 10,000,000 bit/s. Without a maximum the link's capacity decides.
TEST_F(SummaryTreeTest, TheCurrentShareWeighsOctetsAsBitsAgainstTheMaximum) {
    CCfgDevice record;
    record.SetName("pc9");
    record.SetAddressType(2);
    record.SetAddress("10.0.0.9");
    record.SetMaxBandwidth(10'000'000);
    ASSERT_TRUE(m_Store.SaveDevice(record));
    StartApp();
    const struct {
        const char* device;
        const char* label;
        const char* share;
    } cases[] = {{"pc9", "10.0 MB Bandwidth", "100.00%"}, {"pc7", "Bandwidth", "50.00%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        CDisplaySummary* view = Show<DeviceDoc>(c.device, 600, 360);
        ASSERT_TRUE(view);
        CSummaryTreeCtrl& tree = Tree(*view);
        EXPECT_EQ(tree.GetCellText(1, 0), c.label);
        TrendRecord& trend = *m_Document->GetTrendSettings();
        trend.m_Elements.push_back(std::make_unique<TrendElement>());
        test::SetTraffic(trend.m_Elements.back()->m_Change, 12'500'000, 1000);
        trend.m_Elements.back()->m_Change.SetCapacity(25'000'000);
        m_Document->NotifyViews(nullptr, CDisplayDoc::kHintTrend);
        EXPECT_EQ(tree.GetCellText(2, 1), c.share);
        EXPECT_EQ(Trim(tree.GetCellText(2, 2)), "12500000");
        Close();
    }
}

// A trend view's caption relabels the current sample; a caption whose view is gone is freed
// with its message.
TEST_F(SummaryTreeTest, ASampleLabelRelabelsTheRowAndIsFreedWithoutAView) {
    StartApp();
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 600, 360);
    ASSERT_TRUE(view);
    ASSERT_TRUE(PostSampleLabel(*view, "Last 10 Secs"));
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(Tree(*view).GetCellText(2, 0), "Last 10 Secs");
    ASSERT_TRUE(PostSampleLabel(*view, "never shown"));
    Close();
}

// One page: the name line, the charts with their periods and values, then every row's cells in
// order; every word 10 mm inside the paper and clear of every other.
TEST_F(SummaryTreeTest, TheSummaryPrintsAsOnePageOfChartsAndRows) {
    if (Shell("command -v pdftotext pdfinfo").empty()) GTEST_SKIP() << "pdftotext and pdfinfo are needed";
    StartApp();
    CDisplaySummary* view = Show<DeviceDoc>("pc7", 600, 360);
    ASSERT_TRUE(view);
    Summarise({{"10.0.0.7", {5, 4000, true, 40}, {5, 1000, true, 10}}});
    Repaint(*view);
    test::TempDir dir;
    const std::string pdf = dir.File("summary.pdf");
    {
        test::ScriptedPrinterDialog dialog;
        dialog.answer = PrinterChoice{kPrintToPdf, pdf};
        SendMessage(view->m_hWnd, WM_COMMAND, ID_FILE_PRINT, 0);
        OffscreenHarness::RunUntilIdle();
        EXPECT_EQ(dialog.asked.size(), 1u);
    }
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    ASSERT_NE(info.find("Pages:"), std::string::npos) << "no PDF written";
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 1);
    const std::string text = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(text.find("pc7 "), std::string::npos) << text;
    std::size_t at = 0;
    for (const char* cell : {"Bandwidth", "%", "Bytes", "Packets", "5 Min.", "5000", "50", "1 Hour", "8 Hour",
                             "Top Hosts", "Tot Bytes", "Top Protocols", "Events", "0 Configured", "0 Active",
                             "Active Test", "Not configured"}) {
        const std::size_t found = text.find(cell, at);
        EXPECT_NE(found, std::string::npos) << cell << " in order in\n" << text;
        if (found != std::string::npos) at = found;
    }
    for (const char* chart : {"10 Secs", "(0-30)", "(0-1000)", "16.7 B/s", "0.17 packets/s", "speed unknown"})
        EXPECT_NE(text.find(chart), std::string::npos) << chart << " in\n" << text;
    EXPECT_LT(text.find("(0-30)"), text.find("Top Hosts")) << "the charts head the page";
    const std::vector<test::PdfPage> pages = test::ReadPdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    std::string offender;
    EXPECT_TRUE(pages[0].WordsWithin(test::kPrintMarginPoints - 0.5, &offender)) << offender;
    EXPECT_TRUE(pages[0].WordsApart(&offender)) << offender;
    Save(*view, "summary-after-print.png");
    EXPECT_EQ(At(*view, 3, 3), kBand) << "the screen's band again after the print";
}

// A class's bars and rows sum its devices; its header is its name and events like any subject's.
TEST_F(SummaryViewTest, AClassSumsItsDevices) {
    CCfgClass hosts;
    hosts.SetName("Hosts");
    ASSERT_TRUE(m_Store.SaveClass(hosts));
    for (const auto& [name, ip] : {std::pair{"a1", "10.0.0.21"}, std::pair{"a2", "10.0.0.22"}, std::pair{"a3", "10.0.0.23"}}) {
        CCfgDevice record;
        record.SetName(name);
        record.SetAddressType(2);
        record.SetAddress(ip);
        record.SetClassName("Hosts");
        ASSERT_TRUE(m_Store.SaveDevice(record));
    }
    StartApp();
    ClassSummary* view = Show<ClassDoc, ClassSummary>("Hosts", 600, 360);
    ASSERT_TRUE(view && view->IsInitialized());
    Summarise({{"10.0.0.21", {5, 3000, true, 30}, {5, 600, true, 6}},
               {"10.0.0.22", {5, 2400, true, 24}, {5, 0, true, 0}},
               {"10.0.0.23", {5, 0, true, 0}, {5, 0, true, 0}}});
    Repaint(*view);
    Save(*view, "summary-class.png");
    EXPECT_DOUBLE_EQ(view->GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar), 6000.0 / 300);
    EXPECT_DOUBLE_EQ(view->GetBarValue(CDisplaySummary::kPackets, CDisplaySummary::kEightHourBar), 60.0 / 28800);
    EXPECT_DOUBLE_EQ(view->GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kCurrentBar), 0.0);
    CSummaryTreeCtrl& tree = *view->GetTree();
    EXPECT_EQ(tree.GetCellText(0, 0), m_App->GetSystemDoc().FindClass("Hosts")->GetDisplayName());
    const std::vector<SummaryRow*> rows = tree.GetRowsInOrder();
    std::vector<std::string> devices;
    for (SummaryRow* row : rows)
        if (row->m_Cells[0].Get().starts_with("a")) devices.push_back(row->m_Cells[0].Get() + "|" + Trim(row->m_Cells[1].Get()));
    EXPECT_EQ(devices, (std::vector<std::string>{"a1|3600 (60%)", "a2|2400 (40%)", "a3|0 (0%)"}));
    EXPECT_EQ(Trim(tree.GetCellText(2, 2)), "6000") << "the class's current row holds the sums";
}

} // namespace
} // namespace vq
