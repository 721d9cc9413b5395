#pragma once

#include "platform/net/IcmpEcho.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vq {

// One hop of a trace.
struct CHostTraceMultiReply {
    std::uint32_t status = 0;  // 0, or the status of the hop's first probe that failed
    std::uint32_t address = 0; // network order
    std::uint32_t min = 0;     // ms; min, average and max are 0 for a failed hop
    std::uint32_t average = 0;
    std::uint32_t max = 0;
};

// What one probe gave: an error, or the answering address and round trip.
struct TraceProbeOutcome {
    std::uint32_t error = 0;
    std::uint32_t address = 0;
    std::uint32_t roundTrip = 0;
};

// What ends a trace early, shared by whoever asked for the trace and the thread running it: a
// flag checked between probes and a descriptor that wakes the probe in flight.
class TraceCancel {
public:
    void Cancel() {
        m_Cancelled = true;
        m_Echo.Signal();
    }
    bool IsCancelled() const { return m_Cancelled; }
    int Descriptor() const { return m_Echo.Descriptor(); }

private:
    std::atomic<bool> m_Cancelled{false};
    net::EchoCancel m_Echo;
};

// Runs one trace: echoes with rising time-to-live until the target answers or the hop limit is
// reached, through a binding of the echo library that the traces of the process share.
class CTraceRoute {
public:
    static constexpr std::uint16_t kProbeSize = 32;
    static constexpr std::uint8_t kProbeByte = 0x45;

    explicit CTraceRoute(const TraceCancel& cancel) : m_Cancel(cancel) {}
    virtual ~CTraceRoute() = default;
    CTraceRoute(const CTraceRoute&) = delete;
    CTraceRoute& operator=(const CTraceRoute&) = delete;

    // True when the trace ran to its end (target reached or the hop limit done); false when it
    // cannot run or a callback ended it (last error kErrorCancelled).
    bool Run(const std::string& target, std::vector<CHostTraceMultiReply>& hops, std::uint8_t maxHops,
             std::uint32_t timeout, int probes);
    // One echo; false only when no echo handle could be opened.
    bool Probe(std::uint32_t address, TraceProbeOutcome& outcome, std::uint8_t ttl, std::uint32_t timeout,
               std::uint16_t size);

    // Whether the trace could not run because the system refuses this user ICMP.
    bool WasRefused() const { return m_Refused; }

protected:
    // Each answers whether the trace goes on.
    virtual bool OnProbe(int probe, const TraceProbeOutcome& outcome) = 0;
    virtual bool OnHop(int hop, const CHostTraceMultiReply& reply) = 0;

    const TraceCancel& m_Cancel;

private:
    bool m_Refused = false;
};

} // namespace vq
