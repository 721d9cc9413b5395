/*
 * Checks how the transport layer reads TCP and UDP headers, which identifier it passes to the
 * session layer, and how ports are judged to be server ports. The first tests decode built frames,
 * some of them patched at fixed offsets: 14 bytes of Ethernet plus 20 of IP put the transport
 * header at 34. The port tests call static functions that share a record of learned ports, so the
 * fixture resets it around each test.
 */
#include "Decoded.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

const char* kDst = "00:11:22:33:44:66";
const char* kSrc = "00:11:22:33:44:55";

// The data is zero bytes, and the IP length counts them along with the 20-byte TCP header.
Bytes TcpFrame(uint16_t sourcePort, uint16_t destinationPort, uint8_t flags, size_t dataLength = 0) {
    return Concat({Ethernet(kDst, kSrc, 0x0800), Ipv4(6, "10.0.0.1", "10.0.0.2", uint16_t(20 + dataLength)),
                   Tcp(sourcePort, destinationPort, flags), Bytes(dataLength)});
}

Bytes UdpFrame(uint16_t sourcePort, uint16_t destinationPort, Bytes payload) {
    return Concat({Ethernet(kDst, kSrc, 0x0800),
                   Ipv4(17, "10.0.0.1", "10.0.0.2", uint16_t(8 + payload.size())),
                   Udp(sourcePort, destinationPort, uint16_t(payload.size())), payload});
}

// Learned ports are static and outlive a packet, so a mark left by one test would change
// IsServerPort in the next. Clearing before the test removes earlier marks, clearing afterwards
// protects tests that do not use this fixture.
class TransportPacketTest : public ::testing::Test {
protected:
    void SetUp() override { TransportPacket_TCPUDP::ResetLearnedPorts(); }
    void TearDown() override { TransportPacket_TCPUDP::ResetLearnedPorts(); }
};

TEST_F(TransportPacketTest, SessionIdentifierFromTransport) {
    struct Case {
        const char* name;
        Bytes frame;
        uint16_t session;
    };
    // A TCP segment with SYN, FIN or RST gives session 0 even when it carries data, as the SYN row
    // does with 12 bytes. Otherwise the destination port is the identifier, which is why UDP from
    // 53 to 1025 gives 1025 and not 53.
    const Case cases[] = {
        {"TCP SYN", TcpFrame(1025, 53, 0x02, 12), 0},
        {"TCP FIN", TcpFrame(1025, 80, 0x11), 0},
        {"TCP RST", TcpFrame(1025, 80, 0x04), 0},
        {"TCP data to 53", TcpFrame(1025, 53, 0x18, 14), 53},
        {"UDP from 53 to 1025", UdpFrame(53, 1025, Dns(0x8180)), 1025},
        {"ICMP echo",
         Concat(
             {Ethernet(kDst, kSrc, 0x0800), Ipv4(1, "10.0.0.1", "10.0.0.2", 8), Hex("0800 0000 0001 0001")}),
         0xE008},
        // IPX packet type 65 reaches a NetBIOS transport class, but IPX has no NetBEUI command:
        // the transport control byte (5) must not be read as one.
        {"NetBIOS class over IPX",
         Concat({Ethernet(kDst, kSrc, 0x8137),
                 Hex("ffff 001e 05 41  00000002 0a0b0c0d0e0f 0452  00000001 010203040506 4000")}),
         0xE100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded packet(c.frame);
        EXPECT_EQ(packet->GetSession()->GetProtocol(), c.session);
    }
}

TEST_F(TransportPacketTest, MalformedHeadersGiveNoNextLayer) {
    struct Case {
        const char* name;
        Bytes frame;
        bool ports;
        bool isShort;
    };
    Bytes offsetFour = TcpFrame(1025, 80, 0x18, 8);
    // The high half of TCP byte 12 is the header length in 4-byte words. Four words are 16 bytes,
    // less than the 20 a TCP header needs, so the field is invalid although nothing is cut.
    offsetFour[14 + 20 + 12] = 0x40;
    Bytes optionsCut = TcpFrame(1025, 80, 0x18);
    // Six words promise 24 bytes but 20 were captured. Here the field is valid and the capture too
    // small, so the packet is short.
    optionsCut[14 + 20 + 12] = 0x60;
    Bytes udpShortLength = UdpFrame(1025, 53, Dns(0));
    // The UDP length includes its own 8-byte header, so 7 is impossible.
    udpShortLength[14 + 20 + 5] = 7;
    Bytes tcpPortsOnly = TcpFrame(1025, 80, 0x18);
    // Four bytes hold exactly the two ports, which remain readable although the rest of the header
    // is gone.
    tcpPortsOnly.resize(14 + 20 + 4);
    Bytes udpPortsCut = UdpFrame(1025, 53, {});
    // Three bytes include the whole source port but half of the destination. The ports are
    // available together or not at all, so the source reads 0.
    udpPortsCut.resize(14 + 20 + 3);
    const Case cases[] = {
        {"TCP data offset 4", offsetFour, true, false},     {"TCP options cut", optionsCut, true, true},
        {"UDP length 7", udpShortLength, true, false},      {"TCP cut after ports", tcpPortsOnly, true, true},
        {"UDP cut inside ports", udpPortsCut, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded packet(c.frame);
        auto& transport = dynamic_cast<const TransportPacket_TCPUDP&>(*packet->GetTransport());
        EXPECT_FALSE(transport.HasNextLayer());
        EXPECT_EQ(packet->GetSession()->GetProtocol(), 0);
        EXPECT_EQ(transport.HasPorts(), c.ports);
        EXPECT_EQ(transport.GetSourcePort(), c.ports ? 1025 : 0);
        EXPECT_EQ(packet->IsShort(), c.isShort);
    }
}

TEST_F(TransportPacketTest, UdpLengthIsClampedToTheDatagram) {
    // UDP length 20: 8 for the header and 12 for the DNS header. Setting the high byte to 0x10
    // makes it 4116, which has to be cut back to the 20 bytes the IP datagram holds, leaving the
    // session its 12.
    Bytes frame = UdpFrame(1025, 53, Dns(0));
    frame[14 + 20 + 4] = 0x10; // 4096
    Decoded packet(frame);
    EXPECT_EQ(packet->GetTransport()->GetTotalLength(), 20);
    EXPECT_EQ(packet->GetSession()->GetProtocol(), 53);
    EXPECT_EQ(packet->GetSession()->GetTotalLength(), 12);
}

TEST_F(TransportPacketTest, WellKnownPorts) {
    struct Case {
        uint16_t port;
        bool wellKnown;
    };
    // The rows sit on the edges: 1022 is the last low port that counts and 1023 no longer does,
    // while 7071 counts and 7072 does not.
    const Case cases[] = {{0, true},    {80, true},   {1022, true}, {1023, false}, {1024, false},
                          {1433, true}, {1755, true}, {7070, true}, {7071, true},  {7072, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(TransportPacket_TCPUDP::IsWellKnownPort(c.port), c.wellKnown);
        // With nothing learned, the server decision equals the fixed one; a leftover mark would
        // break this.
        EXPECT_EQ(TransportPacket_TCPUDP::IsServerPort(c.port), c.wellKnown);
    }
}

// A mark against an earlier opposite one cancels it and records nothing new. After the client mark
// on 80, the server mark removes it, and 80 is a server again because it is well known, not
// because it was learned.
TEST_F(TransportPacketTest, LearnedPortsCorrectTheServerDecision) {
    TransportPacket_TCPUDP::MarkClientPort(80);
    EXPECT_FALSE(TransportPacket_TCPUDP::IsServerPort(80));
    EXPECT_TRUE(TransportPacket_TCPUDP::IsLearnedClientPort(80));
    TransportPacket_TCPUDP::MarkServerPort(80);
    EXPECT_TRUE(TransportPacket_TCPUDP::IsServerPort(80));
    EXPECT_FALSE(TransportPacket_TCPUDP::IsLearnedServerPort(80));

    TransportPacket_TCPUDP::MarkServerPort(8080);
    EXPECT_TRUE(TransportPacket_TCPUDP::IsServerPort(8080));
    // Port 8080 is not well known, so cancelling its server mark is enough to make it no server.
    // It takes the second client mark to record it as a client.
    TransportPacket_TCPUDP::MarkClientPort(8080);
    EXPECT_FALSE(TransportPacket_TCPUDP::IsServerPort(8080));
    EXPECT_FALSE(TransportPacket_TCPUDP::IsLearnedClientPort(8080));
    TransportPacket_TCPUDP::MarkClientPort(8080);
    EXPECT_TRUE(TransportPacket_TCPUDP::IsLearnedClientPort(8080));
}

TEST_F(TransportPacketTest, HeaderFields) {
    // Flags 0x12 are SYN (0x02) and ACK (0x10); FIN (0x01) is clear.
    Decoded packet(TcpFrame(1025, 80, 0x12));
    auto& tcp = dynamic_cast<const TransportPacket_TCP&>(*packet->GetTransport());
    EXPECT_EQ(tcp.GetSourcePort(), 1025);
    EXPECT_EQ(tcp.GetDestinationPort(), 80);
    EXPECT_EQ(tcp.GetSequence(), 0x01020304u);
    // Counted in 4-byte words, so 5 stands for the plain 20-byte header.
    EXPECT_EQ(tcp.GetDataOffset(), 5);
    EXPECT_TRUE(tcp.IsSyn());
    EXPECT_TRUE(tcp.IsAck());
    EXPECT_FALSE(tcp.IsFin());
    EXPECT_EQ(tcp.GetWindow(), 8192);
    EXPECT_EQ(tcp.GetName(true), "Transmission Control Protocol");
}

TEST_F(TransportPacketTest, Names) {
    struct Case {
        uint8_t ipProtocol;
        const char* verbose;
        const char* brief;
    };
    // Identifier 255, which other tests see when there is no next layer, has a name of its own,
    // while 99 has none and shows its number.
    const Case cases[] = {
        {1, "Internet Control Message Protocol", "ICMP"},
        {2, "Internet Group Management Protocol", "IGMP"},
        {17, "User Datagram Protocol", "UDP"},
        {83, "VINES", "VINES"},
        {255, "unknown", "???"},
        {99, "TRANSPORT(99)", "99"},
    };
    for (const auto& c : cases) {
        // Without the cast the one-byte value would be printed as a character.
        SCOPED_TRACE(int(c.ipProtocol));
        // The 20 payload bytes are zero for each protocol, so the name has to come from the IP
        // protocol number alone.
        Decoded packet(Concat(
            {Ethernet(kDst, kSrc, 0x0800), Ipv4(c.ipProtocol, "10.0.0.1", "10.0.0.2", 20), Bytes(20)}));
        EXPECT_EQ(packet->GetTransport()->GetName(true), c.verbose);
        EXPECT_EQ(packet->GetTransport()->GetName(false), c.brief);
    }
}

} // namespace
} // namespace vq::test
