/*
 * Tests traces at three levels: the route logic against scripted echoes, the worker that posts its
 * reports to a thread's message queue, and the cancellable echo itself over real namespaces. The
 * scripted tests swap the ICMP loader and look at hops, TTLs and request sizes. The worker tests
 * launch a request, gather the posted reports until a final one arrives, and check their order and
 * content. Tests that need the network skip themselves when it cannot be built.
 */
#include "events/CTraceRoute.h"
#include "events/TraceExec.h"
#include "events/TraceResult.h"
#include "platform/net/FakeResolver.h"
#include "platform/net/ThreadLastError.h"
#include "platform/thread/MessageQueue.h"
#include "platform/thread/QueueRegistry.h"
#include "model/ShellMessages.h"
#include "tests/events/TraceNetwork.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace vq {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A library that answers from a script: per echo a round trip, or 0 for a time-out.
struct ScriptedEchoes {
    // Static because the binding's functions capture nothing and have no other way to reach the
    // script. The state therefore outlives a test: each run has to set or clear what it relies on.
    static inline std::deque<std::uint32_t> roundTrips;
    static inline std::vector<std::uint8_t> ttls;
    // The reply buffer size offered with the latest echo. Its address also serves as a handle that
    // is not null.
    static inline std::uint32_t replySize = 0;
    static inline std::uint16_t requestSize = 0;
    // Can only go from true to false, so one wrong byte in any echo stays visible.
    static inline bool requestIsAllE = true;

    static net::IcmpBinding Load(const std::string&) {
        return {[]() -> net::IcmpHandle { return reinterpret_cast<net::IcmpHandle>(&replySize); },
                [](net::IcmpHandle, std::uint32_t to, const void* data, std::uint16_t size,
                   const net::IpOptionInformation* options, void* buffer, std::uint32_t bufferSize,
                   std::uint32_t) -> std::uint32_t {
                    // One entry per echo sent, so the list shows both how many probes went out and
                    // for which hop.
                    ttls.push_back(options->Ttl);
                    replySize = bufferSize;
                    requestSize = size;
                    for (std::uint16_t i = 0; i < size; ++i)
                        requestIsAllE = requestIsAllE && static_cast<const std::uint8_t*>(data)[i] == 0x45;
                    // A script that has run out counts as a time-out, so an extra probe never gets
                    // an invented answer.
                    const std::uint32_t roundTrip = roundTrips.empty() ? 0 : roundTrips.front();
                    if (!roundTrips.empty()) roundTrips.pop_front();
                    if (roundTrip == 0) {
                        // A return of 0 says only that no reply came; the reason travels in the
                        // thread's last error.
                        net::SetThreadLastError(net::IpReqTimedOut);
                        return 0;
                    }
                    // The reply claims to come from the target whatever the TTL, so the first hop
                    // whose probes all answer ends the trace.
                    net::IcmpEchoReply reply;
                    reply.Address = to;
                    reply.RoundTripTime = roundTrip;
                    std::memcpy(buffer, &reply, sizeof reply);
                    return 1;
                },
                [](net::IcmpHandle) { return true; }};
    }
};

// Keeps a copy of each reported hop, failed ones included, and returns true from both hooks, with
// which a run goes on past a failed hop.
class RecordingTrace : public CTraceRoute {
public:
    using CTraceRoute::CTraceRoute;
    std::vector<CHostTraceMultiReply> reported;

protected:
    bool OnProbe(int, const TraceProbeOutcome&) override { return true; }
    bool OnHop(int, const CHostTraceMultiReply& reply) override {
        reported.push_back(reply);
        return true;
    }
};

// Puts the scripted library in place for one test and restores the former loader afterwards. The
// trace member is constructed before SetUp runs, so the tests count on the library being loaded by
// Run, not by the constructor.
class ScriptedTrace : public testing::Test {
protected:
    void SetUp() override {
        m_Previous = net::SetIcmpLoader(ScriptedEchoes::Load);
        ScriptedEchoes::ttls.clear();
    }
    void TearDown() override { net::SetIcmpLoader(m_Previous); }

    // Declared before the trace, which is constructed with it.
    TraceCancel cancel;
    RecordingTrace trace{cancel};
    std::vector<CHostTraceMultiReply> hops;

private:
    net::IcmpLoader m_Previous = nullptr;
};

TEST_F(ScriptedTrace, ProbesOfAHopGiveIntegerAverageMinAndMaxAndAFailedProbeEndsTheHop) {
    // The sum is 61, and 61 / 3 in integers is 20.
    ScriptedEchoes::roundTrips = {10, 20, 31};
    ASSERT_TRUE(trace.Run("10.9.8.7", hops, 30, 1000, 3));
    ASSERT_EQ(hops.size(), 1u) << "the target answered at the first hop";
    EXPECT_EQ(hops[0].address, inet_addr("10.9.8.7"));
    EXPECT_EQ(hops[0].average, 20u);
    EXPECT_EQ(hops[0].min, 10u);
    EXPECT_EQ(hops[0].max, 31u);
    EXPECT_EQ(ScriptedEchoes::requestSize, CTraceRoute::kProbeSize);
    EXPECT_TRUE(ScriptedEchoes::requestIsAllE);
    // The buffer has to hold the reply header and the echoed probe data behind it.
    EXPECT_EQ(ScriptedEchoes::replySize, sizeof(net::IcmpEchoReply) + CTraceRoute::kProbeSize);

    // The first probe answers, the second times out: the hop fails and the third is not sent.
    hops.clear();
    trace.reported.clear();
    ScriptedEchoes::ttls.clear();
    // The 7 and the 0 go to hop 1 and the three 4s to hop 2. Were a third probe sent at hop 1, it
    // would take a 4 and the TTL list would hold three 1s.
    ScriptedEchoes::roundTrips = {7, 0, 4, 4, 4};
    ASSERT_TRUE(trace.Run("10.9.8.7", hops, 10, 1000, 3));
    ASSERT_EQ(trace.reported.size(), 2u);
    EXPECT_EQ(trace.reported[0].status, std::uint32_t(net::IpReqTimedOut));
    // The 7 of the probe that did answer is dropped: a failed hop reports no times at all.
    EXPECT_EQ(trace.reported[0].min + trace.reported[0].average + trace.reported[0].max, 0u);
    EXPECT_EQ(trace.reported[1].status, 0u);
    EXPECT_EQ(ScriptedEchoes::ttls, (std::vector<std::uint8_t>{1, 1, 2, 2, 2}));
}

TEST_F(ScriptedTrace, ATargetThatDoesNotResolveCannotRun) {
    auto resolver = std::make_shared<net::FakeResolver>();
    net::ScopedResolver scope(resolver);
    EXPECT_FALSE(trace.Run("nosuch.example", hops, 30, 1000, 3));
    // No TTL was recorded, so the run gave up before sending an echo.
    EXPECT_TRUE(ScriptedEchoes::ttls.empty());
}

// The reports a worker posts to this thread, in order.
struct Report {
    UINT message;
    std::unique_ptr<TraceResult> result;
};

// Takes this thread's trace reports until `until` holds or the time is up.
template <typename Until>
std::vector<Report> Collect(std::vector<Report>& reports, Until until, std::chrono::milliseconds limit = 10s) {
    const auto deadline = Clock::now() + limit;
    // The condition is tested before each look at the queue, so messages behind the one that
    // satisfies it stay queued for the next call.
    while (!until(reports) && Clock::now() < deadline) {
        QueueEntry entry;
        if (!MessageQueue::Current().Peek(entry)) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        // Only in this range is wParam a TraceResult pointer, which the report then owns and
        // frees. Other messages are dropped.
        if (entry.message >= WM_TRACE_HOP && entry.message <= WM_TRACE_CANCELLED)
            reports.push_back({entry.message, std::unique_ptr<TraceResult>(reinterpret_cast<TraceResult*>(entry.wParam))});
    }
    return {};
}

// This thread, with the queue a worker's reports need: a post to a thread without one is lost,
// and a trace over a fast network can end before this thread first looks at its queue.
ThreadId ReportingThread() {
    MessageQueue::Current();
    return CurrentThreadId();
}

bool Final(UINT message) {
    return message == WM_TRACE_FINISHED || message == WM_TRACE_FAILED || message == WM_TRACE_CANCELLED;
}

// Looking at the last report is enough, because the condition is checked again after each one is
// added.
bool Ended(const std::vector<Report>& reports) {
    return !reports.empty() && Final(reports.back().message);
}

// In a request m_Hop is the highest hop to try, in a report the hop reached. The 7 in m_Trace is a
// marker that must come back with the reports.
std::unique_ptr<TraceResult> Request(const std::string& target, int hops, int timeout, int probes = 1) {
    auto request = std::make_unique<TraceResult>();
    request->m_Target = target;
    request->m_Hop = hops;
    request->m_Timeout = timeout;
    request->m_Probes = probes;
    request->m_Trace = 7;
    return request;
}

TEST(TraceExecTest, AnUnknownNameEndsWithTheFailureReportAlone) {
    net::ScopedResolver scope(std::make_shared<net::FakeResolver>());
    ASSERT_TRUE(TraceExec::Launch(Request("nosuch.example", 30, 100), ReportingThread()));
    std::vector<Report> reports;
    Collect(reports, Ended);
    TraceExec::CancelAndJoinAll();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].message, WM_TRACE_FAILED);
    EXPECT_EQ(reports[0].result->m_Text, "Error initializing trace function.");
    EXPECT_EQ(reports[0].result->m_Answered, 0);
    EXPECT_EQ(reports[0].result->m_Trace, 7u);
}

// Runs the worker against the real namespaces, with names coming from a fake resolver. TearDown
// joins the workers before the members are destroyed, so no worker outlives the resolver or the
// network it uses.
class TraceOverNetwork : public testing::Test {
protected:
    void SetUp() override {
        const std::string reason = network.Build();
        if (!reason.empty()) GTEST_SKIP() << reason;
        // Only the router gets a name, so the target's report must carry an empty one.
        resolver->AddReverse({198, 51, 100, 2}, net::HostEntry{"router.example", {}, {}});
    }
    void TearDown() override { TraceExec::CancelAndJoinAll(); }

    test::TraceNetwork network;
    std::shared_ptr<net::FakeResolver> resolver = std::make_shared<net::FakeResolver>();
    net::ScopedResolver scope{resolver};
};

TEST_F(TraceOverNetwork, RouterThenTargetAndSilentHopsAreErrors) {
    // Entered before the launch, since a new thread starts in the network namespace of the thread
    // that creates it.
    test::InNetworkNamespace inside(network.end);
    ASSERT_TRUE(inside.Entered());
    ASSERT_TRUE(TraceExec::Launch(Request("203.0.113.2", 30, 2000), ReportingThread()));
    std::vector<Report> reports;
    Collect(reports, Ended);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].message, WM_TRACE_HOP);
    EXPECT_EQ(reports[0].result->m_HopAddress, inet_addr("198.51.100.2"));
    EXPECT_EQ(reports[0].result->m_HopName, "router.example");
    EXPECT_EQ(reports[0].result->m_Hop, 1);
    EXPECT_EQ(reports[1].message, WM_TRACE_HOP);
    EXPECT_EQ(reports[1].result->m_HopAddress, inet_addr("203.0.113.2"));
    EXPECT_EQ(reports[1].result->m_HopName, "");
    EXPECT_EQ(reports[2].message, WM_TRACE_FINISHED);

    ASSERT_TRUE(network.SetFarSilent(true));
    reports.clear();
    // Hop 1 is the router, hops 2 to 10 time out, and the finish follows: 1 + 9 + 1 = 11 reports.
    // Nine waits of 100 ms stay well within the ten seconds Collect allows.
    ASSERT_TRUE(TraceExec::Launch(Request("203.0.113.2", 10, 100), ReportingThread()));
    Collect(reports, Ended);
    ASSERT_EQ(reports.size(), 11u);
    EXPECT_EQ(reports[0].message, WM_TRACE_HOP);
    // The report of hop n is at index n - 1.
    for (int hop = 2; hop <= 10; ++hop) {
        EXPECT_EQ(reports[hop - 1].message, WM_TRACE_HOP_ERROR) << hop;
        EXPECT_EQ(reports[hop - 1].result->m_Text, "Error");
        EXPECT_EQ(reports[hop - 1].result->m_Hop, hop);
    }
    EXPECT_EQ(reports[10].message, WM_TRACE_FINISHED);
}

TEST_F(TraceOverNetwork, CancelWakesTheProbeInFlightAndEndsWithOneCancelled) {
    ASSERT_TRUE(network.SetFarSilent(true));
    test::InNetworkNamespace inside(network.end);
    ASSERT_TRUE(inside.Entered());
    // With a time-out of 60000 ms, an early end can only come from the cancel.
    std::shared_ptr<TraceCancel> cancel = TraceExec::Launch(Request("203.0.113.2", 30, 60000), ReportingThread());
    ASSERT_TRUE(cancel);
    std::vector<Report> reports;
    Collect(reports, [](const std::vector<Report>& got) { return !got.empty(); });
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].message, WM_TRACE_HOP) << "the router answered";
    // The second hop's probe now waits for a minute; a cancel ends it at once.
    std::this_thread::sleep_for(100ms);
    const auto cancelled = Clock::now();
    cancel->Cancel();
    Collect(reports, Ended);
    EXPECT_LT(Clock::now() - cancelled, 3s);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].message, WM_TRACE_CANCELLED);
    // The condition never holds, so this listens for the full 300 ms and would catch a late
    // report.
    Collect(reports, [](const std::vector<Report>&) { return false; }, 300ms);
    EXPECT_EQ(reports.size(), 2u) << "nothing after the cancelled report";
    TraceExec::CancelAndJoinAll();
    EXPECT_EQ(TraceExec::Count(), 0);
}

TEST_F(TraceOverNetwork, ASignalledEchoCancelEndsTheWaitAtOnceWithError1223) {
    ASSERT_TRUE(network.SetFarSilent(true));
    test::InNetworkNamespace inside(network.end);
    ASSERT_TRUE(inside.Entered());
    net::EchoCancel cancel;
    ASSERT_GE(cancel.Descriptor(), 0);
    EXPECT_FALSE(cancel.Signalled());
    const net::IcmpBinding system = net::LoadIcmpLibrary("ICMP.DLL");
    ASSERT_TRUE(system.IcmpSendEchoCancellable);
    net::IcmpHandle handle = system.IcmpCreateFile();
    ASSERT_TRUE(handle);
    // Signals from a second thread while this one is blocked in the echo below.
    std::thread signaller([&] {
        std::this_thread::sleep_for(100ms);
        cancel.Signal();
    });
    std::vector<std::uint8_t> reply(sizeof(net::IcmpEchoReply) + 8);
    const auto started = Clock::now();
    // The silent host: only the cancel ends the wait before the minute.
    EXPECT_EQ(system.IcmpSendEchoCancellable(handle, cancel.Descriptor(), inet_addr("203.0.113.2"), "ping", 4,
                                             nullptr, reply.data(), std::uint32_t(reply.size()), 60000),
              0u);
    // The check above is an EXPECT, not an ASSERT, so a failure still gets here; destroying an
    // unjoined thread would end the process.
    signaller.join();
    // The last error is kept per thread, so it is read on the thread that sent the echo.
    EXPECT_EQ(net::GetThreadLastError(), net::kErrorCancelled);
    EXPECT_LT(Clock::now() - started, 5s);
    EXPECT_TRUE(cancel.Signalled());
    // Loopback would answer at once, so a result of 0 here can only come from the earlier signal.
    EXPECT_EQ(system.IcmpSendEchoCancellable(handle, cancel.Descriptor(), inet_addr("127.0.0.1"), "ping", 4, nullptr,
                                             reply.data(), std::uint32_t(reply.size()), 1000),
              0u)
        << "once signalled, it stays so";
    system.IcmpCloseHandle(handle);
}

} // namespace
} // namespace vq
