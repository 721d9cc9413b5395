/*
 * Decodes hand-built Ethernet frames and checks the network layer together with the identifier it
 * passes on to the transport layer. The tests go through IPv4, ARP and reverse ARP, IPX and
 * NetBEUI, with sound, malformed and cut headers. Most keep their cases in a table, and each frame
 * is decoded afresh, so the cases do not depend on each other. Transport identifier 255 is what
 * the tests expect where IP or ARP has no usable next layer.
 */
#include "Decoded.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

const char* kDst = "00:11:22:33:44:66";
const char* kSrc = "00:11:22:33:44:55";

// The Ethernet header takes 14 bytes, so the IP header starts at offset 14 and, when it is 20
// bytes long, the payload at 34.
Bytes IpFrame(Bytes ip, Bytes payload) {
    return Concat({Ethernet(kDst, kSrc, 0x0800), ip, payload});
}

TEST(NetworkPacketTest, IpHeaderLengthAndFragments) {
    struct Case {
        const char* name;
        // The high half is the IP version, the low half the header length in 4-byte words: 0x46
        // means 24 bytes and puts TCP at 14 + 24 = 38.
        uint8_t versionAndLength;
        // The top three bits are flags and the low 13 the fragment offset in units of 8 bytes.
        // 0x2000 and 0x4000 thus have offset 0 and still carry the TCP header, while 0x00B9 is
        // unit 185, byte 1480, where no TCP header can be expected.
        uint16_t flagsAndOffset;
        uint16_t transport;
        size_t transportOffset;
        uint64_t sequence;
    };
    const Case cases[] = {
        {"options", 0x46, 0, 6, 38, 0x01020304},
        {"first fragment", 0x45, 0x2000, 6, 34, 0x01020304},
        {"later fragment", 0x45, 0x00B9, 255, 34, 7},
        {"don't fragment", 0x45, 0x4000, 6, 34, 0x01020304},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded packet(IpFrame(Ipv4(6, "10.0.0.1", "10.0.0.2", 20, c.flagsAndOffset, c.versionAndLength),
                               Tcp(1025, 80, 0x18)));
        // The later fragment states protocol 6 like the others, yet has to give 255, or its data
        // would be read as TCP ports.
        EXPECT_EQ(packet->GetTransport()->GetProtocol(), c.transport);
        EXPECT_EQ(packet->GetTransport()->GetHeaderOffset(), c.transportOffset);
        EXPECT_EQ(packet->GetTransport()->GetSequence(), c.sequence);
        EXPECT_EQ(packet->GetNetwork()->GetSequence(), c.flagsAndOffset & 0x1FFFu);
        EXPECT_EQ(packet->GetNetwork()->GetSourceText(), "10.0.0.1");
    }
}

TEST(NetworkPacketTest, MalformedIpHeadersGiveNoNextLayer) {
    struct Case {
        const char* name;
        Bytes ip;
        bool addresses;
        // True where the capture ends too early for the header, false where the header's own
        // fields are unusable.
        bool isShort;
    };
    Bytes lengthBelowHeader = Ipv4(17, "10.0.0.1", "10.0.0.2", 0);
    // The low byte of the total length: 12 is less than the 20-byte header it should include.
    lengthBelowHeader[3] = 12;
    // Fifteen words promise a 60-byte header. Cutting at 24 keeps the addresses, which end at byte
    // 20, but loses most of the options.
    Bytes cutOptions = Ipv4(17, "10.0.0.1", "10.0.0.2", 0, 0, 0x4F);
    cutOptions.resize(24);
    Bytes addressesCut = Ipv4(17, "10.0.0.1", "10.0.0.2", 8);
    // Drops the last byte of the destination. The source is still complete, but the addresses
    // count as a pair, so both are unavailable and the source reads 0.0.0.0.
    addressesCut.resize(19);
    const Case cases[] = {
        {"version 6", Ipv4(17, "10.0.0.1", "10.0.0.2", 8, 0, 0x65), false, false},
        {"header words 4", Ipv4(17, "10.0.0.1", "10.0.0.2", 8, 0, 0x44), false, false},
        {"total length below header", lengthBelowHeader, true, false},
        {"options cut, addresses captured", cutOptions, true, true},
        {"addresses cut", addressesCut, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded packet(Concat({Ethernet(kDst, kSrc, 0x0800), c.ip}));
        // Casting to a reference throws if the layer has another class, so this also checks that a
        // malformed header still yields a NetworkPacket_IP.
        const auto& ip = dynamic_cast<const NetworkPacket_IP&>(*packet->GetNetwork());
        EXPECT_FALSE(ip.HasNextLayer());
        EXPECT_EQ(packet->GetTransport()->GetProtocol(), 255);
        EXPECT_EQ(ip.HasAddresses(), c.addresses);
        EXPECT_EQ(ip.GetSourceText(), c.addresses ? "10.0.0.1" : "0.0.0.0");
        EXPECT_EQ(packet->IsShort(), c.isShort);
    }
}

// The fields the packet asks of every frame are read once when the layers are made: cut anywhere,
// each reads as the captured bytes say, and 0 where they end before it.
TEST(NetworkPacketTest, FieldsReadOnceAnswerAsTheCapturedBytesAtEveryLength) {
    // 14 bytes of Ethernet, 20 of IP and 20 of TCP make 54. The loop includes both 0 and the full
    // length.
    const Bytes whole = IpFrame(Ipv4(6, "10.0.0.1", "10.0.0.2", 20), Tcp(1025, 80, 0x10));
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        Decoded packet(Bytes(whole.begin(), whole.begin() + length));
        const auto& ethernet = dynamic_cast<const DataLinkPacket_Ethernet&>(*packet->GetDataLink());
        EXPECT_EQ(ethernet.GetLengthType(), length >= 14 ? 0x0800 : 0);
        EXPECT_EQ(ethernet.GetNextProtocol(), length >= 14 ? 0x0800 : 0);
        // Below 14 bytes the EtherType is incomplete and the next protocol 0, so there is no IP
        // layer to cast to.
        if (length < 14) continue;
        const auto& ip = dynamic_cast<const NetworkPacket_IP&>(*packet->GetNetwork());
        // The protocol is byte 9 of the IP header, offset 23 in the frame, and is available from
        // 24 bytes on, well before the header is complete at 34.
        EXPECT_EQ(ip.GetIpProtocol(), length >= 24 ? 6 : 0);
        EXPECT_EQ(ip.HasNextLayer(), length >= 34);
        if (length < 34) continue;
        const auto& tcp = dynamic_cast<const TransportPacket_TCP&>(*packet->GetTransport());
        // The ports are read as one block of four bytes. At 36 or 37 bytes the source port is
        // fully captured but still reads 0.
        EXPECT_EQ(tcp.GetSourcePort(), length >= 38 ? 1025 : 0);
        EXPECT_EQ(tcp.GetDestinationPort(), length >= 38 ? 80 : 0);
        // The complete TCP header is enough for a next layer here, although the segment carries no
        // data.
        EXPECT_EQ(tcp.HasNextLayer(), length == whole.size());
    }
}

TEST(NetworkPacketTest, StatedLengthIsClampedToTheCapture) {
    // The header claims 20 + 1000 bytes, but 28 were captured: 20 for IP and 8 for UDP. Each layer
    // has to cut its length to that, which leaves UDP no payload.
    Bytes ip = Ipv4(17, "10.0.0.1", "10.0.0.2", 1000);
    Decoded packet(IpFrame(ip, Udp(1, 2, 1000)));
    EXPECT_EQ(packet->GetNetwork()->GetTotalLength(), 28);
    EXPECT_EQ(packet->GetTransport()->GetTotalLength(), 8);
    EXPECT_EQ(packet->GetTransport()->GetPayloadLength(), 0);
    EXPECT_EQ(packet->GetTransport()->GetProtocol(), 17);
}

TEST(NetworkPacketTest, ArpAndRarpAddresses) {
    struct Case {
        uint16_t etherType;
        uint16_t operation;
        uint16_t hardwareType;
        const char* source;
        const char* target;
        // Varies with the hardware type, not with the addresses: types 16 and 6 give 12 and 8 but
        // the same address texts as type 1.
        int32_t headerLength;
    };
    // A reverse request does not know the target's address; a reverse reply carries it.
    const Case cases[] = {
        {0x0806, 1, 1, "10.0.0.1", "10.0.0.2", 28},  {0x0806, 2, 1, "10.0.0.2", "10.0.0.1", 28},
        {0x8035, 3, 1, "10.0.0.9", "0.0.0.0", 28},   {0x8035, 4, 1, "10.0.0.1", "10.0.0.42", 28},
        {0x0806, 1, 16, "10.0.0.1", "10.0.0.2", 12}, {0x0806, 1, 6, "10.0.0.1", "10.0.0.2", 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // The 18 zero bytes fill the 28-byte ARP message up to 46, the smallest Ethernet payload.
        Decoded packet(Concat({Ethernet("ff:ff:ff:ff:ff:ff", kSrc, c.etherType),
                               Arp(c.operation, c.source, c.target, c.hardwareType), Bytes(18)}));
        const NetworkPacket& arp = *packet->GetNetwork();
        EXPECT_EQ(arp.GetProtocol(), c.etherType);
        EXPECT_EQ(arp.GetSourceText(), c.source);
        EXPECT_EQ(arp.GetDestinationText(), c.target);
        EXPECT_EQ(arp.GetHeaderLength(), c.headerLength);
        // The operation is the next protocol, moved up by 256 to stay clear of the one-byte IP
        // protocol numbers: a reverse request, 3, becomes 259.
        EXPECT_EQ(packet->GetTransport()->GetProtocol(), 256 + c.operation);
    }
}

TEST(NetworkPacketTest, ArpAddressesNeedIpv4AndTheWholeAddressBlock) {
    Bytes arp = Arp(1, "10.0.0.1", "10.0.0.2");
    Bytes otherProtocol = arp;
    // Bytes 2 and 3 name the protocol of the addresses. 0x86DD is IPv6, so the four-byte fields
    // must not be shown as IPv4, but nothing is cut and the packet is not short.
    otherProtocol[2] = 0x86, otherProtocol[3] = 0xDD;
    Decoded ipv6(Concat({Ethernet(kDst, kSrc, 0x0806), otherProtocol}));
    EXPECT_EQ(ipv6->GetNetwork()->GetSourceText(), "0.0.0.0");
    EXPECT_FALSE(ipv6->IsShort());

    // One byte less than the 28 needed. It belongs to the target address, yet the source is
    // withheld as well and the operation is not passed on.
    arp.resize(27);
    Decoded cut(Concat({Ethernet(kDst, kSrc, 0x0806), arp}));
    EXPECT_EQ(cut->GetNetwork()->GetSourceText(), "0.0.0.0");
    EXPECT_EQ(cut->GetNetwork()->GetDestinationAddress(), nullptr);
    EXPECT_EQ(cut->GetTransport()->GetProtocol(), 255);
    EXPECT_TRUE(cut->IsShort());
}

TEST(NetworkPacketTest, IpxAddressesAndPacketType) {
    // The Ethernet field holds 100, too small for an EtherType and so a length; the leading ffff
    // then marks IPX directly after it. Byte 5 is the packet type, 5, which gives transport 277.
    // Each address is a 4-byte network and a 6-byte node; the socket after them is left out of the
    // text.
    Bytes ipx = Hex("ffff 0030 00 05"
                    "00000001 ffffffffffff 0452"
                    "0000002a 00a0c9123456 4003");
    Decoded packet(Concat({Ethernet(kDst, kSrc, 100), ipx, Bytes(12)}));
    const NetworkPacket& network = *packet->GetNetwork();
    EXPECT_EQ(network.GetProtocol(), 0x8137);
    EXPECT_EQ(network.GetSourceText(), "0000002a,00a0c9123456");
    EXPECT_EQ(network.GetDestinationText(), "00000001,ffffffffffff");
    EXPECT_EQ(packet->GetTransport()->GetProtocol(), 277);
    EXPECT_EQ(packet->GetTransport()->GetName(false), "SPX");
}

TEST(NetworkPacketTest, NetBEUIFrameClassesAndNames) {
    // A 12-byte header, then the destination name and the source name of 16 bytes each: 44 in
    // total, the 2c00 at the front read with its low byte first.
    Bytes nameQuery = Concat({Hex("2c00 ffef 0a 00 0000 0000 0000"), Bytes(16, 'D'), Bytes(16, 'S')});
    // Zeroes the last byte of the destination name, so its text has 15 letters while the source
    // keeps 16.
    nameQuery[12 + 15] = 0;
    // A 14-byte header without names. The command is byte 4, and the two bytes at the end take the
    // place of the names.
    Bytes dataOnlyLast = Hex("0e00 ffef 16 00 0000 0000 0000 0102");
    struct Case {
        const char* name;
        Bytes netbeui;
        uint16_t transport;
        // 0xE100 plus the command: 0x0A gives 0xE10A and 0x16 gives 0xE116. The unknown 0x40 gives
        // 0xE1FF, and its transport is 336 instead of 340.
        uint16_t session;
        const char* source;
        const char* destination;
    };
    const Case cases[] = {
        {"NAME_QUERY", nameQuery, 340, 0xE10A, "SSSSSSSSSSSSSSSS", "DDDDDDDDDDDDDDD"},
        {"DATA_ONLY_LAST", dataOnlyLast, 340, 0xE116, "000000000000000", "000000000000000"},
        {"unknown command", Hex("0e00 ffef 40 00 0000 0000 0000 0102"), 336, 0xE1FF, "000000000000000",
         "000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The LLC bytes f0 f0 select NetBIOS and 03 marks an unnumbered information frame, which
        // carries a NetBEUI header.
        Decoded packet(Concat({Ethernet("03:00:00:00:00:01", kSrc, 100), Hex("f0 f0 03"), c.netbeui}));
        const NetworkPacket& network = *packet->GetNetwork();
        EXPECT_EQ(network.GetProtocol(), 0xFF18);
        EXPECT_EQ(network.GetSourceText(), c.source);
        EXPECT_EQ(network.GetDestinationText(), c.destination);
        EXPECT_EQ(packet->GetTransport()->GetProtocol(), c.transport);
        EXPECT_EQ(packet->GetSession()->GetProtocol(), c.session);
        EXPECT_FALSE(packet->IsShort());
    }
}

TEST(NetworkPacketTest, NetBEUINamesNeedTheirBytesCaptured) {
    Bytes header = Concat({Hex("2c00 ffef 0a 00 0000 0000 0000"), Bytes(32, 'N')});
    // One byte short of the 44 stated, so the source name is incomplete. The payload offset has to
    // stop at the end of the capture instead of running past it.
    header.resize(43);
    Decoded packet(Concat({Ethernet(kDst, kSrc, 100), Hex("f0 f0 03"), header}));
    EXPECT_EQ(packet->GetNetwork()->GetSourceAddress(), nullptr);
    EXPECT_EQ(packet->GetNetwork()->GetPayloadOffset(), packet->GetLength());
    EXPECT_TRUE(packet->IsShort());
}

TEST(NetworkPacketTest, NetbeuiControlHasNoAddresses) {
    // The same LLC addresses but another control byte, so what follows is not read as a NetBEUI
    // header: the identifier is 0xFF19 instead of 0xFF18.
    Decoded packet(Concat({Ethernet(kDst, kSrc, 100), Hex("f0 f0 7f"), Bytes(43)}));
    const NetworkPacket& network = *packet->GetNetwork();
    EXPECT_EQ(network.GetProtocol(), 0xFF19);
    EXPECT_EQ(network.GetSourceAddress(), nullptr);
    EXPECT_EQ(network.GetSourceDisplay(), "n/a");
    EXPECT_EQ(network.GetDestinationName(), "n/a");
    EXPECT_FALSE(network.IsOpaque());
}

// A type without a name shows its number in decimal, 0x1234 as 4660, and the long form puts the
// layer's name around it.
TEST(NetworkPacketTest, Names) {
    struct Case {
        uint16_t etherType;
        const char* verbose;
        const char* brief;
    };
    const Case cases[] = {
        {0x6002, "DEC", "DEC"},
        {0x6004, "DEC LAT", "LAT"},
        {0x1234, "NETWORK(4660)", "4660"},
        {0x0BAE, "Banyan VINES", "VINES"},
        {0x8138, "Novell IPX", "IPX"},
        {0x8035, "Reverse ARP", "RARP"},
        {0x86DD, "IP version 6", "IPv6"},
        {0x9000, "internal loopback", "loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.etherType);
        Decoded packet(Concat({Ethernet(kDst, kSrc, c.etherType), Bytes(46)}));
        EXPECT_EQ(packet->GetNetwork()->GetName(true), c.verbose);
        EXPECT_EQ(packet->GetNetwork()->GetName(false), c.brief);
    }
    Decoded unknown(Concat({Ethernet(kDst, kSrc, 0x1234), Bytes(46)}));
    EXPECT_EQ(unknown->GetNetwork()->GetSourceText(), "src?");
    EXPECT_EQ(unknown->GetNetwork()->GetDestinationText(), "src?");
}

} // namespace
} // namespace vq::test
