// Display documents over the real monitor thread: a capture replayed on the engine's manual clock
// fills the device's and the interface's stores with the traffic the file holds.

#include "displays/DeviceDoc.h"
#include "displays/CDisplayConversations.h"
#include "displays/CDisplaySummary.h"
#include "displays/CSummaryTreeCtrl.h"
#include "displays/NetworkDoc.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorGlobals.h"
#include "netmodel/Environment.h"
#include "events/SystemEventInfo.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/sys/Heap.h"
#include "platform/sys/MemoryStatus.h"
#include "runtime/GeneralThreadMessage.h"
#include "tests/events/EventsFixture.h"
#include "tests/events/HeldReplay.h"
#include "tests/runtime/EngineTestClock.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Watchdog.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace vq {
namespace {

constexpr const char* kAdapterMac = "02:00:00:00:00:01";
constexpr const char* kDevice = "10.77.0.2";
constexpr const char* kPeer = "10.77.0.1";

// What the engine's own replay of the file counts, 4 bytes of frame check per frame included. The
// file holds one IP conversation between the device and its peer, 31 frames of 7,414 octets in
// all, and one ARP frame each way besides, 33 frames of 7,506 octets on the adapter.
struct Traffic {
    std::int64_t packets;
    std::int64_t octets;
};
// Each store of the device counts every frame to or from it, the ARP frames among them.
constexpr Traffic kSent{14, 2138};
constexpr Traffic kReceived{19, 5368};
constexpr Traffic kAdapterTotal{33, 7506};
static_assert(kSent.octets + kReceived.octets == kAdapterTotal.octets &&
              kSent.packets + kReceived.packets == kAdapterTotal.packets);

std::string CapturePath(const char* name = "namespace.pcap") {
    return test::TestPath("VQ_TEST_DATA_DIR") + "/captures/" + name;
}

Traffic Of(const TrafficCounters& traffic) {
    return {traffic.Get(TrafficData::Packets), traffic.Get(TrafficData::Octets)};
}

bool operator==(const Traffic& a, const Traffic& b) {
    return a.packets == b.packets && a.octets == b.octets;
}

std::ostream& operator<<(std::ostream& out, const Traffic& traffic) {
    return out << traffic.packets << " packets, " << traffic.octets << " octets";
}

class DisplayReplayTest : public test::EventsFixture {
protected:
    void TearDown() override {
        EventsFixture::TearDown();
        SetMachineAdapterList(std::nullopt);
        SetMemoryProbe({});
        SetHeapCompactor({});
    }
    // Memory stays critical, so the guard never lets the model take new conversations again. It
    // compacts the heap at every look then, which the C library cannot do under a sanitizer's heap.
    static void HoldMemoryCritical() {
        SetMemoryProbe([] { return MemoryStatus{100'000}; });
        SetHeapCompactor([] { return true; });
    }

    // Dispatches the main thread's messages until `done` holds; a minute of real time fails it.
    void PumpUntil(const char* what, const std::function<bool()>& done) {
        test::QueueWatchdog watchdog(std::chrono::seconds(60));
        MSG msg;
        while (!done()) {
            ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
            ASSERT_FALSE(watchdog.Fired()) << "still waiting for " << what;
            m_Arrived.insert(msg.message);
            DispatchMessage(&msg);
        }
    }
    // The monitor on the replayed file, held back until Replay; "pc7" is the namespace capture's
    // device.
    void StartReplay(const std::function<void(CCfgOstrelix&)>& configure, const std::string& capture = CapturePath()) {
        const std::size_t frames = test::FrameCount(capture);
        if (capture == CapturePath()) {
            ASSERT_EQ(frames, std::size_t(kAdapterTotal.packets));
        }
        SetMachineAdapterList(std::vector<std::string>{"\\Device\\replay:" + capture + "?mac=" + kAdapterMac});
        const ThreadId main = CurrentThreadId();
        TheMonitorGlobals().m_AdaptersFactory = [this, main, frames](std::uint32_t slotCount) {
            auto made = std::make_unique<test::HeldReplay>(slotCount, main, frames);
            m_Replay = made.get();
            return std::unique_ptr<CaptureAdapters>(std::move(made));
        };
        SaveNetwork("Lan", -1);
        SaveDevice("pc7", 2, kDevice);
        Start(configure);
        // Before the monitor thread starts: what the memory guard does at its ceiling.
        if (m_RefuseNew) TheMonitorGlobals().m_Environment->SetTakingNew(false);
        m_App->GetEventHandler().SetMonitorThread(nullptr);
        m_App->m_HistoryFolder = m_Dir.Path().string();
        m_App->StartMonitor();
        ASSERT_TRUE(m_App->IsMonitorCreated());
        PumpUntil("monitoring to start", [&] { return m_App->GetMonitorState() == 1; });
    }
    // Lets the file go and waits until the monitor has counted every frame.
    void Replay() {
        m_Replay->Release();
        ASSERT_TRUE(
            (new GeneralThreadMessage(WM_General_Command, 0, false, true))->Send(m_App->GetMonitor()));
        PumpUntil("every frame to be counted",
                  [&] { return m_Arrived.count(test::HeldReplay::kAllCounted) != 0; });
    }
    // The monitor answers in order: what it sent before the pause's answer has arrived.
    void Settle() {
        m_Arrived.erase(WM_Monitor_Pause);
        ASSERT_TRUE((new MonitorControlPauseMessage(true, true))->Send(m_App->GetMonitor()));
        PumpUntil("the monitor's pause", [&] { return m_Arrived.count(WM_Monitor_Pause) != 0; });
    }

    // The event log's lost frames events, newest first: their code and their text.
    std::vector<std::pair<int, std::string>> LostEvents() const {
        std::vector<std::pair<int, std::string>> lost;
        const auto& rows = m_App->GetLogDoc()->GetTransactions();
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (row->m_Type == SystemEventInfo::kType && row->m_Code == 497)
                lost.emplace_back(row->m_Code, row->m_Message);
        return lost;
    }

    EngineTestClock m_EngineClock;
    std::set<UINT> m_Arrived;
    // The model takes no new host or conversation: their frames are lost.
    bool m_RefuseNew = false;
    test::HeldReplay* m_Replay = nullptr;
};

// The sums of one part of the device's trend series: its first trend's, or its second's.
Traffic TrendPart(const TrendRecord& trend, bool second) {
    const std::size_t secondCount = std::size_t(trend.m_SecondElementCount);
    const std::size_t first = second ? trend.m_Elements.size() - secondCount : 0;
    const std::size_t end = second ? trend.m_Elements.size() : trend.m_Elements.size() - secondCount;
    Traffic sum{0, 0};
    for (std::size_t i = first; i < end; ++i) {
        sum.packets += trend.m_Elements[i]->m_Cumulative.Get(TrafficData::Packets);
        sum.octets += trend.m_Elements[i]->m_Cumulative.Get(TrafficData::Octets);
    }
    return sum;
}

TEST_F(DisplayReplayTest, TheStoresHoldWhatTheReplayedFileCarries) {
    StartReplay({});
    auto* device = new DeviceDoc;
    ASSERT_TRUE(device->OnOpenDocument("pc7"));
    auto* network = new NetworkDoc;
    ASSERT_TRUE(network->OnOpenDocument("Lan"));
    for (CDisplayDoc* document : {static_cast<CDisplayDoc*>(device), static_cast<CDisplayDoc*>(network)}) {
        document->InstallTrend(false);
        document->InstallConversations(false);
        document->InstallProtocols(false, true);
    }
    ASSERT_TRUE(device->InstallSummary(true, true));
    ASSERT_TRUE(network->InstallSummary(true, false));

    Replay();
    // Past the end of the summaries' first interval: the 5-minute period is complete.
    m_EngineClock.AdvanceMilliseconds(301'000);
    PumpUntil("the device's summary", [&] {
        return !device->GetSummaries().empty() &&
               device->GetSummaries()[0]->m_Periods[0].m_Source.Get(TrafficData::Octets) > 0;
    });
    Settle();

    const TrendRecord& trend = *device->GetTrendSettings();
    EXPECT_EQ(TrendPart(trend, false), kSent);
    EXPECT_EQ(TrendPart(trend, true), kReceived);

    ConversationHostList& hosts = device->GetHostRecord().m_Hosts;
    ASSERT_EQ(hosts.GetSize(), 1u);
    EXPECT_EQ(hosts.Get(0).m_Host->GetIp().GetText(), kPeer);
    EXPECT_EQ(Of(hosts.Get(0).m_Primary), kSent);
    EXPECT_EQ(Of(hosts.Get(0).m_Secondary), kReceived);

    Traffic sent{0, 0}, received{0, 0};
    for (const ProtocolValues& row : device->GetProtocolRecord().m_Rows) {
        received.packets += row.m_First.Get(TrafficData::Packets);
        received.octets += row.m_First.Get(TrafficData::Octets);
        sent.packets += row.m_Second.Get(TrafficData::Packets);
        sent.octets += row.m_Second.Get(TrafficData::Octets);
    }
    EXPECT_EQ(sent, kSent);
    EXPECT_EQ(received, kReceived);

    ASSERT_EQ(device->GetSummaries().size(), 1u);
    const PeriodValues& fiveMinutes = device->GetSummaries()[0]->m_Periods[0];
    EXPECT_EQ(Of(fiveMinutes.m_Source), kSent);
    EXPECT_EQ(Of(fiveMinutes.m_Destination), kReceived);

    // The interface: one record per sending host, and the whole adapter's traffic.
    ConversationHostList& senders = network->GetHostRecord().m_Hosts;
    ASSERT_EQ(senders.GetSize(), 2u);
    for (std::size_t i = 0; i < senders.GetSize(); ++i) {
        const CConvData& sender = senders.Get(i);
        EXPECT_EQ(Of(sender.m_Primary), sender.m_Host->GetIp().GetText() == kDevice ? kSent : kReceived);
    }
    ASSERT_EQ(network->GetSummaries().size(), 1u);
    EXPECT_EQ(Of(network->GetSummaries()[0]->m_Periods[0].m_Destination), kAdapterTotal);

    device->OnCloseDocument();
    network->OnCloseDocument();
    m_App->StopMonitor();
}

// The interface's Conversations and Protocols tabs over the real monitor: a row per sending host
// with the bytes of its conversations, and a row per session protocol seen.
TEST_F(DisplayReplayTest, TheInterfaceTabsShowTheReplayedHostsAndSessions) {
    StartReplay({});
    m_App->SetRegistryKey(COstrelixApp::kRegistryKey);
    for (const char* prefix : {"Conversation ", "Protocol "}) {
        m_App->WriteSettingInt("Network\\Lan", std::string(prefix) + "Traffic Type", 1);
        m_App->WriteSettingInt("Network\\Lan", std::string(prefix) + "Show Percent", 0);
    }
    m_App->WriteSettingInt("Network\\Lan", "Conversation Name Type", 1);
    auto* network = new NetworkDoc;
    ASSERT_TRUE(network->OnOpenDocument("Lan"));
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, RECT{0, 0, 700, 400}, nullptr, 0));
    const auto show = [&](CDisplayConversations* view) {
        network->AddView(view);
        EXPECT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 700, 400}, &parent, AFX_IDW_PANE_FIRST));
        view->OnInitialUpdate();
        return view;
    };
    // By name: the protocol tab's class shares its name with the decoders' protocol numbers.
    const auto make = [](const char* name) {
        const RuntimeClass* made = FindRuntimeClass(name);
        return made ? dynamic_cast<CDisplayConversations*>(made->CreateObject().release()) : nullptr;
    };
    CDisplayConversations* hosts = show(make("NetworkConversation"));
    CDisplayConversations* sessions = show(make("NetworkProtocol"));
    ASSERT_TRUE(hosts->IsBuilt() && sessions->IsBuilt());

    Replay();
    // Past the end of the last interval: every reply holds the whole file.
    m_EngineClock.AdvanceMilliseconds(301'000);
    PumpUntil("the hosts' rows", [&] { return hosts->GetList().GetItemCount() == 2; });
    PumpUntil("the sessions' rows", [&] { return sessions->GetList().GetItemCount() > 0; });
    Settle();

    // Each sending host's row: the bytes it sent in its conversations, as the engine counts them.
    std::map<std::string, std::int64_t> totals;
    for (int row = 0; row < hosts->GetList().GetItemCount(); ++row)
        totals[hosts->GetList().GetItemText(row, 0)] = std::stoll(hosts->GetList().GetItemText(row, 2));
    EXPECT_EQ(totals, (std::map<std::string, std::int64_t>{{kDevice, kSent.octets}, {kPeer, kReceived.octets}}));
    std::int64_t sessionBytes = 0;
    for (int row = 0; row < sessions->GetList().GetItemCount(); ++row) {
        EXPECT_FALSE(sessions->GetList().GetItemText(row, 0).empty());
        sessionBytes += std::stoll(sessions->GetList().GetItemText(row, 2));
    }
    EXPECT_GT(sessionBytes, 0);
    parent.DestroyWindow();
    m_App->StopMonitor();
}

// At the memory guard's ceiling the model takes nothing new, and each such frame is lost to its
// adapter: the interface's Summary says how many in the open interval, and the event log says so
// once for the interval when it ends, with the count; a later interval that loses nothing says
// nothing.
TEST_F(DisplayReplayTest, FramesLostAtTheMemoryCeilingAreShownInTheSummaryAndLoggedOnceAnInterval) {
    HoldMemoryCritical();
    m_RefuseNew = true;
    StartReplay({});
    auto* network = new NetworkDoc;
    ASSERT_TRUE(network->OnOpenDocument("Lan"));
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 700, 420}, nullptr, 0));
    const RuntimeClass* summaryClass = FindRuntimeClass("NetworkSummary");
    ASSERT_NE(summaryClass, nullptr);
    auto* summary = dynamic_cast<CDisplaySummary*>(summaryClass->CreateObject().release());
    ASSERT_NE(summary, nullptr);
    network->AddView(summary);
    ASSERT_TRUE(summary->Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 700, 420}, &parent, AFX_IDW_PANE_FIRST));
    summary->OnInitialUpdate();
    ASSERT_NE(summary->GetTree(), nullptr);
    const CSummaryTreeCtrl& tree = *summary->GetTree();
    EXPECT_EQ(tree.GetCellText(0, 1), "");
    const auto lostEvents = [&] { return LostEvents(); };

    Replay();
    // Every frame of the file would add a host or a conversation.
    const std::string lostText = std::to_string(kAdapterTotal.packets) + " frames lost";
    m_EngineClock.AdvanceMilliseconds(10'000);
    PumpUntil("the lost frames in the header", [&] { return tree.GetCellText(0, 1) == lostText; });
    EXPECT_EQ(network->GetLostFrames(), std::uint64_t(kAdapterTotal.packets));
    EXPECT_TRUE(lostEvents().empty());
    InvalidateRect(summary->m_hWnd, nullptr, TRUE);
    OffscreenHarness::RunUntilIdle();
    const std::string folder = test::TestPath("VQ_TEST_OUTPUT_DIR");
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(summary->m_hWnd, folder + "/summary-frames-lost.png"));

    // The interval ends: one event with the count, and the header starts the next interval at none.
    m_EngineClock.AdvanceMilliseconds(301'000);
    PumpUntil("the interval's lost frames event", [&] { return !lostEvents().empty(); });
    PumpUntil("the header of the next interval", [&] { return tree.GetCellText(0, 1).empty(); });
    m_EngineClock.AdvanceMilliseconds(301'000);
    Settle();
    EXPECT_EQ(lostEvents(),
              (std::vector<std::pair<int, std::string>>{{497, std::to_string(kAdapterTotal.packets) + " on Lan"}}));
    EXPECT_EQ(SystemEventText(497), "Frames lost in the interval: ");
    parent.DestroyWindow();
    m_App->StopMonitor();
}

// The program's close ends the open interval early and writes it: the frames that interval lost
// are logged as at any interval's end, before the close goes on.
TEST_F(DisplayReplayTest, FramesLostInTheIntervalTheCloseEndsAreLogged) {
    HoldMemoryCritical();
    m_RefuseNew = true;
    StartReplay({});
    Replay();
    m_EngineClock.AdvanceMilliseconds(10'000);
    PumpUntil("the lost frames",
              [&] { return m_App->GetLostFrames(0) == std::uint64_t(kAdapterTotal.packets); });
    EXPECT_TRUE(LostEvents().empty());
    m_App->WriteCountedTraffic();
    EXPECT_EQ(LostEvents(), (std::vector<std::pair<int, std::string>>{
                                {497, std::to_string(kAdapterTotal.packets) + " on Lan"}}));
    m_App->StopMonitor();
}

// The lines of today's file of that kind and object in the log folder.
std::vector<std::string> LogLines(const std::string& folder, const std::string& base) {
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(base + "_", 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

// The sum of one numeric field over the lines after the header.
std::int64_t Total(const std::vector<std::string>& lines, std::size_t field) {
    std::int64_t total = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        total += std::stoll(Fields(lines[i]).at(field));
    return total;
}

TEST_F(DisplayReplayTest, LoggingDocumentsWriteTheFilesTrafficIntoTheirCsvFiles) {
    StartReplay([](CCfgOstrelix& root) {
        root.SetCsvLogging(true);
        root.SetCsvFrequency(0);
    });
    constexpr std::int64_t kBitsPerSecond = 1'000'000;
    m_App->GetSystemDoc().FindDevice("pc7")->GetDevice()->SetMaxBandwidth(kBitsPerSecond);
    auto* device = new DeviceDoc;
    ASSERT_TRUE(device->OnOpenDocument("pc7"));
    ASSERT_TRUE(device->OpenLogFiles());
    auto* network = new NetworkDoc;
    ASSERT_TRUE(network->OnOpenDocument("Lan"));
    ASSERT_TRUE(network->OpenLogFiles());
    EXPECT_FALSE(device->IsSummaryInstalled());
    Replay();
    m_EngineClock.AdvanceMilliseconds(2000);
    const auto counted = [](CDisplayDoc& document) {
        const TrendRecord& trend = *document.GetTrendSettings();
        std::int64_t protocols = 0;
        for (const ProtocolValues& row : document.GetProtocolRecord().m_Rows)
            if (row.m_Shown)
                protocols += row.m_First.Get(TrafficData::Octets) + row.m_Second.Get(TrafficData::Octets);
        return TrendPart(trend, false).octets + TrendPart(trend, true).octets == kAdapterTotal.octets &&
               document.GetHostRecord().m_Hosts.GetSize() > 0 && protocols > 0;
    };
    PumpUntil("the logged replies", [&] { return counted(*device) && counted(*network); });
    Settle();
    device->OnCloseDocument();
    network->OnCloseDocument();
    m_App->StopMonitor();

    const std::string folder = m_Dir.Path().string() + "/site_log";
    const auto summary = LogLines(folder, "DevSum_pc7");
    ASSERT_GE(summary.size(), 2u);
    EXPECT_EQ(summary[0], "Date,Time,Bytes,Packets,% Bandwidth");
    EXPECT_EQ(Total(summary, 2), kAdapterTotal.octets);
    EXPECT_EQ(Total(summary, 3), kAdapterTotal.packets);
    for (std::size_t i = 1; i < summary.size(); ++i) {
        const std::vector<std::string> fields = Fields(summary[i]);
        char share[32];
        std::snprintf(share, sizeof share, "%.2f", std::stod(fields[2]) * 8 / kBitsPerSecond * 100);
        EXPECT_EQ(fields[4], share) << summary[i];
    }

    const auto conversations = LogLines(folder, "DevConv_pc7");
    ASSERT_GE(conversations.size(), 2u);
    EXPECT_EQ(conversations[0], "Date,Time,Host MAC,Host IP,Host IPX,Host DNS,TX Bytes,TX Packets,TX % "
                                "Bandwidth,RX Bytes,RX Packets,RX % Bandwidth");
    EXPECT_EQ(Fields(conversations[1])[3], kPeer);
    EXPECT_EQ(Total(conversations, 6), kSent.octets);
    EXPECT_EQ(Total(conversations, 9), kReceived.octets);

    const auto protocols = LogLines(folder, "DevProt_pc7");
    ASSERT_GE(protocols.size(), 2u);
    EXPECT_EQ(protocols[0], "Date,Time,Protocol,Bytes,Packets");
    EXPECT_EQ(Total(protocols, 3), kAdapterTotal.octets);

    const auto interface = LogLines(folder, "NetSum_Lan");
    ASSERT_GE(interface.size(), 2u);
    EXPECT_EQ(Total(interface, 2), kAdapterTotal.octets);

    // A file of the day that holds lines gets no second header.
    auto* again = new DeviceDoc;
    ASSERT_TRUE(again->OnOpenDocument("pc7"));
    ASSERT_TRUE(again->OpenLogFiles());
    again->OnCloseDocument();
    EXPECT_EQ(LogLines(folder, "DevSum_pc7"), summary);
}

// An IPX address's text holds a comma, which the host's IPX field keeps as it is.
TEST_F(DisplayReplayTest, AnIpxSendersLineCarriesItsAddressTextWithItsComma) {
    StartReplay(
        [](CCfgOstrelix& root) {
            root.SetCsvLogging(true);
            root.SetCsvFrequency(0);
        },
        CapturePath("crafted.pcap"));
    auto* network = new NetworkDoc;
    ASSERT_TRUE(network->OnOpenDocument("Lan"));
    ASSERT_TRUE(network->OpenLogFiles());
    Replay();
    m_EngineClock.AdvanceMilliseconds(2000);
    std::string ipx;
    PumpUntil("the IPX sender", [&] {
        const ConversationHostList& senders = network->GetHostRecord().m_Hosts;
        for (std::size_t i = 0; i < senders.GetSize(); ++i)
            if (senders.Get(i).m_Host && senders.Get(i).m_Host->HasIpx()) ipx = senders.Get(i).m_Host->GetIpx().GetText();
        return !ipx.empty();
    });
    Settle();
    network->OnCloseDocument();
    m_App->StopMonitor();

    ASSERT_NE(ipx.find(','), std::string::npos) << ipx;
    const auto lines = LogLines(m_Dir.Path().string() + "/site_log", "NetConv_Lan");
    const auto sender = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find("," + ipx + ",") != std::string::npos;
    });
    ASSERT_NE(sender, lines.end());
    // Date, time, MAC, IP, the IPX text's two parts, DNS, then one triple: ten fields.
    const std::vector<std::string> fields = Fields(*sender);
    ASSERT_EQ(fields.size(), 10u) << *sender;
    EXPECT_EQ(fields[4] + "," + fields[5], ipx);
}

// A file where the log folder belongs: nothing opens and nothing is asked of the monitor.
TEST_F(DisplayReplayTest, AFileInPlaceOfTheLogFolderStartsNoLogging) {
    StartReplay({});
    std::ofstream(m_Dir.Path().string() + "/site_log") << "x";
    auto* device = new DeviceDoc;
    ASSERT_TRUE(device->OnOpenDocument("pc7"));
    EXPECT_FALSE(device->OpenLogFiles());
    EXPECT_FALSE(device->IsLogging());
    EXPECT_FALSE(device->IsTrendInstalled());
    EXPECT_FALSE(device->AreConversationsInstalled());
    EXPECT_FALSE(device->AreProtocolsInstalled());
    device->OnCloseDocument();
    m_App->StopMonitor();
}

} // namespace
} // namespace vq
