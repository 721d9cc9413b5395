/*
 * Asks a decoded packet and its layers for their answers and aborts when one breaks a rule, which
 * a fuzzer reports as a crash. Adapter answers address questions by simple arithmetic and keeps
 * the text it is taught. AskEverything walks the layers by number and then turns to methods that
 * certain layer classes add, while CheckSameFrame compares two packets made over one buffer.
 * Answers cast to void are requested just to run the code behind them.
 */
#pragma once

#include "capture/Packet.h"
#include "capture/PacketAdapter.h"
#include "capture/decode/ApplicationPacket.h"
#include "capture/decode/DataLinkPacket.h"
#include "capture/decode/NetworkPacket.h"
#include "capture/decode/PresentationPacket.h"
#include "capture/decode/SessionPacket.h"
#include "capture/decode/TransportPacket.h"

#include <cstdlib>

namespace vq::fuzz {

// An adapter that owns every hardware address with an even first byte and has no IPv4 address,
// so the learning path runs as often as the checks.
class Adapter : public PacketAdapter {
public:
    explicit Adapter(int32_t medium) : PacketAdapter(medium) {}
    bool IsOwnAddress(std::span<const uint8_t, 6> mac, bool) const override { return mac[0] % 2 == 0; }
    // The answer depends on the argument alone, never on the learned text, so two adapters asked
    // the same question agree.
    bool IsOwnIpAddress(uint32_t address, bool) const override { return address % 3 == 0; }
    // Keeps the latest text and drops earlier ones; PacketDecodeFuzz compares it between two
    // adapters after decoding the same bytes.
    void LearnIpAddress(const std::string& text) override { learned = text; }
    std::string learned;
};

// Calls abort instead of using assert, so the check also works in builds that define NDEBUG.
inline void Check(bool condition) {
    if (!condition) std::abort();
}

// Every answer of every layer; positions must stay within the capture.
inline void AskEverything(const Packet& packet) {
    // One past the last captured byte. A payload may start here, which means it is empty, but not
    // beyond.
    const uint8_t* end = packet.GetData() + packet.GetLength();
    for (int32_t kind = LayerDataLink; kind <= LayerApplication; ++kind) {
        const GenericPacket* layer = packet.GetLayer(kind);
        Check(layer != nullptr);
        Check(layer->GetPayloadOffset() <= packet.GetLength());
        Check(layer->GetHeaderOffset() <= layer->GetPayloadOffset());
        // A null start is accepted, so a layer without a payload passes.
        Check(!layer->GetPayloadStart() || layer->GetPayloadStart() <= end);
        Check(layer->GetPayloadLength() >= 0 && layer->GetRoom() >= 0);
        Check(!layer->GetName(true).empty() && !layer->GetName(false).empty());
        (void)layer->GetNextProtocol();
        (void)layer->HasNextLayer();
        (void)layer->GetSequence();
        (void)layer->IsOpaque();
        (void)layer->GetMaxDataLength();
    }
    const DataLinkPacket& dataLink = *packet.GetDataLink();
    (void)dataLink.GetSourceText();
    (void)dataLink.GetDestinationText();
    // The pointer cast gives null for another class, so the extra questions are skipped there.
    if (auto ethernet = dynamic_cast<const DataLinkPacket_Ethernet*>(&dataLink)) {
        (void)ethernet->GetSource();
        (void)ethernet->GetLlcHeader();
        (void)ethernet->GetSnapHeader();
    }
    const NetworkPacket& network = *packet.GetNetwork();
    (void)network.GetSourceDisplay();
    (void)network.GetDestinationDisplay();
    if (auto arp = dynamic_cast<const NetworkPacket_ARP*>(&network)) {
        (void)arp->GetSenderHardwareAddress();
        (void)arp->GetTargetHardwareAddress();
    }
    if (auto ipx = dynamic_cast<const NetworkPacket_IPX*>(&network)) (void)ipx->GetSource();
    if (auto netbeui = dynamic_cast<const NetworkPacket_NetBEUI*>(&network)) (void)netbeui->GetDestination();
    if (auto ports = dynamic_cast<const TransportPacket_TCPUDP*>(packet.GetTransport())) {
        (void)ports->GetChecksum();
        (void)TransportPacket_TCPUDP::IsServerPort(ports->GetSourcePort());
    }
    if (auto dns = dynamic_cast<const SessionPacket_DNS*>(packet.GetSession()))
        (void)dns->GetAdditionalCount();
}

// Everything the model reads of a frame, for two packets on the same bytes: an address is the same
// when it is the same pointer.
inline void CheckSameFrame(const Packet& a, const Packet& b) {
    Check(a.GetFrameLength() == b.GetFrameLength() && a.GetEtherType() == b.GetEtherType());
    Check(a.GetProtocolIds() == b.GetProtocolIds());
    for (const FrameView::Side side : {FrameView::Source, FrameView::Destination}) {
        Check(a.GetMac(side) == b.GetMac(side));
        Check(a.GetIp(side) == b.GetIp(side) && a.GetIpx(side) == b.GetIpx(side));
    }
    FrameView::Endpoint aEnds[2], bEnds[2];
    // The ends are compared even when both calls return false, so whatever they hold then has to
    // agree too.
    Check(a.GetTransportEndpoints(aEnds[0], aEnds[1]) == b.GetTransportEndpoints(bEnds[0], bEnds[1]));
    Check(aEnds[0] == bEnds[0] && aEnds[1] == bEnds[1]);
    Check(a.IsShort() == b.IsShort() && a.IsNetworkFromAdapter() == b.IsNetworkFromAdapter());
}

} // namespace vq::fuzz
