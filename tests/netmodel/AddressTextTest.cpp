/*
 * Checks the text forms of MAC, IP, IPX and NetBIOS addresses: what the setters accept, what gets
 * printed, and what an object holds after a rejected text. Tables of inputs go through SetText,
 * and the return value and printed form are compared with the expected ones. In the IP tests a
 * fake resolver takes the place of real name look-ups, so calls can be counted and answers fixed;
 * it has to be installed before an address is parsed. The last test turns random bytes into text
 * and back to confirm that bytes and kind survive.
 */
#include "ReportCollector.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "netmodel/NbAddress.h"
#include "platform/net/FakeResolver.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace vq {
namespace {

// Null is one of the tested inputs, so the trace needs a printable label for it.
const char* Shown(const char* text) {
    return text != nullptr ? text : "(null)";
}

TEST(MacAddressText, ParsesTheAcceptedFormsAndRejectsMalformedText) {
    struct Case {
        const char* text;
        bool ok;
        const char* printed;
    };
    // Groups may hold a single digit when separators are present, so 0-0-0 fills three zero bytes
    // and a final f becomes 0f. Leading spaces and trailing words are ignored. Too few digits, or
    // a first character that is not hex, makes the parse fail.
    const Case cases[] = {
        {"0180c2000000", true, "01:80:c2:00:00:00"},
        {"01:80:c2:00:00:00", true, "01:80:c2:00:00:00"},
        {"01-80-C2-0-0-0", true, "01:80:c2:00:00:00"},
        {"01 80 c2 00 00 00", true, "01:80:c2:00:00:00"},
        {"  0a:0b:0c:0d:0e:0f trailing", true, "0a:0b:0c:0d:0e:0f"},
        {"0a:0b:0c:0d:0e:f", true, "0a:0b:0c:0d:0e:0f"},
        {"0180c2000000abcdef", true, "01:80:c2:00:00:00"}, // 13 or more digits: the first 12
        {"01:80:c2", false, "00:00:00:00:00:00"},
        {"0180c2", false, "00:00:00:00:00:00"},
        {"zz:80:c2:00:00:00", false, "00:00:00:00:00:00"},
        {"", false, "00:00:00:00:00:00"},
        {"   ", false, "00:00:00:00:00:00"},
        {nullptr, false, "00:00:00:00:00:00"},
    };
    const uint8_t start[6] = {1, 2, 3, 4, 5, 6};
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        // Starting from non-zero bytes shows that a failed parse clears the old address: the zeros
        // printed for rejected texts cannot be leftovers.
        MacAddress address(start, false);
        address.SetLookupState(NameEntry::LookupResolved);
        EXPECT_EQ(address.SetText(c.text, true), c.ok);
        EXPECT_EQ(address.GetText(), c.printed);
        EXPECT_EQ(address.GetLookupState(), NameEntry::LookupResolved); // parsing never touches it
    }
}

TEST(IpAddressText, ParsesExactlyFourFieldsAndNeverResolvesDottedText) {
    auto resolver = std::make_shared<net::FakeResolver>();
    net::ScopedResolver scoped(resolver);
    struct Case {
        const char* text;
        bool ok;
        const char* printed;
        int state;
    };
    const Case cases[] = {
        {"10.1.2.3", true, "10.1.2.3", 0},
        {"  10.1.2.3", true, "10.1.2.3", 0},
        {"10.1.2.3 and more words", true, "10.1.2.3", 0},
        {"255.255.255.255", true, "255.255.255.255", 0},
        {"localhost", true, "127.0.0.1", 0},
        {"", true, "127.0.0.1", 0},
        {nullptr, true, "127.0.0.1", 0},
        {"10.1.2.300", false, "0.0.0.0", -1},
        {"10.1", false, "0.0.0.0", -1},
        {"1.2.3.4.5", false, "0.0.0.0", -1},
        {"10..2.3", false, "0.0.0.0", -1},
        {"10.1.2.", false, "0.0.0.0", -1},
        {".10.1.2", false, "0.0.0.0", -1},
        {"99999999999999999999.1.1.1", false, "0.0.0.0", -1},
        {"0.0.0.0", false, "0.0.0.0", -1},
        {"   ", false, "0.0.0.0", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        IpAddress address;
        EXPECT_EQ(address.SetText(c.text, true), c.ok);
        EXPECT_EQ(address.GetText(), c.printed);
        EXPECT_EQ(address.GetLookupState(), c.state);
    }
    EXPECT_EQ(resolver->HostCalls(), 0);
}

TEST(IpAddressText, PrintsEveryFieldWithoutLeadingZeros) {
    // Zeros that belong to a number have to stay: 20, 200 and 100 keep theirs, and a zero field
    // prints as a single 0.
    const struct {
        std::array<uint8_t, 4> bytes;
        const char* printed;
    } cases[] = {
        {{0, 0, 0, 1}, "0.0.0.1"},
        {{10, 0, 0, 7}, "10.0.0.7"},
        {{1, 20, 200, 0}, "1.20.200.0"},
        {{100, 99, 9, 10}, "100.99.9.10"},
        {{255, 255, 255, 255}, "255.255.255.255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IpAddress(c.bytes.data(), true).GetText(), c.printed);
}

TEST(IpAddressText, ResolvesNamesThroughTheResolver) {
    auto resolver = std::make_shared<net::FakeResolver>();
    resolver->AddHost("gateway", {{{10, 0, 0, 1}}, {{10, 0, 0, 2}}}, {"gw", "router"});
    resolver->SetNameCode("flaky", 11002);
    net::ScopedResolver scoped(resolver);
    // The collector has to exist before the look-up, because resolving a name posts the report
    // that Take hands over.
    test::ReportCollector collector;

    // The name ends at the first space, so gateway is looked up and extra is dropped.
    IpAddress found("gateway extra", true);
    EXPECT_EQ(collector.Take(),
              (std::vector<test::Report>{{3, "blocking call to gethostbyname()\n", "IpAddress", "Set"}}));
    EXPECT_EQ(found.GetText(), "10.0.0.1");
    EXPECT_EQ(found.GetLookupState(), NameEntry::LookupResolved);
    EXPECT_EQ(found.GetKind(), IpAddress::Unicast);
    ASSERT_EQ(found.GetNameCount(), 3);
    EXPECT_EQ(found.GetNameAt(0), "gateway");
    EXPECT_EQ(found.GetNameAt(2), "router");

    // An unregistered name and one answered with a code must leave the same state: zero address,
    // no names, LookupInvalid. One report per pass also relies on Take emptying the collector.
    for (const char* name : {"nowhere", "flaky"}) {
        SCOPED_TRACE(name);
        IpAddress missing;
        EXPECT_FALSE(missing.SetText(name, true));
        EXPECT_EQ(missing.GetText(), "0.0.0.0");
        EXPECT_EQ(missing.GetLookupState(), NameEntry::LookupInvalid);
        EXPECT_EQ(missing.GetNameCount(), 0);
        EXPECT_EQ(collector.Take().size(), 1u); // the notice alone: an unknown name is no fault
    }
}

TEST(IpxAddressText, ParsesNetworkAndNodeOfExactLength) {
    struct Case {
        const char* text;
        bool ok;
        const char* printed;
    };
    // Digit counts decide the reading: 8 for the network and 12 for the node. Twelve digits alone
    // are a node on network zero, and twenty without a separator split into 8 and 12. Short parts
    // are not padded, so 2a fails although a MAC group may be short. Empty and null succeed as the
    // zero address, while the MAC setter rejects them.
    const Case cases[] = {
        {"?", true, "00000000,000000000000"},
        {"", true, "00000000,000000000000"},
        {nullptr, true, "00000000,000000000000"},
        {"0000002a,00a0c9123456", true, "0000002a,00a0c9123456"},
        {"  0000002A:00A0C9123456;", true, "0000002a,00a0c9123456"},
        {"00a0c9123456", true, "00000000,00a0c9123456"},
        {"0000002a00a0c9123456", true, "0000002a,00a0c9123456"},
        {"2a,00a0c9123456", false, "00000000,000000000000"},
        {"0000002a,00a0c912345", false, "00000000,000000000000"},
        {"0000002a,00a0c91234567", false, "00000000,000000000000"},
        {"0000002a,00a0c9-123456", false, "00000000,000000000000"},
        {"00a0c912345", false, "00000000,000000000000"},
        {"00a0c9-12345", false, "00000000,000000000000"},
        {"--", false, "00000000,000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        IpxAddress address;
        EXPECT_EQ(address.SetText(c.text, true), c.ok);
        EXPECT_EQ(address.GetText(), c.printed);
    }
}

TEST(NbAddressText, PadsToFifteenCharactersAndKeepsTheSuffix) {
    // Sixteen bytes make up a name: fifteen characters and a suffix byte. The suffix 0x20 prints
    // as a space, hence the extra blank in the expected text.
    uint8_t bytes[16];
    std::memset(bytes, 'A', sizeof bytes);
    bytes[15] = 0x20;
    NbAddress address(bytes, false);
    EXPECT_EQ(address.GetText(), std::string(15, 'A') + " ");

    EXPECT_TRUE(address.SetText("SERVER", false));
    // Six letters, nine padding spaces and the suffix 0x20 give sixteen characters.
    EXPECT_EQ(address.GetText(), "SERVER          ");
    EXPECT_EQ(address.GetName(0), "SERVER          ");
    EXPECT_EQ(address.GetAddressBytes()[15], 0x20);

    EXPECT_TRUE(address.SetText("", false));
    EXPECT_EQ(address.GetAddressBytes()[0], '?');

    // Fifteen characters is the limit because the sixteenth byte is the suffix. This text has
    // sixteen, so it is refused and the earlier content stays.
    EXPECT_FALSE(address.SetText("SIXTEEN-LETTERS!", false));
    EXPECT_EQ(address.GetAddressBytes()[0], '?'); // nothing written

    // A zero byte ends the printed text, so with one at index 3 just three letters show.
    bytes[15] = 0;
    bytes[3] = 0;
    EXPECT_EQ(NbAddress(bytes, false).GetText(), "AAA");
}

TEST(AddressText, PrintedFormsParseBackToTheSameBytesAndKind) {
    // The fixed seed repeats the same inputs on every run, so a failing round can be reproduced.
    std::mt19937 random(12345);
    auto fill = [&](uint8_t* bytes, int count) {
        for (int i = 0; i < count; ++i)
            bytes[i] = static_cast<uint8_t>(random());
    };
    for (int round = 0; round < 2000; ++round) {
        uint8_t bytes[16];
        fill(bytes, 16);
        // Bytes 4 to 9 hold the IPX node, after four network bytes; random data would hardly ever
        // fill them with 0xFF.
        if (round % 7 == 0) std::memset(bytes + 4, 0xFF, 6); // IPX broadcast nodes and MAC broadcasts
        // Byte 3 is the last IP octet, and 255 there makes the broadcast kind turn up regularly.
        if (round % 11 == 0) bytes[3] = 255;

        MacAddress mac(bytes, true);
        MacAddress macBack(mac.GetText().c_str(), true);
        EXPECT_EQ(macBack, mac);
        EXPECT_EQ(macBack.GetKind(), mac.GetKind());

        IpAddress ip(bytes, true);
        IpAddress ipBack(ip.GetText().c_str(), true);
        EXPECT_TRUE(ipBack.IsEqual(ip)) << ip.GetText();
        EXPECT_EQ(ipBack.GetKind(), ip.GetKind());

        IpxAddress ipx(bytes, true);
        IpxAddress ipxBack(ipx.GetText().c_str(), true);
        EXPECT_EQ(ipxBack, ipx) << ipx.GetText();
        EXPECT_EQ(ipxBack.GetKind(), ipx.GetKind());

        // Characters run from ! (33) to ~ (33 + 93 = 126), so no space or zero can shorten the
        // name or be confused with padding.
        for (int i = 0; i < 15; ++i)
            bytes[i] = static_cast<uint8_t>('!' + random() % 94);
        NbAddress nb(bytes, false);
        // Built from the same bytes so that it carries the same random suffix; SetText replaces
        // the fifteen characters and must leave byte 15 alone.
        NbAddress nbBack(bytes, false);
        // The length is explicit because byte 15 is the suffix, not a terminator.
        std::string name(reinterpret_cast<const char*>(bytes), 15);
        EXPECT_TRUE(nbBack.SetText(name.c_str(), false));
        EXPECT_EQ(nbBack, nb);
    }
}

} // namespace
} // namespace vq
