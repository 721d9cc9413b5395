/*
 * Turns the bytes above the data-link header into one typed network layer, built in place in the
 * packet's slot. The factory takes the protocol identifier that the layer below names, makes IPv4
 * directly and reaches the other classes through a compile-time table. The constructors here set
 * the header length, mark the layer cut when the capture ends too early, and keep what later
 * questions need, such as IPv4 addresses. The numeric field getters read the captured bytes anew
 * and answer 0 for a missing field, so a 0 may also mean "not captured".
 */
#include "capture/decode/NetworkPacket.h"

#include "capture/Packet.h"
#include "capture/PacketAdapter.h"
#include "capture/decode/DataLinkPacket.h"
#include "capture/decode/DecoderTable.h"
#include "capture/decode/ProtocolNames.h"

#include <algorithm>
#include <array>

namespace vq {

namespace {

// Each row covers an inclusive identifier range. The row of 0x6004 stands ahead of the range
// 0x6000 to 0x6009 that also covers it, so a search from the top meets the narrower name first;
// keep that order.
constexpr ProtocolNameRow kNetworkNames[] = {
    {0, 0, "unknown", "???"},
    {0x0600, 0x0600, "Xerox IDP", "IDP"},
    {0x0800, 0x0800, "Internet Protocol", "IP"},
    {0x0805, 0x0805, "X.25", "X25"},
    {0x0806, 0x0806, "Address Resolution Protocol", "ARP"},
    {0x0BAD, 0x0BAF, "Banyan VINES", "VINES"},
    {0x6004, 0x6004, "DEC LAT", "LAT"},
    {0x6000, 0x6009, "DEC", "DEC"},
    {0x8035, 0x8035, "Reverse ARP", "RARP"},
    {0x809B, 0x809B, "AppleTalk", "ATalk"},
    {0x80F3, 0x80F3, "AppleTalk ARP", "ATalkARP"},
    {0x8137, 0x8138, "Novell IPX", "IPX"},
    {0x86DD, 0x86DD, "IP version 6", "IPv6"},
    {0x9000, 0x9000, "internal loopback", "loop"},
    {0xFF18, 0xFF18, "NetBEUI", "NB"},
    {0xFF19, 0xFF19, "NetBEUI-LLC", "NBllc"},
};

// Static storage, because GetSourceAddress() hands out a bare pointer to it. The text is four
// characters and a terminating zero, shorter than a hardware address, so it must not be read as
// raw address bytes.
constexpr uint8_t kSourceText[] = "SRC?";
constexpr uint8_t kDestinationText[] = "DST?";

using NetworkFactory = NetworkPacket& (*)(Packet&, uint16_t, const GenericPacket&, NetworkPacket::Slot&);

// Gives every layer class the same function signature, so that its address can stand in the
// decoder table.
template <typename T>
NetworkPacket& Make(Packet& packet, uint16_t protocol, const GenericPacket& lower, NetworkPacket::Slot& slot) {
    return slot.Emplace<T>(packet, protocol, lower);
}

// Rows must ascend by identifier without duplicates and match the count 7, or the table does not
// compile. Seven rows give 16 slots. One class may serve two identifiers, as ARP and IPX do; the
// layer still receives the identifier it was found under.
constexpr DecoderTable<NetworkFactory, 7>
    kNetworkDecoders({{
                         {NetworkIp, Make<NetworkPacket_IP>},
                         {NetworkArp, Make<NetworkPacket_ARP>},
                         {NetworkRarp, Make<NetworkPacket_ARP>},
                         {NetworkIpx, Make<NetworkPacket_IPX>},
                         {NetworkIpxAlternate, Make<NetworkPacket_IPX>},
                         {NetworkNetBEUI, Make<NetworkPacket_NetBEUI>},
                         {NetworkNetbeuiCtrl, Make<NetworkPacket_NetbeuiCtrl>},
                     }},
                     Make<NetworkPacket_Unknown>);

// In this row and the next three, the largest payload is the largest total less the smallest
// header: 65535 - 20 = 65515 here, 65535 - 8 = 65527 for ARP, 576 - 30 = 546 for IPX and 1064 - 14
// = 1050 for NetBEUI. Change these values together.
constexpr LengthLimits kIpLimits{20, 60, 0, 0, 20, 65535, 0, 65515, 0, 65515};
constexpr LengthLimits kArpLimits{8, 12, 0, 0, 8, 65535, 0, 65527, 0, 65527};
constexpr LengthLimits kIpxLimits{30, 30, 0, 0, 30, 576, 0, 546, 0, 546};
constexpr LengthLimits kNetBEUILimits{14, 44, 0, 0, 14, 1064, 0, 1050, 0, 1050};
constexpr LengthLimits kNetbeuiCtrlLimits{0, 0, 0, 0, 0, 1064, 0, 1064, 0, 1064};

constexpr size_t kIpMinimumHeader = NetworkPacket_IP::kMinimumHeader;
constexpr size_t kIpxHeader = 30;
constexpr size_t kNetBEUISessionHeader = 14;
// Two 16-byte names follow the first 12 bytes: 12 + 2 * 16 = 44.
constexpr size_t kNetBEUINamesHeader = 44;
constexpr size_t kNetBIOSNameLength = 16;

// A header states its unit's length: it is kept between the header's own length and the bytes
// actually captured, so no length derived from it reaches past the capture.
int32_t ClampStated(uint32_t stated, int32_t header, size_t captured) {
    // The upper bound never drops below the header, since std::clamp needs ordered bounds even
    // when the capture is shorter than the header. With a 20-byte header and 96 captured bytes, a
    // stated 1500 becomes 96 and a stated 0 becomes 20.
    int64_t upper = std::max<int64_t>(header, int64_t(captured));
    return int32_t(std::clamp<int64_t>(stated, header, upper));
}

// NetBIOS frame class by command byte: name management, datagram, diagnostic, session.
constexpr std::array<uint8_t, 32> kNetBIOSClasses = [] {
    // Commands in none of the lists below, such as 4 or 11, keep the zero set here.
    std::array<uint8_t, 32> classes{};
    for (int command : {0, 1, 2, 13})
        classes[command] = NetworkPacket_NetBEUI::ClassNameManagement;
    for (int command : {8, 9})
        classes[command] = NetworkPacket_NetBEUI::ClassDatagram;
    for (int command : {3, 7, 15, 19})
        classes[command] = NetworkPacket_NetBEUI::ClassDiagnostic;
    for (int command : {10, 14, 20, 21, 22, 23, 24, 25, 26, 27, 28, 31})
        classes[command] = NetworkPacket_NetBEUI::ClassSession;
    return classes;
}();

} // namespace

// IPv4 carries nearly every frame: its layer is made without the indirect call, as the table would
// make it.
static_assert(kNetworkDecoders.Find(NetworkIp) == &Make<NetworkPacket_IP>);

// For callers without the lower layer's answer at hand; the other overload accepts one already
// kept, as a LayerSlot does, and so need not ask the layer again.
NetworkPacket& NetworkPacket::Create(Packet& packet, const DataLinkPacket& lower, Slot& slot) {
    return Create(packet, lower, lower.GetNextLayer(), slot);
}

NetworkPacket& NetworkPacket::Create(Packet& packet, const DataLinkPacket& lower, NextProtocol next,
                                     Slot& slot) {
    // A lower layer that names nothing is treated like one that names identifier 0.
    const uint16_t protocol = next.value_or(0);
    if (protocol == NetworkIp) return slot.Emplace<NetworkPacket_IP>(packet, protocol, lower);
    return kNetworkDecoders.Find(protocol)(packet, protocol, lower, slot);
}

std::string NetworkPacket::GetName(bool verbose) const {
    return LookupProtocolName(kNetworkNames, GetProtocol(), verbose, "NETWORK");
}

bool NetworkPacket::IsFromAdapter(const PacketAdapter&) const {
    return false;
}
bool NetworkPacket::IsToAdapter(const PacketAdapter&) const {
    return false;
}
const uint8_t* NetworkPacket::GetSourceAddress() const {
    return kSourceText;
}
const uint8_t* NetworkPacket::GetDestinationAddress() const {
    return kDestinationText;
}

// Splits the number with its highest byte first, which is network order: 0xC0A80001 becomes
// 192.168.0.1.
IpAddress Ipv4Addresses::Address(uint32_t address) {
    const uint8_t bytes[] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                             uint8_t(address)};
    return IpAddress(bytes, true);
}

// Classifies from the raw bytes, without building an IpAddress first.
int32_t Ipv4Addresses::Kind(uint32_t address) {
    const uint8_t bytes[] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                             uint8_t(address)};
    return IpAddress::ClassifyBytes(bytes);
}

// Inline into the factory, which makes it for nearly every frame.
[[gnu::always_inline]] inline
NetworkPacket_IP::NetworkPacket_IP(Packet& packet, uint16_t protocol, const GenericPacket& lower)
    : NetworkPacket(packet, protocol, lower) {
    ByteView header = Bytes();
    auto first = header.u8(0);
    // Without even the first byte, the smallest header length is assumed so that the layer still
    // has one.
    if (!first) {
        SetHeaderLength(kIpMinimumHeader);
        MarkCut();
        return;
    }
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, and 0x4F gives the
    // maximum of 60.
    int32_t headerLength = (*first & 0x0F) * 4;
    SetHeaderLength(headerLength);
    ipProtocol_ = header.u8(9).value_or(0);
    // Another version or a header under 20 bytes ends parsing here: no addresses and no total
    // length are set, and the layer is not marked cut, because the content rather than the capture
    // stopped it.
    if (*first >> 4 != 4 || headerLength < int32_t(kIpMinimumHeader)) return;
    // Asks only for bytes 12 to 19, before the whole header is checked, so a frame cut inside its
    // options keeps its addresses. With 0x46 and 20 captured bytes, both addresses are read
    // although the 24-byte header is then marked cut.
    if (header.has(12, 8)) addresses_ = {*header.be32(12), *header.be32(16), true};
    if (!header.has(0, headerLength)) {
        MarkCut();
        return;
    }
    // The check above proved at least 20 bytes present, so the reads here and below cannot come
    // back empty.
    uint16_t stated = *header.be16(2);
    SetTotalLength(ClampStated(stated, headerLength, header.size()));
    // Gets the length as stated, not the clamped one, together with the word that holds the flags
    // and fragment offset.
    hasNextLayer_ = CarriesTransport(stated, headerLength, *header.be16(6));
}

// The presence test comes first, so addresses that were never read are not compared with the
// adapter's own.
bool NetworkPacket_IP::IsFromAdapter(const PacketAdapter& adapter) const {
    return addresses_.present && adapter.IsOwnIpAddress(addresses_.source, true);
}
bool NetworkPacket_IP::IsToAdapter(const PacketAdapter& adapter) const {
    return addresses_.present && adapter.IsOwnIpAddress(addresses_.destination, true);
}

uint8_t NetworkPacket_IP::GetVersion() const {
    return Bytes().u8(0).value_or(0) >> 4;
}
uint8_t NetworkPacket_IP::GetHeaderWords() const {
    return Bytes().u8(0).value_or(0) & 0x0F;
}
uint8_t NetworkPacket_IP::GetTypeOfService() const {
    return Bytes().u8(1).value_or(0);
}
// The length as the header states it; the total length set by the constructor is the clamped one.
uint16_t NetworkPacket_IP::GetDatagramLength() const {
    return Bytes().be16(2).value_or(0);
}
uint16_t NetworkPacket_IP::GetIdentification() const {
    return Bytes().be16(4).value_or(0);
}
// The mask drops the three flag bits. The offset counts units of eight bytes: 0x20B9 gives 185,
// which is byte 1480 of the datagram.
uint16_t NetworkPacket_IP::GetFragmentOffset() const {
    return Bytes().be16(6).value_or(0) & 0x1FFF;
}
uint8_t NetworkPacket_IP::GetTimeToLive() const {
    return Bytes().u8(8).value_or(0);
}
uint16_t NetworkPacket_IP::GetChecksum() const {
    return Bytes().be16(10).value_or(0);
}
const LengthLimits& NetworkPacket_IP::Limits() const {
    return kIpLimits;
}

NetworkPacket_ARP::NetworkPacket_ARP(Packet& packet, uint16_t protocol, const GenericPacket& lower)
    : NetworkPacket(packet, protocol, lower) {
    ByteView header = Bytes();
    uint16_t hardware = header.be16(0).value_or(0);
    // Type 1 gets the full size with 6-byte hardware and 4-byte protocol addresses: 8 + 2 * 6 + 2
    // * 4 = 28. Types outside this list count only the eight fixed bytes.
    SetHeaderLength(hardware == 1 ? 28 : hardware == 16 || hardware == 19 || hardware == 21 ? 12 : 8);
    if (!header.has(0, 8)) {
        MarkCut();
        return;
    }
    bool ipv4 = GetProtocolType() == 0x0800 && GetProtocolLength() == 4;
    size_t hardwareLength = GetHardwareLength();
    // The addresses run sender hardware, sender protocol, target hardware, target protocol. The
    // target offset takes protocol addresses as four bytes long, so both offsets are used only
    // once ipv4 holds. With 6-byte hardware addresses they are 14 and 24, and the last address
    // ends at 16 + 2 * 6 = 28.
    senderOffset_ = 8 + hardwareLength;
    targetOffset_ = 12 + 2 * hardwareLength;
    if (ipv4 && header.has(0, 16 + 2 * hardwareLength)) {
        uint16_t operation = GetOperation();
        // A reverse request asks for the target's address, so it has none; a reverse reply
        // carries the assigned address in the target field.
        hasTarget_ = operation != 3;
        addresses_ = {*header.be32(senderOffset_), hasTarget_ ? *header.be32(targetOffset_) : 0, true};
    }
    // The second test catches what the header length misses: an unlisted hardware type counts 8
    // bytes, yet with 6-byte hardware addresses its IPv4 addresses need 28, so a capture of 20 is
    // cut.
    if (!header.has(0, GetHeaderLength()) || (ipv4 && !addresses_.present)) MarkCut();
}

bool NetworkPacket_ARP::IsFromAdapter(const PacketAdapter& adapter) const {
    return addresses_.present && adapter.IsOwnIpAddress(addresses_.source, true);
}
// Also needs hasTarget_, because a reverse request stores 0 as a placeholder destination.
bool NetworkPacket_ARP::IsToAdapter(const PacketAdapter& adapter) const {
    return addresses_.present && hasTarget_ && adapter.IsOwnIpAddress(addresses_.destination, true);
}

uint16_t NetworkPacket_ARP::GetHardwareType() const {
    return Bytes().be16(0).value_or(0);
}
uint16_t NetworkPacket_ARP::GetProtocolType() const {
    return Bytes().be16(2).value_or(0);
}
uint8_t NetworkPacket_ARP::GetHardwareLength() const {
    return Bytes().u8(4).value_or(0);
}
uint8_t NetworkPacket_ARP::GetProtocolLength() const {
    return Bytes().u8(5).value_or(0);
}
uint16_t NetworkPacket_ARP::GetOperation() const {
    return Bytes().be16(6).value_or(0);
}
const uint8_t* NetworkPacket_ARP::GetSenderHardwareAddress() const {
    return Bytes().bytes(8, GetHardwareLength());
}
const uint8_t* NetworkPacket_ARP::GetTargetHardwareAddress() const {
    size_t length = GetHardwareLength();
    // Skips the eight fixed bytes, the sender's hardware address and a 4-byte sender protocol
    // address; with 6-byte hardware addresses the target starts at 18.
    return Bytes().bytes(12 + length, length);
}
const LengthLimits& NetworkPacket_ARP::Limits() const {
    return kArpLimits;
}

NetworkPacket_IPX::NetworkPacket_IPX(Packet& packet, uint16_t protocol, const GenericPacket& lower)
    : NetworkPacket(packet, protocol, lower) {
    SetHeaderLength(kIpxHeader);
    ByteView header = Bytes();
    if (!header.has(0, kIpxHeader)) {
        MarkCut();
        return;
    }
    // The stated length includes the header, so a value below 30 is raised to 30 and one beyond
    // the capture is lowered to it.
    SetTotalLength(ClampStated(*header.be16(2), kIpxHeader, header.size()));
}

// A cut layer lacks part of its 30 bytes, so the address bytes are touched only when IsCut() is
// false.
IpxAddress NetworkPacket_IPX::GetSource() const {
    return IsCut() ? IpxAddress() : IpxAddress(GetSourceAddress(), true);
}
IpxAddress NetworkPacket_IPX::GetDestination() const {
    return IsCut() ? IpxAddress() : IpxAddress(GetDestinationAddress(), true);
}
std::string NetworkPacket_IPX::GetSourceText() const {
    return IsCut() ? IpxAddress::Invalid().GetText() : GetSource().GetText();
}
std::string NetworkPacket_IPX::GetDestinationText() const {
    return IsCut() ? IpxAddress::Invalid().GetText() : GetDestination().GetText();
}

uint16_t NetworkPacket_IPX::GetChecksum() const {
    return Bytes().be16(0).value_or(0);
}
uint16_t NetworkPacket_IPX::GetIpxLength() const {
    return Bytes().be16(2).value_or(0);
}
uint8_t NetworkPacket_IPX::GetTransportControl() const {
    return Bytes().u8(4).value_or(0);
}
uint8_t NetworkPacket_IPX::GetPacketType() const {
    return Bytes().u8(5).value_or(0);
}
// Each socket is the last two bytes of a 12-byte address: the destination fills bytes 6 to 17, the
// source bytes 18 to 29.
uint16_t NetworkPacket_IPX::GetDestinationSocket() const {
    return Bytes().be16(16).value_or(0);
}
uint16_t NetworkPacket_IPX::GetSourceSocket() const {
    return Bytes().be16(28).value_or(0);
}
const LengthLimits& NetworkPacket_IPX::Limits() const {
    return kIpxLimits;
}

NetworkPacket_NetBEUI::NetworkPacket_NetBEUI(Packet& packet, uint16_t protocol, const GenericPacket& lower)
    : NetworkPacket(packet, protocol, lower) {
    ByteView header = Bytes();
    if (!header.has(0, kNetBEUISessionHeader)) {
        SetHeaderLength(kNetBEUISessionHeader);
        MarkCut();
        return;
    }
    // The one little-endian length of the frame.
    uint16_t headerLength = *header.le16(0);
    uint8_t command = *header.u8(4);
    // The bound check keeps the command byte, which may reach 255, inside the 32-entry table: 10
    // gives the session class, 40 gives ClassUnknown.
    frameClass_ =
        command < kNetBIOSClasses.size() ? int32_t(kNetBIOSClasses[command]) : int32_t(ClassUnknown);
    SetHeaderLength(headerLength);
    // Both tests matter. A frame stating a 14-byte header has no names even if 44 bytes were
    // captured, since what follows is payload; a frame stating 44 has none unless all 44 were
    // captured.
    hasNames_ = headerLength >= kNetBEUINamesHeader && header.has(0, kNetBEUINamesHeader);
    if (!header.has(0, headerLength)) MarkCut();
}

// The destination name comes first in the frame, at 12, and the source name second, at 28. Null
// means the frame has no names or they were not captured whole.
const uint8_t* NetworkPacket_NetBEUI::GetSourceAddress() const {
    return hasNames_ ? Bytes().bytes(28, kNetBIOSNameLength) : nullptr;
}
const uint8_t* NetworkPacket_NetBEUI::GetDestinationAddress() const {
    return hasNames_ ? Bytes().bytes(12, kNetBIOSNameLength) : nullptr;
}
NbAddress NetworkPacket_NetBEUI::GetSource() const {
    return hasNames_ ? NbAddress(GetSourceAddress(), false) : NbAddress();
}
NbAddress NetworkPacket_NetBEUI::GetDestination() const {
    return hasNames_ ? NbAddress(GetDestinationAddress(), false) : NbAddress();
}
std::string NetworkPacket_NetBEUI::GetSourceText() const {
    return hasNames_ ? GetSource().GetText() : NbAddress::Invalid().GetText();
}
std::string NetworkPacket_NetBEUI::GetDestinationText() const {
    return hasNames_ ? GetDestination().GetText() : NbAddress::Invalid().GetText();
}

uint16_t NetworkPacket_NetBEUI::GetNetbeuiHeaderLength() const {
    return Bytes().le16(0).value_or(0);
}
uint8_t NetworkPacket_NetBEUI::GetCommand() const {
    return Bytes().u8(4).value_or(0);
}
uint8_t NetworkPacket_NetBEUI::GetData1() const {
    return Bytes().u8(5).value_or(0);
}
// Little-endian like the header length and both correlators, unlike the IP, ARP and IPX fields
// above.
uint16_t NetworkPacket_NetBEUI::GetData2() const {
    return Bytes().le16(6).value_or(0);
}
uint16_t NetworkPacket_NetBEUI::GetTransmitCorrelator() const {
    return Bytes().le16(8).value_or(0);
}
uint16_t NetworkPacket_NetBEUI::GetResponseCorrelator() const {
    return Bytes().le16(10).value_or(0);
}
const LengthLimits& NetworkPacket_NetBEUI::Limits() const {
    return kNetBEUILimits;
}

const LengthLimits& NetworkPacket_NetbeuiCtrl::Limits() const {
    return kNetbeuiCtrlLimits;
}

} // namespace vq
