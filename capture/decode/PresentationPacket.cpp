/*
 * Makes the layer above a session layer, in every case the one unknown class, and turns the
 * identifier that the session layer supplies into a display name.
 */
#include "capture/decode/PresentationPacket.h"

#include "capture/decode/ProtocolNames.h"
#include "capture/decode/SessionPacket.h"

namespace vq {

namespace {

constexpr ProtocolNameRow kPresentationNames[] = {
    {0, 0, "unknown", "???"},
    {1, 1, "Network File System", "NFS"},
};

} // namespace

PresentationPacket& PresentationPacket::Create(Packet& packet, const SessionPacket& lower, Slot& slot) {
    return slot.Emplace<PresentationPacket_Unknown>(packet, ProtocolAfter(lower), lower);
}

// A DNS message with its header and operation code 0 gives 256, shown as PRESENTATION(256) for
// want of a row.
uint16_t PresentationPacket::ProtocolAfter(const SessionPacket& lower) {
    return lower.HasNextLayer() ? lower.GetNextProtocol() : 0;
}

std::string PresentationPacket::GetName(bool verbose) const {
    return LookupProtocolName(kPresentationNames, GetProtocol(), verbose, "PRESENTATION");
}

} // namespace vq
