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
#include "platform/classlib/PrintInfo.h"
#include "model/ExplorerInfo.h"
#include "tests/displays/ScriptedSummaries.h"
#include "tests/events/EventsFixture.h"
#include "tests/shell/ScriptedConversations.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
// Last: Qt's keywords would rename a member of the monitor's headers.
#include "platform/gui/OffscreenHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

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
                sources.push_back({minutes, sent.octets, true, sent.packets});
                destinations.push_back({minutes, received.octets, true, received.packets});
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
    COLORREF At(CView& view, int x, int y) { return OffscreenHarness::Pixel(view.m_hWnd, x, y); }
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
    Summarise({{"10.0.0.7", {5, 3000, true, 30}, {5, 0, true, 0}}});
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

// One page: the name line, then every row's cells in order.
TEST_F(SummaryTreeTest, TheSummaryPrintsAsOnePageOfRows) {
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
