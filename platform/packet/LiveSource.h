#pragma once

#include "platform/packet/FrameSource.h"

#include <chrono>
#include <memory>
#include <pcap/pcap.h>
#include <string>

namespace vq {

// Frames of a live Ethernet interface through libpcap: promiscuous, both directions, nanosecond
// stamps, 1,536-byte snapshots, non-blocking. The kernel hands frames over in blocks, a block once
// it is full or has held its first frame for the buffer timeout, so a busy link costs a wake-up per
// block rather than per frame. Kernel drops rise the sequence.
class LiveSource : public FrameSource {
public:
    // The longest a captured frame waits in the kernel before it can be dispatched: well inside
    // the shortest sample period, so the counters still show it on the tick after it came. A quiet
    // link's block closes on this timeout, so it also sets how often a quiet capture wakes.
    static constexpr std::chrono::milliseconds kBufferTimeout{100};

    // Throws std::system_error with EPERM without CAP_NET_RAW, ENODEV for an unknown interface,
    // EINVAL for one that is not Ethernet.
    explicit LiveSource(const std::string& interfaceName);
    ~LiveSource() override;

    int Dispatch(int limit, FrameSink& sink) override;
    SourceWait Wait() override;
    void SetAccepting(bool accepting) override;
    void Drain() override;
    bool IsDrained() const override { return drained_; }
    bool IsPlayedByOwner() const override { return true; }
    AdapterFacts Facts() const override;
    std::string ThreadName() const override { return "Capture " + interface_; }

private:
    static void OnFrame(u_char* user, const pcap_pkthdr* header, const u_char* bytes);
    void SetKernelFilter(bool accepting);
    void Discard();
    uint64_t DropRise();

    std::string interface_;
    pcap_t* pcap_ = nullptr;
    int fd_ = -1;
    bool accepting_ = false;
    uint64_t sequence_ = 0;
    FrameSink* sink_ = nullptr;
    uint64_t pendingLoss_ = 0;
    // The drop count costs a system call: it is asked on the first dispatch after a wait, and
    // while frames keep coming without one, once per so many frames.
    static constexpr uint64_t kFramesPerDropReading = 4096;
    bool waited_ = true;
    uint64_t framesSinceDrops_ = 0;
    // A drain: from its deadline on, every frame the kernel took before it is dispatchable.
    bool draining_ = false;
    bool drained_ = true;
    std::chrono::steady_clock::time_point drainDeadline_{};
};

// The facts of a live interface from sysfs and the driver, for requests and the adapter list.
AdapterFacts ReadInterfaceFacts(const std::string& interfaceName);
// The name of the interface's driver; empty when it cannot be asked.
std::string ReadDriverName(const std::string& interfaceName);
// What a user can do when an interface refuses capture to this process (EPERM): run it as root, or
// give its program file the capture capabilities, named by the program's own path.
std::string CapturePermissionAdvice();

} // namespace vq
