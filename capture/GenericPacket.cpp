#include "capture/GenericPacket.h"

#include "capture/Packet.h"

#include <algorithm>

namespace vq {

namespace {

constexpr LengthLimits kNoLimits{};

int32_t ToLength(uint32_t length) {
    return int32_t(std::min<uint32_t>(length, INT32_MAX));
}

} // namespace

void GenericPacket::StartFrame() {
    totalLength_ = ToLength(packet_.GetLength());
    bytes_ = packet_.View();
}

uint64_t GenericPacket::GetSequence() const {
    return packet_.GetSequence();
}

const LengthLimits& GenericPacket::Limits() const {
    return kNoLimits;
}

void GenericPacket::MarkCut() {
    cut_ = true;
    payloadOffset_ = packet_.GetLength();
    packet_.MarkShort();
}

} // namespace vq
