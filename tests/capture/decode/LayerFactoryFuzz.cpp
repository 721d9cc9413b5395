// Builds one layer from any identifier and arbitrary bytes through its family's factory. Input: a
// family byte (0 network, 1 transport, 2 session, 3 presentation), the identifier (2 bytes,
// big-endian), the protocol of the layer below (1 byte), then the layer's bytes.

#include "FuzzAnswers.h"

#include <cstring>

namespace {

using namespace vq;

// Lower layers that answer a chosen next protocol. Layers have no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
struct DataLink : DataLinkPacket_Unknown {
    // The base constructor runs before next_ is set, and a virtual call made inside it would not
    // reach this override. The chosen answer therefore counts once the object is complete, when
    // the next layer is created on top.
    DataLink(Packet& packet, uint16_t next) : DataLinkPacket_Unknown(packet, 8), next_(next) {}
    uint16_t GetNextProtocol() const override { return next_; }
    uint16_t next_;
};
struct Network : NetworkPacket_Unknown {
    Network(Packet& packet, const GenericPacket& lower, uint16_t next)
        : NetworkPacket_Unknown(packet, 0x0800, lower), next_(next) {}
    uint16_t GetNextProtocol() const override { return next_; }
    uint16_t next_;
};
struct Transport : TransportPacket_Unknown {
    // The two numbers play different parts: protocol goes to the base class as this layer's own
    // identifier, next is what it answers for the layer above.
    Transport(Packet& packet, uint16_t protocol, const NetworkPacket& lower, uint16_t next)
        : TransportPacket_Unknown(packet, protocol, lower), next_(next) {}
    uint16_t GetNextProtocol() const override { return next_; }
    uint16_t next_;
};
struct Session : SessionPacket_Unknown {
    Session(Packet& packet, const GenericPacket& lower, uint16_t next)
        : SessionPacket_Unknown(packet, 53, lower), next_(next) {}
    uint16_t GetNextProtocol() const override { return next_; }
    uint16_t next_;
};
#pragma GCC diagnostic pop

// Holds a single layer to the bounds that matter without its neighbours: its payload begins inside
// the capture or at its end, and its length is not negative.
void Ask(const GenericPacket& layer, const Packet& packet) {
    fuzz::Check(layer.GetPayloadOffset() <= packet.GetLength());
    fuzz::Check(layer.GetPayloadLength() >= 0);
    (void)layer.GetName(true);
    (void)layer.GetNextProtocol();
    (void)layer.HasNextLayer();
    (void)layer.GetSequence();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Four bytes steer the run; with exactly four the layer gets an empty capture.
    if (size < 4) return 0;
    // The remainder maps each byte value to a family, so 7 selects 3, presentation.
    uint8_t family = data[0] % 4;
    uint16_t identifier = uint16_t(data[1] << 8 | data[2]);
    uint16_t parent = data[3];
    size_t length = size - 4;
    // An empty capture is a null pointer, hence the guarded memcpy. Otherwise the block has
    // exactly the captured size, so that a read past it can be detected.
    std::unique_ptr<uint8_t[]> bytes(length ? new uint8_t[length] : nullptr);
    if (length) std::memcpy(bytes.get(), data + 4, length);
    fuzz::Adapter adapter(8);
    Packet packet(std::move(bytes), uint32_t(length), adapter, 0, Timestamp(), 1);

    // Decode is not called; the lower layers are stacked by hand up to the one under test. For
    // input 02 00 35 11 the family is session, the identifier 53 and the parent 17, so Network
    // answers 17, Transport has protocol 17 and answers 53.
    DataLink dataLink(packet, family == 0 ? identifier : 0x0800);
    if (family == 0) {
        // The slot has to outlive the layer that Create returns, and it does, since Ask finishes
        // before the block ends.
        NetworkPacket::Slot slot;
        Ask(NetworkPacket::Create(packet, dataLink, slot), packet);
        return 0;
    }
    Network network(packet, dataLink, family == 1 ? identifier : parent);
    if (family == 1) {
        TransportPacket::Slot slot;
        Ask(TransportPacket::Create(packet, network, slot), packet);
        return 0;
    }
    // For the presentation family the transport answers 53, matching the protocol that Session
    // passes to its own base.
    Transport transport(packet, parent, network, family == 2 ? identifier : 53);
    if (family == 2) {
        SessionPacket::Slot slot;
        Ask(SessionPacket::Create(packet, transport, slot), packet);
        return 0;
    }
    Session session(packet, transport, identifier);
    PresentationPacket::Slot slot;
    Ask(PresentationPacket::Create(packet, session, slot), packet);
    return 0;
}
