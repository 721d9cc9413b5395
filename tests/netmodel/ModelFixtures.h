#pragma once

#include "netmodel/AdapterList.h"
#include "netmodel/AnnouncementSink.h"
#include "netmodel/FrameView.h"
#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "netmodel/TupleOfferSink.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq::test {

using Mac = std::array<uint8_t, 6>;
using Ip = std::array<uint8_t, 4>;
using Ipx = std::array<uint8_t, 10>;

// Parses with the model's own MacAddress and copies the bytes out, since the address object ends
// with this function.
inline Mac MacOf(const char* text) {
    const MacAddress address(text, false);
    Mac bytes;
    std::copy_n(address.GetAddressBytes(), 6, bytes.begin());
    return bytes;
}

inline Ip IpOf(const char* text) {
    const IpAddress address(text, false);
    Ip bytes;
    std::copy_n(address.GetAddressBytes(), 4, bytes.begin());
    return bytes;
}

inline uint32_t HostOrder(const Ip& ip) {
    return uint32_t(ip[0]) << 24 | uint32_t(ip[1]) << 16 | uint32_t(ip[2]) << 8 | ip[3];
}

// A decoded frame as the model reads it. The view points at the addresses the fake holds, so a
// copy points at its own.
class FakeFrame : public FrameView {
public:
    FakeFrame() {
        SetTimeStamp(Timestamp(1));
        SetFrameLength(64);
        Point();
    }
    FakeFrame(const FakeFrame& other)
        : FrameView(other), m_Mac(other.m_Mac), m_Ip(other.m_Ip), m_Ipx(other.m_Ipx) {
        // The base copy has just taken over pointers into the other frame's arrays. Without this
        // call the copy would read the other's addresses, and would dangle once that frame is
        // gone.
        Point();
    }
    FakeFrame& operator=(const FakeFrame& other) {
        FrameView::operator=(other);
        m_Mac = other.m_Mac;
        m_Ip = other.m_Ip;
        m_Ipx = other.m_Ipx;
        // Has to come last: the base assignment brought in the other frame's pointers, and the
        // optionals may have gained or lost a value since.
        Point();
        return *this;
    }
    using FrameView::SetAdapterNumber;
    using FrameView::SetEndpoints;
    using FrameView::SetEtherType;
    using FrameView::SetFrameLength;
    using FrameView::SetProtocolId;
    using FrameView::SetTimeStamp;

    const Mac& MacAt(Side side) const { return m_Mac[side]; }
    // Needs no Point() call, because the MAC arrays always exist and stay where they are. An IP or
    // IPX address can appear or vanish, which switches its pointer between null and the bytes.
    void SetMac(Side side, const Mac& mac) { m_Mac[side] = mac; }
    void SetIp(Side side, const std::optional<Ip>& ip) {
        m_Ip[side] = ip;
        Point();
    }
    void SetIpx(Side side, const std::optional<Ipx>& ipx) {
        m_Ipx[side] = ipx;
        Point();
    }
    // Changes one endpoint's address, as a frame to another host with the same ports.
    void SetDestinationEndpointAddress(uint32_t address) {
        // Reads both endpoints back so that the ports and the source survive. The IP address held
        // in m_Ip is left alone and may then differ from the endpoint's.
        Endpoint source, destination;
        GetTransportEndpoints(source, destination);
        destination.address = address;
        SetEndpoints(source, destination);
    }

    // The limit is exclusive: 1023 is well known, 1024 is not. The reference session tests rely on
    // 80 being known and 40000 not.
    bool IsWellKnownPort(uint16_t port) const override { return port < 1024; }

private:
    // A missing address becomes a null pointer, which is how the view is told that the frame lacks
    // that family.
    static const uint8_t* DataOf(const auto& bytes) { return bytes ? bytes->data() : nullptr; }
    void Point() {
        SetMacs(m_Mac[Source].data(), m_Mac[Destination].data());
        SetIps(DataOf(m_Ip[Source]), DataOf(m_Ip[Destination]));
        SetIpxs(DataOf(m_Ipx[Source]), DataOf(m_Ipx[Destination]));
    }

    std::array<Mac, 2> m_Mac{};
    std::array<std::optional<Ip>, 2> m_Ip;
    std::array<std::optional<Ipx>, 2> m_Ipx;
};

// An IPv4 frame (EtherType 0x0800, ids 1 and 2 for data link and network); ports make it UDP.
inline FakeFrame IpFrame(const char* sourceMac, const char* sourceIp, const char* destinationMac,
                         const char* destinationIp, uint16_t sourcePort = 0, uint16_t destinationPort = 0) {
    FakeFrame frame;
    frame.SetMac(FrameView::Source, MacOf(sourceMac));
    frame.SetMac(FrameView::Destination, MacOf(destinationMac));
    frame.SetEtherType(0x0800);
    frame.SetIp(FrameView::Source, IpOf(sourceIp));
    frame.SetIp(FrameView::Destination, IpOf(destinationIp));
    frame.SetProtocolId(FrameView::DataLink, 1);
    frame.SetProtocolId(FrameView::Network, 2);
    // One nonzero port is enough. With both left at 0 the frame gets neither a transport id nor
    // endpoints.
    if (sourcePort != 0 || destinationPort != 0) {
        frame.SetProtocolId(FrameView::Transport, 17);
        // Endpoint addresses are 32-bit numbers in host order, unlike the byte arrays given to
        // SetIp.
        frame.SetEndpoints({HostOrder(IpOf(sourceIp)), sourcePort},
                           {HostOrder(IpOf(destinationIp)), destinationPort});
    }
    return frame;
}

// Sets no IP or IPX address and no endpoints, so the frame can only be told apart by its MACs and
// protocol ids.
inline FakeFrame MacFrame(const char* sourceMac, const char* destinationMac, uint16_t etherType = 0x8100) {
    FakeFrame frame;
    frame.SetMac(FrameView::Source, MacOf(sourceMac));
    frame.SetMac(FrameView::Destination, MacOf(destinationMac));
    frame.SetEtherType(etherType);
    frame.SetProtocolId(FrameView::DataLink, 1);
    frame.SetProtocolId(FrameView::Network, 9);
    return frame;
}

struct Announcement {
    uint32_t bits;
    std::unique_ptr<HostAddress> host;
};

class RecordingAnnouncements : public AnnouncementSink {
public:
    // Takes over the host, which then lives as long as the recorder. Announcements are kept in
    // order of arrival, and each one is accepted.
    bool Announce(uint32_t changeBits, std::unique_ptr<HostAddress> host) override {
        received.push_back({changeBits, std::move(host)});
        return true;
    }
    std::vector<Announcement> received;
};

class RecordingOffers : public TupleOfferSink {
public:
    // Keeps a bare pointer, so the tuple must still exist when a test reads the list. A tuple
    // offered twice is listed twice.
    void AttachTuple(Tuple& tuple) override { offers.push_back(&tuple); }
    std::vector<Tuple*> offers;
};

// Adapters as the live model reads them: `count` alike, but for their names.
class TestAdapterList : public AdapterList {
public:
    explicit TestAdapterList(int count = 3) : m_Count(count) {}
    int GetAdapterCount() const override { return m_Count; }
    std::string GetServiceName(int index) const override { return "eth" + std::to_string(index); }
    std::string GetDescription(int) const override { return "test adapter"; }
    std::string GetIpAddressText(int) const override { return "10.0.0.254"; }
    // Points into this object, so the address is valid only while the adapter list lives.
    const uint8_t* GetCurrentAddress(int) const override { return m_Mac.data(); }
    uint32_t GetMedium(int) const override { return 0; }
    uint32_t GetMaximumTotalSize(int) const override { return 1514; }
    uint64_t GetLinkSpeed(int) const override { return 1'000'000; }

private:
    int m_Count;
    Mac m_Mac = MacOf("00:a0:c9:ff:ff:01");
};

} // namespace vq::test
