/*
 * Answers ICMP echo requests through Linux sockets, behind the function pointers that
 * LoadIcmpLibrary hands out. A handle owns one socket, datagram or raw, and that choice decides
 * how its answers are read. A send sets the IP options, builds and sends the message, then polls
 * the socket and the cancel descriptor until an answer carrying its sequence number, a cancel or
 * the deadline ends the wait. The answer is copied into the caller's buffer; failures return 0
 * with the thread's last error set. The loader, the socket choice and the number counters are
 * process-wide atomics.
 */
#include "platform/net/IcmpEcho.h"

#include "platform/net/IcmpAnswer.h"
#include "platform/net/ThreadLastError.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace vq::net {

// Allocated by OpenChannel and owned by the caller until SystemCloseHandle closes the socket and
// frees it; the pointer is dangling after that.
struct IcmpChannel {
    int socket = -1;
    bool raw = false;
    uint16_t identifier = 0; // raw sockets only: the kernel picks it for datagram sockets
};

namespace {

using Clock = std::chrono::steady_clock;

// Null selects SystemLoader.
std::atomic<IcmpLoader> currentLoader{nullptr};
std::atomic<uint32_t> loaderGeneration{0};
std::atomic<IcmpSockets> allowedSockets{IcmpSockets::DatagramThenRaw};
// Shared by all handles, so echoes running at once get different numbers; it wraps from 65535 to
// 0.
std::atomic<uint16_t> nextSequence{1};
std::atomic<uint16_t> nextIdentifier{0};

// The largest length IPv4's 16-bit total length field can express, so no reply is cut short by the
// receive buffer.
constexpr size_t kMaxDatagram = 65535;

// Whether a socket call failed because the system refuses this user the socket.
bool Refused(int error) {
    return error == EPERM || error == EACCES;
}

// Null with errno as the socket call left it when no channel opens.
IcmpChannel* OpenChannel(bool raw) {
    int fd = socket(AF_INET, (raw ? SOCK_RAW : SOCK_DGRAM) | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return nullptr;
    if (!raw) {
        int on = 1;
        // A datagram socket delivers no IP header, so the TTL must come as a control message, and
        // ICMP errors reach ReadQueuedError only with IP_RECVERR on. A raw socket gets both within
        // the datagrams themselves.
        if (setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on) != 0 ||
            setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0) {
            // close may overwrite errno, which SystemCreateFile still has to classify.
            const int error = errno;
            close(fd);
            errno = error;
            return nullptr;
        }
    }
    // The counter's low byte flips the high byte of the process id: pid 0x1234 with counter 2
    // gives 0x1034. Channels of one process therefore differ until 256 more have been opened.
    uint16_t identifier = raw ? uint16_t(getpid() ^ (nextIdentifier.fetch_add(1) << 8)) : 0;
    return new IcmpChannel{fd, raw, identifier};
}

IcmpHandle SystemCreateFile() {
    IcmpSockets sockets = allowedSockets.load();
    // Refused only when every kind of socket tried was refused: any other failure of one of them
    // (no memory, no descriptors left) is no question of rights.
    bool refused = true;
    if (sockets != IcmpSockets::RawOnly) {
        if (IcmpChannel* channel = OpenChannel(false)) return channel;
        refused = Refused(errno);
    }
    if (sockets != IcmpSockets::DatagramOnly) {
        if (IcmpChannel* channel = OpenChannel(true)) return channel;
        // One failure of another kind clears the flag: EACCES on the datagram socket followed by
        // EMFILE on the raw one reports IpNoResources, not kErrorAccessDenied.
        refused = refused && Refused(errno);
    }
    SetThreadLastError(refused ? kErrorAccessDenied : IpNoResources);
    return nullptr;
}

bool SystemCloseHandle(IcmpHandle handle) {
    if (!handle) {
        SetThreadLastError(kErrorInvalidHandle);
        return false;
    }
    close(handle->socket);
    delete handle;
    return true;
}

// The Internet checksum: the one's complement of the one's complement sum of big-endian 16-bit
// words. The bytes 08 00 00 00 00 01 00 02 sum to 0x0803 and give 0xF7FC.
uint16_t Checksum(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        sum += uint32_t(bytes[i] << 8 | bytes[i + 1]);
    // An odd last byte counts as the high half of a word padded with zero.
    if (bytes.size() % 2) sum += uint32_t(bytes.back() << 8);
    // Folding can carry again, hence the loop: 0x2FFFE becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

std::vector<uint8_t> EchoRequest(uint16_t identifier, uint16_t sequence, const void* data, uint16_t size) {
    // The vector starts zeroed, which leaves the code at 0 and the checksum field at 0, as it must
    // be while the sum is taken.
    std::vector<uint8_t> message(8 + size_t(size));
    message[0] = ICMP_ECHO;
    message[4] = uint8_t(identifier >> 8);
    message[5] = uint8_t(identifier);
    message[6] = uint8_t(sequence >> 8);
    message[7] = uint8_t(sequence);
    if (size) std::memcpy(message.data() + 8, data, size);
    uint16_t sum = Checksum(message);
    message[2] = uint8_t(sum >> 8);
    message[3] = uint8_t(sum);
    return message;
}

// Sets all three options on every send, because the socket keeps those of the previous one. Null
// options or a zero Ttl mean a TTL of 128.
bool ApplyOptions(const IcmpChannel& channel, const IpOptionInformation* options) {
    int ttl = options && options->Ttl ? options->Ttl : 128;
    int tos = options ? options->Tos : 0;
    int discover = options && (options->Flags & kIpFlagDontFragment) ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
    return setsockopt(channel.socket, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) == 0 &&
           setsockopt(channel.socket, IPPROTO_IP, IP_TOS, &tos, sizeof tos) == 0 &&
           setsockopt(channel.socket, IPPROTO_IP, IP_MTU_DISCOVER, &discover, sizeof discover) == 0;
}

// Maps errno from sendto, and from queued errors that did not arrive as ICMP.
uint32_t StatusFromSendError(int error) {
    switch (error) {
    case ENETUNREACH:
        return IpDestNetUnreachable;
    case EHOSTUNREACH:
        return IpDestHostUnreachable;
    case EMSGSIZE:
        return IpPacketTooBig;
    default:
        return IpGeneralFailure;
    }
}

// Where the caller's buffer takes the reply: the record first, then as much data as fits.
class ReplyWriter {
public:
    ReplyWriter(void* buffer, uint32_t size) : buffer_(static_cast<uint8_t*>(buffer)), size_(size) {}

    void Write(const IcmpAnswer& answer, Clock::time_point sent) {
        IcmpEchoReply reply;
        reply.Address = answer.from;
        reply.Status = answer.status;
        reply.RoundTripTime =
            uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
        // Cannot wrap below zero because SystemSendEchoCancellable has already refused buffers
        // smaller than the record. A buffer 32 bytes larger than the record takes at most 32 bytes
        // of data.
        size_t room = size_ - sizeof(IcmpEchoReply);
        reply.DataSize = uint16_t(std::min(answer.data.size(), room));
        reply.Data = buffer_ + sizeof(IcmpEchoReply);
        reply.Options.Ttl = answer.ttl;
        if (reply.DataSize) std::memcpy(reply.Data, answer.data.data(), reply.DataSize);
        // Copied bytewise, since the caller's buffer need not be aligned for the record.
        std::memcpy(buffer_, &reply, sizeof reply);
    }

private:
    uint8_t* buffer_;
    uint32_t size_;
};

// A datagram socket's error queue holds the ICMP errors that answer what it sent, with the
// router's address; the quoted bytes are our own request, so its sequence tells whose it is.
std::optional<IcmpAnswer> ReadQueuedError(int fd, uint16_t sequence) {
    std::array<uint8_t, 576> quoted{};
    alignas(cmsghdr) std::array<uint8_t, 512> control{};
    sockaddr_in from{};
    iovec io{quoted.data(), quoted.size()};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    // Takes one entry off the queue; a stale error from an earlier echo is thereby discarded and
    // the caller polls again.
    ssize_t got = recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (got < 0) return std::nullopt;
    // The quoted request starts at its ICMP header, so bytes 6 and 7 are the sequence: 01 2C is
    // 300.
    bool ours = got >= 8 && uint16_t(quoted[6] << 8 | quoted[7]) == sequence;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
        sock_extended_err error;
        std::memcpy(&error, CMSG_DATA(c), sizeof error);
        if (!ours) return std::nullopt;
        IcmpAnswer answer;
        if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
            answer.status = IpStatusFromIcmpError(error.ee_type, error.ee_code);
            sockaddr_in offender;
            // The router's address lies directly behind the error record in the control data, so
            // it is reached through the original pointer, not the local copy.
            std::memcpy(&offender, SO_EE_OFFENDER(reinterpret_cast<sock_extended_err*>(CMSG_DATA(c))),
                        sizeof offender);
            answer.from = offender.sin_addr.s_addr;
        } else {
            // An error raised by the local stack has no router, so the address stays 0.
            answer.status = StatusFromSendError(int(error.ee_errno));
        }
        return answer;
    }
    return std::nullopt;
}

std::optional<IcmpAnswer> ReadDatagramReply(int fd, uint16_t sequence, std::vector<uint8_t>& buffer) {
    alignas(cmsghdr) std::array<uint8_t, 256> control{};
    sockaddr_in from{};
    iovec io{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t got = recvmsg(fd, &message, MSG_DONTWAIT);
    // The length test comes first: it covers a failed receive (-1) and keeps the later tests off
    // bytes left from an earlier datagram.
    if (got < 8 || buffer[0] != ICMP_ECHOREPLY || uint16_t(buffer[6] << 8 | buffer[7]) != sequence)
        return std::nullopt;
    IcmpAnswer answer;
    answer.from = from.sin_addr.s_addr;
    // A view into the caller's buffer, valid until the next receive; 40 bytes received leave 32 of
    // data.
    answer.data = std::span<const uint8_t>(buffer).subspan(8, size_t(got) - 8);
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL) {
            int ttl;
            std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
            answer.ttl = uint8_t(ttl);
        }
    }
    return answer;
}

std::optional<IcmpAnswer> ReadRawReply(const IcmpChannel& channel, uint16_t sequence, uint32_t destination,
                                       std::vector<uint8_t>& buffer) {
    ssize_t got = recv(channel.socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got <= 0) return std::nullopt;
    return ParseRawIcmpAnswer(std::span<const uint8_t>(buffer.data(), size_t(got)), channel.identifier,
                              sequence, destination);
}

bool IsSignalled(int cancel) {
    // A zero time-out only samples the descriptor, and nothing is read from it, so the signal
    // remains for other watchers.
    pollfd signalled{cancel, POLLIN, 0};
    return cancel >= 0 && poll(&signalled, 1, 0) == 1;
}

uint32_t SystemSendEchoCancellable(IcmpHandle handle, int cancel, uint32_t destination, const void* requestData,
                                   uint16_t requestSize, const IpOptionInformation* options, void* replyBuffer,
                                   uint32_t replySize, uint32_t timeout) {
    // Tested before the arguments, so a cancelled call reports kErrorCancelled even with a null
    // handle.
    if (IsSignalled(cancel)) {
        SetThreadLastError(kErrorCancelled);
        return 0;
    }
    if (!handle) {
        SetThreadLastError(kErrorInvalidHandle);
        return 0;
    }
    // Demands room for the record plus an echo of the whole request.
    if (!replyBuffer || replySize < sizeof(IcmpEchoReply) + requestSize || (requestSize && !requestData)) {
        SetThreadLastError(IpBufTooSmall);
        return 0;
    }
    if (!ApplyOptions(*handle, options)) {
        SetThreadLastError(IpBadOption);
        return 0;
    }
    uint16_t sequence = nextSequence.fetch_add(1);
    std::vector<uint8_t> request = EchoRequest(handle->identifier, sequence, requestData, requestSize);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    // Taken before sending, so both the round trip and the deadline include the send itself.
    Clock::time_point sent = Clock::now();
    if (sendto(handle->socket, request.data(), request.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to),
               sizeof to) < 0) {
        SetThreadLastError(StatusFromSendError(errno));
        return 0;
    }

    std::vector<uint8_t> buffer(kMaxDatagram);
    Clock::time_point deadline = sent + std::chrono::milliseconds(timeout);
    for (;;) {
        // Recomputed on each pass, so foreign packets and interruptions do not lengthen the wait.
        // Fractions are cut off: 0.6 ms left counts as 0, and a timeout of 0 sends without
        // waiting.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        std::array<pollfd, 2> watched{pollfd{handle->socket, POLLIN, 0}, pollfd{cancel, POLLIN, 0}};
        // Without a cancel descriptor only the first entry is polled, and the second keeps its
        // zero revents. The cap keeps a large timeout within poll's int.
        int events = poll(watched.data(), cancel >= 0 ? 2 : 1, int(std::min<int64_t>(left, INT32_MAX)));
        if (events == 0) break;
        if (events < 0) {
            if (errno == EINTR) continue;
            SetThreadLastError(IpGeneralFailure);
            return 0;
        }
        // Looked at before the socket, so a cancel wins over a reply that is ready at the same
        // moment.
        if (watched[1].revents & POLLIN) {
            SetThreadLastError(kErrorCancelled);
            return 0;
        }
        const pollfd& ready = watched[0];
        if (!ready.revents) continue;
        std::optional<IcmpAnswer> answer;
        // On a datagram socket, queued errors are read before replies; poll reports a waiting
        // reply again on the next pass.
        if (handle->raw)
            answer = ReadRawReply(*handle, sequence, destination, buffer);
        else if (ready.revents & POLLERR)
            answer = ReadQueuedError(handle->socket, sequence);
        else
            answer = ReadDatagramReply(handle->socket, sequence, buffer);
        // An empty answer was someone else's packet or a stale one, and the loop waits on for the
        // time that is left.
        if (answer) {
            ReplyWriter(replyBuffer, replySize).Write(*answer, sent);
            return 1;
        }
    }
    SetThreadLastError(IpReqTimedOut);
    return 0;
}

uint32_t SystemSendEcho(IcmpHandle handle, uint32_t destination, const void* requestData, uint16_t requestSize,
                        const IpOptionInformation* options, void* replyBuffer, uint32_t replySize, uint32_t timeout) {
    return SystemSendEchoCancellable(handle, -1, destination, requestData, requestSize, options, replyBuffer,
                                     replySize, timeout);
}

IcmpBinding SystemLoader(const std::string& name) {
    if (strcasecmp(name.c_str(), "ICMP.DLL") != 0) return {};
    // The order must match the fields of IcmpBinding.
    return {SystemCreateFile, SystemSendEcho, SystemCloseHandle, SystemSendEchoCancellable};
}

} // namespace

// A failed eventfd leaves -1, which the other methods and the echo loop treat as nothing to watch.
EchoCancel::EchoCancel() : m_Descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EchoCancel::~EchoCancel() {
    if (m_Descriptor >= 0) close(m_Descriptor);
}

void EchoCancel::Signal() {
    // The counter is never read down, so the descriptor stays readable from now on.
    if (m_Descriptor >= 0) eventfd_write(m_Descriptor, 1);
}

bool EchoCancel::Signalled() const {
    return IsSignalled(m_Descriptor);
}

IcmpBinding LoadIcmpLibrary(const std::string& name) {
    IcmpLoader loader = currentLoader.load();
    return loader ? loader(name) : SystemLoader(name);
}

IcmpLoader SetIcmpLoader(IcmpLoader loader) {
    IcmpLoader previous = currentLoader.exchange(loader);
    // Raised after the exchange, so whoever sees the new count also finds the new loader.
    loaderGeneration.fetch_add(1);
    return previous;
}

uint32_t IcmpLoaderGeneration() {
    return loaderGeneration.load();
}

IcmpSockets SetIcmpSockets(IcmpSockets sockets) {
    // Affects only handles opened afterwards; the returned value lets the caller restore the
    // earlier choice.
    return allowedSockets.exchange(sockets);
}

} // namespace vq::net
