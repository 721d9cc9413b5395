/*
 * Checks CPing against real hosts in a small network of namespaces, and against a scripted ICMP
 * library where exact sizes and replies matter. The network tests run their pings on a thread
 * moved into the pinger's namespace, several of them once with datagram and once with raw sockets.
 * The other tests need no such network and cover loopback, a library without entries, the status
 * texts and the archiving of results. The socket kind, the ICMP loader and the cancelled state
 * outlive a single ping, so a test that changes one sets it back for those that follow.
 */
#include "events/CPing.h"
#include "platform/net/FakeResolver.h"
#include "platform/net/ThreadLastError.h"
#include "tests/events/TestNetwork.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace vq::net;

// Runs `work` on a thread that lives in the named network namespace, so its sockets do too.
template <typename Work> void InNamespace(const std::string& name, Work work) {
    // setns() moves only the calling thread, so a thread made for the purpose leaves the caller in
    // its own namespace. A failed ASSERT in here leaves the lambda without running the work, and
    // the join still takes place.
    std::thread runner([&] {
        int ns = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(ns, 0);
        ASSERT_EQ(setns(ns, CLONE_NEWNET), 0);
        // The thread stays in the namespace without the descriptor.
        close(ns);
        work();
    });
    runner.join();
}

// Packets the calling thread's namespace sent on an interface.
uint64_t SentPackets(const std::string& interfaceName) {
    // thread-self and not self, because self shows the namespace of the process's main thread,
    // which InNamespace() leaves where it was.
    std::ifstream dev("/proc/thread-self/net/dev");
    std::string line;
    while (std::getline(dev, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        // The file pads short interface names with spaces on the left, which would spoil the
        // comparison.
        name.erase(0, name.find_first_not_of(' '));
        if (name != interfaceName) continue;
        std::istringstream fields(line.substr(colon + 1));
        uint64_t value = 0;
        for (int i = 0; i < 10; ++i)
            fields >> value; // receive: 8 fields, then the sent bytes and packets
        return value;
    }
    // An interface that is not found counts as 0 packets.
    return 0;
}

// The test network of TestNetwork.h, made for each test.
class PingNetwork : public testing::Test {
protected:
    // Build() returns the reason when the network cannot be made. Skipping here also skips the
    // test's body, so no test runs without its names set.
    void SetUp() override {
        const std::string reason = network.Build();
        if (!reason.empty()) GTEST_SKIP() << reason;
        pinger = network.pinger;
        link = network.link;
    }

    vq::test::TestNetwork network;
    std::string pinger, link;
    // Declared before the scope that installs it, because members are built in the order they are
    // declared. It knows no hosts, so a name a test has not added is not found.
    std::shared_ptr<FakeResolver> resolver = std::make_shared<FakeResolver>();
    ScopedResolver scope{resolver};
};

TEST_F(PingNetwork, AnsweringHostOnBothSockets) {
    for (IcmpSockets sockets : {IcmpSockets::DatagramOnly, IcmpSockets::RawOnly}) {
        SCOPED_TRACE(sockets == IcmpSockets::RawOnly ? "raw" : "datagram");
        IcmpSockets previous = SetIcmpSockets(sockets);
        InNamespace(pinger, [&] {
            CPing ping;
            CPingResults results;
            EXPECT_EQ(ping.Ping("192.0.2.2", &results, 255), 1) << ping.GetErrorCode();
            EXPECT_EQ(results.m_Address, "192.0.2.2");
            // The request goes out with 255, so 64 can only be the reply's own value, unreduced
            // because no router lies between.
            EXPECT_EQ(results.m_Ttl, 64);
            EXPECT_LT(results.m_RoundTrip, 1000u);
            EXPECT_EQ(ping.Ping("127.0.0.1", &results, 255), 1) << ping.GetErrorCode();
            EXPECT_EQ(results.m_Address, "127.0.0.1");
        });
        SetIcmpSockets(previous);
    }
}

TEST_F(PingNetwork, HostIgnoringEchoesTimesOut) {
    InNamespace(pinger, [&] {
        CPing ping;
        // The caller may pass null for the results when only the count and the error code matter.
        EXPECT_EQ(ping.Ping("198.51.100.2", nullptr, 255), 0);
        EXPECT_EQ(ping.GetErrorCode(), uint32_t(IpReqTimedOut));
        EXPECT_EQ(CPing::GetStatusText(ping.GetErrorCode()), "IP_REQ_TIMED_OUT: Request timed out");
    });
    // The raw path waits the same way; a short wait through the library shows it.
    IcmpSockets previous = SetIcmpSockets(IcmpSockets::RawOnly);
    InNamespace(pinger, [&] {
        IcmpBinding binding = LoadIcmpLibrary("icmp.dll");
        IcmpHandle handle = binding.IcmpCreateFile();
        ASSERT_TRUE(handle);
        // Room for the reply's structure and the 8 bytes sent, aligned because the library fills
        // it as an IcmpEchoReply.
        alignas(IcmpEchoReply) uint8_t reply[sizeof(IcmpEchoReply) + 8];
        EXPECT_EQ(binding.IcmpSendEcho(handle, inet_addr("198.51.100.2"), "12345678", 8, nullptr, reply,
                                       sizeof reply, 300),
                  0u);
        // The call itself returns only 0 replies; the reason is kept per thread, so it is read
        // here on the thread that sent.
        EXPECT_EQ(GetThreadLastError(), uint32_t(IpReqTimedOut));
        binding.IcmpCloseHandle(handle);
    });
    SetIcmpSockets(previous);
}

// CancelAll cuts short a ping waiting for a host that ignores it, on either socket, and every ping
// begun until AllowAll; a time-out would have left 11010.
TEST_F(PingNetwork, CancelAllEndsAPingInFlightAndThoseAfterUntilAllowAll) {
    for (IcmpSockets sockets : {IcmpSockets::DatagramOnly, IcmpSockets::RawOnly}) {
        SCOPED_TRACE(sockets == IcmpSockets::RawOnly ? "raw" : "datagram");
        IcmpSockets previous = SetIcmpSockets(sockets);
        uint32_t inFlight = 0;
        std::atomic<bool> sent{false}, ended{false};
        std::thread pinging([&] {
            InNamespace(pinger, [&] {
                // Counted before the ping starts, so that its first packet makes a difference.
                const uint64_t before = SentPackets("q" + link);
                // Something leaving on the quiet host's link says the ping is out.
                std::thread watch([&] {
                    // The loop also ends when the ping does, so a ping that fails early cannot
                    // leave the main thread waiting for good. The check of `ended` below tells the
                    // two cases apart.
                    while (!ended && SentPackets("q" + link) == before)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    sent = true;
                });
                CPing ping;
                EXPECT_EQ(ping.Ping("198.51.100.2", nullptr, 255), 0);
                inFlight = ping.GetErrorCode();
                ended = true;
                // The watch thread uses variables of this block, so it has to end before the block
                // does.
                watch.join();
            });
        });
        while (!sent)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(ended) << "the ping ended before it was cancelled";
        CPing::CancelAll();
        pinging.join();
        // Safe to read without a lock because the thread that wrote it has been joined.
        EXPECT_EQ(inFlight, kErrorCancelled);
        InNamespace(pinger, [&] {
            CPing ping;
            // This host answers, as the last ping shows, so the failure can come only from the
            // cancelling.
            EXPECT_EQ(ping.Ping("192.0.2.2", nullptr, 255), 0);
            EXPECT_EQ(ping.GetErrorCode(), kErrorCancelled) << "a ping begun after CancelAll";
            // Without this, the pings of the next pass and of later tests would be cancelled as
            // well.
            CPing::AllowAll();
            EXPECT_EQ(ping.Ping("192.0.2.2", nullptr, 255), 1) << ping.GetErrorCode();
        });
        SetIcmpSockets(previous);
    }
}

TEST_F(PingNetwork, UnreachableNetworkBehindARouterIsAnErrorNotAnAnswer) {
    for (IcmpSockets sockets : {IcmpSockets::DatagramOnly, IcmpSockets::RawOnly}) {
        SCOPED_TRACE(sockets == IcmpSockets::RawOnly ? "raw" : "datagram");
        IcmpSockets previous = SetIcmpSockets(sockets);
        InNamespace(pinger, [&] {
            CPing ping;
            CPingResults results;
            // The reply comes from the router and not from the host asked, so the ping counts 0
            // answers yet still fills in the address of the sender. Either unreachable code is
            // accepted, for the network or for the host.
            EXPECT_EQ(ping.Ping("203.0.113.9", &results, 255), 0);
            EXPECT_TRUE(ping.GetErrorCode() == IpDestNetUnreachable ||
                        ping.GetErrorCode() == IpDestHostUnreachable)
                << ping.GetErrorCode();
            EXPECT_EQ(results.m_Address, "192.0.2.2") << "the router that answered";
        });
        SetIcmpSockets(previous);
    }
}

TEST_F(PingNetwork, UnknownNameSendsNothing) {
    InNamespace(pinger, [&] {
        uint64_t before = SentPackets(link);
        CPing ping;
        EXPECT_EQ(ping.Ping("nosuch.example", nullptr, 255), 0);
        EXPECT_EQ(ping.GetErrorCode(), uint32_t(LookupHostNotFound));
        // The resolver's code for an unknown host has the same number as IP_BUFF_TOO_SMALL, so the
        // status text is that one.
        EXPECT_EQ(CPing::GetStatusText(ping.GetErrorCode()), "IP_BUFF_TOO_SMALL: Buffer too small");
        EXPECT_EQ(SentPackets(link), before);
    });
}

TEST(PingTest, LoopbackAnswersWhereverTheTestRuns) {
    auto resolver = std::make_shared<FakeResolver>();
    ScopedResolver scope(resolver);
    CPing ping;
    CPingResults results;
    int replies = ping.Ping("127.0.0.1", &results, 255);
    if (replies == 0 && ping.GetErrorCode() == kErrorInvalidHandle)
        GTEST_SKIP() << "this user may open no ICMP socket";
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(results.m_Address, "127.0.0.1");
}

TEST(PingTest, MissingLibraryEntriesFailWith487) {
    ScopedResolver scope(std::make_shared<FakeResolver>());
    // The loader succeeds but all entries of the binding are empty, so the ping has to notice this
    // before calling one of them.
    IcmpLoader previous = SetIcmpLoader([](const std::string&) { return IcmpBinding{}; });
    CPing ping;
    EXPECT_EQ(ping.Ping("127.0.0.1", nullptr, 255), 0);
    EXPECT_EQ(ping.GetErrorCode(), 487u);
    SetIcmpLoader(previous);
    EXPECT_EQ(CPing().Ping("nosuch.invalid", nullptr, 255), 0) << "the library is looked for again";
}

// A library that answers every echo at once, recording what it was asked.
struct ScriptedLibrary {
    // The library's entries are lambdas without captures, so what they record and what they answer
    // has to be static. The values last from one call to the next, and a test that changes
    // `status` sets it back.
    static inline uint32_t destination = 0;
    static inline uint16_t requestSize = 0;
    static inline uint32_t replySize = 0;
    static inline uint8_t ttl = 0;
    static inline int open = 0;
    static inline uint32_t status = IpSuccess;

    static IcmpBinding Load(const std::string&) {
        return {[]() -> IcmpHandle {
                    ++open;
                    // The address serves only as a handle that is not null. `open` goes up here
                    // and down on closing, so 0 means that every handle was given back.
                    return reinterpret_cast<IcmpHandle>(&open);
                },
                [](IcmpHandle, uint32_t to, const void*, uint16_t size, const IpOptionInformation* options,
                   void* buffer, uint32_t bufferSize, uint32_t) -> uint32_t {
                    destination = to;
                    requestSize = size;
                    replySize = bufferSize;
                    // Read without a null check, so this library serves only callers that pass
                    // options.
                    ttl = options->Ttl;
                    IcmpEchoReply reply;
                    // The same address whatever the destination, with 17 and 61 as values the test
                    // can recognise in the results.
                    reply.Address = inet_addr("10.1.2.3");
                    reply.Status = status;
                    reply.RoundTripTime = 17;
                    reply.Options.Ttl = 61;
                    std::memcpy(buffer, &reply, sizeof reply);
                    // One reply is reported even when its status is an error, so the caller has to
                    // look at the status as well as the count.
                    return 1;
                },
                [](IcmpHandle) {
                    --open;
                    return true;
                }};
    }
};

TEST(PingTest, RequestIsFiftyNineBytesAndTheReplyFillsTheResults) {
    IcmpLoader previous = SetIcmpLoader(ScriptedLibrary::Load);
    auto resolver = std::make_shared<FakeResolver>();
    resolver->AddHost("device.example", {{10, 1, 2, 3}});
    ScopedResolver scope(resolver);
    {
        CPing ping;
        CPingResults results;
        EXPECT_EQ(ping.Ping("device.example", &results, 255), 1);
        EXPECT_EQ(ScriptedLibrary::destination, inet_addr("10.1.2.3"));
        EXPECT_EQ(ScriptedLibrary::requestSize, 59);
        // The buffer must hold the reply's structure and the 59 bytes that come back with it.
        EXPECT_EQ(ScriptedLibrary::replySize, sizeof(IcmpEchoReply) + 59);
        EXPECT_EQ(ScriptedLibrary::ttl, 255);
        EXPECT_EQ(results.m_Address, "10.1.2.3");
        EXPECT_EQ(results.m_RoundTrip, 17u);
        EXPECT_EQ(results.m_Ttl, 61);

        // The library still returns one reply, but its status says the packet expired on the way,
        // so Ping() must give 0 and keep that status as its error code.
        ScriptedLibrary::status = IpTtlExpiredTransit;
        EXPECT_EQ(ping.Ping("10.1.2.3", &results, 1), 0);
        EXPECT_EQ(ping.GetErrorCode(), uint32_t(IpTtlExpiredTransit));
        ScriptedLibrary::status = IpSuccess;

        EXPECT_EQ(ping.Ping("nosuch.example", &results, 255), 0);
        EXPECT_EQ(ping.GetErrorCode(), uint32_t(LookupHostNotFound));
        // inet_addr() gives the same value for this address as for text it cannot read. The test
        // asks only for some error, not for a particular one.
        EXPECT_EQ(ping.Ping("255.255.255.255", &results, 255), 0);
        EXPECT_NE(ping.GetErrorCode(), 0u);
        EXPECT_EQ(ScriptedLibrary::open, 0) << "every way out closes the echo handle";
    }
    // Put back after the block above, so the CPing is gone before the library it used is replaced.
    SetIcmpLoader(previous);
}

TEST(PingTest, StatusTexts) {
    // Three forms of text: a name with its description, a name alone, and the bare number for a
    // code that is not known.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "IP_SUCCESS: Success"},     {11003, "IP_DEST_HOST_UNREACHABLE: Destination Host Unreachable"},
        {11050, "IP_GENERAL_FAILURE"},  {11255, "IP_PENDING"},
        {12345, "Unknown error 12345"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CPing::GetStatusText(code), text);
}

TEST(PingTest, ResultsArchiveAndCopy) {
    CPingResults results;
    IcmpEchoReply reply;
    reply.Address = inet_addr("192.168.1.20");
    reply.RoundTripTime = 250;
    reply.Options.Ttl = 128;
    results.SetFromReply(&reply);
    EXPECT_EQ(results.m_Address, "192.168.1.20");

    vq::ObjectWriter writer;
    writer.WriteObject(&results);
    // The reader is given the classes it may meet in the data, and ReadObject() names the one
    // expected.
    const vq::RuntimeClass* classes[] = {&CPingResults::Class()};
    vq::ObjectReader reader(writer.Data(), classes);
    auto read = reader.ReadObject(CPingResults::Class());
    auto* copy = dynamic_cast<CPingResults*>(read.get());
    // Stops here if the object read back is missing or of another class, since the lines below use
    // the pointer.
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->m_Address, "192.168.1.20");
    EXPECT_EQ(copy->m_RoundTrip, 250u);
    EXPECT_EQ(copy->m_Ttl, 128);

    CPingResults assigned;
    assigned.Assign(copy);
    EXPECT_EQ(assigned.m_Address, "192.168.1.20");
    // Null is accepted by both methods and clears what was there: the address copied above becomes
    // empty.
    assigned.Assign(nullptr);
    EXPECT_EQ(assigned.m_Address, "");
    assigned.SetFromReply(nullptr);
    EXPECT_EQ(assigned.m_RoundTrip, 0u);
}

} // namespace
