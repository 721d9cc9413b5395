#pragma once

#include "capture/GenericPacket.h"
#include "capture/decode/LayerSlot.h"

#include <string>

namespace vq {

// Layers end in their packet's slot without a destructor call and are never deleted through a
// base, so they have no virtual destructor (see LayerSlot).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

class SessionPacket;

class PresentationPacket : public GenericPacket {
public:
    // Room inside a packet for any class of this family.
    using Slot = LayerSlot<PresentationPacket, 80>;

    std::string GetName(bool verbose) const override;

    static PresentationPacket& Create(Packet& packet, const SessionPacket& lower, Slot& slot);
    // The id of the layer made over a session layer.
    static uint16_t ProtocolAfter(const SessionPacket& lower);
    // The one class of the family identifies nothing above it.
    static constexpr uint16_t kNextProtocol = 0;

protected:
    PresentationPacket(Packet& packet, uint16_t protocol, const GenericPacket& lower)
        : GenericPacket(packet, LayerPresentation, protocol, lower) {}
};

class PresentationPacket_Unknown : public PresentationPacket {
public:
    PresentationPacket_Unknown(Packet& packet, uint16_t protocol, const GenericPacket& lower)
        : PresentationPacket(packet, protocol, lower) {}
    uint16_t GetNextProtocol() const override { return kNextProtocol; }
    bool HasNextLayer() const override { return true; }
};

#pragma GCC diagnostic pop

} // namespace vq
