// Display documents over the real monitor thread: a capture replayed on the engine's manual clock
// fills the device's and the interface's stores with the traffic the file holds.

#include "monitor/Monitor.h"
#include "monitor/MonitorGlobals.h"
#include "runtime/GeneralThreadMessage.h"
#include "shell/DeviceDoc.h"
#include "shell/NetworkDoc.h"
#include "tests/events/EventsFixture.h"
#include "tests/events/HeldReplay.h"
#include "tests/runtime/EngineTestClock.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>
#include <set>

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

std::string CapturePath() {
    return test::TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap";
}

Traffic Of(const TrafficData& traffic) {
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
    // The monitor answers in order: what it sent before the pause's answer has arrived.
    void Settle() {
        m_Arrived.erase(WM_Monitor_Pause);
        ASSERT_TRUE((new MonitorControlPauseMessage(true, true))->Send(m_App->GetMonitor()));
        PumpUntil("the monitor's pause", [&] { return m_Arrived.count(WM_Monitor_Pause) != 0; });
    }

    EngineTestClock m_EngineClock;
    std::set<UINT> m_Arrived;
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
    const std::size_t frames = test::FrameCount(CapturePath());
    ASSERT_EQ(frames, std::size_t(kAdapterTotal.packets));
    SetMachineAdapterList(
        std::vector<std::string>{"\\Device\\replay:" + CapturePath() + "?mac=" + kAdapterMac});
    test::HeldReplay* replay = nullptr;
    const ThreadId main = CurrentThreadId();
    TheMonitorGlobals().m_AdaptersFactory = [&replay, main, frames](std::uint32_t slots) {
        auto made = std::make_unique<test::HeldReplay>(slots, main, frames);
        replay = made.get();
        return std::unique_ptr<CaptureAdapters>(std::move(made));
    };
    SaveNetwork("Lan", -1);
    SaveDevice("pc7", 2, kDevice);
    Start();
    m_App->GetEventHandler().SetMonitorThread(nullptr);
    m_App->m_HistoryFolder = m_Dir.Path().string();
    m_App->StartMonitor();
    ASSERT_TRUE(m_App->IsMonitorCreated());
    PumpUntil("monitoring to start", [&] { return m_App->GetMonitorState() == 1; });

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

    replay->Release();
    ASSERT_TRUE((new GeneralThreadMessage(WM_General_Command, 0, false, true))->Send(m_App->GetMonitor()));
    PumpUntil("every frame to be counted",
              [&] { return m_Arrived.count(test::HeldReplay::kAllCounted) != 0; });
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

} // namespace
} // namespace vq
