// The displays and editors of an interface, a class and its devices in the running program, as a
// user reaches them: the interface's display open from the start, explorer double clicks and
// context menus, the menu, F1, File > Print to a print server of the test's own, the layout drawn
// by mouse. What the summaries count is what the engine counts of the same capture.
#include "capture/ProtocolTable.h"
#include "chart/ChartComponent.h"
#include "config/CCfgReport.h"
#include "displays/CDisplayConversations.h"
#include "displays/CDisplaySummary.h"
#include "displays/CDisplayTrend.h"
#include "displays/CDynamicTrendData.h"
#include "displays/CSummaryTreeCtrl.h"
#include "displays/CTrendTreeCtrl.h"
#include "displays/DeviceConversation.h"
#include "displays/DeviceProtocol.h"
#include "displays/DisplayFrame.h"
#include "displays/NetworkFrm.h"
#include "editors/ConfigNetworkView.h"
#include "editors/ConfigReportView.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/classlib/View.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/CDisplayDoc.h"
#include "tests/app/ExplorerDesktopTest.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TestCupsd.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <QtCore/Qt>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace vq::test {
namespace {

namespace fs = std::filesystem;

// The explorer's popups by their place in the context menu.
constexpr int kNetworkPopup = 5;
// The adapter of "Gateway" (10.77.0.1) in the capture.
constexpr const char* kGatewayMac = "0a:2e:e7:65:61:32";
// The generated capture's first second, in 2001.
constexpr std::time_t kFileStart = 1'000'000'000;
// The protocol table's layer of session protocols, the Protocols tab's first level.
constexpr std::int32_t kSessionLayer = 3;

struct Counts {
    long long packets = -1;
    long long octets = -1;
};

// What the engine counts of the capture on its one adapter in the five minutes: every frame of the
// capture, its frame check included.
Counts EngineFiveMinutes(const std::string& folder) {
    const std::string output = ShellOutput("'" + TestPath("VQ_ENGINE") + "' --replay '" + NamespaceCapture() +
                                           "' --no-dns --config '" + folder + "/engine.vqd' --history '" + folder +
                                           "/engine.vqh' 2>&1");
    Counts counts;
    const std::regex five(R"(5 min: packets (\d+) octets (\d+))");
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (line.rfind("summary", 0) == 0 && std::regex_search(line, match, five))
            counts = {std::stoll(match[1]), std::stoll(match[2])};
    }
    return counts;
}

void Stroke(int qtKey, const char* text = "") {
    OffscreenHarness::Key(qtKey, Qt::NoModifier, text, true);
    OffscreenHarness::Key(qtKey, Qt::NoModifier, "", false);
}

// The first row of the summary's tree with that label, -1 when none.
int RowOf(const CSummaryTreeCtrl& tree, const std::string& label, int from = 0) {
    const int rows = int(tree.GetRowsInOrder().size());
    for (int row = from; row < rows; ++row)
        if (tree.GetCellText(row, 0) == label) return row;
    return -1;
}

long long Number(const std::string& cell) {
    return cell.empty() ? -1 : std::stoll(cell);
}

// A time as the host lists show it, in local time.
std::string FileTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%b %d, %H:%M:%S", &local);
    return text;
}

// A history's sums by key, from a query of two columns: key and sum.
std::map<std::string, long long> HistorySums(const std::string& history, const std::string& sql) {
    std::map<std::string, long long> sums;
    std::istringstream lines(ShellOutput("sqlite3 -separator ' ' '" + history + "' '" + sql + "'"));
    std::string key;
    double sum = 0;
    while (lines >> key >> sum)
        sums[key] = std::llround(sum);
    return sums;
}

// The host configuration with report "Weekly" printed.
class DisplaysRunTest : public ExplorerDesktopTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(AddHostConfiguration());
        CCfgReport report;
        report.SetName("Weekly");
        report.SetContent(0);
        report.SetPrint(1);
        report.SetDay(1);
        report.SetTime(OleDateTime(1899, 12, 30, 10, 5, 0));
        ASSERT_TRUE(database->Store().SaveReport(report)) << database->Store().TakeLastError();
    }

    template <class Document> Document* OpenDocument(CMultiDocTemplate* docTemplate, const std::string& name) {
        for (CDocument* document : docTemplate->GetDocuments())
            if (auto* display = dynamic_cast<Document*>(document); display && display->GetObjectName() == name)
                return display;
        return nullptr;
    }
    static CDisplaySummary* SummaryOf(CDisplayDoc* document) {
        return document && !document->GetViews().empty() ? dynamic_cast<CDisplaySummary*>(document->GetViews().front())
                                                        : nullptr;
    }
    static DisplayFrame* FrameOf(CDisplayDoc* document) {
        return document && !document->GetViews().empty()
                   ? dynamic_cast<DisplayFrame*>(document->GetViews().front()->GetParentFrame())
                   : nullptr;
    }
    template <class View> static View* ViewOf(CDisplayDoc* document) {
        for (CView* view : document->GetViews())
            if (auto* found = dynamic_cast<View*>(view)) return found;
        return nullptr;
    }
    // The total of a Trends tab's "Devices" row; -1 while it shows none.
    static long long DevicesTotal(CDisplayTrend& trend) {
        const std::string cell = trend.GetTree()->GetItemCell(trend.GetTree()->GetDevicesItem(), 2);
        return Number(cell.substr(std::min(cell.size(), cell.find_first_not_of(' '))));
    }
    // The pixels of a rectangle (screen coordinates) of the main window's shot that pass.
    int Count(const std::string& shotName, const RECT& screen, const std::function<bool(QRgb)>& pass) {
        const QImage shot(QString::fromStdString(TestOutputFile(shotName)));
        RECT main;
        GetWindowRect(desktop->Frame().m_hWnd, &main);
        int counted = 0;
        for (int y = std::max(screen.top, main.top); y < std::min(screen.bottom, main.bottom); ++y)
            for (int x = std::max(screen.left, main.left); x < std::min(screen.right, main.right); ++x)
                if (pass(shot.pixel(x - main.left, y - main.top))) ++counted;
        return counted;
    }
    // The pixels of a summary bar's fill along the middle of its row, in the main window's shot.
    int BarLength(const std::string& shotName, const CDisplaySummary& summary, int measure, int bar) {
        const RECT& plot = summary.GetBand().charts[std::size_t(measure)];
        const int middle =
            int(plot.bottom - double(plot.bottom - plot.top) / int(CDisplaySummary::kBars) * (bar + 0.5));
        POINT origin{0, 0};
        ClientToScreen(summary.m_hWnd, &origin);
        const RECT row{origin.x + plot.left, origin.y + middle, origin.x + plot.right, origin.y + middle + 1};
        const COLORREF fill = ChartSeriesColour(0);
        return Count(shotName, row, [fill](QRgb p) { return RGB(qRed(p), qGreen(p), qBlue(p)) == fill; });
    }
    // A capture of the generator's traffic, starting at kFileStart, and what the engine's replay of it
    // prints; `traffic` gives the generator's frames, conversations and seconds.
    std::string GenerateAndCount(const std::string& capture, const std::string& traffic) {
        const std::string generate = "'" + TestPath("VQ_GEN_TRAFFIC") + "' '" + capture + "' " + traffic +
                                     " --start " + std::to_string(kFileStart) + " >/dev/null";
        if (std::system(generate.c_str()) != 0) return "the generator failed: " + generate;
        return ShellOutput("'" + TestPath("VQ_ENGINE") + "' --replay '" + capture + "' --no-dns --config '" +
                           folders.File("engine.vqd") + "' --history '" + folders.File("engine.vqh") +
                           "' 2>&1");
    }
    // The engine's last "summary" line.
    static std::string LastSummary(const std::string& output) {
        std::string summary;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("summary", 0) == 0) summary = line;
        return summary;
    }
    // The program started on the replay of the capture, once its monitor runs: the interface's
    // display, or null.
    CDisplayDoc* StartReplayOf(const std::string& capture) {
        DesktopOptions options = Replay();
        options.replayFile = capture;
        database->Close();
        desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
        if (!desktop->Start(options)) return nullptr;
        return OpenDocument<CDisplayDoc>(App().GetNetworkTemplate(), "Lan");
    }
    // The main window's shot, checked at the display's tab strip (its labels in dark letters) and at
    // the grey band atop its summary.
    void ShotOfDisplay(CDisplayDoc* document, const std::string& name) {
        DisplayFrame* frame = FrameOf(document);
        CDisplaySummary* summary = SummaryOf(document);
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(summary, nullptr);
        // Every group open, so that the shot shows the rows.
        if (summary->GetTree()) summary->GetTree()->ExpandAllRows();
        InvalidateRect(summary->m_hWnd, nullptr, TRUE);
        desktop->Idle();
        ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, name));
        RECT strip;
        GetWindowRect(frame->GetTabWnd().GetTabControl()->m_hWnd, &strip);
        EXPECT_GT(Count(name, strip, [](QRgb p) { return qGray(p) < 80; }), 30) << name << ": the tabs' names";
        RECT band;
        GetWindowRect(summary->m_hWnd, &band);
        band = {band.left + 4, band.top + 4, band.left + 24, band.top + 8};
        EXPECT_EQ(Count(name, band, [](QRgb p) { return (p & 0xFFFFFF) == 0xC0C0C0; }), 20 * 4) << name << ": the band";
    }
    std::string Value(const std::string& sql) {
        const std::vector<std::string> rows = Rows(sql);
        return rows.empty() ? "(no row)" : rows.front();
    }
};

// "Lan"'s display is open at start, maximised; double clicks open "Hosts"' and "Server"'s. Past the
// five minutes their rows hold what the engine counts; F1 and File > Print in "Server"'s display.
TEST_F(DisplaysRunTest, TheSummariesCountWhatTheEngineCountsAndTheDevicesDisplayHelpsAndPrints) {
    const TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    if (ShellOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is needed";
    const Counts engine = EngineFiveMinutes(folders.File(""));
    ASSERT_GT(engine.octets, 0) << "the engine's five-minute summary";
    // Help pages are opened by a program that notes what it was asked.
    const std::string asked = folders.File("help-asked.txt");
    const std::string recorder = folders.File("help-recorder");
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << asked << "'\n";
    fs::permissions(recorder, fs::perms::owner_all);
    ::setenv("VQ_HELP_OPENER", recorder.c_str(), 1);
    fs::create_directories(folders.File("program/help"));
    for (const char* page : {"index.html", "topic-1.html"})
        std::ofstream(folders.File(std::string("program/help/") + page)) << "<html></html>";

    ASSERT_TRUE(StartReplaying());
    App().SetProgramFolder(folders.File("program"));
    auto* lan = OpenDocument<CDisplayDoc>(App().GetNetworkTemplate(), "Lan");
    ASSERT_NE(lan, nullptr) << "the interface's display at start";
    BOOL maximised = FALSE;
    EXPECT_EQ(desktop->Frame().MDIGetActive(&maximised), FrameOf(lan));
    EXPECT_TRUE(maximised);

    DoubleClick(Node(Model().FindClass("Hosts")));
    DoubleClick(Node(Model().FindDevice("Server")));
    auto* hosts = OpenDocument<CDisplayDoc>(App().GetClassTemplate(), "Hosts");
    auto* server = OpenDocument<CDisplayDoc>(App().GetDeviceTemplate(), "Server");
    ASSERT_NE(hosts, nullptr);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(desktop->Frame().MDIGetActive(), FrameOf(server));

    // The device's hosts are asked for by its Conversations tab's view, made with the window.
    ASSERT_TRUE(server->AreConversationsInstalled());
    desktop->RunSeconds(320);
    for (CDisplayDoc* document : {lan, server}) {
        SCOPED_TRACE(document->GetObjectName());
        const CSummaryTreeCtrl* tree = SummaryOf(document)->GetTree();
        ASSERT_NE(tree, nullptr);
        const int five = RowOf(*tree, "5 Min.");
        ASSERT_GE(five, 0);
        EXPECT_EQ(Number(tree->GetCellText(five, 2)), engine.octets);
        EXPECT_EQ(Number(tree->GetCellText(five, 3)), engine.packets);
        // Its bars: per second of the interval.
        const CDisplaySummary& summary = *SummaryOf(document);
        EXPECT_DOUBLE_EQ(summary.GetBarValue(CDisplaySummary::kPackets, CDisplaySummary::kFiveMinuteBar),
                         double(engine.packets) / 300);
        EXPECT_DOUBLE_EQ(summary.GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar),
                         double(engine.octets) / 300);
        // Every frame passes between the two hosts: the gateway's row holds them all.
        const int topHosts = RowOf(*tree, "Top Hosts");
        ASSERT_GE(topHosts, 0);
        std::vector<std::string> listed;
        for (int row = topHosts + 1; row <= topHosts + CSummaryTreeCtrl::kTopRows; ++row)
            if (!tree->GetCellText(row, 0).empty()) listed.push_back(tree->GetCellText(row, 0));
        if (document == server) {
            ASSERT_EQ(listed.size(), 1u);
            // A host is named by its MAC address first.
            EXPECT_EQ(listed[0], kGatewayMac);
            EXPECT_EQ(Number(tree->GetCellText(topHosts + 1, 1)), engine.octets);
        }
    }
    // The class's rows: its two devices, each with the whole capture.
    const CSummaryTreeCtrl* classTree = SummaryOf(hosts)->GetTree();
    ASSERT_NE(classTree, nullptr);
    EXPECT_EQ(classTree->GetCellText(0, 0), Model().FindClass("Hosts")->GetDisplayName());
    for (const char* device : {"Gateway", "Server"}) {
        const int row = RowOf(*classTree, device);
        ASSERT_GE(row, 0) << device;
        EXPECT_EQ(Number(classTree->GetCellText(row, 1)), engine.octets) << device;
        EXPECT_EQ(Number(classTree->GetCellText(row, 2)), engine.packets) << device;
    }
    EXPECT_DOUBLE_EQ(SummaryOf(hosts)->GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar),
                     2.0 * double(engine.octets) / 300);
    for (CDisplayDoc* document : {lan, hosts, server}) {
        CFrameWnd* frame = FrameOf(document);
        desktop->Frame().MDIActivate(frame);
        desktop->Idle();
        ShotOfDisplay(document, "displays-run-" + document->GetObjectName() + ".png");
    }

    // F1 in the device's display asks for its page.
    SetFocus(SummaryOf(server)->m_hWnd);
    Stroke(Qt::Key_F1);
    desktop->PumpInput();
    desktop->Idle();
    std::string pages;
    for (int wait = 0; wait < 100 && pages.empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(asked);
        std::getline(in, pages);
    }
    EXPECT_TRUE(pages.ends_with("/help/topic-1.html")) << pages;

    // File > Print on its summary: one PDF at the default queue.
    const std::string text = PrintedText(ID_FILE_PRINT, cupsd, "summary.pdf");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("Server"), text.find_first_not_of(" \n")) << text;
    EXPECT_NE(text.find("5 Min."), std::string::npos) << text;
    EXPECT_EQ(desktop->Close(), 0);
}

// Started as a user starts it, the replay runs once the interface's display, open at start, has
// asked for its figures: its Trends tab, which takes no past data, and its Summary count the whole
// file, as the engine does.
TEST_F(DisplaysRunTest, AReplayRunsOnceTheDisplaysOpenAtStartHaveAskedSoTheirTrendsAndSummaryFill) {
    const Counts engine = EngineFiveMinutes(folders.File(""));
    ASSERT_GT(engine.octets, 0) << "the engine's five-minute summary";
    ASSERT_TRUE(StartReplaying());
    auto* lan = OpenDocument<CDisplayDoc>(App().GetNetworkTemplate(), "Lan");
    ASSERT_NE(lan, nullptr) << "the interface's display at start";
    CDisplayTrend* trend = nullptr;
    for (CView* view : lan->GetViews())
        if (auto* shown = dynamic_cast<CDisplayTrend*>(view)) trend = shown;
    ASSERT_NE(trend, nullptr);
    ASSERT_NE(trend->GetTree(), nullptr);
    const CSummaryTreeCtrl* tree = SummaryOf(lan)->GetTree();
    ASSERT_NE(tree, nullptr);
    const auto trendTotal = [trend] { return DevicesTotal(*trend); };
    const auto fiveMinutes = [tree](int column) {
        const int row = RowOf(*tree, "5 Min.");
        return row < 0 ? -1 : Number(tree->GetCellText(row, column));
    };
    const auto filled = [&] { return trendTotal() == engine.octets && fiveMinutes(2) == engine.octets; };
    // The file is read in real time: each second waits a little for it.
    desktop->RunSecondsUntil(120, filled);
    EXPECT_EQ(trendTotal(), engine.octets) << "the Trends tab's devices";
    EXPECT_EQ(fiveMinutes(2), engine.octets);
    EXPECT_EQ(fiveMinutes(3), engine.packets);
    ShotOfDisplay(lan, "displays-run-replay-as-started.png");
    EXPECT_EQ(desktop->Close(), 0);
}

// A scan, every frame a new conversation of a new pair of hosts, replayed in the desktop program:
// the interface's display keeps up with a host a frame in its Summary, its Trends legend and the
// event log, and once the file has ended its "5 Min." row is the engine's.
TEST_F(DisplaysRunTest, AScanReplayedFillsTheDisplayWithAHostAFrameAsTheEngineCountsIt) {
    const std::string output =
        GenerateAndCount(folders.File("scan.pcap"), "--frames 4000 --conversations 4000 --seconds 60");
    std::smatch hosts;
    ASSERT_TRUE(std::regex_search(output, hosts, std::regex(R"(\nhosts +(\d+))"))) << output;
    ASSERT_GE(std::stoul(hosts[1]), 2000u) << output;
    std::smatch five;
    const std::string summary = LastSummary(output);
    ASSERT_TRUE(std::regex_search(summary, five, std::regex(R"(5 min: packets (\d+) octets (\d+))")))
        << output;

    auto* lan = StartReplayOf(folders.File("scan.pcap"));
    ASSERT_NE(lan, nullptr);
    const CSummaryTreeCtrl* tree = SummaryOf(lan)->GetTree();
    ASSERT_NE(tree, nullptr);
    const auto fiveMinutes = [&](int column) {
        const int row = RowOf(*tree, "5 Min.");
        return row < 0 ? -1 : Number(tree->GetCellText(row, column));
    };
    const auto asTheEngine = [&] {
        return fiveMinutes(3) == std::stoll(five[1]) && fiveMinutes(2) == std::stoll(five[2]);
    };
    desktop->RunSecondsUntil(180, [&] { return App().HasReplayEnded() && asTheEngine(); });
    EXPECT_TRUE(App().HasReplayEnded());
    EXPECT_EQ(fiveMinutes(3), std::stoll(five[1]));
    EXPECT_EQ(fiveMinutes(2), std::stoll(five[2]));
    EXPECT_GE(lan->GetHostRecord().m_Hosts.GetSize(), 2000u);

    FrameOf(lan)->GetTabWnd().ActivateTab(NetworkFrm::kTrendsTab);
    desktop->Idle();
    CDisplayTrend* trend = ViewOf<CDisplayTrend>(lan);
    ASSERT_NE(trend, nullptr);
    ASSERT_NE(trend->GetTree(), nullptr);
    EXPECT_GT(trend->GetTree()->GetRowCount(), 1000) << "a legend row a host";
    EXPECT_GT(DevicesTotal(*trend), 0);
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "displays-run-scan-trends.png"));
    FrameOf(lan)->GetTabWnd().ActivateTab(NetworkFrm::kSummaryTab);
    ShotOfDisplay(lan, "displays-run-scan-summary.png");
    EXPECT_EQ(desktop->Close(), 0);
}

// A generated capture of sixteen minutes in 2001, four intervals of five, runs on its own clock:
// once it has ended, the interface's Summary rows and bars are the engine's last lines for the
// file, six more minutes of the program's own time leave them as they are, its Top Hosts reach
// every host of the file, however old, its Conversations and Protocols tabs list what the
// engine's history holds per host and per protocol, and the history written is the engine's, row
// for row.
TEST_F(DisplaysRunTest, AReplayRunsOnTheFilesClockSoItsSummaryHostsAndHistoryAreTheEngines) {
    const std::string capture = folders.File("sixteen-minutes.pcap");
    const std::string output = GenerateAndCount(capture, "--frames 3000 --conversations 40 --seconds 960");
    std::smatch last;
    std::smatch hosts;
    ASSERT_TRUE(std::regex_search(output, hosts, std::regex(R"(\nhosts +(\d+))"))) << output;
    const std::regex periods(R"(5 min: packets (\d+) octets (\d+) 60 min: packets (\d+) octets (\d+) 480 min: packets (\d+) octets (\d+))");
    const std::string summary = LastSummary(output);
    ASSERT_TRUE(std::regex_search(summary, last, periods)) << output;
    // Packets and octets of "5 Min.", "1 Hour" and "8 Hour" as the engine ends.
    const std::vector<std::pair<std::string, int>> rows = {{"5 Min.", 1}, {"1 Hour", 3}, {"8 Hour", 5}};

    auto* lan = StartReplayOf(capture);
    ASSERT_NE(lan, nullptr);
    const CSummaryTreeCtrl* tree = SummaryOf(lan)->GetTree();
    ASSERT_NE(tree, nullptr);
    const auto shown = [&](int column, const std::string& label) {
        const int row = RowOf(*tree, label);
        return row < 0 ? -1 : Number(tree->GetCellText(row, column));
    };
    const auto asTheEngine = [&] {
        for (const auto& [label, group] : rows)
            if (shown(3, label) != std::stoll(last[group]) || shown(2, label) != std::stoll(last[group + 1]))
                return false;
        return true;
    };
    desktop->RunSecondsUntil(120, [&] { return App().HasReplayEnded() && asTheEngine(); });
    EXPECT_TRUE(App().HasReplayEnded());
    desktop->RunSeconds(360);
    for (const auto& [label, group] : rows) {
        EXPECT_EQ(shown(3, label), std::stoll(last[group])) << label;
        EXPECT_EQ(shown(2, label), std::stoll(last[group + 1])) << label;
    }
    EXPECT_EQ(lan->GetHostRecord().m_Hosts.GetSize(), std::stoul(hosts[1]));
    const int topHosts = RowOf(*tree, "Top Hosts");
    ASSERT_GE(topHosts, 0);
    for (int row = topHosts + 1; row <= topHosts + CSummaryTreeCtrl::kTopRows; ++row)
        EXPECT_FALSE(tree->GetCellText(row, 0).empty()) << "Top Hosts row " << row - topHosts;

    // The Summary's bars: each period's packets and bytes a second as the engine counts them, on
    // the chart's scale.
    ShotOfDisplay(lan, "displays-run-replay-summary.png");
    const CDisplaySummary& bars = *SummaryOf(lan);
    for (int bar :
         {CDisplaySummary::kFiveMinuteBar, CDisplaySummary::kHourBar, CDisplaySummary::kEightHourBar})
        for (int measure : {CDisplaySummary::kPackets, CDisplaySummary::kBytes}) {
            const std::string& counted = last[2 * bar - 1 + (measure == CDisplaySummary::kBytes)];
            const double perSecond = double(std::stoll(counted)) / CDisplaySummary::kPeriodSeconds[bar - 1];
            const RECT& plot = bars.GetBand().charts[std::size_t(measure)];
            EXPECT_NEAR(BarLength("displays-run-replay-summary.png", bars, measure, bar),
                        perSecond / bars.GetScale(measure) * double(plot.right - plot.left), 2)
                << rows[std::size_t(bar - 1)].first
                << (measure == CDisplaySummary::kBytes ? " bytes" : " packets");
        }

    // The Conversations tab lists every host with the frames it sent, the Protocols tab every
    // session protocol, gathered as the protocol table gathers them, with its frames: the engine's
    // history of the file holds the same sums. Nothing is new after the end.
    const std::string engineHistory = folders.File("engine.vqh");
    const std::map<std::string, long long> sent = HistorySums(
        engineHistory, "SELECT ip.IpAddress, SUM(d.Packets) FROM Data d JOIN Tuple t USING (TupleIndex) "
                       "JOIN Host h ON h.HostIndex = t.SrcHostIndex JOIN IP ip USING (IpIndex) GROUP BY 1");
    EXPECT_EQ(sent.size(), std::stoul(hosts[1]));
    std::map<std::string, long long> protocols;
    for (const auto& [session, frames] :
         HistorySums(engineHistory, "SELECT t.Session, SUM(d.Packets) FROM Data d "
                                    "JOIN Tuple t USING (TupleIndex) GROUP BY 1")) {
        std::int32_t gathering = 0;
        const std::int32_t row = LookupProtocol(std::stoi(session), kSessionLayer, gathering);
        protocols[GetProtocolName(gathering > 0 ? gathering : row)] += frames;
    }
    const struct {
        int tab;
        const char* name;
        CDisplayConversations* view;
        const std::map<std::string, long long>& totals;
    } tabs[] = {{NetworkFrm::kConversationsTab, "conversations", ViewOf<DeviceConversation>(lan), sent},
                {NetworkFrm::kProtocolsTab, "protocols", ViewOf<DeviceProtocol>(lan), protocols}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(t.view, nullptr);
        FrameOf(lan)->GetTabWnd().ActivateTab(t.tab);
        desktop->Idle();
        ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd,
                                                 std::string("displays-run-replay-") + t.name + ".png"));
        // Cells read "164 (5%)": the figure, then its share.
        std::map<std::string, long long> listed;
        CListCtrl& list = t.view->GetList();
        for (int row = 0; row < list.GetItemCount(); ++row) {
            listed[list.GetItemText(row, 0)] = Number(list.GetItemText(row, 2));
            EXPECT_EQ(Number(list.GetItemText(row, 1)), 0) << list.GetItemText(row, 0) << ": current";
            // A host's last change is on the file's clock, in its last minute.
            if (t.tab == NetworkFrm::kConversationsTab) {
                const std::string changed = list.GetItemText(row, 3);
                EXPECT_GE(changed, FileTime(kFileStart + 900)) << list.GetItemText(row, 0);
                EXPECT_LE(changed, FileTime(kFileStart + 960)) << list.GetItemText(row, 0);
            }
        }
        EXPECT_EQ(listed, t.totals);
    }
    EXPECT_EQ(desktop->Close(), 0);
    // The adapter's own row differs by design: the desktop gives the replay an address for its
    // interface, the engine a link speed. Both name the file.
    const auto historyRows = [&](const std::string& history) {
        std::string kept;
        std::istringstream dump(ShellOutput("sqlite3 '" + history + "' .dump"));
        for (std::string line; std::getline(dump, line);) {
            if (line.starts_with("INSERT INTO Interface "))
                EXPECT_NE(line.find("'replay:" + capture + "?"), std::string::npos) << line;
            else
                kept += line + '\n';
        }
        return kept;
    };
    const std::string engineRows = historyRows(folders.File("engine.vqh"));
    EXPECT_GT(std::count(engineRows.begin(), engineRows.end(), '\n'), 400);
    EXPECT_EQ(historyRows(folders.DataFolder() + "/VorquelHistory.mdb"), engineRows);
}

// At the file's own pace a replay looks like live capture: the interface's Trends tab plots a
// minute's file as the minute passes, not all at once, and ends with what the engine counts of it.
// Each second of the program's clock is given a second of real time, as the file is read in it.
TEST_F(DisplaysRunTest, AReplayAtTheFilesOwnPaceIsPlottedAsItsTimePasses) {
    const std::string capture = folders.File("one-minute.pcap");
    ASSERT_EQ(std::system(("'" + TestPath("VQ_GEN_TRAFFIC") + "' '" + capture +
                           "' --frames 600 --conversations 10 --seconds 60 --start " + std::to_string(kFileStart) +
                           " >/dev/null")
                              .c_str()),
              0);
    long long octets = -1;
    std::istringstream engine(ShellOutput("'" + TestPath("VQ_ENGINE") + "' --replay '" + capture +
                                          "' --no-dns --config '" + folders.File("engine.vqd") + "' --history '" +
                                          folders.File("engine.vqh") + "' 2>&1"));
    for (std::string line; std::getline(engine, line);)
        if (line.rfind("octets ", 0) == 0) octets = std::stoll(line.substr(7));
    ASSERT_GT(octets, 0) << "the engine's count of the file";

    DesktopOptions options = Replay();
    options.replayFile = capture;
    options.pace = 1.0;
    database->Close();
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
    ASSERT_TRUE(desktop->Start(options));
    const auto started = std::chrono::steady_clock::now();
    auto* lan = OpenDocument<CDisplayDoc>(App().GetNetworkTemplate(), "Lan");
    ASSERT_NE(lan, nullptr);
    CDisplayTrend* trend = ViewOf<CDisplayTrend>(lan);
    ASSERT_NE(trend, nullptr);
    ASSERT_NE(trend->GetTree(), nullptr);
    const auto total = [trend] { return DevicesTotal(*trend); };
    // The points of every plotted series that carry traffic: the series are rings that start empty.
    const auto points = [trend] {
        int carrying = 0;
        for (int index = 0; index < trend->GetSeries()->GetSeriesCount(); ++index)
            if (const CDynamicTrendData* series = trend->GetSeries()->GetSeries(index))
                for (int at = 0; at < series->GetCapacity(); ++at)
                    carrying += series->PeekElement(u32(at)) != 0.0;
        return carrying;
    };
    const auto never = [] { return false; };
    constexpr auto kRealSecond = std::chrono::milliseconds(1000);
    // The total and the points with traffic each quarter of the file.
    std::vector<std::pair<long long, int>> quarters;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        desktop->RunSecondsUntil(15, never, kRealSecond);
        quarters.emplace_back(total(), points());
        EXPECT_FALSE(App().HasReplayEnded()) << "quarter " << quarter;
    }
    desktop->RunSecondsUntil(60, [&] { return App().HasReplayEnded() && total() == octets; }, kRealSecond);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("paced_replay_wall_seconds", std::to_string(seconds));
    std::printf("a replay of 60 s of frames at pace 1 took %.1f s from the start of the program's loop\n", seconds);
    EXPECT_TRUE(App().HasReplayEnded());
    EXPECT_EQ(total(), octets);
    EXPECT_GT(quarters[0].first, 0);
    for (size_t quarter = 1; quarter < quarters.size(); ++quarter) {
        EXPECT_GT(quarters[quarter].first, quarters[quarter - 1].first) << "quarter " << quarter + 1;
        EXPECT_GT(quarters[quarter].second, quarters[quarter - 1].second) << "quarter " << quarter + 1;
    }
    EXPECT_LT(quarters.back().first, octets);
    ShotOfDisplay(lan, "displays-run-replay-paced.png");
    EXPECT_EQ(desktop->Close(), 0);
}

// "Modify" from "Lan"'s context menu and Configure > Report, Edit on "Weekly": typed into, OK
// stores them; "Print Now" prints the report's sections at the default queue.
TEST_F(DisplaysRunTest, TheInterfaceAndReportEditorsStoreWhatIsTypedAndPrintNowReachesThePrinter) {
    const TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    ASSERT_TRUE(StartReplaying());
    const auto click = [this](HWND control) {
        RECT r;
        GetClientRect(control, &r);
        InProcessDesktop::Click(control, {r.right / 2, r.bottom / 2});
        desktop->Idle();
    };
    // Dark pixels of the shot inside a control, as typed text gives.
    const auto typedInto = [this](const std::string& shot, HWND control) {
        RECT box;
        GetWindowRect(control, &box);
        return Count(shot, {box.left + 2, box.top + 2, box.right - 2, box.bottom - 2},
                     [](QRgb p) { return qGray(p) < 96; });
    };

    Popup(Node(Model().FindNetwork("Lan")), kNetworkPopup, ID_NETWORK_MODIFY);
    auto* network = desktop->ActiveView<ConfigNetworkView>();
    ASSERT_NE(network, nullptr);
    const HWND description = GetDlgItem(network->m_hWnd, IDC_NETWORK_DESCRIPTION);
    click(description);
    InProcessDesktop::Type("Edge LAN");
    click(GetDlgItem(network->m_hWnd, IDC_NETWORK_CSV_LOGGING));
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "displays-run-network-editor.png"));
    EXPECT_GT(typedInto("displays-run-network-editor.png", description), 20);
    const HWND networkFrame = network->GetParentFrame()->m_hWnd;
    click(GetDlgItem(network->m_hWnd, IDOK));
    EXPECT_FALSE(IsWindow(networkFrame));
    EXPECT_EQ(Value("SELECT Description || '|' || CsvLogging FROM CFGNETWORK WHERE NETWORKNAME = 'Lan'"),
              "Edge LAN|1");

    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_REPORT, true,
                                    {InProcessDesktop::Bounded(InProcessDesktop::Press(IDOK, "Configure Report"))}));
    desktop->Idle();
    auto* report = desktop->ActiveView<ConfigReportView>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(InProcessDesktop::ControlText(report->m_hWnd, IDC_REPORT_NAME), "Weekly");
    const HWND address = GetDlgItem(report->m_hWnd, IDC_REPORT_EMAIL_ADDRESS);
    SetFocus(GetDlgItem(report->m_hWnd, IDC_REPORT_SEND_EMAIL));
    Stroke(Qt::Key_Space, " ");
    desktop->Idle();
    click(address);
    InProcessDesktop::Type("ops@example.org");
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "displays-run-report-editor.png"));
    EXPECT_GT(typedInto("displays-run-report-editor.png", address), 10);

    // "Print Now" runs the report as stored: one job for each device and the interface.
    const HWND printNow = GetDlgItem(report->m_hWnd, IDC_REPORT_PRINT_NOW);
    ASSERT_TRUE(IsWindowEnabled(printNow));
    click(printNow);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (cupsd.KeptDocuments() < 3 && std::chrono::steady_clock::now() < deadline)
        desktop->RunSeconds(1);
    EXPECT_EQ(cupsd.KeptDocuments(), 3);
    // Each job ends with a form feed.
    std::string printed = cupsd.WaitForOutput(1);
    for (int wait = 0; wait < 100 && std::count(printed.begin(), printed.end(), '\f') < 3; ++wait)
        printed = cupsd.WaitForOutput(printed.size() + 1);
    for (const char* subject : {"Gateway", "Server", "Lan"})
        EXPECT_NE(printed.find(subject), std::string::npos) << subject << " in " << printed;

    const HWND reportFrame = report->GetParentFrame()->m_hWnd;
    click(GetDlgItem(report->m_hWnd, IDOK));
    EXPECT_FALSE(IsWindow(reportFrame));
    EXPECT_EQ(Value("SELECT EmailAddress || '|' || SendEmail || '|' || Print FROM CFGREPORT WHERE REPORTNAME = "
                    "'Weekly'"),
              "ops@example.org|1|1");
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
