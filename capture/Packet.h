#pragma once

#include "capture/ByteView.h"
#include "capture/GenericPacket.h"
#include "capture/PacketAdapter.h"
#include "capture/decode/ApplicationPacket.h"
#include "capture/decode/DataLinkPacket.h"
#include "capture/decode/NetworkPacket.h"
#include "capture/decode/PresentationPacket.h"
#include "capture/decode/SessionPacket.h"
#include "capture/decode/TransportPacket.h"
#include "netmodel/FrameView.h"
#include "runtime/Timestamp.h"

#include <cstdint>
#include <memory>

namespace vq {

class Packet;

// Where an analysed packet goes (the live data set).
class PacketSink {
public:
    virtual ~PacketSink() = default;
    // False for a frame the sink did not take: its adapter counts it as lost.
    virtual bool AddPacket(Packet& packet) = 0;
    // A frame decoded ahead of its turn, which will be added a few frames from now: the sink may
    // start loading what adding it will read. Changes nothing the sink answers.
    virtual void Prefetch(const Packet&) {}
};

// One captured frame with its six protocol layers, decoded on first use into room the packet
// holds itself, so decoding allocates nothing. A packet built on a receive buffer only points at
// the frame and must die before the buffer is posted again. Once
// decoded it is also what the network model reads of a frame; before, it reads as an empty frame.
class Packet final : public FrameView {
public:
    // A packet on bytes owned by someone else (a receive buffer). Inline: the receive ring makes
    // one per frame.
    Packet(const uint8_t* data, uint32_t length, PacketAdapter& adapter, uint32_t lost, Timestamp time,
           uint64_t sequence, uint32_t originalLength = 0)
        : adapter_(adapter), medium_(adapter.GetMedium()), sequence_(sequence), lost_(lost), data_(data),
          length_(data ? length : 0), originalLength_(originalLength ? originalLength : length_) {
        SetTimeStamp(time);
        SetAdapterNumber(adapter.GetAdapterNumber());
        // Until the data link is known, the frame is as long as it was on the wire.
        SetFrameLength(originalLength_);
    }
    // A packet that owns its frame bytes.
    Packet(std::unique_ptr<uint8_t[]> data, uint32_t length, PacketAdapter& adapter, uint32_t lost,
           Timestamp time, uint64_t sequence, uint32_t originalLength = 0);
    // Inline: the receive ring ends a packet for every frame.
    ~Packet() override = default;
    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    // Decodes once; later calls do nothing. The frame of nearly every LAN (Ethernet II, IPv4 and
    // TCP or UDP, whole headers, no session layer that parses) is read straight into what the model
    // reads of it, and its layers are made when first asked for; any other frame is decoded layer by
    // layer, bottom up, but for the upper ones, which are made when first asked for (a session layer
    // that parses nothing included).
    void Decode();
    // Decodes as Decode does a frame looked at before its turn, for a sink's Prefetch: the adapter
    // learns nothing from it, so that it learns its own address from the same frame as ever.
    void DecodeAhead() {
        ahead_ = true;
        Decode();
    }
    // Decodes when not yet decoded and hands the packet to the sink.
    bool Analyse(PacketSink& sink);

    // What the network model reads beyond the plain facts decoding sets: addresses and endpoints
    // come only from layers that hold them whole.
    bool IsWellKnownPort(uint16_t port) const override;

    bool OwnsData() const { return owned_ != nullptr; }
    PacketAdapter& GetAdapter() const { return adapter_; }
    int32_t GetMedium() const { return medium_; }
    // A replay counts a frame stamped before its clock at the clock's time.
    using FrameView::SetTimeStamp;
    uint64_t GetSequence() const { return sequence_; }
    uint32_t GetLost() const { return lost_; }
    const uint8_t* GetData() const { return data_; }
    uint32_t GetLength() const { return length_; }
    uint32_t GetOriginalLength() const { return originalLength_; }
    ByteView View() const { return ByteView(data_, length_); }

    const DataLinkPacket* GetDataLink() const {
        MakeLayers();
        return dataLink_.get();
    }
    const NetworkPacket* GetNetwork() const {
        MakeLayers();
        return network_.get();
    }
    const TransportPacket* GetTransport() const {
        MakeLayers();
        return transport_.get();
    }
    // The upper layers are made when first asked for: the key needs only their ids.
    const SessionPacket* GetSession() const;
    const PresentationPacket* GetPresentation() const;
    const ApplicationPacket* GetApplication() const;
    // Layer by kind (2 to 7); null for other kinds or before decoding.
    const GenericPacket* GetLayer(int32_t layerKind) const;

    // Asked of the adapter and the layers when wanted: counting a frame never needs them.
    bool IsDataLinkFromAdapter() const { return GetDataLink() && dataLink_->IsFromAdapter(adapter_); }
    bool IsDataLinkToAdapter() const { return GetDataLink() && dataLink_->IsToAdapter(adapter_); }
    bool IsNetworkFromAdapter() const {
        return learnedSource_ || (GetNetwork() && network_->IsFromAdapter(adapter_));
    }
    bool IsNetworkToAdapter() const { return GetNetwork() && network_->IsToAdapter(adapter_); }
    // The first broadcast or multicast kind (2 or 3) that a layer reports, in layer order; 0 when
    // none does.
    int32_t GetSourceKind() const { return FirstKind(&GenericPacket::GetSourceKind); }
    int32_t GetDestinationKind() const { return FirstKind(&GenericPacket::GetDestinationKind); }

    // True when some layer's fixed header was cut off by the capture.
    bool IsShort() const { return short_; }
    void MarkShort() { short_ = true; }

private:
    bool DecodeCommon();
    void DecodeLayers();
    // The data link, network and transport layers, and a session layer that parses, made once the
    // frame is decoded (the layer-by-layer decode makes them itself).
    void MakeLayers() const {
        if (decoded_ && !dataLink_) [[unlikely]]
            const_cast<Packet&>(*this).BuildLayers();
    }
    void BuildLayers();
    void Merge(const GenericPacket& layer);
    void DecodeSession();
    void LearnNetworkSource();
    void LearnIpSource(uint32_t source);
    int32_t FirstKind(int32_t (GenericPacket::*kind)() const) const;
    void TakeAddresses();
    bool CarriesPorts() const;
    uint32_t ComputeFrameLength(int32_t adjustment) const;

    std::unique_ptr<uint8_t[]> owned_;
    PacketAdapter& adapter_;
    int32_t medium_;
    uint64_t sequence_;
    uint32_t lost_;
    const uint8_t* data_;
    uint32_t length_;
    uint32_t originalLength_;
    // The layers point at one another and at the packet: the packet neither copies nor moves.
    DataLinkPacket::Slot dataLink_;
    NetworkPacket::Slot network_;
    TransportPacket::Slot transport_;
    mutable SessionPacket::Slot session_;
    mutable PresentationPacket::Slot presentation_;
    mutable ApplicationPacket::Slot application_;
    bool decoded_ = false;
    bool ahead_ = false; // decoded ahead of its turn: teaches the adapter nothing
    // The adapter took this frame's source as its own address.
    bool learnedSource_ = false;
    bool short_ = false;
};

} // namespace vq
