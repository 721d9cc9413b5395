#pragma once

#include "capture/ByteView.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vq {

class Packet;

// Layer kinds of the layer objects: one identifier space per kind.
enum LayerKind : int32_t {
    LayerDataLink = 2,
    LayerNetwork = 3,
    LayerTransport = 4,
    LayerSession = 5,
    LayerPresentation = 6,
    LayerApplication = 7,
};

// The protocol a layer names for the layer above it; absent when it has no next layer.
using NextProtocol = std::optional<uint16_t>;

// Smallest and largest header, trailer, unit, payload and data of a protocol. Each decoder keeps
// one constant set; the framework answers the length questions from it.
struct LengthLimits {
    int32_t minHeader = 0, maxHeader = 0;
    int32_t minTrailer = 0, maxTrailer = 0;
    int32_t minLength = 0, maxLength = 0;
    int32_t minPayload = 0, maxPayload = 0;
    int32_t minData = 0, maxData = 0;
};

// One decoded protocol layer of a packet. A layer reads the frame in place through a view that
// ends at the captured end; the lengths it states come from headers and are never used to read.
class GenericPacket {
public:
    GenericPacket(const GenericPacket&) = delete;
    GenericPacket& operator=(const GenericPacket&) = delete;

    virtual std::string GetName(bool verbose) const = 0;
    virtual bool IsOpaque() const { return true; }
    virtual uint16_t GetNextProtocol() const = 0;
    virtual bool HasNextLayer() const { return !cut_; }
    // Both questions above in one answer.
    NextProtocol GetNextLayer() const {
        return HasNextLayer() ? NextProtocol(GetNextProtocol()) : std::nullopt;
    }
    virtual uint64_t GetSequence() const;

    int32_t GetMinHeaderLength() const { return Limits().minHeader; }
    int32_t GetMaxHeaderLength() const { return Limits().maxHeader; }
    int32_t GetMinTrailerLength() const { return Limits().minTrailer; }
    int32_t GetMaxTrailerLength() const { return Limits().maxTrailer; }
    int32_t GetMinLength() const { return Limits().minLength; }
    int32_t GetMaxLength() const { return Limits().maxLength; }
    int32_t GetMinPayloadLength() const { return Limits().minPayload; }
    int32_t GetMaxPayloadLength() const { return Limits().maxPayload; }
    int32_t GetMinDataLength() const { return Limits().minData; }
    int32_t GetMaxDataLength() const { return Limits().maxData; }

    // Derived lengths are floored at 0: a header may claim more than the unit holds.
    int32_t GetPayloadAndTrailerLength() const { return Floor(totalLength_ - headerLength_); }
    int32_t GetPayloadLength() const { return Floor(totalLength_ - headerLength_ - trailerLength_); }
    int32_t GetMaximumLength() const { return maximumLength_; }
    int32_t GetRoom() const { return Floor(maximumLength_ - headerLength_); }
    int32_t GetPayloadRoom() const { return Floor(maximumLength_ - headerLength_ - trailerLength_); }

    const Packet& GetPacket() const { return packet_; }
    int32_t GetLayerKind() const { return layerKind_; }
    uint16_t GetProtocol() const { return protocol_; }
    uint16_t GetParentProtocol() const { return parentProtocol_; }
    int32_t GetHeaderLength() const { return headerLength_; }
    int32_t GetTrailerLength() const { return trailerLength_; }
    int32_t GetTotalLength() const { return totalLength_; }
    // Address kinds (0 none, 1 unicast, 2 broadcast, 3 multicast) of the layers that hold
    // addresses, worked out when asked: counting a frame never needs them.
    virtual int32_t GetSourceKind() const { return 0; }
    virtual int32_t GetDestinationKind() const { return 0; }

    // Offsets into the frame: where this layer's header starts and where its payload starts.
    size_t GetHeaderOffset() const { return headerOffset_; }
    size_t GetPayloadOffset() const { return payloadOffset_; }
    const uint8_t* GetPayloadStart() const { return bytes_.from(payloadOffset_ - headerOffset_).data(); }
    const uint8_t* GetDataStart() const { return GetPayloadStart(); }

    // True when the layer's fixed header was not fully captured.
    bool IsCut() const { return cut_; }

protected:
    // The data link: it starts at the frame, whose captured bytes it is handed. Inline, as the
    // one below, since every frame makes its layers.
    GenericPacket(Packet& packet, int32_t layerKind, uint16_t protocol, ByteView frame)
        : packet_(packet), layerKind_(layerKind), protocol_(protocol),
          totalLength_(int32_t(frame.size() < size_t(INT32_MAX) ? frame.size() : size_t(INT32_MAX))),
          bytes_(frame) {}
    // A layer above the data link starts where the layer below has its payload, and takes all it
    // starts with from that layer.
    GenericPacket(Packet& packet, int32_t layerKind, uint16_t protocol, const GenericPacket& lower)
        : packet_(packet), layerKind_(layerKind), protocol_(protocol), parentProtocol_(lower.protocol_),
          totalLength_(lower.GetPayloadLength()), maximumLength_(lower.GetRoom()),
          bytes_(lower.bytes_.from(lower.payloadOffset_ - lower.headerOffset_)),
          headerOffset_(lower.payloadOffset_), payloadOffset_(lower.payloadOffset_) {}
    // Layers live only in a packet's slots and point into the frame: none holds anything to free,
    // so a slot drops its layer without a destructor call, and nobody deletes one through a base.
    ~GenericPacket() = default;

    virtual const LengthLimits& Limits() const;

    // The captured bytes from this layer's header to the end of the capture.
    ByteView Bytes() const { return bytes_; }

    // Sets the header length; the payload starts after it, but never past the captured end.
    // Inline, since every layer sets it at least once per frame.
    void SetHeaderLength(int32_t length) {
        headerLength_ = length;
        const size_t header = length > 0 ? size_t(length) : 0;
        payloadOffset_ = headerOffset_ + uint32_t(header < bytes_.size() ? header : bytes_.size());
    }
    // The fixed header was not fully captured: no next layer, payload at the captured end, and
    // the packet is marked short.
    void MarkCut();
    void SetTotalLength(int32_t length) { totalLength_ = length; }
    void SetMaximumLength(int32_t length) { maximumLength_ = length; }

private:
    static int32_t Floor(int32_t value) { return value < 0 ? 0 : value; }

    Packet& packet_;
    int32_t layerKind_;
    uint16_t protocol_;
    uint16_t parentProtocol_ = 0;
    int32_t headerLength_ = 0;
    int32_t trailerLength_ = 0;
    int32_t totalLength_ = 0;
    int32_t maximumLength_ = 0;
    // Taken once: a decoder reads its header through it many times per frame, and the frame's
    // bytes never move while the packet lives.
    ByteView bytes_;
    uint32_t headerOffset_ = 0;
    uint32_t payloadOffset_ = 0;
    bool cut_ = false;
};

} // namespace vq
