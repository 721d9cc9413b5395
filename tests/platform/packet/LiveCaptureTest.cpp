/*
 * Drives the packet driver's calls against one end of a real veth pair in a network namespace.
 * Frames sent from either end carry a marker after their EtherType, which lets Collect tell them
 * from other traffic on the link. Reads complete in the order they were posted, so a test keeps
 * one ring index that Collect advances through a reference. The reads must be posted and the
 * filter opened before frames are sent, or there is nothing to collect. The tests skip without
 * root or where the pair cannot be made.
 */
#include "platform/packet/PacketDriver.h"
#include "tests/platform/packet/TestCaptureFiles.h"
#include "tests/platform/packet/VethPair.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <linux/capability.h>
#include <linux/if_packet.h>
#include <map>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace vq {
namespace {

using namespace std::chrono_literals;

// The first octet 0x02 marks a locally administered unicast address. Frames sent to it are not
// addressed to the captured interface, so they show that the filter is promiscuous.
const uint8_t kForeignMac[6] = {0x02, 0, 0, 0, 0, 0x99};

// Serves both queries and sets, so the caller's buffer is input or output depending on the type.
// Returns the driver's status, where 0 is success.
uint32_t Request(PacketHandle handle, uint32_t type, uint32_t oid, void* buffer, uint32_t size) {
    NdisRequest request;
    request.type = type;
    request.oid = oid;
    request.buffer = buffer;
    request.bufferLength = size;
    return W32N_MakeNdisRequest(handle, request, nullptr, 1);
}

// Passes the address of its own parameter, which is valid only until this returns. A filter of 0
// pauses the capture.
uint32_t SetFilter(PacketHandle handle, uint32_t filter) {
    return Request(handle, NdisRequest::kSet, ndis::kOidCurrentPacketFilter, &filter, 4);
}

// One posted read. The driver is given pointers into it, so a Buffer must not move while its read
// is pending; the ring is sized once and never grows.
struct Buffer {
    Overlapped overlapped;
    uint32_t bytes = 0;
    DriverRecord record{};
    Event event;
};

// Whether a thread of this process bears the name within a few seconds.
bool WaitForThreadNamed(const std::string& name) {
    // 500 looks 10 ms apart give about five seconds, since the thread may not have named itself by
    // the time the adapter is open.
    for (int look = 0; look < 500; ++look) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string text;
            // A thread may end between being listed and being opened here; getline then fails and
            // the entry is passed over.
            if (std::getline(comm, text) && text == name) return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Whether the read completes within a few seconds. Its event tells when to ask; the answer is
// GetOverlappedResult's, which is where a live adapter fills its reads once it has frames again.
bool WaitForRead(PacketHandle handle, Buffer& buffer) {
    // Asks before waiting, so a read that has already completed costs no wait. After each signal
    // it asks again, and two seconds without a signal give up.
    while (!GetOverlappedResult(handle, buffer.overlapped, nullptr))
        if (!test::WaitFor(buffer.event, 2s)) return false;
    return true;
}

// Takes frames in posting order until `want` marked frames came or nothing more arrives.
std::map<uint32_t, std::pair<uint32_t, uint64_t>> Collect(PacketHandle handle, std::vector<Buffer>& ring,
                                                          size_t& current, size_t want) {
    std::map<uint32_t, std::pair<uint32_t, uint64_t>> marked; // marker -> (length, sequence)
    while (marked.size() < want) {
        Buffer& buffer = ring[current];
        // Giving up returns fewer marks than wanted and leaves the index on the read that is still
        // pending.
        if (!WaitForRead(handle, buffer)) break;
        const DriverRecord& record = buffer.record;
        // EtherType 0x88B5 is set aside for local experiments. The marker follows in bytes 14 to
        // 17, high byte first, hence at least 18 bytes: marker 999 is 00 00 03 E7.
        if (record.capturedLength >= 18 && record.data[12] == 0x88 && record.data[13] == 0xB5) {
            uint32_t marker = uint32_t(record.data[14]) << 24 | record.data[15] << 16 | record.data[16] << 8 |
                              record.data[17];
            // The insertion fails for a marker already seen, so a frame delivered twice fails the
            // test.
            EXPECT_TRUE(
                marked.emplace(marker, std::make_pair(record.originalLength, record.sequence)).second);
        }
        // Posts unmarked frames' buffers again too, and only after the record was read, because
        // the next frame may overwrite it.
        EXPECT_EQ(W32N_PacketRead(handle, &buffer.record, &buffer.bytes, &buffer.overlapped, 0), 0);
        current = (current + 1) % ring.size();
    }
    return marked;
}

TEST(LiveCapture, VethFramesArriveWholeCountedAndOnlyWhileAccepted) {
    if (geteuid() != 0)
        GTEST_SKIP() << "live capture needs root to create a network namespace and a veth pair";
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";

    PacketHandle handle = W32N_OpenAdapter(("\\Device\\" + veth.Local()).c_str());
    ASSERT_NE(handle, kInvalidPacketHandle) << W32N_GetLastError();
    // The thread that serves the capture says whose it is, as far as a thread's name reaches.
    const std::string captureThread = ("Capture " + veth.Local()).substr(0, 15);
    EXPECT_TRUE(WaitForThreadNamed(captureThread)) << captureThread;

    uint8_t address[32] = {};
    ASSERT_EQ(Request(handle, NdisRequest::kQuery, ndis::kOid8023CurrentAddress, address, 32), 0u);
    auto mac = test::SysfsMac(veth.Local());
    EXPECT_TRUE(std::equal(mac.begin(), mac.end(), address));
    uint32_t word = 0;
    ASSERT_EQ(Request(handle, NdisRequest::kQuery, ndis::kOidMaximumTotalSize, &word, 4), 0u);
    EXPECT_EQ(word, 1514u);
    // The answer counts units of 100 bit/s, so 10 Gbit/s comes back as 100,000,000.
    ASSERT_EQ(Request(handle, NdisRequest::kQuery, ndis::kOidLinkSpeed, &word, 4), 0u);
    EXPECT_EQ(uint64_t(word) * 100, 10000000000ULL);
    char vendor[80] = {};
    ASSERT_EQ(Request(handle, NdisRequest::kQuery, ndis::kOidVendorDescription, vendor, 80), 0u);
    EXPECT_STREQ(vendor, "veth");

    std::vector<Buffer> ring(16);
    for (auto& buffer : ring) {
        buffer.overlapped.event = &buffer.event;
        ASSERT_EQ(W32N_PacketRead(handle, &buffer.record, &buffer.bytes, &buffer.overlapped, 0), 0);
    }
    size_t current = 0;

    // Nothing is taken before the filter opens.
    veth.SendFromPeer({test::MakeEthernetFrame(60, 999, mac.data())});
    ASSERT_EQ(SetFilter(handle, ndis::kFilterDirectedPromiscuous), 0u);

    std::vector<std::vector<uint8_t>> fromPeer, fromLocal;
    std::map<uint32_t, uint32_t> sizes;
    for (uint32_t i = 0; i < 40; ++i) {
        // 1455 is 15 times 97, so the sizes repeat every 15 frames: 60, 157 and so on up to 1418,
        // then 60 again.
        size_t size = 60 + (i * 97) % 1455;
        fromPeer.push_back(test::MakeEthernetFrame(size, i, i % 2 ? kForeignMac : mac.data()));
        sizes[i] = uint32_t(size);
    }
    // These leave through the captured end itself, with sizes 200 to 209, so the capture must show
    // outgoing frames as well.
    for (uint32_t i = 100; i < 110; ++i) {
        fromLocal.push_back(test::MakeEthernetFrame(100 + i, i, kForeignMac, mac.data()));
        sizes[i] = 100 + i;
    }
    veth.SendFromPeer(fromPeer);
    veth.SendFromLocal(fromLocal);

    auto marked = Collect(handle, ring, current, sizes.size());
    ASSERT_EQ(marked.size(), sizes.size());
    EXPECT_FALSE(marked.count(999)) << "a frame sent while nothing was accepted arrived";
    uint64_t first = UINT64_MAX, last = 0;
    for (const auto& [marker, got] : marked) {
        SCOPED_TRACE(marker);
        EXPECT_EQ(got.first, sizes[marker]);
        first = std::min(first, got.second);
        last = std::max(last, got.second);
    }
    // The 50 marked frames must span exactly 50 sequence numbers, wherever the count began. A
    // number missing between them would widen the span.
    EXPECT_EQ(last - first + 1, marked.size()) << "frames were lost";

    ASSERT_EQ(SetFilter(handle, 0), 0u);
    veth.SendFromPeer({test::MakeEthernetFrame(60, 1000, mac.data())});
    ASSERT_EQ(SetFilter(handle, 0), 0u);
    // This wait runs its full length when the test passes, so it is kept short.
    EXPECT_FALSE(test::WaitFor(ring[current].event, 200ms) &&
                 GetOverlappedResult(handle, ring[current].overlapped, nullptr))
        << "a frame arrived while paused";
    EXPECT_EQ(W32N_CloseAdapter(handle), 0);
}

// Refused to capture, the interface is still described: its address as the system lists it.
TEST(LiveCapture, OpenWithoutRawCapabilityFailsWithEpermYetDescribesTheInterface) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop a capability it holds";
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";
    const std::string name = "\\Device\\" + veth.Local();
    PacketHandle handle;
    int error;
    std::optional<AdapterFacts> facts;
    {
        // The capability is dropped only within this scope. The error is read straight after the
        // open, before another driver call is made.
        test::WithoutRawCapability without;
        handle = W32N_OpenAdapter(name.c_str());
        error = W32N_GetLastError();
        facts = W32N_DescribeAdapter(name.c_str());
    }
    EXPECT_EQ(handle, kInvalidPacketHandle);
    EXPECT_EQ(error, EPERM);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->mac, test::SysfsMac(veth.Local()));
    EXPECT_EQ(facts->mtu, 1500u);
}

} // namespace
} // namespace vq
