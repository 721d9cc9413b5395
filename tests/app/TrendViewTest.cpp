// The Trends tab of a device's display in the running program, fed with trend replies made up by
// the test: the chart's lines and the legend's swatches in the series' colours, the splitter
// dragged by the mouse, the popup's commands, and printing.
// First: a header of the views brings in Qt, whose keywords would rename members of these.
#include "tests/events/HeldReplay.h"

#include "displays/CDisplaySummary.h"
#include "displays/CDisplayTrend.h"
#include "displays/CSummaryTreeCtrl.h"
#include "displays/CTrendTreeCtrl.h"
#include "displays/DeviceDoc.h"
#include "displays/DeviceFrm.h"
#include "displays/DeviceTrend.h"
#include "displays/DisplayFrame.h"
#include "displays/NetworkFrm.h"
#include "displays/NetworkTrend.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorStatisticReply.h"
#include "monitor/StatisticArray.h"
#include "monitor/StatisticElement.h"
#include "chart/ChartDisplay.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/PrintInfo.h"
#include "platform/gui/Menu.h"
#include "shell/ExplorerWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/displays/ScriptedSummaries.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TestPaths.h"
#include "toolkit/lists/Tk3DTabControl.h"
// Last: Qt's keywords would rename a member of the monitor's headers.
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/QtControl.h"

#include <QImage>
#include <QLineEdit>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace vq::test {
namespace {

// The device's peers: the first two receive from it, the third sends to it; "alpha" is a
// configured device.
constexpr const char* kAlpha = "10.77.0.11";
constexpr const char* kSecond = "10.77.0.12";
constexpr const char* kThird = "10.77.0.13";
constexpr const char* kSection = "Device\\pc9";
// Octets a second of each peer, on a fixed scale of 100.
constexpr int kScale = 100;
constexpr std::uint32_t kRates[] = {75, 50, 25};
constexpr int kSamples = 20;
constexpr int kUpdateRate = 10;

bool Near(COLORREF pixel, COLORREF colour) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
    return close(GetRValue(pixel), GetRValue(colour)) && close(GetGValue(pixel), GetGValue(colour)) &&
           close(GetBValue(pixel), GetBValue(colour));
}

// A key pressed and released in the focus window.
void Stroke(int qtKey, const std::string& text) {
    OffscreenHarness::Key(qtKey, Qt::NoModifier, QString::fromStdString(text), true);
    OffscreenHarness::Key(qtKey, Qt::NoModifier, "", false);
    OffscreenHarness::RunUntilIdle();
}

void ClickControl(HWND dialog, UINT id) {
    const HWND control = GetDlgItem(dialog, int(id));
    RECT r{};
    GetClientRect(control, &r);
    InProcessDesktop::Click(control, POINT{r.right / 2, r.bottom / 2});
    OffscreenHarness::RunUntilIdle();
}

// A click into the edit, its text rubbed out and the number typed.
void TypeInto(HWND dialog, UINT id, const std::string& digits) {
    ClickControl(dialog, id);
    Stroke(Qt::Key_End, "");
    for (int i = 0; i < 8; ++i)
        Stroke(Qt::Key_Backspace, "\b");
    for (const char c : digits)
        Stroke(Qt::Key_0 + (c - '0'), std::string(1, c));
}

bool IsReadOnly(HWND dialog, UINT id) {
    auto* line = qobject_cast<QLineEdit*>(QtControlOf(GetDlgItem(dialog, int(id))));
    return line && line->isReadOnly();
}

MonitorStatisticReply* TrendReply(const void* identifier, int side,
                                  const std::vector<std::pair<const char*, std::uint32_t>>& series) {
    StatisticArray array;
    for (const auto& [ip, octets] : series) {
        StatisticElement element(TimeSpan(kUpdateRate, Unit::Seconds), MODE_OCTETS, EVALUATE_RAW, 1000.0);
        auto key = HostTuple(ip, side);
        element.SetSelector(key.get(), DeepCopy);
        SetTraffic(element.GetStatistic(), octets, octets / 64);
        array.AddCopy(element, DeepCopy);
    }
    return new MonitorStatisticReply(identifier, &array, MODE_UPDATE, TimeRange());
}

// The program in process with its replay; a display's Trends tab opened as a user opens it.
class TrendDesktopTest : public DesktopAppTest {
protected:
    COstrelixApp& App() { return desktop->App(); }
    COstrelixSystemDoc& Model() { return App().GetSystemDoc(); }

    // The object's display opened by a double click on its node in the explorer, then its Trends
    // tab by a click on the tab.
    void OpenTrends(ExplorerInfo* object, CMultiDocTemplate* displays) {
        ASSERT_NE(object, nullptr);
        TkTreeCtrl& explorer = desktop->Frame().GetExplorerWindow()->GetTree();
        const auto node = reinterpret_cast<HTREEITEM>(object->m_TreeItem);
        explorer.EnsureVisible(node);
        desktop->Idle();
        RECT label;
        ASSERT_TRUE(explorer.GetItemRect(node, &label, LVIR_LABEL));
        SendMessage(explorer.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON,
                    MAKELPARAM(label.left + 4, (label.top + label.bottom) / 2));
        desktop->Idle();
        document = dynamic_cast<CDisplayDoc*>(displays->GetDocuments().back());
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->GetExplorerInfo(), object);
        frame = dynamic_cast<DisplayFrame*>(document->GetViews().front()->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        auto* tabs = dynamic_cast<Tk3DTabControl*>(frame->GetTabWnd().GetTabControl());
        ASSERT_NE(tabs, nullptr);
        RECT tab;
        ASSERT_TRUE(tabs->GetTabRect(DeviceFrm::kTrendsTab, &tab));
        InProcessDesktop::Click(tabs->m_hWnd, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
        desktop->Idle();
        CWnd* active = nullptr;
        ASSERT_TRUE(frame->GetTabWnd().GetActiveWnd(active));
        view = dynamic_cast<CDisplayTrend*>(active);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->IsInitialised());
        ASSERT_NE(view->GetTree(), nullptr);
    }
    // The view's client made `height` pixels high by resizing its frame.
    void SetViewHeight(int height) {
        RECT client;
        GetClientRect(view->m_hWnd, &client);
        RECT outer;
        GetWindowRect(frame->m_hWnd, &outer);
        POINT topLeft{outer.left, outer.top};
        ScreenToClient(GetParent(frame->m_hWnd), &topLeft);
        SetWindowPos(frame->m_hWnd, HWND(0), topLeft.x, topLeft.y, outer.right - outer.left,
                     outer.bottom - outer.top + height - client.bottom, SWP_NOZORDER);
        desktop->Idle();
    }
    void Repaint() {
        InvalidateRect(view->m_hWnd, nullptr, TRUE);
        desktop->Idle();
    }
    COLORREF At(int x, int y) const { return OffscreenHarness::Pixel(view->m_hWnd, x, y); }
    // Whether the colour is within a few pixels above or below the point.
    bool ColourNear(int x, int y, COLORREF colour) const {
        for (int dy = -4; dy <= 4; ++dy)
            if (Near(At(x, y + dy), colour)) return true;
        return false;
    }
    RECT Plot() const {
        return static_cast<ChartDisplay*>(view->GetChart()->FindComponent(0, chartDisplayType))->GetPlotRect();
    }
    // The row of the legend showing that label, null when none does.
    HTREEITEM Row(const std::string& label) const { return view->GetTree()->FindHostRow(label); }
    std::vector<std::string> HostLabels() const {
        std::vector<std::string> labels;
        for (const auto& sum : view->GetSeries()->GetSums())
            labels.push_back(sum->m_Label);
        return labels;
    }
    // A pixel of the row's picture in the legend, in the tree's client coordinates.
    bool RowShowsColour(HTREEITEM item, COLORREF colour) const {
        CTrendTreeCtrl& tree = *view->GetTree();
        RECT row;
        if (!tree.GetItemRect(item, &row, LVIR_BOUNDS)) return false;
        for (int x = row.left; x < row.left + 120; ++x)
            if (Near(OffscreenHarness::Pixel(tree.m_hWnd, x + Border(tree), (row.top + row.bottom) / 2 + Border(tree)), colour))
                return true;
        return false;
    }
    static int Border(const CWnd& window) {
        POINT origin{0, 0};
        ClientToScreen(window.m_hWnd, &origin);
        RECT outer;
        GetWindowRect(window.m_hWnd, &outer);
        return origin.x - outer.left;
    }
    // A left click on the row's label in the legend.
    void SelectRow(HTREEITEM item) {
        CTrendTreeCtrl& tree = *view->GetTree();
        RECT label;
        ASSERT_TRUE(tree.GetItemRect(item, &label, LVIR_LABEL));
        InProcessDesktop::Click(tree.m_hWnd, {label.left + 4, (label.top + label.bottom) / 2});
        desktop->Idle();
    }
    // A right click on the legend and the popup's item of that command chosen by a click, or by
    // its letter typed with `key`.
    void ContextMenu(HTREEITEM item, UINT command, char key = 0, std::vector<InProcessDesktop::Step> after = {}) {
        CTrendTreeCtrl& tree = *view->GetTree();
        RECT label;
        ASSERT_TRUE(tree.GetItemRect(item, &label, LVIR_LABEL));
        POINT at{label.left + 4, (label.top + label.bottom) / 2};
        ClientToScreen(tree.m_hWnd, &at);
        const HMENU popup = GetSubMenu(App().GetContextMenu(), 7);
        const HWND owner = view->m_hWnd;
        std::vector<InProcessDesktop::Step> steps;
        if (key) {
            steps.push_back(InProcessDesktop::Bounded([popup, owner, key] {
                RECT shown;
                if (!GetMenuItemRect(owner, popup, 0, &shown)) return false;
                const QString text{QChar(key)};
                OffscreenHarness::Key(Qt::Key_A + (key - 'a'), Qt::NoModifier, text, true);
                OffscreenHarness::Key(Qt::Key_A + (key - 'a'), Qt::NoModifier, "", false);
                return true;
            }));
        } else {
            steps.push_back(InProcessDesktop::Bounded(InProcessDesktop::ChoosePopupItem(owner, popup, command)));
        }
        steps.insert(steps.end(), after.begin(), after.end());
        desktop->WhileIdle(steps);
        OffscreenHarness::MousePress(at, Qt::RightButton);
        OffscreenHarness::MouseRelease(at, Qt::RightButton);
        for (int round = 0; round < 50 && !desktop->StepsDone(); ++round)
            desktop->Idle();
        desktop->PumpInput();
        desktop->Idle();
        EXPECT_TRUE(desktop->StepsDone());
    }
    bool Screenshot(const std::string& name) { return InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, name); }

    CDisplayDoc* document = nullptr;
    DisplayFrame* frame = nullptr;
    CDisplayTrend* view = nullptr;
};

// Device "pc9" and its made-up peers, one of them the configured device "alpha".
class TrendViewTest : public TrendDesktopTest {
protected:
    void SetUp() override {
        TrendDesktopTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddDevice("pc9", "", "10.77.0.9"));
        ASSERT_TRUE(database->AddDevice("alpha", "", kAlpha));
    }
    // pc9's Trends tab: per host, 20 samples, a fixed byte scale of 100, and what `more` stores.
    void OpenTrends(const std::map<std::string, int>& more = {}) {
        ASSERT_TRUE(StartReplaying());
        for (const auto& [key, value] : std::map<std::string, int>{{"Trend View Type", 1}, {"Trend Sample Size", kSamples},
                                                                   {"Trend Axis Style", 0}, {"Trend Byte Scale", kScale}})
            App().WriteSettingInt(kSection, key, value);
        for (const auto& [key, value] : more)
            App().WriteSettingInt(kSection, key, value);
        ASSERT_NO_FATAL_FAILURE(TrendDesktopTest::OpenTrends(Model().FindDevice("pc9"), App().GetDeviceTemplate()));
        ASSERT_NE(dynamic_cast<DeviceTrend*>(view), nullptr);
    }
    // One reply of each of the device's two trends, as the monitor sends them: reply n counts n
    // periods of each peer's rate.
    void Reply() {
        ++m_Replies;
        const auto octets = [this](int peer) { return std::uint32_t(m_Replies) * kRates[peer] * kUpdateRate; };
        Send(TrendReply(document->GetOwnerIdentifier(0), KEY_Destination, {{kAlpha, octets(0)}, {kSecond, octets(1)}}));
        Send(TrendReply(document->GetOwnerIdentifier(1), KEY_Source, {{kThird, octets(2)}}));
        desktop->Idle();
    }
    void Send(MonitorStatisticReply* reply) {
        ASSERT_TRUE((new MonitorTrendUpdateMessage(reply, false, true))->Send(&App().GetThreadObject()));
    }
    int ValueY(double value) const {
        const RECT plot = Plot();
        return plot.bottom - int(value / kScale * (plot.bottom - plot.top) + 0.5);
    }

    int m_Replies = 0;
};

// Three peers in two trends: each a series in its palette colour at its rate, its legend row
// with its swatch; the splitter dragged by the mouse, its guide inverted on the screen meanwhile.
TEST_F(TrendViewTest, PeersAreLinesInTheirColoursAndTheSplitterIsDraggedByTheMouse) {
    ASSERT_NO_FATAL_FAILURE(OpenTrends());
    SetViewHeight(400);
    for (int reply = 0; reply < 12; ++reply)
        Reply();
    Repaint();
    EXPECT_TRUE(Screenshot("trend-device-lines.png"));
    ASSERT_EQ(HostLabels(), (std::vector<std::string>{"alpha", kSecond, kThird}));
    const RECT plot = Plot();
    ASSERT_GT(plot.right - plot.left, 100);
    const int x = plot.right - (plot.right - plot.left) / 8;
    for (int peer = 0; peer < 3; ++peer) {
        SCOPED_TRACE(peer);
        const COLORREF colour = TrendSeries::PaletteColour(peer);
        EXPECT_TRUE(ColourNear(x, ValueY(kRates[peer]), colour)) << "at " << ValueY(kRates[peer]);
        EXPECT_FALSE(ColourNear(x, ValueY(kRates[peer]) - 12, colour));
        EXPECT_TRUE(RowShowsColour(Row(HostLabels()[std::size_t(peer)]), colour));
    }
    // "Current" holds the last reply's change, "Total" the peers' counts so far.
    CTrendTreeCtrl& legend = *view->GetTree();
    EXPECT_EQ(legend.GetItemCell(legend.GetDevicesItem(), 1), "     1500");
    EXPECT_EQ(legend.GetItemCell(legend.GetDevicesItem(), 2), "    18000");
    EXPECT_EQ(legend.GetCellText(0, 2), "     9000");
    EXPECT_EQ(legend.GetActiveTestItem(), nullptr) << "no active test, no row for it";

    // The splitter: grey, a white line 2 below its top, black at its bottom.
    RECT client;
    GetClientRect(view->m_hWnd, &client);
    ASSERT_EQ(client.bottom, 400);
    const RECT splitter = view->GetSplitter();
    EXPECT_EQ(splitter.bottom - splitter.top, 10);
    EXPECT_EQ(At(20, splitter.top + 5), RGB(192, 192, 192));
    EXPECT_EQ(At(20, splitter.top + 2), RGB(255, 255, 255));
    EXPECT_EQ(At(20, splitter.bottom), RGB(0, 0, 0));

    const int middle = (splitter.top + splitter.bottom) / 2;
    SendMessage(view->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, middle));
    desktop->Idle();
    EXPECT_FALSE(IsWindowVisible(view->GetTree()->m_hWnd));
    const COLORREF at250 = At(200, 250);
    const COLORREF at200 = At(200, 200);
    SendMessage(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 30));
    desktop->Idle();
    EXPECT_EQ(view->GetSplitter().bottom, splitter.bottom) << "30 is within 100 of the top";
    SendMessage(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 250));
    desktop->Idle();
    EXPECT_EQ(At(200, 250), at250 ^ 0xFFFFFF) << "the guide inverts what it crosses";
    SendMessage(view->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 200));
    desktop->Idle();
    EXPECT_EQ(view->GetSplitter().bottom, 200);
    EXPECT_EQ(view->GetSplitter().top, 190);
    EXPECT_EQ(At(200, 250), at250) << "the old guide is erased";
    EXPECT_EQ(At(200, 200), at200 ^ 0xFFFFFF);
    EXPECT_TRUE(Screenshot("trend-device-dragging.png"));
    SendMessage(view->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
    desktop->Idle();
    EXPECT_EQ(document->GetTrendSettings()->m_BarHeight, 190 * 100 / 400);
    EXPECT_TRUE(IsWindowVisible(view->GetTree()->m_hWnd));
    EXPECT_EQ(At(200, 195), RGB(192, 192, 192)) << "the splitter at its new place";
    RECT tree;
    GetWindowRect(view->GetTree()->m_hWnd, &tree);
    POINT treeTop{tree.left, tree.top};
    ScreenToClient(view->m_hWnd, &treeTop);
    EXPECT_EQ(treeTop.y, 201);
    EXPECT_TRUE(Screenshot("trend-device-dragged.png"));
}

// The popup on a legend row, by mouse and by its letters: a name type relabels the rows,
// isolating leaves the chosen row's series alone, and a paused chart keeps its pixels while the
// document goes on taking replies.
TEST_F(TrendViewTest, ThePopupRenamesIsolatesAndPausesTheSeries) {
    ASSERT_NO_FATAL_FAILURE(OpenTrends());
    for (int reply = 0; reply < 3; ++reply)
        Reply();
    ContextMenu(Row("alpha"), ID_NAME_TYPE_DETAIL);
    EXPECT_EQ(document->GetTrendSettings()->m_NameType, 2);
    EXPECT_EQ(HostLabels(), (std::vector<std::string>{kAlpha, kSecond, kThird}));
    EXPECT_EQ(view->GetTree()->GetCellText(0, 0), kAlpha);
    ASSERT_NE(Row(kAlpha), nullptr);

    SelectRow(Row(kSecond));
    ContextMenu(Row(kSecond), ID_DISPLAY_ISOLATE, 'i');
    EXPECT_TRUE(document->GetTrendSettings()->m_ViewFlags[0]);
    EXPECT_EQ(view->GetSeries()->GetPlottedCount(), 1);
    for (const auto& sum : view->GetSeries()->GetSums())
        EXPECT_EQ(sum->m_Plotted, sum->m_Label == kSecond) << sum->m_Label;
    Repaint();
    EXPECT_TRUE(Screenshot("trend-device-isolated.png"));
    const int x = Plot().right - (Plot().right - Plot().left) / 8;
    EXPECT_FALSE(ColourNear(x, ValueY(kRates[0]), TrendSeries::PaletteColour(0)));
    ContextMenu(Row(kSecond), ID_DISPLAY_STOP_ISOLATE);
    EXPECT_EQ(view->GetSeries()->GetPlottedCount(), 3);

    ContextMenu(Row(kSecond), ID_DISPLAY_PAUSE, 'u');
    ASSERT_TRUE(view->IsPaused());
    Repaint();
    const RECT plot = Plot();
    const auto pixels = [&] {
        std::vector<COLORREF> row;
        for (int y = plot.top; y < plot.bottom; y += 3)
            for (int px = plot.left; px < plot.right; px += 3)
                row.push_back(At(px, y));
        return row;
    };
    const std::vector<COLORREF> paused = pixels();
    const std::int64_t before = document->GetTrendSettings()->m_Elements[0]->m_Cumulative.Get(TrafficData::Octets);
    Reply();
    Reply();
    Repaint();
    EXPECT_GT(document->GetTrendSettings()->m_Elements[0]->m_Cumulative.Get(TrafficData::Octets), before);
    EXPECT_EQ(pixels(), paused);
    ContextMenu(Row(kSecond), ID_DISPLAY_PAUSE);
    EXPECT_FALSE(view->IsPaused());
    Reply();
    Repaint();
    EXPECT_NE(pixels(), paused);
}

// A device from a legend row: refused under domain summaries; the row's names in the names
// dialog; a transient device with its display for a quick view.
TEST_F(TrendViewTest, LegendRowsGiveDevicesAndTheirNames) {
    ASSERT_NO_FATAL_FAILURE(OpenTrends({{"Trend Name Type", 3}}));
    Reply();
    ASSERT_EQ(HostLabels().size(), 3u);
    const HTREEITEM first = Row(HostLabels()[0]);
    SelectRow(first);
    ContextMenu(first, ID_HOST_CREATE_DEVICE);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Cannot use Domain summary names."}));
    EXPECT_EQ(Model().FindDevice(kAlpha), nullptr);

    ContextMenu(first, ID_NAME_TYPE_ADDRESS);
    ASSERT_NE(Row(kSecond), nullptr);
    SelectRow(Row(kThird));
    ContextMenu(Row(kThird), ID_HOST_ADDRESS_DETAILS);
    const HWND names = InProcessDesktop::FindWindowByTitle("Name Details");
    ASSERT_NE(names, HWND(0));
    EXPECT_TRUE(InProcessDesktop::Screenshot(names, "trend-address-details.png"));
    SendMessage(names, WM_CLOSE, 0, 0);
    desktop->Idle();

    SelectRow(Row(kSecond));
    const std::size_t displays = App().GetDeviceTemplate()->GetDocuments().size();
    ContextMenu(Row(kSecond), ID_HOST_QUICK_DEVICE_VIEW);
    ExplorerInfo* made = Model().FindDevice(kSecond);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsTransient());
    ASSERT_EQ(App().GetDeviceTemplate()->GetDocuments().size(), displays + 1);
    auto* shown = dynamic_cast<CDisplayDoc*>(App().GetDeviceTemplate()->GetDocuments().back());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetExplorerInfo(), made);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

// The settings by keys: timings the trend cannot sample and an axis of 0 are refused with the
// dialog left open; accepted timings install the trend anew and relabel the summary's current
// sample. F1 asks for the dialog's help, and in the view for the view's.
TEST_F(TrendViewTest, SettingsAreCheckedByKeysAndNewTimingsReinstallTheTrend) {
    ASSERT_NO_FATAL_FAILURE(OpenTrends());
    Reply();
    std::vector<std::string> opened;
    App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    std::filesystem::create_directories(folders.File("program/help"));
    for (const char* page : {"topic-4.html", "topic-6.html"})
        std::ofstream(folders.File(std::string("program/help/") + page)) << "<html></html>";
    App().SetProgramFolder(folders.File("program"));
    const void* installed = document->GetOwnerIdentifier(0);
    ASSERT_NE(installed, nullptr);

    constexpr const char* kTitle = "Settings: pc9";
    const auto unit = [](HWND dialog, UINT list, int index) { SendMessage(GetDlgItem(dialog, int(list)), CB_SETCURSEL, WPARAM(index), 0); };
    std::vector<std::vector<std::string>> refusals;
    bool readOnly = false;
    ContextMenu(Row("alpha"), ID_DISPLAY_SETTINGS, 0, {InProcessDesktop::Bounded([&] {
        const HWND dialog = InProcessDesktop::FindWindowByTitle(kTitle);
        if (!dialog) return false;
        EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "trend-settings-pc9.png"));
        ClickControl(dialog, IDC_TREND_RATE);
        Stroke(Qt::Key_F1, "");
        const struct {
            const char* rate;
            int rateUnit;
            const char* review;
            int reviewUnit;
            const char* packets;
        } tries[] = {{"1", 1, "30", 0, "30"}, {"90", 0, "1", 1, "30"}, {"30", 0, "1", 1, "0"}, {"30", 0, "1", 1, "30"}};
        for (const auto& attempt : tries) {
            boxes.texts.clear();
            TypeInto(dialog, IDC_TREND_RATE, attempt.rate);
            unit(dialog, IDC_TREND_RATE_UNIT, attempt.rateUnit);
            TypeInto(dialog, IDC_TREND_REVIEW, attempt.review);
            unit(dialog, IDC_TREND_REVIEW_UNIT, attempt.reviewUnit);
            TypeInto(dialog, IDC_TREND_PACKET_SCALE, attempt.packets);
            if (&attempt == &tries[3]) {
                // Auto Scale makes both axis limits read-only; a second click gives them back.
                ClickControl(dialog, IDC_TREND_AUTO_SCALE);
                readOnly = IsReadOnly(dialog, IDC_TREND_PACKET_SCALE) && IsReadOnly(dialog, IDC_TREND_BYTE_SCALE);
                ClickControl(dialog, IDC_TREND_AUTO_SCALE);
            }
            InProcessDesktop::Press(IDOK, kTitle)();
            OffscreenHarness::RunUntilIdle();
            if (!boxes.texts.empty()) refusals.push_back(boxes.texts);
        }
        // A refused last try would hold the dialog open; an accepted one ends its loop at the
        // loop's next message.
        if (!boxes.texts.empty()) InProcessDesktop::Press(IDCANCEL, kTitle)();
        PostMessage(dialog, WM_NULL, 0, 0);
        return true;
    })});
    const std::string later = "Sample rate must be less than Review Period";
    EXPECT_EQ(refusals, (std::vector<std::vector<std::string>>{{later}, {later}, {"Axis height must be non-zero"}}));
    EXPECT_TRUE(readOnly);
    const TrendRecord& trend = *document->GetTrendSettings();
    EXPECT_EQ(trend.m_UpdateRate, 30);
    EXPECT_EQ(trend.m_SampleSize, 2);
    EXPECT_EQ(trend.m_AxisStyle, 0);
    EXPECT_TRUE(document->IsTrendInstalled());
    EXPECT_NE(document->GetOwnerIdentifier(0), installed) << "the old trend cancelled, a new one installed";
    EXPECT_EQ(App().ReadSettingInt(kSection, "Trend Update Rate", 0), 30);
    desktop->Idle();
    auto* summary = dynamic_cast<CDisplaySummary*>(document->GetSummaryView());
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetTree()->GetCellText(2, 0), "Last 30(seconds)");

    SetFocus(view->GetTree()->m_hWnd);
    Stroke(Qt::Key_F1, "");
    desktop->Idle();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[0].ends_with("/help/topic-4.html")) << opened[0];
    EXPECT_TRUE(opened[1].ends_with("/help/topic-6.html")) << opened[1];
}

// Printed with the chart: the chart on the first page with the legend's rows under it, headed by
// the column titles, "Devices" over the hosts and "Packet Size/Type" over the size classes, as many
// pages as they take.
TEST_F(TrendViewTest, ThePrintOutHasTheChartThenTheLegendsRows) {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
        if (ShellOutput(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is needed";
    ASSERT_NO_FATAL_FAILURE(OpenTrends({{"Trend Chart Print", 1}}));
    for (int reply = 0; reply < 12; ++reply)
        Reply();
    Repaint();
    const std::string pdf = folders.File("trend.pdf");
    {
        ScriptedPrinterDialog printer;
        printer.answer = PrinterChoice{kPrintToPdf, pdf};
        ASSERT_TRUE(desktop->ChooseMenu("&File", ID_FILE_PRINT, false));
        desktop->Idle();
        EXPECT_EQ(printer.asked.size(), 1u);
    }
    const std::string info = ShellOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    ASSERT_NE(info.find("Pages:"), std::string::npos) << "no PDF written";
    const int rows = view->GetTree()->GetRowCount() + 2;
    const int perPage = view->GetRowsPerPage();
    const int first = view->GetFirstPageRows();
    EXPECT_EQ(rows, 2 + 3 + 10);
    EXPECT_GT(first, 3) << "the chart leaves no room for the rows under it";
    const int later = std::max(rows - first, 0);
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 1 + later / perPage + (later % perPage ? 1 : 0));

    ShellOutput("pdftoppm -r 60 -png -f 1 -l 1 -singlefile '" + pdf + "' '" + folders.File("chart") + "'");
    const QImage chart(QString::fromStdString(folders.File("chart.png")));
    ASSERT_FALSE(chart.isNull());
    chart.save(QString::fromStdString(TestOutputFile("trend-printed-chart.png")));
    // The lines are thin on paper: their pixels lean towards the series' colour.
    const auto leans = [](QRgb pixel, int channel) {
        const int values[] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        for (int other = 0; other < 3; ++other)
            if (other != channel && values[channel] < values[other] + 60) return false;
        return true;
    };
    // Red, blue and green, as the palette's first three entries are.
    for (const int channel : {0, 2, 1}) {
        SCOPED_TRACE(channel);
        bool found = false;
        for (int y = 0; y < chart.height() && !found; ++y)
            for (int x = 0; x < chart.width() && !found; ++x)
                found = leans(chart.pixel(x, y), channel);
        EXPECT_TRUE(found) << "a peer's line on the first page";
    }
    const std::string text = ShellOutput("pdftotext -f 1 -l 1 -layout '" + pdf + "' -");
    EXPECT_EQ(text.find_first_not_of(" \n"), text.find("pc9 - Page 1 of ")) << text;
    for (const char* cell : {"Data Item", "Current", "Total", "Devices", "alpha", kSecond, kThird})
        EXPECT_NE(text.find(cell), std::string::npos) << cell << " in\n" << text;
    // The rows come in the legend's order, each group under its own row.
    EXPECT_LT(text.find("Devices"), text.find("alpha"));
    const std::string all = ShellOutput("pdftotext -layout '" + pdf + "' -");
    for (const char* cell : {"Packet Size/Type", "Total Packets", "9000"})
        EXPECT_NE(all.find(cell), std::string::npos) << cell << " in\n" << all;
    EXPECT_LT(all.find(kThird), all.find("Packet Size/Type"));
    EXPECT_LT(all.find("Packet Size/Type"), all.find("Total Packets"));
}

// Interface "Lan" on the replay's adapter and "pc7", whose are all the frames of the capture.
class TrendRunTest : public TrendDesktopTest {
protected:
    void SetUp() override {
        TrendDesktopTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddDevice("pc7", "", "10.77.0.2"));
    }
    // The octets the engine counts of the capture when it replays it on its own.
    std::int64_t EngineOctets() {
        std::string command = "env";
        for (const std::string& assignment : folders.Environment())
            command += " '" + assignment + "'";
        command += " '" + TestPath("VQ_ENGINE") + "' --replay '" + NamespaceCapture() + "' 2>/dev/null";
        std::istringstream lines(ShellOutput(command));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("octets ", 0) == 0) return std::stoll(line.substr(7));
        return -1;
    }
    // Both clocks a second at a time, each second given a little real time for the monitor's
    // answers, until the legend shows what `shown` looks for: the first update after the replay
    // is counted, bounded at two update rates.
    void UntilUpdated(const std::function<bool()>& shown) {
        desktop->RunSecondsUntil(2 * kUpdateRate, shown, std::chrono::milliseconds(200));
    }
    static std::string Trimmed(std::string text) {
        text.erase(0, text.find_first_not_of(' '));
        return text;
    }
    static std::string Total(CDisplayTrend& shown, HTREEITEM row) { return Trimmed(shown.GetTree()->GetItemCell(row, 2)); }
    static HTREEITEM Row(CDisplayTrend& shown, const std::string& label) { return shown.GetTree()->FindHostRow(label); }

    HeldReplay* m_Replay = nullptr;
};

// The interface's and the device's Trends tabs after one update of the replay: their totals are
// what the engine counts of the file, 4 bytes of frame check per frame included; the interface's
// settings open from its legend.
TEST_F(TrendRunTest, TheTrendsTabsCountWhatTheEngineCountsOfTheReplay) {
    const std::int64_t octets = EngineOctets();
    ASSERT_GT(octets, 0) << "the engine's count of the capture";
    m_Replay = StartHoldingTheReplay();
    ASSERT_NE(m_Replay, nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenTrends(Model().FindDevice("pc7"), App().GetDeviceTemplate()));
    CDisplayTrend& pc7 = *view;
    ASSERT_NE(dynamic_cast<DeviceTrend*>(&pc7), nullptr);
    ASSERT_NO_FATAL_FAILURE(OpenTrends(Model().FindNetwork("Lan"), App().GetNetworkTemplate()));
    CDisplayTrend& lan = *view;
    ASSERT_NE(dynamic_cast<NetworkTrend*>(&lan), nullptr);
    EXPECT_EQ(lan.GetTrend()->m_DataType, 1);

    m_Replay->Release();
    UntilUpdated([&] {
        const std::string all = std::to_string(octets);
        return Total(lan, lan.GetTree()->GetDevicesItem()) == all && Total(pc7, pc7.GetTree()->GetDevicesItem()) == all;
    });
    EXPECT_EQ(Total(lan, lan.GetTree()->GetDevicesItem()), std::to_string(octets));
    // What "pc7" sends and receives of its one peer: every frame of the capture.
    ASSERT_NE(Row(pc7, "Bytes Out:"), nullptr);
    ASSERT_NE(Row(pc7, "Bytes In:"), nullptr);
    EXPECT_EQ(Total(pc7, Row(pc7, "Bytes Out:")), "2138");
    EXPECT_EQ(Total(pc7, Row(pc7, "Bytes In:")), "5368");
    EXPECT_EQ(Total(pc7, pc7.GetTree()->GetDevicesItem()), std::to_string(octets));

    Repaint();
    EXPECT_TRUE(Screenshot("trend-network-run.png"));
    const RECT plot = Plot();
    const COLORREF red = TrendSeries::PaletteColour(0);
    bool line = false;
    for (int x = plot.right - (plot.right - plot.left) / 20; x < plot.right && !line; ++x)
        for (int y = plot.top; y < plot.bottom && !line; ++y)
            line = Near(At(x, y), red);
    EXPECT_TRUE(line) << "the interface's newest points on a red line";
    const HTREEITEM first = Row(lan, lan.GetSeries()->GetSums().empty() ? "" : lan.GetSeries()->GetSums()[0]->m_Label);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(RowShowsColour(first, red));

    bool titled = false;
    ContextMenu(first, ID_DISPLAY_SETTINGS, 0,
                {InProcessDesktop::Bounded([&titled] {
                     const HWND dialog = InProcessDesktop::FindWindowByTitle("Settings: Lan");
                     if (!dialog) return false;
                     titled = true;
                     EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "trend-settings-lan.png"));
                     return true;
                 }),
                 InProcessDesktop::Bounded(InProcessDesktop::Press(IDCANCEL, "Settings: Lan"))});
    EXPECT_TRUE(titled);
}

} // namespace
} // namespace vq::test
