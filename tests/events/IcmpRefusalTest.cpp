// A system that refuses the user ICMP is told apart from a host that does not answer, at every
// level the tools stand on: the echo handle, a ping, a trace and an active test.
#include "events/ActiveTestExec.h"
#include "events/ActiveTestResult.h"
#include "events/CPing.h"
#include "events/CTraceRoute.h"
#include "platform/net/ThreadLastError.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OwnNetwork.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

namespace vq::test {
namespace {

constexpr const char* kNoGroup = "1 0";
constexpr const char* kEveryGroup = "0 2147483647";

class QuietTrace : public CTraceRoute {
public:
    explicit QuietTrace(const TraceCancel& cancel) : CTraceRoute(cancel) {}

protected:
    bool OnProbe(int, const TraceProbeOutcome&) override { return true; }
    bool OnHop(int, const CHostTraceMultiReply&) override { return true; }
};

// `work` as the unprivileged user, in a network namespace of its own with that ping_group_range.
void AsUserWithPingGroups(const char* groups, const std::function<void()>& work) {
    RunInChild([&] {
        ASSERT_EQ(EnterOwnNetwork(groups), "");
        BecomeUnprivileged();
        work();
    });
}

TEST(IcmpRefusal, TheSystemsRefusalIsToldApartOnEveryPath) {
    if (::geteuid() != 0) GTEST_SKIP() << "dropping to the unprivileged user needs root";
    AsUserWithPingGroups(kNoGroup, [] {
        for (net::IcmpSockets sockets :
             {net::IcmpSockets::DatagramThenRaw, net::IcmpSockets::DatagramOnly, net::IcmpSockets::RawOnly}) {
            SCOPED_TRACE(int(sockets));
            net::SetIcmpSockets(sockets);
            const net::IcmpBinding echo = net::LoadIcmpLibrary("ICMP.DLL");
            net::SetThreadLastError(0);
            EXPECT_EQ(echo.IcmpCreateFile(), nullptr);
            EXPECT_EQ(net::GetThreadLastError(), net::kErrorAccessDenied);
        }
        net::SetIcmpSockets(net::IcmpSockets::DatagramThenRaw);

        CPing ping;
        EXPECT_EQ(ping.Ping("127.0.0.1", nullptr, 255), 0);
        EXPECT_TRUE(CPing::IsRefused(ping.GetErrorCode())) << ping.GetErrorCode();
        EXPECT_EQ(CPing::GetStatusText(ping.GetErrorCode()), "ACCESS_DENIED: ICMP echo not permitted");

        TraceCancel cancel;
        QuietTrace trace(cancel);
        std::vector<CHostTraceMultiReply> hops;
        EXPECT_FALSE(trace.Run("127.0.0.1", hops, 30, 1000, 3));
        EXPECT_TRUE(trace.WasRefused());
        EXPECT_TRUE(hops.empty());

        ActiveTestExec::Job job;
        job.m_Address = "127.0.0.1";
        const std::unique_ptr<ActiveTestResult> result = ActiveTestExec::Run(job);
        EXPECT_EQ(result->m_Status, ActiveTestResult::kRefused);
        EXPECT_EQ(result->m_Text, "Ping Error: ACCESS_DENIED: ICMP echo not permitted");
        EXPECT_EQ(result->m_RoundTrip, -1);
    });
}

TEST(IcmpRefusal, AUserWhoseGroupMayPingIsAnswered) {
    if (::geteuid() != 0) GTEST_SKIP() << "dropping to the unprivileged user needs root";
    AsUserWithPingGroups(kEveryGroup, [] {
        CPing ping;
        CPingResults results;
        EXPECT_EQ(ping.Ping("127.0.0.1", &results, 255), 1) << ping.GetErrorCode();
        EXPECT_EQ(results.m_Address, "127.0.0.1");

        TraceCancel cancel;
        QuietTrace trace(cancel);
        std::vector<CHostTraceMultiReply> hops;
        EXPECT_TRUE(trace.Run("127.0.0.1", hops, 30, 1000, 1));
        EXPECT_FALSE(trace.WasRefused());
        ASSERT_EQ(hops.size(), 1u);
        EXPECT_EQ(hops[0].status, 0u);
    });
}

// No descriptor left is a failure of the machine, not a question of rights: not "refused".
TEST(IcmpRefusal, ASocketFailingForAnotherReasonIsNoRefusal) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' run-time opens descriptors of its own (its checks read the process's maps),
    // and with none left it reports faults of its own making.
    GTEST_SKIP() << "a process without file descriptors cannot run under a sanitizer";
#endif
    RunInChild([] {
        const rlimit none{0, 0};
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
        const net::IcmpBinding echo = net::LoadIcmpLibrary("ICMP.DLL");
        net::SetThreadLastError(0);
        EXPECT_EQ(echo.IcmpCreateFile(), nullptr);
        EXPECT_EQ(net::GetThreadLastError(), net::IpNoResources);
        CPing ping;
        EXPECT_EQ(ping.Ping("127.0.0.1", nullptr, 255), 0);
        EXPECT_EQ(ping.GetErrorCode(), net::kErrorInvalidHandle);
    });
}

} // namespace
} // namespace vq::test
