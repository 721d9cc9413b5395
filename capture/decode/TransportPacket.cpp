/*
 * Builds the transport layer over a network layer, reads its header fields and says which session
 * protocol follows. The network layer's next protocol selects the class, with TCP and UDP tested
 * first and the rest found in a table. Constructors check how much of the header was captured, set
 * the lengths and mark the layer cut when bytes are missing; the field readers go back to the
 * frame and give 0 for what is absent. Separately, a process-wide record of learned ports helps
 * decide which port of a TCP or UDP pair belongs to the server.
 */
#include "capture/decode/TransportPacket.h"

#include "capture/Packet.h"
#include "capture/decode/DecoderTable.h"
#include "capture/decode/NetworkPacket.h"
#include "capture/decode/ProtocolNames.h"

#include <algorithm>
#include <bitset>

namespace vq {

namespace {

// Identifiers up to 255 are IP protocol numbers. The network layers shift theirs above that: ARP
// adds 256 to the operation, IPX adds 272 to the packet type and NetBEUI adds 336 to the frame
// class. So an ARP reply (2) is 258, IPX type 5 is 277 (SPX) and a NetBEUI session frame (4) is
// 340.
constexpr ProtocolNameRow kTransportNames[] = {
    {1, 1, "Internet Control Message Protocol", "ICMP"},
    {2, 2, "Internet Group Management Protocol", "IGMP"},
    {3, 3, "Gateway-to-Gateway Protocol", "GGP"},
    {6, 6, "Transmission Control Protocol", "TCP"},
    {8, 8, "Exterior Gateway Protocol", "EGP"},
    {17, 17, "User Datagram Protocol", "UDP"},
    {338, 338, "User Datagram Protocol", "UDP"},
    {41, 41, "IP version 6", "IPv6"},
    {43, 43, "IP version 6 ROUTE", "IPv6ROUTE"},
    {44, 44, "IP version 6 FRAG", "IPv6FRAG"},
    {51, 51, "IP version 6 AUTH", "IPv6AUTH"},
    {83, 83, "VINES", "VINES"},
    {255, 255, "unknown", "???"},
    {257, 257, "request", "req"},
    {258, 258, "reply", "rep"},
    {259, 259, "reverse request", "revreq"},
    {260, 260, "reverse reply", "revrep"},
    {261, 261, "Dynamic Reverse request", "drreq"},
    {262, 262, "Dynamic Reverse reply", "drrep"},
    {263, 263, "Dynamic Reverse error", "drerr"},
    {264, 264, "Inverse request", "invreq"},
    {265, 265, "Inverse reply", "invrep"},
    {266, 266, "negative acknowledgement", "nak"},
    {272, 272, "unknown", "unk"},
    {336, 336, "unknown", "unk"},
    {273, 273, "routing information", "rtinfo"},
    {274, 274, "echo", "echo"},
    {275, 275, "error", "err"},
    {276, 276, "Packet Exchange Protocol", "PEP"},
    {277, 277, "Sequenced Packet eXchange", "SPX"},
    {288, 288, "experimental", "exp"},
    {289, 289, "Netware Core Protocol", "NCP"},
    {292, 292, "NetBIOS", "NB"},
    {337, 337, "Name Management Protocol", "NMP"},
    {339, 339, "Diagnostic and Monitoring Protocol", "DMP"},
    {340, 340, "Session Management Protocol", "SMP"},
};

using TransportFactory = TransportPacket& (*)(Packet&, uint16_t, const NetworkPacket&, TransportPacket::Slot&);

// The lower layer is passed as a NetworkPacket, not a GenericPacket, because the NetBIOS layers
// keep a reference to it.
template <typename T>
TransportPacket& Make(Packet& packet, uint16_t protocol, const NetworkPacket& lower, TransportPacket::Slot& slot) {
    return slot.Emplace<T>(packet, protocol, lower);
}

// ARP operations and other identifiers without a row get the unknown class, yet they can still
// have a name: 258 reads "reply".
constexpr DecoderTable<TransportFactory, 9>
    kTransportDecoders({{
                           {TransportIcmp, Make<TransportPacket_ICMP>},
                           {TransportTcp, Make<TransportPacket_TCP>},
                           {TransportUdp, Make<TransportPacket_UDP>},
                           {TransportSpx, Make<TransportPacket_SPX>},
                           {TransportNetBIOS, Make<TransportPacket_NetBIOS>},
                           {TransportNetBIOSNameManagement, Make<TransportPacket_NetBIOS_NMP>},
                           {TransportNetBIOSDatagram, Make<TransportPacket_NetBIOS_UDP>},
                           {TransportNetBIOSDiagnostic, Make<TransportPacket_NetBIOS_DMP>},
                           {TransportNetBIOSSession, Make<TransportPacket_NetBIOS_SMP>},
                       }},
                       Make<TransportPacket_Unknown>);

constexpr LengthLimits kTcpLimits{20, 24, 0, 0, 20, 65535, 0, 65515, 0, 65515};
constexpr LengthLimits kUdpLimits{8, 8, 0, 0, 8, 65535, 0, 65527, 0, 65527};
constexpr LengthLimits kIcmpLimits{8, 8, 0, 0, 12, 65535, 4, 65527, 4, 65527};
constexpr LengthLimits kSpxLimits{12, 12, 0, 0, 12, 546, 0, 534, 0, 534};

constexpr int32_t kTcpMinimumHeader = TransportPacket_TCP::kMinimumHeader;
constexpr int32_t kUdpHeader = TransportPacket_UDP::kHeaderLength;
constexpr int32_t kIcmpHeader = 8;
constexpr int32_t kSpxHeader = 12;

// One bit for each possible port, so a 16-bit port is always a valid index. The servers set holds
// only ports that are not well known, and for well-known ports the clients set records the
// exceptions.
struct LearnedPorts {
    std::bitset<65536> servers;
    std::bitset<65536> clients;
};

// The sets are created empty on first use and shared by the whole process, so what one packet
// teaches affects the answers for later ones until ResetLearnedPorts.
LearnedPorts& Learned() {
    static LearnedPorts ports;
    return ports;
}

} // namespace

// TCP and UDP carry nearly every IP frame: their layers are made without the indirect call, as the
// table would make them.
static_assert(kTransportDecoders.Find(TransportTcp) == &Make<TransportPacket_TCP>);
static_assert(kTransportDecoders.Find(TransportUdp) == &Make<TransportPacket_UDP>);

TransportPacket& TransportPacket::Create(Packet& packet, const NetworkPacket& lower, Slot& slot) {
    return Create(packet, lower, lower.GetNextLayer(), slot);
}

// A missing next protocol becomes TransportNone and then takes the same path as any identifier.
TransportPacket& TransportPacket::Create(Packet& packet, const NetworkPacket& lower, NextProtocol next,
                                         Slot& slot) {
    const uint16_t protocol = next.value_or(TransportNone);
    if (protocol == TransportTcp) return slot.Emplace<TransportPacket_TCP>(packet, protocol, lower);
    if (protocol == TransportUdp) return slot.Emplace<TransportPacket_UDP>(packet, protocol, lower);
    return kTransportDecoders.Find(protocol)(packet, protocol, lower, slot);
}

std::string TransportPacket::GetName(bool verbose) const {
    return LookupProtocolName(kTransportNames, GetProtocol(), verbose, "TRANSPORT");
}

TransportPacket_Unknown::TransportPacket_Unknown(Packet& packet, uint16_t protocol,
                                                 const NetworkPacket& lower)
    : TransportPacket(packet, protocol, lower) {}

TransportPacket_ICMP::TransportPacket_ICMP(Packet& packet, uint16_t protocol, const NetworkPacket& lower)
    : TransportPacket(packet, protocol, lower) {
    // The header length is set even when the header is cut, so it gives the nominal 8 bytes and
    // not the captured count.
    SetHeaderLength(kIcmpHeader);
    if (!Bytes().has(0, kIcmpHeader)) MarkCut();
}

// Like the readers below, this gives 0 for a missing byte, which can't be told from a real 0 such
// as an echo reply's type.
uint8_t TransportPacket_ICMP::GetType() const {
    return Bytes().u8(0).value_or(0);
}
uint8_t TransportPacket_ICMP::GetCode() const {
    return Bytes().u8(1).value_or(0);
}
uint16_t TransportPacket_ICMP::GetChecksum() const {
    return Bytes().be16(2).value_or(0);
}
// The same four bytes are also read as two halves and as a single first byte, because their
// meaning depends on the type: a redirect holds a gateway address, an echo holds an identifier and
// a sequence number, and a parameter problem holds a pointer.
uint32_t TransportPacket_ICMP::GetWord() const {
    return Bytes().be32(4).value_or(0);
}
uint16_t TransportPacket_ICMP::GetWordHigh() const {
    return Bytes().be16(4).value_or(0);
}
uint16_t TransportPacket_ICMP::GetWordLow() const {
    return Bytes().be16(6).value_or(0);
}
uint8_t TransportPacket_ICMP::GetPointer() const {
    return Bytes().u8(4).value_or(0);
}
const LengthLimits& TransportPacket_ICMP::Limits() const {
    return kIcmpLimits;
}

// Inline into the factory, as the TCP and UDP layers below, which it makes for nearly every frame.
[[gnu::always_inline]] inline
TransportPacket_TCPUDP::TransportPacket_TCPUDP(Packet& packet, uint16_t protocol, const NetworkPacket& lower)
    : TransportPacket(packet, protocol, lower) {
    // Four bytes are enough for both ports, so they are known even when the rest of a TCP or UDP
    // header was cut. The check also makes the two dereferences below valid.
    const ByteView header = Bytes();
    if (!header.has(0, 4)) return;
    sourcePort_ = *header.be16(0);
    destinationPort_ = *header.be16(2);
    hasPorts_ = true;
}

bool TransportPacket_TCPUDP::IsWellKnownPort(uint16_t port) {
    return port < 1023 || port == 1433 || port == 1755 || port == 7070 || port == 7071;
}
bool TransportPacket_TCPUDP::IsLearnedServerPort(uint16_t port) {
    return Learned().servers.test(port);
}
bool TransportPacket_TCPUDP::IsLearnedClientPort(uint16_t port) {
    return Learned().clients.test(port);
}

// A well-known port counts as a server until it is learned as a client; any other port counts only
// once it is learned as a server. With nothing learned, 80 gives true and 5000 gives false.
bool TransportPacket_TCPUDP::IsServerPort(uint16_t port) {
    return IsWellKnownPort(port) ? !IsLearnedClientPort(port) : IsLearnedServerPort(port);
}

// For a well-known port it is enough to remove the client exception, since the number itself
// already makes it a server.
void TransportPacket_TCPUDP::MarkServerPort(uint16_t port) {
    if (IsWellKnownPort(port))
        Learned().clients.reset(port);
    else
        Learned().servers.set(port);
}

// A port learned as a server first loses that mark; only a further call puts it in the clients
// set. For 5000 the first call is what changes the answer of IsServerPort, which ignores the
// clients set for such ports.
void TransportPacket_TCPUDP::MarkClientPort(uint16_t port) {
    if (IsLearnedServerPort(port))
        Learned().servers.reset(port);
    else
        Learned().clients.set(port);
}

void TransportPacket_TCPUDP::ResetLearnedPorts() {
    Learned().servers.reset();
    Learned().clients.reset();
}

// The capture is checked twice: first for the fixed 20 bytes, which hold the data offset, then for
// the full length that this offset states, options included. After either failure the layer is cut
// and hasNextLayer_ keeps its initial value.
[[gnu::always_inline]] inline
TransportPacket_TCP::TransportPacket_TCP(Packet& packet, uint16_t protocol, const NetworkPacket& lower)
    : TransportPacket_TCPUDP(packet, protocol, lower) {
    ByteView header = Bytes();
    if (!header.has(0, kTcpMinimumHeader)) {
        SetHeaderLength(kTcpMinimumHeader);
        MarkCut();
        return;
    }
    // The upper four bits count 32-bit words: 0x50 gives 5 words or 20 bytes, 0x80 gives 32 bytes,
    // and the largest value gives 60.
    int32_t headerLength = (*header.u8(12) >> 4) * 4;
    SetHeaderLength(headerLength);
    if (!header.has(0, headerLength)) {
        MarkCut();
        return;
    }
    hasNextLayer_ = CarriesSession(headerLength, *header.u8(13));
}
uint64_t TransportPacket_TCP::GetSequence() const {
    return Bytes().be32(4).value_or(0);
}
uint16_t TransportPacket_TCP::GetChecksum() const {
    return Bytes().be16(16).value_or(0);
}
uint32_t TransportPacket_TCP::GetAcknowledgement() const {
    return Bytes().be32(8).value_or(0);
}
uint8_t TransportPacket_TCP::GetDataOffset() const {
    return Bytes().u8(12).value_or(0) >> 4;
}
// The mask keeps the six flags from FIN to URG and drops the two congestion bits above them, so
// 0xC2 reads as a plain SYN, 0x02.
uint8_t TransportPacket_TCP::GetFlags() const {
    return Bytes().u8(13).value_or(0) & 0x3F;
}
uint16_t TransportPacket_TCP::GetWindow() const {
    return Bytes().be16(14).value_or(0);
}
uint16_t TransportPacket_TCP::GetUrgentPointer() const {
    return Bytes().be16(18).value_or(0);
}
const LengthLimits& TransportPacket_TCP::Limits() const {
    return kTcpLimits;
}

// Unlike TCP, UDP states its own length, which replaces the total length taken from below once the
// 8-byte header is known to be captured.
[[gnu::always_inline]] inline
TransportPacket_UDP::TransportPacket_UDP(Packet& packet, uint16_t protocol, const NetworkPacket& lower)
    : TransportPacket_TCPUDP(packet, protocol, lower) {
    SetHeaderLength(kUdpHeader);
    ByteView header = Bytes();
    if (!header.has(0, kUdpHeader)) {
        MarkCut();
        return;
    }
    uint16_t stated = GetUdpLength();
    // Judged on the length as stated, before the clamp below can raise or lower it.
    valid_ = CarriesSession(stated);
    int32_t room = std::min<int64_t>(GetTotalLength(), int64_t(header.size()));
    // The stated length may neither fall below the header nor exceed the bytes at hand. With room
    // for 60, a stated 100 becomes 60, 30 stays 30 and 0 becomes 8. The inner max keeps the upper
    // bound from dropping below the lower one, which std::clamp requires.
    SetTotalLength(std::clamp<int32_t>(stated, kUdpHeader, std::max(room, kUdpHeader)));
}

uint16_t TransportPacket_UDP::GetChecksum() const {
    return Bytes().be16(6).value_or(0);
}
uint16_t TransportPacket_UDP::GetUdpLength() const {
    return Bytes().be16(4).value_or(0);
}
const LengthLimits& TransportPacket_UDP::Limits() const {
    return kUdpLimits;
}

TransportPacket_SPX::TransportPacket_SPX(Packet& packet, uint16_t protocol, const NetworkPacket& lower)
    : TransportPacket(packet, protocol, lower) {
    SetHeaderLength(kSpxHeader);
    if (!Bytes().has(0, kSpxHeader)) MarkCut();
}

// SPX numbers are 16 bits wide and are only widened here to fit the common interface, so they wrap
// after 65535.
uint64_t TransportPacket_SPX::GetSequence() const {
    return Bytes().be16(6).value_or(0);
}
uint8_t TransportPacket_SPX::GetConnectionControl() const {
    return Bytes().u8(0).value_or(0);
}
uint8_t TransportPacket_SPX::GetDatastreamType() const {
    return Bytes().u8(1).value_or(0);
}
uint16_t TransportPacket_SPX::GetSourceConnection() const {
    return Bytes().be16(2).value_or(0);
}
uint16_t TransportPacket_SPX::GetDestinationConnection() const {
    return Bytes().be16(4).value_or(0);
}
uint16_t TransportPacket_SPX::GetAcknowledgeNumber() const {
    return Bytes().be16(8).value_or(0);
}
uint16_t TransportPacket_SPX::GetAllocationNumber() const {
    return Bytes().be16(10).value_or(0);
}
const LengthLimits& TransportPacket_SPX::Limits() const {
    return kSpxLimits;
}

// Only a reference to the network layer is kept, so that layer must outlive this one. No header
// length is set and no cut is marked here.
TransportPacket_NetBIOS::TransportPacket_NetBIOS(Packet& packet, uint16_t protocol,
                                                 const NetworkPacket& lower)
    : TransportPacket(packet, protocol, lower), network_(lower) {}

// NetBEUI frames give 0xE100 plus the command, so command 0x0A becomes 0xE10A. The protocol test
// has to come before the cast, which is valid only for a NetBEUI network layer.
uint16_t TransportPacket_NetBIOS::GetNextProtocol() const {
    if (GetProtocol() == TransportNetBIOS) return 0xE1FF;
    // IPX packet types 64 to 68 land on the same identifiers; they carry no NetBEUI command. The
    // network decoders make the NetBEUI class for exactly its protocol.
    if (network_.GetProtocol() != NetworkNetBEUI) return 0xE100;
    return uint16_t(0xE100 + static_cast<const NetworkPacket_NetBEUI&>(network_).GetCommand());
}

} // namespace vq
