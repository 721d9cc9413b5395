/*
 * Gives layers zero length limits by default, the packet's sequence, and cut-header handling.
 */
#include "capture/GenericPacket.h"

#include "capture/Packet.h"

namespace vq {

namespace {

constexpr LengthLimits kNoLimits{};

} // namespace

uint64_t GenericPacket::GetSequence() const {
    return packet_.GetSequence();
}

const LengthLimits& GenericPacket::Limits() const {
    return kNoLimits;
}

void GenericPacket::MarkCut() {
    cut_ = true;
    // A layer built on this one then starts with an empty view.
    payloadOffset_ = packet_.GetLength();
    packet_.MarkShort();
}

} // namespace vq
