#include "capture/Packet.h"

#include "capture/PacketAdapter.h"

#include <algorithm>

namespace vq {

namespace {

// An address an adapter may take as its own: ordinary unicast, not loopback or reserved.
bool IsUsableUnicast(uint32_t address) {
    uint32_t first = address >> 24;
    return Ipv4Addresses::Kind(address) == 1 && first != 127 && first < 240;
}

} // namespace

Packet::Packet(std::unique_ptr<uint8_t[]> data, uint32_t length, PacketAdapter& adapter, uint32_t lost,
               Timestamp time, uint64_t sequence, uint32_t originalLength)
    : Packet(data.get(), length, adapter, lost, time, sequence, originalLength) {
    owned_ = std::move(data);
}

void Packet::Decode() {
    if (decoded_) return;
    decoded_ = true;
    if (!DecodeCommon()) DecodeLayers();
}

// The frame of nearly every LAN, read without its layers: each fact comes from the same bytes, by
// the same rules, as the layers would give it, and anything else about the frame (another framing
// or protocol, an option the layers read, a header cut by the capture, a session layer that parses)
// declines it before anything is set. Every read goes through the frame's one bounded view.
bool Packet::DecodeCommon() {
    if (medium_ != DataLinkPacket::kMediumEthernet) return false;
    const ByteView frame = View();
    // The Ethernet header and the fixed IPv4 header, then the transport header after the options.
    constexpr size_t kIp = DataLinkPacket_Ethernet::kHeaderLength;
    const auto head = frame.fixed<kIp + NetworkPacket_IP::kMinimumHeader>(0);
    // The length/type word ends the Ethernet header; IPv4's EtherType makes it Ethernet II.
    if (!head || head->be16<kIp - 2>() != NetworkIp) return false;
    const uint8_t first = head->u8<kIp>();
    const int32_t ipHeader = (first & 0x0F) * 4;
    if (first >> 4 != 4 || ipHeader < NetworkPacket_IP::kMinimumHeader || !frame.has(kIp, size_t(ipHeader)) ||
        !NetworkPacket_IP::CarriesTransport(head->be16<kIp + 2>(), ipHeader, head->be16<kIp + 6>()))
        return false;
    const uint8_t transport = head->u8<kIp + 9>();
    const size_t at = kIp + size_t(ipHeader);
    uint16_t ports[2];
    bool carriesSession = false;
    if (transport == TransportTcp) {
        const auto tcp = frame.fixed<TransportPacket_TCP::kMinimumHeader>(at);
        if (!tcp) return false;
        const int32_t tcpHeader = (tcp->u8<12>() >> 4) * 4;
        if (!frame.has(at, size_t(tcpHeader))) return false;
        carriesSession = TransportPacket_TCP::CarriesSession(tcpHeader, tcp->u8<13>());
        ports[0] = tcp->be16<0>();
        ports[1] = tcp->be16<2>();
    } else if (transport == TransportUdp) {
        const auto udp = frame.fixed<TransportPacket_UDP::kHeaderLength>(at);
        if (!udp) return false;
        carriesSession = TransportPacket_UDP::CarriesSession(udp->be16<4>());
        ports[0] = udp->be16<0>();
        ports[1] = udp->be16<2>();
    } else {
        return false;
    }
    // TCP and UDP name the layer above by the destination port.
    const uint16_t session =
        SessionPacket::ProtocolAfter(carriesSession ? NextProtocol(ports[1]) : std::nullopt);
    if (SessionPacket::IsParsed(session)) return false;

    SetFrameLength(ComputeFrameLength(DataLinkPacket_Ethernet::kChecksumLength));
    SetProtocolId(DataLink, DataLinkEthernet);
    SetProtocolId(Network, NetworkIp);
    SetEtherType(NetworkIp);
    SetProtocolId(Transport, transport);
    SetProtocolId(Session, session);
    SetProtocolId(Presentation, PresentationPacket::kNextProtocol);
    SetProtocolId(Application, PresentationPacket::kNextProtocol);
    // The destination's hardware address comes first.
    const uint8_t* sourceMac = head->bytes<6, 6>();
    SetMacs(sourceMac, head->bytes<0, 6>());
    SetIps(head->bytes<kIp + 12, 4>(), head->bytes<kIp + 16, 4>());
    const uint32_t source = head->be32<kIp + 12>();
    SetEndpoints({source, ports[0]}, {head->be32<kIp + 16>(), ports[1]});
    if (!adapter_.HasIpAddress() && adapter_.IsOwnAddress(std::span<const uint8_t, 6>(sourceMac, 6), false))
        LearnIpSource(source);
    return true;
}

void Packet::DecodeLayers() {
    BuildLayers();
    SetFrameLength(ComputeFrameLength(dataLink_->GetLengthAdjustment()));
    Merge(*dataLink_);
    Merge(*network_);
    SetEtherType(network_->GetProtocol());
    LearnNetworkSource();
    Merge(*transport_);
    DecodeSession();
    // The application layer reports no kinds and never cuts the frame: its id is all it adds.
    SetProtocolId(Application, PresentationPacket::kNextProtocol);
    TakeAddresses();
}

// Each slot answers what its layer names above it, so no layer is asked again to go up.
void Packet::BuildLayers() {
    const DataLinkPacket& dataLink = DataLinkPacket::Create(*this, dataLink_);
    const NetworkPacket& network = NetworkPacket::Create(*this, dataLink, dataLink_.GetNextLayer(), network_);
    const TransportPacket& transport =
        TransportPacket::Create(*this, network, network_.GetNextLayer(), transport_);
    if (SessionPacket::IsParsed(SessionPacket::ProtocolAfter(transport_.GetNextLayer())))
        SessionPacket::Create(*this, transport, session_);
}

// A session layer that parses its header may find it cut and names the presentation layer; one
// that parses nothing adds only its id, so it is made when first asked for.
void Packet::DecodeSession() {
    if (!session_) {
        SetProtocolId(Session, SessionPacket::ProtocolAfter(transport_.GetNextLayer()));
        SetProtocolId(Presentation, PresentationPacket::kNextProtocol);
        return;
    }
    Merge(*session_);
    SetProtocolId(Presentation, PresentationPacket::ProtocolAfter(*session_));
}

// Only the layer classes that read their addresses from the frame are asked: the others answer
// with a short placeholder text. The network decoders make one class for exactly these protocols,
// so each is read as that class, without a virtual call.
// Both endpoints are taken here once, as host order numbers, since the stream key asks for them
// on every frame.
void Packet::TakeAddresses() {
    if (dataLink_->HasAddresses())
        SetMacs(dataLink_->GetSourceHardware(), dataLink_->GetDestinationHardware());
    switch (network_->GetProtocol()) {
    case NetworkIp: {
        const auto& ip = static_cast<const NetworkPacket_IP&>(*network_);
        SetIps(ip.GetSourceAddress(), ip.GetDestinationAddress());
        if (!GetIp(Source) || !GetIp(Destination) || !CarriesPorts()) break;
        const auto& ports = static_cast<const TransportPacket_TCPUDP&>(*transport_);
        if (ports.HasPorts())
            SetEndpoints({ip.GetSourceValue(), ports.GetSourcePort()},
                         {ip.GetDestinationValue(), ports.GetDestinationPort()});
        break;
    }
    case NetworkArp:
    case NetworkRarp: {
        const auto& arp = static_cast<const NetworkPacket_ARP&>(*network_);
        SetIps(arp.GetSourceAddress(), arp.GetDestinationAddress());
        break;
    }
    case NetworkIpx:
    case NetworkIpxAlternate: {
        const auto& ipx = static_cast<const NetworkPacket_IPX&>(*network_);
        SetIpxs(ipx.GetSourceAddress(), ipx.GetDestinationAddress());
        break;
    }
    default:
        break;
    }
}

// An adapter without a configured address learns it from the first frame it sends itself. The
// cheap questions come first: once the adapter has an address, no frame asks whose its source is.
// A source the adapter owns is also one of its set's, so the adapter alone is asked.
void Packet::LearnNetworkSource() {
    if (network_->GetProtocol() != NetworkIp || adapter_.HasIpAddress()) return;
    const uint8_t* mac = dataLink_->GetSourceHardware();
    if (!mac || !adapter_.IsOwnAddress(std::span<const uint8_t, 6>(mac, 6), false)) return;
    // The network decoders make the IP class for exactly this protocol.
    const auto& ip = static_cast<const NetworkPacket_IP&>(*network_);
    if (ip.HasAddresses()) LearnIpSource(ip.GetSourceValue());
}

// Apart, so that the questions every frame asks before it need not save what learning uses.
[[gnu::noinline]] void Packet::LearnIpSource(uint32_t source) {
    if (ahead_ || !IsUsableUnicast(source)) return;
    adapter_.LearnIpAddress(Ipv4Addresses::Text(source));
    learnedSource_ = true;
}

// The transport decoders make the port-carrying class for exactly these protocols.
bool Packet::CarriesPorts() const {
    const uint16_t protocol = transport_->GetProtocol();
    return protocol == TransportTcp || protocol == TransportUdp;
}

bool Packet::Analyse(PacketSink& sink) {
    Decode();
    return sink.AddPacket(*this);
}

// Once the data link is decoded, with its adjustment; before, the frame length is the original
// length.
uint32_t Packet::ComputeFrameLength(int32_t adjustment) const {
    const int64_t length = int64_t(originalLength_) + adjustment;
    return uint32_t(std::clamp<int64_t>(length, 0, UINT32_MAX));
}

bool Packet::IsWellKnownPort(uint16_t port) const {
    return TransportPacket_TCPUDP::IsWellKnownPort(port);
}

// A layer made late points at its packet as every layer does, and reads it only.
const SessionPacket* Packet::GetSession() const {
    if (!session_ && GetTransport()) SessionPacket::Create(const_cast<Packet&>(*this), *transport_, session_);
    return session_.get();
}

const PresentationPacket* Packet::GetPresentation() const {
    if (!presentation_ && GetSession())
        PresentationPacket::Create(const_cast<Packet&>(*this), *session_, presentation_);
    return presentation_.get();
}

const ApplicationPacket* Packet::GetApplication() const {
    if (!application_ && GetPresentation())
        ApplicationPacket::Create(const_cast<Packet&>(*this), *presentation_, application_);
    return application_.get();
}

const GenericPacket* Packet::GetLayer(int32_t layerKind) const {
    switch (layerKind) {
    case LayerDataLink:
        return GetDataLink();
    case LayerNetwork:
        return GetNetwork();
    case LayerTransport:
        return GetTransport();
    case LayerSession:
        return GetSession();
    case LayerPresentation:
        return GetPresentation();
    case LayerApplication:
        return GetApplication();
    default:
        return nullptr;
    }
}

// The layer's protocol is kept by layer, since tuple keys ask for every layer's on each frame.
void Packet::Merge(const GenericPacket& layer) {
    SetProtocolId(Layer(layer.GetLayerKind() - LayerDataLink), layer.GetProtocol());
}

// A session layer not made yet parses nothing, and the upper layers hold no addresses: none of
// them reports a kind.
int32_t Packet::FirstKind(int32_t (GenericPacket::*kind)() const) const {
    MakeLayers();
    const GenericPacket* layers[] = {dataLink_.get(), network_.get(), transport_.get(), session_.get()};
    for (const GenericPacket* layer : layers) {
        const int32_t found = layer ? (layer->*kind)() : 0;
        if (found > 1) return found;
    }
    return 0;
}

} // namespace vq
