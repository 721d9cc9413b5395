/*
 * Traces the route to a host by sending echoes whose time-to-live starts at 1 and grows by one per
 * hop, so that successive routers reveal themselves by answering. Run resolves the target, gathers
 * each hop's figures from Probe and reports through OnProbe and OnHop, either of which can stop
 * it. Probe opens and closes its own echo handle, while the library entries come from ReadyBinding
 * under a lock. The thread's last error carries the reasons for failure between these steps.
 */
#include "events/CTraceRoute.h"

#include "platform/net/SocketFunctions.h"
#include "platform/net/ThreadLastError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace vq {

namespace {

// The traces' own binding to the echo library: made once (again only when a test puts another
// library in place) and never retried after a failure.
struct TraceBinding {
    std::uint32_t generation = 0;
    bool started = false;
    bool ready = false;
    net::IcmpBinding entries;
};

const net::IcmpBinding* ReadyBinding() {
    static std::mutex guard;
    static TraceBinding binding;
    std::lock_guard lock(guard);
    const std::uint32_t generation = net::IcmpLoaderGeneration();
    if (!binding.started || binding.generation != generation) {
        // Marked as started before anything is tried, so an early return leaves ready false and
        // later calls answer null without another attempt.
        binding = TraceBinding{generation, true, false, {}};
        net::WsaData data;
        if (net::LoadSocketFunctions().WSAStartup(0x0101, &data) != 0) return nullptr;
        binding.entries = net::LoadIcmpLibrary("ICMP.DLL");
        // IcmpSendEchoCancellable is not required, because Probe falls back to IcmpSendEcho.
        binding.ready = binding.entries.IcmpCreateFile && binding.entries.IcmpSendEcho &&
                        binding.entries.IcmpCloseHandle;
    }
    return binding.ready ? &binding.entries : nullptr;
}

// The target as an address: dotted text first, else the first address the name resolves to.
bool TargetAddress(const std::string& target, std::uint32_t& address) {
    const net::SocketFunctions sockets = net::LoadSocketFunctions();
    address = sockets.inet_addr(target.c_str());
    if (address != net::kNoAddress) return true;
    const net::HostEntry* host = sockets.gethostbyname(target.c_str());
    if (!host || host->addresses.empty()) return false;
    // The bytes are copied unswapped, which keeps the network order that inet_addr also gives.
    std::memcpy(&address, host->addresses.front().data(), sizeof address);
    return true;
}

// A time-exceeded answer is the router's reply at this hop; any other status is a failure.
bool Answered(std::uint32_t status) {
    return status == net::IpSuccess || status == net::IpTtlExpiredTransit;
}

} // namespace

bool CTraceRoute::Run(const std::string& target, std::vector<CHostTraceMultiReply>& hops, std::uint8_t maxHops,
                      std::uint32_t timeout, int probes) {
    if (!ReadyBinding()) return false;
    std::uint32_t address = 0;
    if (!TargetAddress(target, address)) return false;
    // The counter is an int because a std::uint8_t would wrap at a maxHops of 255 and the loop
    // would not end.
    for (int hop = 1; hop <= maxHops; ++hop) {
        CHostTraceMultiReply reply;
        // Starts at the largest value so that the first round trip replaces it.
        reply.min = std::numeric_limits<std::uint32_t>::max();
        std::uint64_t sum = 0;
        for (int probe = 1; probe <= probes && reply.status == 0; ++probe) {
            TraceProbeOutcome outcome;
            // Without an echo handle the whole trace ends; hops already appended stay in the
            // caller's vector.
            if (!Probe(address, outcome, std::uint8_t(hop), timeout, kProbeSize)) return false;
            reply.address = outcome.address;
            // A failed probe skips the hop's remaining probes and OnProbe, but the hop is still
            // reported and a failure alone does not end the trace.
            if (outcome.error) {
                reply.status = outcome.error;
                break;
            }
            reply.min = std::min(reply.min, outcome.roundTrip);
            reply.max = std::max(reply.max, outcome.roundTrip);
            if (!OnProbe(probe, outcome)) {
                net::SetThreadLastError(net::kErrorCancelled);
                return false;
            }
            sum += outcome.roundTrip;
        }
        // Round trips of 10, 12 and 15 ms give min 10, max 15 and average 37 / 3 = 12, rounded
        // down. The lower bound of 1 on the divisor prevents a division by zero.
        if (reply.status != 0)
            reply.min = reply.average = reply.max = 0;
        else
            reply.average = std::uint32_t(sum / std::uint64_t(std::max(probes, 1)));
        // Asked before the hop is stored, so a hop at which the callback stops the trace is not in
        // the vector.
        if (!OnHop(hop, reply)) {
            net::SetThreadLastError(net::kErrorCancelled);
            return false;
        }
        hops.push_back(reply);
        if (reply.address == address) break;
    }
    return true;
}

bool CTraceRoute::Probe(std::uint32_t address, TraceProbeOutcome& outcome, std::uint8_t ttl, std::uint32_t timeout,
                        std::uint16_t size) {
    const net::IcmpBinding* binding = ReadyBinding();
    if (!binding) return false;
    // Cleared so that an older error is not taken for a refusal or for the echo's own failure
    // below.
    net::SetThreadLastError(0);
    net::IcmpHandle handle = binding->IcmpCreateFile();
    if (!handle) {
        m_Refused = net::GetThreadLastError() == net::kErrorAccessDenied;
        return false;
    }
    net::IpOptionInformation options;
    options.Ttl = ttl;
    std::vector<std::uint8_t> request(size, kProbeByte);
    // Room for one reply and its echoed data, with at least 8 bytes after the structure even for
    // smaller probes.
    std::vector<std::uint8_t> replyBuffer(sizeof(net::IcmpEchoReply) + std::max<std::uint16_t>(size, 8));
    // The cancellable call also receives the cancel descriptor, so Cancel can wake it while it
    // waits.
    const std::uint32_t replies =
        binding->IcmpSendEchoCancellable
            ? binding->IcmpSendEchoCancellable(handle, m_Cancel.Descriptor(), address, request.data(), size, &options,
                                               replyBuffer.data(), std::uint32_t(replyBuffer.size()), timeout)
            : binding->IcmpSendEcho(handle, address, request.data(), size, &options, replyBuffer.data(),
                                    std::uint32_t(replyBuffer.size()), timeout);
    if (replies == 1) {
        net::IcmpEchoReply reply;
        std::memcpy(&reply, replyBuffer.data(), sizeof reply);
        // Set even when the status is a failure, so the hop can still show who answered.
        outcome.address = reply.Address;
        outcome.roundTrip = reply.RoundTripTime;
        if (!Answered(reply.Status)) outcome.error = reply.Status;
    } else {
        outcome.error = net::GetThreadLastError();
        // Run reads an error of 0 as success, so a missing reply must leave some other value.
        if (outcome.error == 0) outcome.error = net::IpGeneralFailure;
    }
    binding->IcmpCloseHandle(handle);
    return true;
}

} // namespace vq
