/*
 * Decodes DNS, plain TCP and UDP, and ICMP frames and checks the session layer with the
 * presentation identifier derived from it. Two helpers wrap data in Ethernet, IPv4 and TCP or UDP
 * headers with matching lengths, and single tests then cut or patch the bytes. One test also
 * compares the identifiers a packet reports before its session layer is requested with those of
 * the layer itself, so the order of its calls matters.
 */
#include "Decoded.h"

#include <gtest/gtest.h>

namespace vq::test {
namespace {

const char* kDst = "00:11:22:33:44:66";
const char* kSrc = "00:11:22:33:44:55";

// Flags 0x18 are PSH and ACK. SYN, FIN or RST would make the session identifier 0 whatever the
// port.
Bytes TcpFrame(uint16_t destinationPort, Bytes data) {
    return Concat({Ethernet(kDst, kSrc, 0x0800), Ipv4(6, "10.0.0.1", "10.0.0.2", uint16_t(20 + data.size())),
                   Tcp(1025, destinationPort, 0x18), data});
}

Bytes UdpFrame(uint16_t destinationPort, Bytes payload) {
    return Concat({Ethernet(kDst, kSrc, 0x0800),
                   Ipv4(17, "10.0.0.1", "10.0.0.2", uint16_t(8 + payload.size())),
                   Udp(1025, destinationPort, uint16_t(payload.size())), payload});
}

// The operation code is bits 11 to 14 of the DNS flags, and the presentation identifier is 0x100
// plus that code: 0x2800 holds 5 and gives 0x105. The response bit does not count, so 0x8580 gives
// 0x100 like a query.
TEST(SessionPacketTest, DnsOperationCodeGivesThePresentationIdentifier) {
    struct Case {
        const char* name;
        Bytes frame;
        uint16_t presentation;
        bool isShort;
    };
    Bytes cutHeader = UdpFrame(53, Dns(0x2800));
    // Leaves 11 of the 12 header bytes. The flags are still captured, but an incomplete header
    // gives no presentation identifier.
    cutHeader.resize(cutHeader.size() - 1);
    Bytes udpLengthEight = UdpFrame(53, Dns(0x0100));
    // The low byte of the UDP length, at 14 + 20 + 5. Eight covers the UDP header alone, so the
    // DNS bytes behind it lie outside the datagram; they were captured, hence not short.
    udpLengthEight[14 + 20 + 5] = 8;
    // Over TCP, DNS puts a two-byte length before the message. The parser has to skip it, or 001c
    // would be taken for the identification and the flags read two bytes early.
    const Case cases[] = {
        {"standard query", UdpFrame(53, Dns(0x0100)), 0x100, false},
        {"authoritative answer", UdpFrame(53, Dns(0x8580)), 0x100, false},
        {"inverse query", UdpFrame(53, Dns(0x0800)), 0x101, false},
        {"update", UdpFrame(53, Dns(0x2800)), 0x105, false},
        {"over TCP after the length prefix", TcpFrame(53, Concat({Hex("001c"), Dns(0x1000)})), 0x102, false},
        {"header cut", cutHeader, 0, true},
        {"TCP segment without data", TcpFrame(53, {}), 0, false},
        {"UDP length leaves no room for a header", udpLengthEight, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the cut row the stated frame length is one more than the captured bytes, which is
        // the byte removed above; for the others the two are equal.
        Decoded packet(c.frame, 0, uint32_t(c.frame.size() + c.isShort));
        EXPECT_EQ(packet->GetSession()->GetProtocol(), 53);
        EXPECT_EQ(packet->GetPresentation()->GetProtocol(), c.presentation);
        EXPECT_EQ(packet->IsShort(), c.isShort);
    }
    Decoded query(UdpFrame(53, Dns(0x0100)));
    // No name is listed for 256, so the number itself is shown.
    EXPECT_EQ(query->GetPresentation()->GetName(true), "PRESENTATION(256)");
    EXPECT_EQ(query->GetPresentation()->GetName(false), "256");
    auto& dns = dynamic_cast<const SessionPacket_DNS&>(*query->GetSession());
    EXPECT_EQ(dns.GetIdentification(), 0xBEEF);
    EXPECT_TRUE(dns.IsRecursionDesired());
    EXPECT_FALSE(dns.IsResponse());
    EXPECT_EQ(dns.GetQuestionCount(), 1);
}

// The session layer is made only when asked for, unless it parses its header: the ids a frame
// was counted with and the layers made later must agree.
TEST(SessionPacketTest, LayersMadeWhenAskedMatchTheCountedIds) {
    const struct {
        const char* name;
        Bytes frame;
        // The destination port for TCP data and UDP, 0 for a SYN, and 0xE000 plus the message type
        // for ICMP: echo is type 8, hence 0xE008.
        uint16_t session;
    } cases[] = {
        {"TCP data to 80", TcpFrame(80, Bytes(4)), 80},
        {"TCP SYN to 80",
         Concat({Ethernet(kDst, kSrc, 0x0800), Ipv4(6, "10.0.0.1", "10.0.0.2", 20), Tcp(1025, 80, 0x02)}), 0},
        {"UDP DNS", UdpFrame(53, Dns(0x0800)), 53},
        {"UDP 1", UdpFrame(1, Bytes(4)), 1},
        {"ICMP echo",
         Concat(
             {Ethernet(kDst, kSrc, 0x0800), Ipv4(1, "10.0.0.1", "10.0.0.2", 8), Hex("0800 0000 0001 0001")}),
         0xE008},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded packet(c.frame);
        // Both identifiers must be taken before GetSession is called. Read afterwards, they could
        // come from the finished layer, and the comparison would prove nothing.
        const uint16_t countedSession = packet->GetProtocolId(FrameView::Session);
        const uint16_t countedPresentation = packet->GetProtocolId(FrameView::Presentation);
        EXPECT_EQ(countedSession, c.session);
        // ASSERT ends the test here, because the lines below dereference the pointer.
        ASSERT_NE(packet->GetSession(), nullptr);
        // Both ways of asking have to return the same object, not a second copy of the layer.
        EXPECT_EQ(packet->GetLayer(LayerSession), packet->GetSession());
        EXPECT_EQ(packet->GetSession()->GetProtocol(), countedSession);
        EXPECT_EQ(packet->GetSession()->GetParentProtocol(), packet->GetTransport()->GetProtocol());
        EXPECT_EQ(packet->GetSession()->GetHeaderOffset(), packet->GetTransport()->GetPayloadOffset());
        EXPECT_EQ(packet->GetPresentation()->GetProtocol(), countedPresentation);
        EXPECT_EQ(packet->GetProtocolId(FrameView::Application), 0);
    }
}

// The same port can mean different services: 514 is RCMD over TCP and SYSLOG over UDP, so the name
// needs the transport as well as the number. ICMP sessions are named by message type, and ports
// without a name show their number.
TEST(SessionPacketTest, Names) {
    struct Case {
        const char* name;
        Bytes frame;
        const char* verbose;
        const char* brief;
    };
    const Case cases[] = {
        {"TCP 514", TcpFrame(514, Bytes(4)), "Remote Command (Unix)", "RCMD"},
        {"UDP 514", UdpFrame(514, Bytes(4)), "System Log (Unix)", "SYSLOG"},
        {"TCP 512", TcpFrame(512, Bytes(4)), "Remote Execution (Unix)", "REXEC"},
        {"UDP 513", UdpFrame(513, Bytes(4)), "Who Is On (Unix)", "WHO"},
        {"TCP 8080", TcpFrame(8080, Bytes(4)), "SESSION(8080)", "8080"},
        {"UDP 525", UdpFrame(525, Bytes(4)), "Time Daemon", "TIMED"},
        {"TCP 80", TcpFrame(80, Bytes(4)), "Hypertext Transfer Protocol", "HTTP"},
        {"UDP 1", UdpFrame(1, Bytes(4)), "SESSION(1)", "1"},
        {"ICMP echo",
         Concat(
             {Ethernet(kDst, kSrc, 0x0800), Ipv4(1, "10.0.0.1", "10.0.0.2", 8), Hex("0800 0000 0001 0001")}),
         "Echo", "echo"},
        {"ICMP unreachable",
         Concat(
             {Ethernet(kDst, kSrc, 0x0800), Ipv4(1, "10.0.0.1", "10.0.0.2", 8), Hex("0303 0000 0000 0000")}),
         "Destination Unreachable", "unreach"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded packet(c.frame);
        EXPECT_EQ(packet->GetSession()->GetName(true), c.verbose);
        EXPECT_EQ(packet->GetSession()->GetName(false), c.brief);
    }
}

} // namespace
} // namespace vq::test
