#include "MonitorTestSupport.h"
#include "monitor/ActiveDataSet.h"
#include "platform/packet/LiveSource.h"
#include "platform/registry/Registry.h"
#include "tests/platform/packet/TestCaptureFiles.h"
#include "tests/platform/packet/VethPair.h"

#include <chrono>
#include <gtest/gtest.h>

namespace vq {
namespace {

using namespace std::chrono_literals;

// A monitor pumped on the test thread, on the real clock.
class PumpedMonitor : public Monitor {
public:
    explicit PumpedMonitor(ThreadObject* main) : Monitor(main, TimeSpan(8, Unit::Hours)) {}

    void Attach() {
        BindToCurrentThread();
        ASSERT_TRUE(InitInstance());
    }
    void Detach() { ExitInstance(); }
    void Update(const Timestamp& now) override {
        ++ticks;
        Monitor::Update(now);
    }

    int ticks = 0;
};

class ScopedAdapterList {
public:
    explicit ScopedAdapterList(std::vector<std::string> names) { SetMachineAdapterList(std::move(names)); }
    ~ScopedAdapterList() { SetMachineAdapterList(std::nullopt); }
};

// The kernel hands a live frame over within the buffer timeout, which is well inside an update step,
// and the monitor's wait takes it as it comes: a single frame on a quiet link, which fills no block,
// reaches the counters on a tick after it came rather than waiting for more frames.
TEST(MonitorLiveCapture, AQuietLinksOnlyFrameReachesTheCountersOnATick) {
    ScopedEngineGlobals engine;
    TheMonitorGlobals().m_TrafficFactory = CountingFactory();
    ReportingApp app;
    PumpedMonitor monitor(&app);
    EXPECT_GT(LiveSource::kBufferTimeout.count(), 0);
    EXPECT_LE(LiveSource::kBufferTimeout, 100ms);
    if (geteuid() != 0)
        GTEST_SKIP() << "live capture needs root to create a network namespace and a veth pair";
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";
    const ScopedAdapterList adapters({"\\Device\\" + veth.Local()});
    monitor.Attach();
    ASSERT_EQ(monitor.GetAdapterSet()->GetAdapterCount(), 1);
    const ActiveDataSet& data = *monitor.GetDataSet();
    EXPECT_LT(std::chrono::milliseconds(LiveSource::kBufferTimeout).count() * 10'000,
              data.GetUpdateStep().GetTicks());
    ASSERT_TRUE(monitor.GetAdapterSet()->Start({}));
    monitor.StartTick();

    const auto mac = test::SysfsMac(veth.Local());
    veth.SendFromPeer({test::MakeEthernetFrame(100, 1, mac.data())});
    // The tick fires every update step, so each pump returns within one; the limit is only there
    // so that a frame that never comes fails the test instead of hanging it.
    const auto limit = std::chrono::steady_clock::now() + 30s;
    while (CountOf(data.GetTotal()) == 0 && std::chrono::steady_clock::now() < limit)
        ASSERT_TRUE(monitor.PumpMessage());
    EXPECT_EQ(CountOf(data.GetTotal()), 1);
    EXPECT_GE(monitor.ticks, 1);
    monitor.Detach();
    DrainQueue();
}

} // namespace
} // namespace vq
