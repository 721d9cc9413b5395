#pragma once

#include "runtime/Timestamp.h"

#include <array>
#include <bit>
#include <cstdint>

namespace vq {

// What the network model reads of one captured frame. The decoders implement it; the model never
// sees raw bytes, so every address it gets has already been bounds-checked by a decoder. What every
// frame is asked for many times over (its time, length, addresses, endpoints, EtherType, layer ids
// and adapter: the stream key, host learning and each counter the frame reaches) is plain data, set
// once by whoever decodes the frame.
class FrameView {
public:
    enum Side : int { Source = 0, Destination = 1 };
    enum Layer : int { DataLink = 0, Network, Transport, Session, Presentation, Application, LayerCount };
    using ProtocolIds = std::array<uint16_t, LayerCount>;

    // A TCP or UDP endpoint of an IPv4 frame, both numbers in host order.
    struct Endpoint {
        uint32_t address = 0;
        uint16_t port = 0;
        friend bool operator==(const Endpoint&, const Endpoint&) = default;
    };

    virtual ~FrameView() = default;

    // The data-link address of a side: 6 bytes, all zero when the data link has none.
    const uint8_t* GetMac(Side side) const { return m_Mac[side]; }
    // The EtherType the network layer recorded; 0 when there is none.
    uint16_t GetEtherType() const { return m_EtherType; }
    // 4 bytes in network order, or null when the frame carries no IP address for the side.
    const uint8_t* GetIp(Side side) const { return m_Ip[side]; }
    // 10 bytes (network, node), or null.
    const uint8_t* GetIpx(Side side) const { return m_Ipx[side]; }
    // The id the decoder of a layer reports; 0 for a layer the frame does not have.
    uint16_t GetProtocolId(Layer layer) const {
        return unsigned(layer) < LayerCount ? m_ProtocolIds[layer] : 0;
    }
    const ProtocolIds& GetProtocolIds() const { return m_ProtocolIds; }
    // True only for TCP and UDP over IPv4 (the data link leads to EtherType 0x0800, the network layer
    // to protocol 6 or 17), with both endpoints filled in.
    bool GetTransportEndpoints(Endpoint& source, Endpoint& destination) const {
        if (!m_HasEndpoints) return false;
        source = m_Endpoints[Source];
        destination = m_Endpoints[Destination];
        return true;
    }
    // The same endpoints where they lie, by side; null when there are none. The stream key reads
    // them for every frame, and copying the padded pairs costs more than the reads.
    const Endpoint* GetTransportEndpoints() const { return m_HasEndpoints ? m_Endpoints : nullptr; }
    // The transport decoder's own test.
    virtual bool IsWellKnownPort(uint16_t port) const = 0;
    Timestamp GetTimeStamp() const { return m_TimeStamp; }
    // Captured length plus the data-link trailer (the FCS on Ethernet).
    uint32_t GetFrameLength() const { return m_FrameLength; }
    // The size class of the frame length, in the order of the frame-size counters: 0 under 64, 1 for
    // 64, then 65-127, 128-255, 256-511, 512-1023, 1024-1517, and 7 from 1518 on. Every counter a
    // frame reaches asks for it, so it is worked out once with the length.
    uint8_t GetSizeClass() const { return m_SizeClass; }
    static uint8_t SizeClassOf(uint32_t length) {
        // From 65 to 1517 the classes double with the length: a 65-127 frame has 7 significant bits.
        if (length - 65 < 1518 - 65) return uint8_t(std::bit_width(length) - 5);
        if (length < 64) return 0;
        return length == 64 ? 1 : 7;
    }
    int GetAdapterNumber() const { return m_AdapterNumber; }

protected:
    void SetTimeStamp(Timestamp time) { m_TimeStamp = time; }
    void SetFrameLength(uint32_t length) {
        m_FrameLength = length;
        m_SizeClass = SizeClassOf(length);
    }
    void SetEtherType(uint16_t etherType) { m_EtherType = etherType; }
    void SetProtocolId(Layer layer, uint16_t id) { m_ProtocolIds[layer] = id; }
    void SetAdapterNumber(int number) { m_AdapterNumber = number; }
    // The addresses point into bytes that live as long as the view.
    void SetMacs(const uint8_t* source, const uint8_t* destination) {
        m_Mac[Source] = source;
        m_Mac[Destination] = destination;
    }
    void SetIps(const uint8_t* source, const uint8_t* destination) {
        m_Ip[Source] = source;
        m_Ip[Destination] = destination;
    }
    void SetIpxs(const uint8_t* source, const uint8_t* destination) {
        m_Ipx[Source] = source;
        m_Ipx[Destination] = destination;
    }
    void SetEndpoints(const Endpoint& source, const Endpoint& destination) {
        m_Endpoints[Source] = source;
        m_Endpoints[Destination] = destination;
        m_HasEndpoints = true;
    }

private:
    static constexpr uint8_t kNoMac[6] = {};

    Timestamp m_TimeStamp;
    uint32_t m_FrameLength = 0;
    uint16_t m_EtherType = 0;
    uint8_t m_SizeClass = 0;
    int m_AdapterNumber = 0;
    ProtocolIds m_ProtocolIds{};
    bool m_HasEndpoints = false;
    const uint8_t* m_Mac[2] = {kNoMac, kNoMac};
    const uint8_t* m_Ip[2] = {nullptr, nullptr};
    const uint8_t* m_Ipx[2] = {nullptr, nullptr};
    Endpoint m_Endpoints[2];
};

} // namespace vq
