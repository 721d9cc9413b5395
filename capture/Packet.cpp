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

Packet::~Packet() = default;

void Packet::Decode() {
    if (dataLink_) return;
    const DataLinkPacket& dataLink = DataLinkPacket::Create(*this, dataLink_);
    SetFrameLength(ComputeFrameLength());
    Merge(dataLink);
    // Each slot answers what its layer names above it, so no layer is asked again to go up.
    const NetworkPacket& network = NetworkPacket::Create(*this, dataLink, dataLink_.GetNextLayer(), network_);
    Merge(network);
    SetEtherType(network.GetProtocol());
    LearnNetworkSource();
    const TransportPacket& transport =
        TransportPacket::Create(*this, network, network_.GetNextLayer(), transport_);
    Merge(transport);
    DecodeSession(transport);
    // The application layer reports no kinds and never cuts the frame: its id is all it adds.
    SetProtocolId(Application, PresentationPacket::kNextProtocol);
    TakeAddresses();
}

// A session layer that parses its header may find it cut and names the presentation layer; one
// that parses nothing adds only its id, so it is made when first asked for.
void Packet::DecodeSession(const TransportPacket& transport) {
    const uint16_t protocol = SessionPacket::ProtocolAfter(transport_.GetNextLayer());
    if (!SessionPacket::IsParsed(protocol)) {
        SetProtocolId(Session, protocol);
        SetProtocolId(Presentation, PresentationPacket::kNextProtocol);
        return;
    }
    const SessionPacket& session = SessionPacket::Create(*this, transport, session_);
    Merge(session);
    SetProtocolId(Presentation, PresentationPacket::ProtocolAfter(session));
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
    LearnIpSource(static_cast<const NetworkPacket_IP&>(*network_));
}

// Apart, so that the questions every frame asks before it need not save what learning uses.
[[gnu::noinline]] void Packet::LearnIpSource(const NetworkPacket_IP& ip) {
    if (ip.HasAddresses() && IsUsableUnicast(ip.GetSourceValue())) {
        adapter_.LearnIpAddress(ip.GetSourceText());
        learnedSource_ = true;
    }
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

// Once the data link is decoded; before, the frame length is the original length.
uint32_t Packet::ComputeFrameLength() const {
    const int64_t length = int64_t(originalLength_) + dataLink_->GetLengthAdjustment();
    return uint32_t(std::clamp<int64_t>(length, 0, UINT32_MAX));
}

bool Packet::IsWellKnownPort(uint16_t port) const {
    return TransportPacket_TCPUDP::IsWellKnownPort(port);
}

// A layer made late points at its packet as every layer does, and reads it only.
const SessionPacket* Packet::GetSession() const {
    if (!session_ && transport_) SessionPacket::Create(const_cast<Packet&>(*this), *transport_, session_);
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
        return dataLink_.get();
    case LayerNetwork:
        return network_.get();
    case LayerTransport:
        return transport_.get();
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
    const GenericPacket* layers[] = {dataLink_.get(), network_.get(), transport_.get(), session_.get()};
    for (const GenericPacket* layer : layers) {
        const int32_t found = layer ? (layer->*kind)() : 0;
        if (found > 1) return found;
    }
    return 0;
}

} // namespace vq
