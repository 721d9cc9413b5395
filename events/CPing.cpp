/*
 * Sends one ICMP echo and reports the number of replies, with the reason for a failure in
 * m_ErrorCode. The process shares one EchoLibrary, which guards the binding and the cancel signal
 * with a lock. Ping takes its own copy of the binding and its own share of the signal, resolves
 * the host through CSimpleSocket, sends, and copies the first reply out. The lock is not held
 * while a ping waits, so pings on several threads do not block each other.
 */
#include "events/CPing.h"

#include "platform/core/Format.h"
#include "platform/net/ThreadLastError.h"

#include <cstring>
#include <memory>
#include <mutex>

using namespace vq::net;

namespace {

constexpr uint32_t kErrorInvalidAddress = 487; // an entry point of the echo library is missing
constexpr uint32_t kErrorInternal = 1064;

struct StatusText {
    uint32_t code;
    const char* text;
};

// Searched from the top by GetStatusText, so the order has no meaning; a code without a row gets
// the numbered text.
constexpr StatusText kStatusTexts[] = {
    {IpSuccess, "IP_SUCCESS: Success"},
    {kErrorAccessDenied, "ACCESS_DENIED: ICMP echo not permitted"},
    {IpBufTooSmall, "IP_BUFF_TOO_SMALL: Buffer too small"},
    {IpDestNetUnreachable, "IP_DEST_NET_UNREACHABLE: Network unreachable"},
    {IpDestHostUnreachable, "IP_DEST_HOST_UNREACHABLE: Destination Host Unreachable"},
    {IpDestProtUnreachable, "IP_DEST_PROT_UNREACHABLE"},
    {IpDestPortUnreachable, "IP_DEST_PORT_UNREACHABLE"},
    {IpNoResources, "IP_NO_RESOURCES"},
    {IpBadOption, "IP_BAD_OPTION"},
    {IpHwError, "IP_HW_ERROR: Hardware Error"},
    {IpPacketTooBig, "IP_PACKET_TOO_BIG: Packet too big"},
    {IpReqTimedOut, "IP_REQ_TIMED_OUT: Request timed out"},
    {IpBadReq, "IP_BAD_REQ"},
    {IpBadRoute, "IP_BAD_ROUTE"},
    {IpTtlExpiredTransit, "IP_TTL_EXPIRED_TRANSIT"},
    {IpTtlExpiredReassem, "IP_TTL_EXPIRED_REASSEM"},
    {IpParamProblem, "IP_PARAM_PROBLEM"},
    {IpSourceQuench, "IP_SOURCE_QUENCH"},
    {IpOptionTooBig, "IP_OPTION_TOO_BIG"},
    {IpBadDestination, "IP_BAD_DESTINATION"},
    {IpAddrDeleted, "IP_ADDR_DELETED"},
    {IpSpecMtuChange, "IP_SPEC_MTU_CHANGE"},
    {IpMtuChange, "IP_MTU_CHANGE"},
    {IpGeneralFailure, "IP_GENERAL_FAILURE"},
    {IpPending, "IP_PENDING"},
};

// The process's binding to the echo library. A binding that came back incomplete is asked for
// again by the next ping object, so it is read and written under a lock.
class EchoLibrary {
public:
    static EchoLibrary& Instance() {
        static EchoLibrary library;
        return library;
    }

    IcmpBinding Bind() {
        std::lock_guard lock(mutex_);
        // Read before loading: if the generation changes during the load, the stored number is
        // already old and the next call loads again.
        uint32_t generation = IcmpLoaderGeneration();
        if (!IsComplete() || generation != generation_) {
            binding_ = LoadIcmpLibrary("ICMP.DLL");
            generation_ = generation;
        }
        return binding_;
    }

    // What the pings begun now watch. A ping keeps its own share, so one cut short stays so
    // after AllowAll gives later pings a fresh one.
    std::shared_ptr<const EchoCancel> Cancel() {
        std::lock_guard lock(mutex_);
        return cancel_;
    }
    void CancelAll() {
        std::lock_guard lock(mutex_);
        cancel_->Signal();
    }
    void AllowAll() {
        std::lock_guard lock(mutex_);
        // Replaced only once signalled. A fresh object given out earlier would leave pings in
        // flight watching one that a later CancelAll no longer reaches.
        if (cancel_->Signalled()) cancel_ = std::make_shared<EchoCancel>();
    }

private:
    // The cancellable send is not required here, because Ping falls back to the plain one.
    bool IsComplete() const {
        return binding_.IcmpCreateFile && binding_.IcmpSendEcho && binding_.IcmpCloseHandle;
    }

    std::mutex mutex_;
    IcmpBinding binding_;
    uint32_t generation_ = 0;
    std::shared_ptr<EchoCancel> cancel_ = std::make_shared<EchoCancel>();
};

// Closes the echo handle on every way out.
class EchoHandle {
public:
    // Keeps a reference, so the binding must outlive this object; in Ping it is declared first and
    // thus destroyed last.
    EchoHandle(const IcmpBinding& binding, IcmpHandle handle) : binding_(binding), handle_(handle) {}
    ~EchoHandle() {
        if (handle_ && binding_.IcmpCloseHandle) binding_.IcmpCloseHandle(handle_);
    }
    // A copy would close the same handle twice.
    EchoHandle(const EchoHandle&) = delete;
    EchoHandle& operator=(const EchoHandle&) = delete;
    IcmpHandle Get() const { return handle_; }

private:
    const IcmpBinding& binding_;
    IcmpHandle handle_;
};

} // namespace

CPing::CPing() {
    // Loads the library early. The result can be ignored, as Ping binds again for itself.
    EchoLibrary::Instance().Bind();
}

std::string CPing::GetStatusText(uint32_t code) {
    for (const StatusText& row : kStatusTexts)
        if (row.code == code) return row.text;
    return vq::Format("Unknown error %lu", static_cast<unsigned long>(code));
}

void CPing::CancelAll() {
    EchoLibrary::Instance().CancelAll();
}

void CPing::AllowAll() {
    EchoLibrary::Instance().AllowAll();
}

// Each failure returns 0 through its own error code, and no exception gets out. The results are
// written only once a reply has arrived; before that they stay as the caller left them.
int CPing::Ping(const char* host, CPingResults* results, uint8_t ttl) {
    m_ErrorCode = 0;
    try {
        IcmpBinding binding = EchoLibrary::Instance().Bind();
        const std::shared_ptr<const EchoCancel> cancel = EchoLibrary::Instance().Cancel();
        if (!binding.IcmpCreateFile) {
            m_ErrorCode = kErrorInvalidAddress;
            return 0;
        }
        // Cleared so that an access refusal left by an earlier call is not mistaken for this
        // one's.
        SetThreadLastError(0);
        EchoHandle handle(binding, binding.IcmpCreateFile());
        if (!handle.Get()) {
            // The system's refusal is told apart: the user can do something about it.
            m_ErrorCode = GetThreadLastError() == kErrorAccessDenied ? kErrorAccessDenied : kErrorInvalidHandle;
            return 0;
        }
        // The reply's record, then room for the echoed data.
        auto reply = std::make_unique<uint8_t[]>(sizeof(IcmpEchoReply) + kRequestSize);
        // The return value is not used: it is also false for a dotted address that has no name,
        // and such a host can still be pinged. m_Address decides below.
        ResolveHost(host);
        IpOptionInformation options;
        options.Ttl = ttl;
        if (!binding.IcmpSendEcho) {
            m_ErrorCode = kErrorInvalidAddress;
            return 0;
        }
        uint32_t address = Api().inet_addr(m_Address.c_str());
        if (m_Address.empty() || address == kNoAddress) {
            // A lookup error says more and is kept. A null host leaves an empty address and no
            // error, so it gets IpBadDestination.
            if (m_ErrorCode == 0) m_ErrorCode = IpBadDestination;
            return 0;
        }
        const uint32_t replySize = uint32_t(sizeof(IcmpEchoReply) + kRequestSize);
        // The plain call cannot be cut short by CancelAll and may wait for the whole time-out.
        uint32_t replies = binding.IcmpSendEchoCancellable
                               ? binding.IcmpSendEchoCancellable(handle.Get(), cancel->Descriptor(), address,
                                                                 kRequestData, kRequestSize, &options, reply.get(),
                                                                 replySize, kTimeout)
                               : binding.IcmpSendEcho(handle.Get(), address, kRequestData, kRequestSize, &options,
                                                      reply.get(), replySize, kTimeout);
        if (replies == 0) {
            m_ErrorCode = GetThreadLastError();
            return 0;
        }
        IcmpEchoReply first;
        std::memcpy(&first, reply.get(), sizeof first);
        // Filled before the status is judged, so that the caller also learns which router answered
        // when, for instance, the TTL ran out.
        if (results) results->SetFromReply(&first);
        if (first.Status != IpSuccess) {
            m_ErrorCode = first.Status;
            return 0;
        }
        return int(replies);
    } catch (...) {
        m_ErrorCode = kErrorInternal;
        return 0;
    }
}
