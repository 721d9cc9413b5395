/*
 * Decodes the first layer of a captured frame and determines which protocol follows it. Create
 * picks a class by the adapter's medium and builds it in the packet's slot. For Ethernet the
 * constructor does the whole parse: it marks the addresses, tells an EtherType from a length, and
 * for a length lets ParseLlc settle the frame type and header length before NextProtocolOf reads
 * them. The accessors then work from that stored result, and those that interpret an address first
 * check that the frame was long enough to hold it.
 */
#include "capture/decode/DataLinkPacket.h"

#include "capture/Packet.h"
#include "capture/PacketAdapter.h"
#include "capture/decode/DecoderTable.h"
#include "capture/decode/ProtocolNames.h"

namespace vq {

namespace {

constexpr ProtocolNameRow kDataLinkNames[] = {
    {0, 0, "unknown", "???"},
    {1, 1, "Ethernet", "ether"},
    {2, 2, "Token Ting", "token"},
    {3, 3, "ARCnet", "arc"},
    {4, 4, "FDDI", "FDDI"},
    {5, 5, "unknown WAN", "WAN"},
    {6, 6, "HDLC", "HDLC"},
    {7, 7, "SDLC", "SDLC"},
    {8, 8, "LAPB", "LAPB"},
    {9, 9, "LAPD", "LAPD"},
    {10, 10, "Frame Relay", "frame"},
    {11, 11, "Point-to-Point Protocol", "PPP"},
    {12, 12, "Serial Line IP", "SLIP"},
};

// With the terminating zero these texts are five bytes long, one less than a hardware address, so
// six bytes must not be read from them.
constexpr uint8_t kSourceText[] = "SRC?";
constexpr uint8_t kDestinationText[] = "DST?";

constexpr size_t kEthernetHeader = DataLinkPacket_Ethernet::kHeaderLength;
// Fourteen header bytes plus 1500 of payload. The constructor also uses it as the border between a
// length and an EtherType.
constexpr int32_t kEthernetMaximum = 1514;

using DataLinkFactory = DataLinkPacket& (*)(Packet&, uint16_t medium, DataLinkPacket::Slot&);

// The medium is dropped here because the class itself settles its protocol; MakeUnknown passes it
// on as the protocol number.
template <typename T> DataLinkPacket& Make(Packet& packet, uint16_t, DataLinkPacket::Slot& slot) {
    return slot.Emplace<T>(packet);
}

DataLinkPacket& MakeUnknown(Packet& packet, uint16_t medium, DataLinkPacket::Slot& slot) {
    return slot.Emplace<DataLinkPacket_Unknown>(packet, medium);
}

// Medium codes: 0 802.3, 3 WAN, 5 DIX, 10 IrDA, 19 PPP framed by the NDIS WAN driver.
constexpr uint16_t kMediumEthernet = DataLinkPacket::kMediumEthernet;
// MakeUnknown answers for media without a row, so Create calls the found factory without a null
// test.
constexpr DecoderTable<DataLinkFactory, 5>
    kDataLinkDecoders({{
                          {kMediumEthernet, Make<DataLinkPacket_Ethernet>},
                          {3, Make<DataLinkPacket_Wan>},
                          {5, Make<DataLinkPacket_Ethernet>},
                          {10, Make<DataLinkPacket_NdisIrda>},
                          {19, Make<DataLinkPacket_NdisPPP>},
                      }},
                      MakeUnknown);

constexpr LengthLimits kEthernetLimits{14, 22, 0, 0, 60, 1514, 46, 1500, 46, 1500};
constexpr LengthLimits kHdlcLimits{3, 4, 3, 3, 6, 1514, 3, 1511, 0, 1508};
constexpr LengthLimits kLapdLimits{3, 3, 3, 3, 6, 1514, 3, 1511, 0, 1508};
constexpr LengthLimits kFrameRelayLimits{3, 5, 3, 3, 6, 1514, 3, 1511, 0, 1508};
constexpr LengthLimits kPppLimits{5, 5, 3, 3, 8, 1508, 3, 1503, 0, 1500};

} // namespace

// Nearly every adapter is an Ethernet one: its layer is made without the indirect call, as the
// table would make it.
static_assert(kDataLinkDecoders.Find(kMediumEthernet) == &Make<DataLinkPacket_Ethernet>);

DataLinkPacket& DataLinkPacket::Create(Packet& packet, Slot& slot) {
    int32_t medium = packet.GetMedium();
    if (medium == kMediumEthernet) return slot.Emplace<DataLinkPacket_Ethernet>(packet);
    // Checked before narrowing: 65536 cut to 16 bits is 0 and would wrongly select the Ethernet
    // decoder.
    if (medium < 0 || medium > 0xFFFF) return MakeUnknown(packet, uint16_t(medium), slot);
    return kDataLinkDecoders.Find(uint16_t(medium))(packet, uint16_t(medium), slot);
}

DataLinkPacket::DataLinkPacket(Packet& packet, uint16_t protocol, int32_t lengthAdjustment)
    : GenericPacket(packet, LayerDataLink, protocol, packet.View()), lengthAdjustment_(lengthAdjustment) {}

std::string DataLinkPacket::GetName(bool verbose) const {
    return LookupProtocolName(kDataLinkNames, GetProtocol(), verbose, "DATALINK");
}

DataLinkPacket_Unknown::DataLinkPacket_Unknown(Packet& packet, uint16_t protocol)
    : DataLinkPacket(packet, protocol, 0) {}

const uint8_t* DataLinkPacket_Unknown::GetSourceAddress() const {
    return kSourceText;
}
const uint8_t* DataLinkPacket_Unknown::GetDestinationAddress() const {
    return kDestinationText;
}
const uint8_t* DataLinkPacket_Wan::GetSourceAddress() const {
    return kSourceText;
}
const uint8_t* DataLinkPacket_Wan::GetDestinationAddress() const {
    return kDestinationText;
}

// Inline into the factory, which makes it for nearly every frame.
[[gnu::always_inline]] inline
DataLinkPacket_Ethernet::DataLinkPacket_Ethernet(Packet& packet, uint16_t protocol, int32_t lengthAdjustment)
    : DataLinkPacket(packet, protocol, lengthAdjustment) {
    SetMaximumLength(kEthernetMaximum);
    SetHeaderLength(kEthernetHeader);
    ByteView frame = Bytes();
    // A frame under 14 bytes is marked cut and gets no addresses, though its header length still
    // reads 14.
    if (!frame.has(0, kEthernetHeader)) {
        MarkCut();
        return;
    }
    MarkAddresses(frame.data());
    // Bytes 12 and 13 lie in the header just checked, so the value is present. 0x0800 is 2048,
    // above 1514, and becomes the next protocol; 0x05DC is 1500, a length, and leads on to the LLC
    // header.
    lengthType_ = *frame.be16(12);
    // A length/type word above the largest 802.3 length is an EtherType.
    if (lengthType_ > kEthernetMaximum) {
        frameType_ = FrameEthernetII;
        nextProtocol_ = lengthType_;
        return;
    }
    // The order matters: NextProtocolOf chooses by the frame type that ParseLlc sets.
    ParseLlc(frame);
    nextProtocol_ = NextProtocolOf(frame);
}

// Refines the frame type and header length step by step, so an early return leaves the last state
// reached. The header ends at 14 bytes for raw 802.3, 17 for plain LLC, 18 with a second control
// byte and 22 with SNAP.
void DataLinkPacket_Ethernet::ParseLlc(const ByteView& frame) {
    if (!frame.has(14, 3)) {
        MarkCut();
        return;
    }
    uint8_t dsap = frame.data()[14];
    uint8_t ssap = frame.data()[15];
    uint8_t control = frame.data()[16];
    // Novell's raw 802.3: the IPX checksum 0xFFFF where the SAPs would be.
    if (dsap == 0xFF && ssap == 0xFF && control <= 2) {
        // The header stays at 14 bytes, as the IPX header begins right at the checksum. Byte 16 is
        // then the high byte of the IPX length, so the limit of 2 admits lengths up to 0x02FF, or
        // 767.
        frameType_ = FrameRaw8023;
        return;
    }
    hasLlc_ = true;
    frameType_ = FrameLlc;
    SetHeaderLength(17);
    // The lowest bit is no part of the address: it marks a group in the DSAP and a response in the
    // SSAP. So 0xF0 and 0xF1 count as equal, while 0xE0 and 0xF0 differ and leave the next
    // protocol 0.
    if ((dsap ^ ssap) & 0xFE) {
        frameType_ = FrameUnassignedLlc;
        return;
    }
    if ((dsap & 0xFE) == 0xAA) {
        // SNAP adds three organisation bytes and a two-byte protocol. If they are cut off, the
        // frame remains plain LLC with a 17-byte header.
        if (!frame.has(17, 5)) {
            MarkCut();
            return;
        }
        hasSnap_ = true;
        SetHeaderLength(22);
        frameType_ =
            frame.data()[17] | frame.data()[18] | frame.data()[19] ? FrameSnapOrganisation : FrameSnap;
        return;
    }
    if (dsap != 0xF0) return;
    // NetBIOS: information and supervisory frames carry a second control byte.
    switch (control & 3) {
    case 3:
        // The mask leaves out the poll/final bit 0x10, so unnumbered information, 0x03 or 0x13,
        // stays FrameLlc and maps by its SAP. Another command such as 0x7F gives 0x6C under the
        // mask and becomes FrameLlcUnnumbered.
        if (control & 0xEC) frameType_ = FrameLlcUnnumbered;
        return;
    case 1:
        frameType_ = FrameLlcSupervisory;
        break;
    default:
        break;
    }
    // Set before the check, so a frame that ends at byte 17 still claims 18 header bytes and is
    // marked cut.
    SetHeaderLength(18);
    if (!frame.has(17, 1)) MarkCut();
}

// Compares the whole byte, low bit included, and gives 0 for a SAP without a row: 0x06 gives
// 0x0800, 0x07 gives 0.
uint16_t DataLinkPacket_Ethernet::MapSap(uint8_t sap) {
    static constexpr struct {
        uint8_t sap;
        uint16_t protocol;
    } map[] = {{0x06, 0x0800}, {0x98, 0x0806}, {0xE0, 0x8137}, {0xF0, 0xFF18}};
    for (const auto& row : map) {
        if (row.sap == sap) return row.protocol;
    }
    return 0;
}

uint16_t DataLinkPacket_Ethernet::NextProtocolOf(const ByteView& frame) const {
    switch (frameType_) {
    case FrameRaw8023:
        return 0x8137;
    case FrameLlc: {
        uint8_t dsap = frame.u8(14).value_or(0);
        uint8_t ssap = frame.u8(15).value_or(0);
        uint16_t protocol = MapSap(dsap);
        // The SSAP helps when the DSAP has its group bit set: 0xF1 has no row, but its partner
        // 0xF0 gives 0xFF18.
        return protocol == 0 && ssap != dsap ? MapSap(ssap) : protocol;
    }
    case FrameLlcInformation:
    case FrameLlcSupervisory:
    case FrameLlcUnnumbered:
        return 0xFF19;
    case FrameSnap:
    case FrameSnapOrganisation:
        // The protocol word follows the three organisation bytes at 17 to 19, and is taken the
        // same way whether or not those are zero.
        return frame.be16(20).value_or(0);
    default:
        return 0;
    }
}

// Points into the frame's own bytes, as does GetSnapHeader. A SNAP frame has both headers, a raw
// 802.3 or Ethernet II frame neither.
const uint8_t* DataLinkPacket_Ethernet::GetLlcHeader() const {
    return hasLlc_ ? Bytes().bytes(14, 3) : nullptr;
}
const uint8_t* DataLinkPacket_Ethernet::GetSnapHeader() const {
    return hasSnap_ ? Bytes().bytes(17, 5) : nullptr;
}

const uint8_t* DataLinkPacket_Ethernet::GetSourceAddress() const {
    return GetSourceHardware();
}
const uint8_t* DataLinkPacket_Ethernet::GetDestinationAddress() const {
    return GetDestinationHardware();
}

// A kind of 0 also stands for a frame too short to hold addresses.
int32_t DataLinkPacket_Ethernet::GetSourceKind() const {
    return HasAddresses() ? MacAddress::ClassifyBytes(GetSourceAddress()) : 0;
}
int32_t DataLinkPacket_Ethernet::GetDestinationKind() const {
    return HasAddresses() ? MacAddress::ClassifyBytes(GetDestinationAddress()) : 0;
}

MacAddress DataLinkPacket_Ethernet::GetSource() const {
    return HasAddresses() ? MacAddress(GetSourceAddress(), true) : MacAddress();
}
MacAddress DataLinkPacket_Ethernet::GetDestination() const {
    return HasAddresses() ? MacAddress(GetDestinationAddress(), true) : MacAddress();
}

// Asks HasAddresses itself, because GetSource answers a missing address with a default MacAddress
// and not with Invalid().
std::string DataLinkPacket_Ethernet::GetSourceText() const {
    return HasAddresses() ? GetSource().GetText() : MacAddress::Invalid().GetText();
}
std::string DataLinkPacket_Ethernet::GetDestinationText() const {
    return HasAddresses() ? GetDestination().GetText() : MacAddress::Invalid().GetText();
}

bool DataLinkPacket_Ethernet::IsFromAdapter(const PacketAdapter& adapter) const {
    // HasAddresses must come first: the span takes six bytes from a bare pointer without checking
    // them.
    return HasAddresses() && adapter.IsOwnAddress(std::span<const uint8_t, 6>(GetSourceAddress(), 6), true);
}
bool DataLinkPacket_Ethernet::IsToAdapter(const PacketAdapter& adapter) const {
    return HasAddresses() &&
           adapter.IsOwnAddress(std::span<const uint8_t, 6>(GetDestinationAddress(), 6), true);
}

// The limits are constants that last as long as the program, so the returned reference outlives
// the packet.
const LengthLimits& DataLinkPacket_Ethernet::Limits() const {
    return kEthernetLimits;
}
const LengthLimits& DataLinkPacket_HDLC::Limits() const {
    return kHdlcLimits;
}
const LengthLimits& DataLinkPacket_LAPD::Limits() const {
    return kLapdLimits;
}
const LengthLimits& DataLinkPacket_FrameRelay::Limits() const {
    return kFrameRelayLimits;
}
const LengthLimits& DataLinkPacket_PPP::Limits() const {
    return kPppLimits;
}

} // namespace vq
