/*
 * Runs an AdapterSet against a real Linux interface, one end of a veth pair in a network
 * namespace, and checks what reaches the sink while capture runs, pauses, drains or is refused by
 * the kernel. The tests skip themselves without root. Frames carry a numeric marker, and each
 * phase of a test uses its own marker range, so that a late frame is not mistaken for one of the
 * next phase. Nothing is delivered in the background: a test has to call ServiceUntil or Drain
 * before it looks at the sink.
 */
#include "capture/Adapter.h"
#include "capture/AdapterSet.h"
#include "capture/RecvChannel.h"
#include "platform/packet/LiveSource.h"
#include "runtime/GlobalState.h"
#include "tests/capture/CaptureTestSupport.h"
#include "tests/platform/packet/VethPair.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <linux/if_ether.h>
#include <map>
#include <poll.h>
#include <set>
#include <thread>

namespace vq {
namespace {

using test::AdapterListScope;
using test::RecordingReports;
using test::RecordingSink;

// A locally administered unicast address other than the interface's own, for frames that the
// adapter must take although they are not addressed to it.
const uint8_t kForeignMac[6] = {0x02, 0, 0, 0, 0, 0x77};

// A packet socket of the test's own on the interface. The kernel hands a received frame to every
// capture bound to the interface in one pass that nothing preempts: once this one has it, the
// adapter's capture has taken it too.
class Witness {
public:
    // Binding to the interface index keeps out the traffic of other interfaces. If the socket or
    // the bind fails, bound_ stays false and Saw reports the markers as missing instead of waiting
    // for them.
    explicit Witness(const std::string& interfaceName)
        : fd_(socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL))) {
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_ALL);
        address.sll_ifindex = int(if_nametoindex(interfaceName.c_str()));
        bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Witness() {
        if (fd_ >= 0) close(fd_);
    }

    // Whether every marker of [first, first + count) came within a few seconds.
    bool Saw(uint32_t first, uint32_t count) {
        // A set makes the order of arrival and repeated frames irrelevant: a marker is erased
        // once, and erasing it again does nothing.
        std::set<uint32_t> missing;
        for (uint32_t marker = first; marker < first + count; ++marker)
            missing.insert(marker);
        uint8_t frame[2048];
        pollfd ready{fd_, POLLIN, 0};
        // The five seconds limit each poll, not the whole loop, so the wait goes on as long as
        // frames keep coming and markers are missing.
        while (bound_ && !missing.empty() && poll(&ready, 1, 5000) > 0) {
            const ssize_t size = recv(fd_, frame, sizeof frame, 0);
            if (size >= 18 && frame[12] == 0x88 && frame[13] == 0xB5)
                missing.erase(uint32_t(frame[14]) << 24 | frame[15] << 16 | frame[16] << 8 | frame[17]);
        }
        // The pass that gave this socket the last frame may still be handing it to the others.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return missing.empty();
    }

private:
    int fd_;
    bool bound_ = false;
};

TEST(LiveAdapter, VethFramesReachTheSinkWholeAndOnlyWhileCapturing) {
    if (geteuid() != 0)
        GTEST_SKIP() << "live capture needs root to create a network namespace and a veth pair";
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";
    // The list must be in place before the set is built from it. The reports and the sink are
    // declared before the set too, so they are destroyed after it and its references to them stay
    // valid.
    AdapterListScope scope({"\\Device\\" + veth.Local()});
    RecordingReports reports;
    RecordingSink sink;
    AdapterSet set(48, reports, &sink);
    ASSERT_EQ(set.GetSize(), 1);
    const AdapterInfo& info = set.GetAdapter(0)->GetInfo();
    auto mac = test::SysfsMac(veth.Local());
    EXPECT_EQ(info.productName, veth.Local() + " (veth)");
    EXPECT_TRUE(std::equal(mac.begin(), mac.end(), info.currentAddress.begin()));
    EXPECT_EQ(info.ipAddressText, "10.213.7.1");
    EXPECT_EQ(info.ipMaskText, "255.255.255.0");
    EXPECT_EQ(info.maxTotalSize, 1514u);
    EXPECT_EQ(info.linkSpeed, 10000000000u);
    EXPECT_EQ(set.GetAdapter(0)->GetSlotCount(), 48);

    ASSERT_TRUE(set.Start({}));
    std::map<int64_t, uint32_t> sizes;
    std::vector<std::vector<uint8_t>> fromPeer, fromLocal;
    for (uint32_t i = 0; i < 60; ++i) {
        // The sizes spread over 60 to 1514 bytes, the largest being the adapter's maxTotalSize.
        // For example, i = 11 gives 60 + 1441 = 1501, and i = 12 wraps to 60 + 117 = 177.
        uint32_t size = 60 + (i * 131) % 1455;
        // Every third frame, starting with marker 0, goes to the foreign address; the others go to
        // the interface itself.
        fromPeer.push_back(test::MakeEthernetFrame(size, i, i % 3 ? mac.data() : kForeignMac));
        sizes[i] = size;
    }
    // These leave through the captured interface instead of arriving on it, and the capture must
    // hold them as well. Markers from 500 up keep them apart from the peer's 0 to 59.
    for (uint32_t i = 500; i < 505; ++i) {
        fromLocal.push_back(test::MakeEthernetFrame(64, i, kForeignMac, mac.data()));
        sizes[i] = 64;
    }
    veth.SendFromPeer(fromPeer);
    veth.SendFromLocal(fromLocal);
    // Counts only marked frames, since other traffic on the interface would otherwise end the wait
    // too early.
    auto marked = [&] {
        size_t count = 0;
        for (const auto& frame : sink.frames)
            count += frame.marker >= 0 ? 1 : 0;
        return count;
    };
    test::ServiceUntil(set, [&] { return marked() == sizes.size(); });
    ASSERT_EQ(marked(), sizes.size());
    for (const auto& frame : sink.frames) {
        EXPECT_EQ(frame.lost, 0u);
        if (frame.marker < 0) continue;
        SCOPED_TRACE(frame.marker);
        // Each marker is erased at the end of its pass, so a frame delivered twice fails here on
        // the second copy.
        ASSERT_TRUE(sizes.count(frame.marker));
        EXPECT_EQ(frame.length, sizes[frame.marker]);
        // The frame length is four bytes more than what was captured, the size of the Ethernet
        // checksum: 60 bytes count as 64.
        EXPECT_EQ(frame.frameLength, sizes[frame.marker] + 4);
        sizes.erase(frame.marker);
    }

    set.Pause({});
    size_t beforePause = sink.frames.size();
    veth.SendFromPeer({test::MakeEthernetFrame(100, 900, mac.data())});
    // The condition never holds, so this services whatever still fires and returns after 200 ms of
    // quiet.
    test::ServiceUntil(
        set, [] { return false; }, 200);
    EXPECT_EQ(sink.frames.size(), beforePause) << "a frame arrived while paused";
}

// Paused for want of memory, a live adapter takes no frame and counts every one as lost; resumed,
// it takes them again.
TEST(LiveAdapter, PausedForMemoryItCountsWhatArrivesAsLost) {
    if (geteuid() != 0)
        GTEST_SKIP() << "live capture needs root to create a network namespace and a veth pair";
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";
    AdapterListScope scope({"\\Device\\" + veth.Local()});
    RecordingReports reports;
    RecordingSink sink;
    AdapterSet set(48, reports, &sink);
    ASSERT_EQ(set.GetSize(), 1);
    const auto mac = test::SysfsMac(veth.Local());
    // Unmarked frames carry -1 and so fall below every threshold used here. The count has no upper
    // bound, which is why each phase takes higher markers than the one before.
    const auto marked = [&](int32_t from) {
        size_t count = 0;
        for (const auto& frame : sink.frames)
            count += frame.marker >= from ? 1 : 0;
        return count;
    };
    const auto send = [&](uint32_t first, uint32_t count) {
        std::vector<std::vector<uint8_t>> frames;
        for (uint32_t i = first; i < first + count; ++i)
            frames.push_back(test::MakeEthernetFrame(100, i, mac.data()));
        veth.SendFromPeer(frames);
    };
    ASSERT_TRUE(set.Start({}));
    send(0, 5);
    test::ServiceUntil(set, [&] { return marked(0) == 5; });
    ASSERT_EQ(marked(0), 5u);
    RecvChannel& channel = *set.GetAdapter(0)->GetChannel();
    // The loss is compared with this starting value, so the test does not depend on the total
    // being zero after the first frames.
    const uint32_t lostBefore = channel.GetLostTotal();

    set.PauseCountingLoss({});
    EXPECT_FALSE(TheGlobalState().m_CaptureActive);
    send(100, 30);
    // Waiting for at least 30 more, not exactly 30, lets a count that runs too high end the wait
    // and fail the exact comparison below.
    test::ServiceUntil(set, [&] { return channel.GetLostTotal() >= lostBefore + 30; });
    EXPECT_EQ(marked(100), 0u);
    EXPECT_EQ(channel.GetLostTotal(), lostBefore + 30);

    set.Resume({});
    EXPECT_TRUE(TheGlobalState().m_CaptureActive);
    send(200, 5);
    test::ServiceUntil(set, [&] { return marked(200) == 5; });
    EXPECT_EQ(marked(200), 5u);
    // Unchanged since the pause: the frames taken after the resume must not be counted as lost as
    // well.
    EXPECT_EQ(channel.GetLostTotal(), lostBefore + 30);
}

// A stop drains a live adapter: every frame the kernel took before it is counted, though no service
// ran since and the kernel may not have handed its block over yet, and more frames than the ring
// has buffers; no frame after it is taken, until the next filter request opens the intake again.
TEST(LiveAdapter, ADrainTakesEveryFrameTheKernelTookBeforeItAndNoneAfter) {
    if (geteuid() != 0)
        GTEST_SKIP() << "live capture needs root to create a network namespace and a veth pair";
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";
    AdapterListScope scope({"\\Device\\" + veth.Local()});
    RecordingReports reports;
    RecordingSink sink;
    AdapterSet set(48, reports, &sink);
    ASSERT_EQ(set.GetSize(), 1);
    const auto mac = test::SysfsMac(veth.Local());
    Witness witness(veth.Local());
    const auto marked = [&](int32_t from, int32_t to) {
        size_t count = 0;
        for (const auto& frame : sink.frames)
            count += frame.marker >= from && frame.marker < to ? 1 : 0;
        return count;
    };
    // Returns only after the witness has the frames. Without that, a drain right after the send
    // could run before the kernel took them, and the counts would depend on timing.
    const auto send = [&](uint32_t first, uint32_t count) {
        std::vector<std::vector<uint8_t>> frames;
        for (uint32_t i = first; i < first + count; ++i)
            frames.push_back(test::MakeEthernetFrame(100, i, mac.data()));
        veth.SendFromPeer(frames);
        return witness.Saw(first, count);
    };
    ASSERT_TRUE(set.Start({}));
    // 120 frames against 48 slots, with no ServiceUntil in between: the drain alone has to deliver
    // them, using buffers more than once.
    ASSERT_TRUE(send(0, 120));
    set.Drain();
    EXPECT_EQ(marked(0, 120), 120u);
    EXPECT_EQ(set.GetAdapter(0)->GetChannel()->GetLostTotal(), 0u);

    ASSERT_TRUE(send(200, 5));
    // Nothing ends this wait but silence for four buffer timeouts, which leaves the kernel time to
    // hand over a partly filled block if the intake were still open.
    test::ServiceUntil(
        set, [] { return false; }, uint32_t(4 * LiveSource::kBufferTimeout.count()));
    EXPECT_EQ(marked(200, 205), 0u) << "a frame sent after the drain was taken";

    // The drain left the intake shut; this pause and resume open it again without a new Start.
    set.Pause({});
    set.Resume({});
    ASSERT_TRUE(send(300, 5));
    test::ServiceUntil(set, [&] { return marked(300, 305) == 5; });
    EXPECT_EQ(marked(300, 305), 5u);
}

// Refused, the interface stays in the set unopened, with its own address and the reason.
TEST(LiveAdapter, OpenWithoutRawCapabilityIsReportedWithTheErrorNumber) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop a capability it holds";
    test::VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";
    AdapterListScope scope({"\\Device\\" + veth.Local()});
    RecordingReports reports;
    // Comes after the veth pair, whose creation needs root, and before the set, whose attempt to
    // open the adapter has to meet the missing capability.
    test::WithoutRawCapability without;
    AdapterSet set(48, reports);
    ASSERT_EQ(set.GetSize(), 1);
    EXPECT_FALSE(set.GetAdapter(0)->IsOpen());
    EXPECT_EQ(set.GetAdapter(0)->GetInfo().openError, EPERM);
    const std::array<uint8_t, 6> mac = test::SysfsMac(veth.Local());
    EXPECT_TRUE(std::equal(mac.begin(), mac.end(), set.GetAdapter(0)->GetInfo().currentAddress.begin()));
    const auto* report = reports.Find("W32N_OpenAdapter:");
    ASSERT_TRUE(report);
    // The report joins the error number and its system text: EPERM is 1 on Linux.
    EXPECT_EQ(report->text, "W32N_OpenAdapter: 1 Operation not permitted");
    EXPECT_EQ(report->severity, 7);
    EXPECT_EQ(report->className, "WD_Adapter");
    EXPECT_EQ(report->methodName, "Open");
}

} // namespace
} // namespace vq
