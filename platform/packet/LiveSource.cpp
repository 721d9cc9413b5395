#include "platform/packet/LiveSource.h"

#include "platform/packet/FrameTime.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <linux/ethtool.h>
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vq {
namespace {

constexpr int kSnapLength = DriverRecord::kDataCapacity;
constexpr int kKernelBufferBytes = 64 << 20;

std::string ReadSysfs(const std::string& interfaceName, const char* attribute) {
    std::ifstream file("/sys/class/net/" + interfaceName + "/" + attribute);
    std::string text;
    std::getline(file, text);
    return text;
}

sock_filter AcceptInstruction(bool accepting) {
    return {BPF_RET | BPF_K, 0, 0, accepting ? 0xFFFFFFFFu : 0u};
}

int ActivationErrno(int status) {
    switch (status) {
    case PCAP_ERROR_PERM_DENIED:
        return EPERM;
    case PCAP_ERROR_NO_SUCH_DEVICE:
        return ENODEV;
    case PCAP_ERROR_IFACE_NOT_UP:
        return ENETDOWN;
    default:
        return EIO;
    }
}

} // namespace

std::string ReadDriverName(const std::string& interfaceName) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    ifreq request{};
    std::strncpy(request.ifr_name, interfaceName.c_str(), IFNAMSIZ - 1);
    request.ifr_data = reinterpret_cast<char*>(&info);
    int result = ioctl(fd, SIOCETHTOOL, &request);
    close(fd);
    if (result < 0) return {};
    return std::string(info.driver, strnlen(info.driver, sizeof info.driver));
}

std::string CapturePermissionAdvice() {
    std::error_code error;
    std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (program.empty()) program = "PROGRAM";
    // Raw sockets to capture, and the administration of the interface libpcap's settings may ask for.
    return "capture needs root, or the capture capabilities on the program: as root, `setcap "
           "cap_net_raw,cap_net_admin=eip " +
           program + "`";
}

AdapterFacts ReadInterfaceFacts(const std::string& interfaceName) {
    AdapterFacts facts;
    std::string mac = ReadSysfs(interfaceName, "address");
    for (size_t i = 0; i < facts.mac.size() && i * 3 + 2 <= mac.size(); ++i)
        facts.mac[i] = static_cast<uint8_t>(std::strtoul(mac.substr(i * 3, 2).c_str(), nullptr, 16));
    // sysfs gives Mbit/s, -1 or an unreadable attribute when the link cannot tell.
    std::string speed = ReadSysfs(interfaceName, "speed");
    char* end = nullptr;
    long long mbits = std::strtoll(speed.c_str(), &end, 10);
    if (!speed.empty() && *end == '\0' && mbits > 0) facts.speed = static_cast<uint64_t>(mbits) * 1000000;
    std::string mtu = ReadSysfs(interfaceName, "mtu");
    unsigned long value = std::strtoul(mtu.c_str(), &end, 10);
    if (!mtu.empty() && *end == '\0' && value <= UINT32_MAX - 14) facts.mtu = static_cast<uint32_t>(value);
    facts.vendor = ReadDriverName(interfaceName);
    return facts;
}

LiveSource::LiveSource(const std::string& interfaceName) : interface_(interfaceName) {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_ = pcap_create(interfaceName.c_str(), error);
    if (!pcap_) throw std::system_error(ENODEV, std::generic_category(), error);
    pcap_set_snaplen(pcap_, kSnapLength);
    pcap_set_promisc(pcap_, 1);
    // Not immediate: the kernel's ring hands frames over in blocks, and the timeout bounds how long
    // a block that does not fill waits.
    pcap_set_timeout(pcap_, static_cast<int>(kBufferTimeout.count()));
    // The kernel's ring holds what arrives while every posted read is full: a burst of a busy
    // link waits there instead of being dropped.
    pcap_set_buffer_size(pcap_, kKernelBufferBytes);
    pcap_set_tstamp_precision(pcap_, PCAP_TSTAMP_PRECISION_NANO);
    int status = pcap_activate(pcap_);
    int failure = 0;
    if (status < 0)
        failure = ActivationErrno(status);
    else if (pcap_datalink(pcap_) != DLT_EN10MB)
        failure = EINVAL;
    else if (pcap_setnonblock(pcap_, 1, error) < 0 || pcap_setdirection(pcap_, PCAP_D_INOUT) < 0)
        failure = EIO;
    if (failure == 0) {
        SetKernelFilter(false);
        fd_ = pcap_get_selectable_fd(pcap_);
        if (fd_ < 0) failure = EIO;
    }
    if (failure != 0) {
        pcap_close(pcap_);
        throw std::system_error(failure, std::generic_category(), "pcap " + interfaceName);
    }
    SetAccepting(false);
}

LiveSource::~LiveSource() {
    pcap_close(pcap_);
}

void LiveSource::SetKernelFilter(bool accepting) {
    sock_filter instruction = AcceptInstruction(accepting);
    bpf_insn program[1];
    std::memcpy(program, &instruction, sizeof program);
    bpf_program filter{1, program};
    // libpcap also runs a new filter over the frames its ring already holds, so none taken before
    // it passes after it.
    pcap_setfilter(pcap_, &filter);
}

void LiveSource::Discard() {
    auto discard = [](u_char*, const pcap_pkthdr*, const u_char*) {};
    while (pcap_dispatch(pcap_, -1, discard, nullptr) > 0) {
    }
}

void LiveSource::SetAccepting(bool accepting) {
    SetKernelFilter(accepting);
    accepting_ = accepting;
    draining_ = false;
    drained_ = true;
    if (accepting) return;
    // Frames taken in before the filter closed belong to no read: drop them unsequenced.
    Discard();
}

void LiveSource::Drain() {
    if (!accepting_ || draining_) return;
    // The socket's own filter, behind libpcap's back: told of it, libpcap would run it over the
    // frames its ring holds too, and those are the ones to deliver.
    sock_filter instruction = AcceptInstruction(false);
    sock_fprog program{1, &instruction};
    if (setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) < 0) return;
    draining_ = true;
    drained_ = false;
    // Drops so far go with the frames held, which may be the last to come.
    pendingLoss_ += DropRise();
    framesSinceDrops_ = 0;
    // The kernel hands over the block it fills at most a buffer timeout after that block's first
    // frame; twice that covers the lateness of its timer.
    drainDeadline_ = std::chrono::steady_clock::now() + 2 * kBufferTimeout;
}

SourceWait LiveSource::Wait() {
    waited_ = true;
    return {fd_, nullptr};
}

uint64_t LiveSource::DropRise() {
    // The socket's own count, which the kernel zeroes as it answers. libpcap's statistics ask the
    // same and then open and read three of the interface's counter files besides, on every call.
    tpacket_stats_v3 stats{};
    socklen_t length = sizeof stats;
    if (getsockopt(fd_, SOL_PACKET, PACKET_STATISTICS, &stats, &length) < 0) return 0;
    return stats.tp_drops;
}

int LiveSource::Dispatch(int limit, FrameSink& sink) {
    if (!accepting_) {
        Discard();
        return 0;
    }
    if (std::exchange(waited_, false) || framesSinceDrops_ >= kFramesPerDropReading) {
        pendingLoss_ += DropRise();
        framesSinceDrops_ = 0;
    }
    // Asked before the dispatch: what the kernel took before the drain is all visible by then.
    const bool pastDeadline = draining_ && std::chrono::steady_clock::now() >= drainDeadline_;
    sink_ = &sink;
    int count = pcap_dispatch(pcap_, limit, &LiveSource::OnFrame, reinterpret_cast<u_char*>(this));
    sink_ = nullptr;
    // Reads were left over: the ring held nothing more, which after the deadline is the drain's end.
    if (pastDeadline && count < limit) drained_ = true;
    if (count <= 0) return 0;
    framesSinceDrops_ += uint64_t(count);
    return count;
}

void LiveSource::OnFrame(u_char* user, const pcap_pkthdr* header, const u_char* bytes) {
    auto* self = reinterpret_cast<LiveSource*>(user);
    Frame frame;
    self->sequence_ += 1 + self->pendingLoss_;
    self->pendingLoss_ = 0;
    frame.sequence = self->sequence_;
    // With nanosecond precision the microsecond member carries nanoseconds.
    frame.time = FrameTimeFromUnix(header->ts.tv_sec, header->ts.tv_usec);
    frame.capturedLength = header->caplen;
    frame.originalLength = header->len;
    frame.data = bytes;
    self->sink_->Deliver(frame);
}

AdapterFacts LiveSource::Facts() const {
    return ReadInterfaceFacts(interface_);
}

} // namespace vq
