/*
 * Tests the model's objects one by one, without an Environment: host addresses, the interface
 * table, tuples and the map of reference sessions. Hosts and tuples are built from shared
 * addresses and checked for comparison, copying and their printed forms. For the interface table
 * the point is which object answers for a number after changes. For the session map, Compute finds
 * or stores ids for a frame's two endpoints, Tie assigns the newly stored entries to a tuple, and
 * Untie drops them with it, so the order of these calls matters.
 */
#include "ModelFixtures.h"
#include "netmodel/HostAddress.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/InterfaceTable.h"
#include "netmodel/ReferenceSessionMap.h"
#include "netmodel/Tuple.h"
#include "platform/core/Format.h"

#include <gtest/gtest.h>

#include <functional>

namespace vq {
namespace {

using namespace test;

// The tests declare it ahead of the hosts and tuples that refer to its addresses, so that it is
// destroyed after them.
struct Addresses {
    MacAddress mac{"00:a0:c9:12:34:56", true};
    MacAddress otherMac{"00:a0:c9:00:00:01", true};
    IpAddress ip{"10.0.0.7", true};
    IpAddress network{"10.0.0.0", true};
    IpAddress otherIp{"10.0.0.8", true};

    // Owned here, as a table owns them, so that the hosts share rather than adopt them.
    Addresses() {
        for (SafeObject* address :
             std::initializer_list<SafeObject*>{&mac, &otherMac, &ip, &network, &otherIp})
            address->SetOwner(this);
    }
};

TEST(HostAddressTest, EqualityLooksOnlyAtSharedFamilies) {
    Addresses a;
    HostAddress empty, otherEmpty;
    HostAddress macOnly(a.mac, HostAddress::AUTH, false);
    HostAddress full(a.mac, HostAddress::AUTH, false);
    full.SetIp(a.ip, HostAddress::AUTH);
    HostAddress ipOnly(a.ip, HostAddress::AUTH, false);
    HostAddress networkOnly(a.network, HostAddress::AUTH, false);
    HostAddress otherIpOnly(a.otherIp, HostAddress::AUTH, false);
    HostAddress otherMacOnly(a.otherMac, HostAddress::AUTH, false);
    struct Case {
        const char* name;
        const HostAddress& left;
        const HostAddress& right;
        int expected;
    };
    const Case cases[] = {
        {"empty with empty", empty, otherEmpty, 0},
        {"empty with a MAC", empty, macOnly, -1},
        {"a MAC with empty", macOnly, empty, 1},
        {"MAC only with MAC and IP", macOnly, full, 0},
        {"IP only with MAC and IP", ipOnly, full, 0},
        {"no family in common", ipOnly, macOnly, 1},
        {"network address as wildcard", networkOnly, full, 0},
        {"different IP", otherIpOnly, full, -1},
        {"different MAC", otherMacOnly, macOnly, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left.Compare(c.right), c.expected);
    }
}

TEST(HostAddressTest, CopiesFollowTheirMode) {
    Addresses a;
    HostAddress host(a.mac, HostAddress::AUTH, false);
    host.SetIp(a.ip, HostAddress::PROV);
    // A shallow copy refers to the same address objects, a deep copy makes its own, and a null
    // copy takes the states without any address. That is why the last one has an empty valid
    // vector and still reports PROV for its IP.
    HostAddress shallow(host, ShallowCopy), deep(host, DeepCopy), states(host, NullCopy);
    EXPECT_EQ(&shallow.GetIp(), &a.ip);
    EXPECT_NE(&deep.GetIp(), &a.ip);
    EXPECT_EQ(deep.GetIp().GetText(), "10.0.0.7");
    EXPECT_EQ(states.GetValidVector(), 0);
    EXPECT_EQ(states.GetIpState(), HostAddress::PROV);
    EXPECT_EQ(host.GetText(false), "MAC=00:a0:c9:12:34:56 (AUTH), IP=10.0.0.7 (PROV)");
    // A number that is no state gets a placeholder text.
    EXPECT_STREQ(HostAddress::StateName(7), "state?");
}

TEST(HostAddressTest, MemberDumpShowsAddressTextsAndStatesByName) {
    Addresses a;
    HostAddress host(a.mac, HostAddress::INITSRC, false);
    // Changing the state moves the old one into the previous state, so the dump shows AUTH now and
    // INITSRC before. The IP had no earlier state and shows UNKNOWN.
    host.SetMacState(HostAddress::AUTH);
    host.SetIp(a.ip, HostAddress::PROV);
    // The valid vector is 3 because the MAC contributes 1 and the IP 2; the host has no IPX
    // address.
    EXPECT_EQ(host.DescribeMembers(0, 0, false),
              "\n[class HostAddress members]\nm_ValidVector=<3>\nm_MAC=<00:a0:c9:12:34:56>\nm_IP=<10.0.0.7>\n"
              "m_IPX=<00000000,000000000000>\nm_MacState=<AUTH>\nm_IpState=<PROV>\nm_IpxState=<UNKNOWN>\n"
              "m_PreviousMacState=<INITSRC>\nm_PreviousIpState=<UNKNOWN>\nm_PreviousIpxState=<UNKNOWN>");
    // Header and row are checked as a pair because their widths must agree: "valid " and "3" with
    // its padding both take six characters.
    EXPECT_EQ(host.DescribeColumns(12, false),
              "valid MAC               IP              IPX                   "
              "MACst     IPst      IPXst     MACprev   IPprev    IPXprev");
    EXPECT_EQ(host.DescribeMembers(1 | 12, 0, false),
              "3     00:a0:c9:12:34:56 10.0.0.7        00000000,000000000000 "
              "AUTH      PROV      UNKNOWN   INITSRC   UNKNOWN   UNKNOWN");
    // The address line names the host itself, as the table and pool dumps do, not the part of it
    // that describes it.
    const std::string address =
        Format("[addr $%lx]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&host)));
    // The 5 covers the line break and the four spaces of indentation before the address.
    EXPECT_EQ(host.DescribeBody(48 | 1 | 4, 1).substr(0, 5 + address.size()), "\n    " + address);
}

TEST(InterfaceTest, TableFindsAppendsAndReplaces) {
    InterfaceTable table;
    for (int16_t i = 0; i < 3; ++i)
        table.SetAt(new InterfaceInfo(i));
    InterfaceInfo* second = table.GetAt(1);
    EXPECT_EQ(table.FindOrAdd(1), second);
    EXPECT_EQ(table.GetCount(), 3);
    // No interface has number 9, so one is made and appended: the count goes from 3 to 4, and the
    // next call finds that same object.
    InterfaceInfo* added = table.FindOrAdd(9);
    EXPECT_EQ(table.GetCount(), 4);
    EXPECT_EQ(table.FindOrAdd(9), added);

    InterfaceTable two;
    two.SetAt(new InterfaceInfo(0));
    two.SetAt(new InterfaceInfo(1));
    auto* seventh = new InterfaceInfo(7);
    // Number 7 is beyond the end of a table of two, so the interface goes into the next free slot,
    // 2, and no gap is left.
    two.SetAt(seventh);
    EXPECT_EQ(two.IndexOf(seventh), 2);
    // The object already in its slot stays alive.
    InterfaceInfo* first = two.GetAt(0);
    two.SetAt(first);
    EXPECT_EQ(two.GetAt(0)->GetText(), "ifnum=0 ifname=NULL ifhost=LOCAL");
    // The object removed must be the very one in the table. This one belongs to the other table,
    // and having the same number 1 as an interface here does not count.
    EXPECT_FALSE(two.Remove(second));
    EXPECT_TRUE(two.Remove(seventh));
    EXPECT_EQ(two.Dump(), "InterfaceTable (size 2)\n\nitem\tifnum\tifhost\t\tifname\n"
                          "0\tifnum=0 ifname=NULL ifhost=LOCAL\n1\tifnum=1 ifname=NULL ifhost=LOCAL\n\n");
}

// The table keeps the slot of its last answer; a removal or a replacement must not let that slot
// answer when an earlier one now holds the number, or when the slot holds another interface.
TEST(InterfaceTest, TableAnswersTheFirstInterfaceWithTheNumberAfterEveryChange) {
    InterfaceTable table;
    table.Add(new InterfaceInfo(0));
    auto* middle = new InterfaceInfo(5);
    table.Add(middle);
    auto* firstSeven = new InterfaceInfo(7);
    // Add does not look for the number, so two interfaces can share one; the earlier slot is the
    // one that must answer.
    auto* secondSeven = new InterfaceInfo(7);
    table.Add(firstSeven);
    table.Add(secondSeven);
    // Makes the table remember slot 2. After the removal below, the first 7 is in slot 1 and the
    // second in slot 2, so trusting the remembered slot would return the wrong one.
    EXPECT_EQ(table.FindOrAdd(7), firstSeven);
    // The second 7 slides into the kept slot.
    ASSERT_TRUE(table.Remove(middle));
    EXPECT_EQ(table.FindOrAdd(7), firstSeven);

    // Replaced in place: the kept slot now holds a new interface of the same number.
    EXPECT_EQ(table.FindOrAdd(0), table.GetAt(0));
    auto* newZero = new InterfaceInfo(0);
    table.SetAt(newZero);
    EXPECT_EQ(table.FindOrAdd(0), newZero);

    // The remembered slot now lies past the end of the table, so the search has to notice that and
    // make a new interface.
    table.Clear();
    InterfaceInfo* made = table.FindOrAdd(7);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(made->GetNumber(), 7);
    EXPECT_EQ(table.FindOrAdd(7), made);
}

TEST(TupleTest, TextsShowWhatTheTupleCarries) {
    Addresses a;
    HostAddress source(a.mac, HostAddress::AUTH, false);
    source.SetOwner(&a);
    // The braces zero the fields that are not set below, and fields left at 0 do not show up in
    // the text or in the valid keys.
    Tuple::Fields fields{};
    fields[FieldInterface] = 1;
    fields[FieldDataLink] = 1;
    fields[FieldTransport] = 17;
    fields[FieldReferenceSession] = 53;
    // HostAddress::Invalid() stands for a missing side: the text has no dst part and the valid
    // keys lack KEY_Destination.
    Tuple full(&source, &HostAddress::Invalid(), fields, 1);
    // The value 0 of a selection prints as a wildcard, "*", but for a reference session it prints
    // as "?".
    Tuple session(uint16_t(0), KEY_SessionProtocol);
    Tuple reference(uint16_t(0), KEY_ReferenceSession);
    auto wildcard = Tuple::MakeWildcard(KEY_Interface);
    Tuple onHost(source, KEY_Destination, DeepCopy);
    struct Case {
        const Tuple& tuple;
        const char* text;
    };
    const Case cases[] = {
        {full, "key=KEY_NONE src=MAC=00:a0:c9:12:34:56 (AUTH) if=1 data=1 tran=17 ref_sess=53"},
        {session, "key=KEY_SessionProtocol sess=*"},
        {reference, "key=KEY_ReferenceSession ref_sess=?"},
        {*wildcard, "key=KEY_Interface if=*"},
        {onHost, "key=KEY_Destination dst=MAC=00:a0:c9:12:34:56 (AUTH)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.tuple.GetText(false), c.text);
    // Keys are single bits that can be combined, so 3 is not the name of one key and gets the
    // placeholder.
    EXPECT_STREQ(Tuple::KeyName(3), "KEY_???");
    EXPECT_EQ(full.GetValidKeys(), KEY_Source | KEY_Interface | KEY_DataLinkProtocol | KEY_TransportProtocol |
                                       KEY_ReferenceSession);
}

TEST(TupleTest, MemberDumpNestsTheHostsAndPrintsTheFieldsAsNumbers) {
    Addresses a;
    HostAddress source(a.mac, HostAddress::AUTH, false);
    source.SetOwner(&a);
    Tuple::Fields fields{};
    fields[FieldInterface] = 1;
    fields[FieldTransport] = 17;
    fields[FieldReferenceSession] = 53;
    const Tuple full(&source, &HostAddress::Invalid(), fields, 1);
    // After the key come the eleven values of each host, with the missing destination written out
    // as an invalid host, not skipped. The eight fields follow from interface to reference
    // session, which puts 17 fourth and 53 last, and then comes a null pointer.
    EXPECT_EQ(
        full.DescribeMembers(1 | 8, 0, false),
        "KEY_NONE,"
        "1,00:a0:c9:12:34:56,0.0.0.0,00000000,000000000000,AUTH,UNKNOWN,UNKNOWN,UNKNOWN,UNKNOWN,UNKNOWN,"
        "0,00:00:00:00:00:00,0.0.0.0,00000000,000000000000,UNKNOWN,UNKNOWN,UNKNOWN,UNKNOWN,UNKNOWN,UNKNOWN,"
        "1,0,0,17,0,0,0,53,$(nil)");
    const std::string sourceAddress =
        Format("[addr $%lx]", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&source)));
    const std::string named = "Tuple\n\n[class Tuple members]\nm_Key=<KEY_NONE>\nSource=<\n    " +
                              sourceAddress + "\n    [class HostAddress members]\n    m_ValidVector=<1>\n";
    // Only the beginning is compared, up to the first member of the nested host, which shows that
    // the host is indented by four spaces and names its own address.
    EXPECT_EQ(full.DescribeObject(0, 0).substr(0, named.size()), named);

    // A copy without hosts leaves both sides empty; no interface prints as its number.
    const Tuple selection(uint16_t(0), KEY_SessionProtocol);
    const Tuple hostless(selection, NullCopy, 0);
    EXPECT_EQ(hostless.DescribeMembers(1 | 4, 0, false),
              "KEY_SessionProtocol NULL NULL 65535 0 0 0 0 0 0 0 $(nil)");
    EXPECT_EQ(hostless.DescribeColumns(12, false), "Key          Srce                Dest                If  "
                                                   " DLnk Netw Tran Sess Pres Appl RefS Actions");
}

TEST(TupleTest, MatchesComparesTheMaskedFields) {
    Addresses a;
    // The twin has the same MAC in another object and another state, so it can only match if hosts
    // are compared by address.
    HostAddress one(a.mac, HostAddress::AUTH, false), twin(a.mac, HostAddress::PROV, false);
    HostAddress other(a.otherMac, HostAddress::AUTH, false);
    for (HostAddress* host : {&one, &twin, &other})
        host->SetOwner(&a);
    Tuple::Fields fields{};
    fields[FieldTransport] = 6;
    Tuple base(&one, &other, fields, 0);
    Tuple sameByAddress(&twin, &other, fields, 0);
    // Changing the array after base was built relies on a tuple keeping its own copy of the
    // fields; otherwise base would read 17 as well and the udp cases would fail.
    fields[FieldTransport] = 17;
    Tuple udp(&one, &other, fields, 0);
    Tuple noHosts(base, NullCopy, 0);
    struct Case {
        const Tuple& other;
        int32_t mask;
        bool matches;
    };
    // The mask chooses what is compared, and -1 sets every bit. The udp tuple differs in transport
    // alone, so it matches whenever the mask leaves transport out. A tuple without hosts matches
    // any host on that side.
    const Case cases[] = {
        {sameByAddress, -1, true},
        {udp, -1, false},
        {udp, KEY_Source, true},
        {udp, KEY_TransportProtocol, false},
        {noHosts, KEY_Source | KEY_Destination, true},
        {udp, KEY_Source | KEY_Interface, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(base.Matches(c.other, c.mask), c.matches);
    }
}

TEST(TupleTest, ReverseSwapsHostsAndSides) {
    Addresses a;
    HostAddress host(a.mac, HostAddress::AUTH, false);
    host.SetOwner(&a);
    Tuple selection(host, KEY_Destination);
    EXPECT_TRUE(selection.Reverse(true));
    EXPECT_EQ(selection.GetKey(), KEY_Source);
    // The selection refers to the host it was given and does not copy it, so the same pointer
    // turns up on the other side.
    EXPECT_EQ(selection.GetSource(), &host);
    // A transport selection has no side to swap, and its result follows the argument: false for
    // true, true for false.
    Tuple field(uint16_t(6), KEY_TransportProtocol);
    EXPECT_FALSE(field.Reverse(true));
    EXPECT_TRUE(field.Reverse(false));
}

TEST(ReferenceSessionTest, EndpointsInheritTheServicePort) {
    struct Step {
        const char* from;
        uint16_t fromPort;
        const char* to;
        uint16_t toPort;
        uint16_t expected;
    };
    const Step steps[] = {
        {"10.0.0.2", 40000, "10.0.0.1", 80, 80},    // the service port
        {"10.0.0.1", 80, "10.0.0.2", 40000, 80},    // the reply
        {"10.0.0.3", 50000, "10.0.0.4", 50001, 17}, // two unknown ports: the transport's id
        {"10.0.0.4", 50001, "10.0.0.3", 50000, 17},
        {"10.0.0.5", 53, "10.0.0.6", 80, 17},       // two well-known ports store nothing
        {"10.0.0.9", 40000, "10.0.0.2", 40000, 80}, // a known destination overwrites the source
    };
    ReferenceSessionMap map;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.from);
        const auto frame =
            IpFrame("00:00:00:00:00:01", step.from, "00:00:00:00:00:02", step.to, step.fromPort, step.toPort);
        EXPECT_EQ(map.Compute(frame), step.expected);
    }
    EXPECT_FALSE(map.Lookup(HostOrder(IpOf("10.0.0.5")), 53).has_value());
    EXPECT_EQ(map.Lookup(HostOrder(IpOf("10.0.0.9")), 40000), 80);
    // A frame without a transport has no endpoints to look up and gives 0.
    EXPECT_EQ(map.Compute(MacFrame("00:00:00:00:00:01", "00:00:00:00:00:02")), 0);
}

TEST(ReferenceSessionTest, EntriesLeaveWithTheTupleThatStoredThem) {
    ReferenceSessionMap map;
    Tuple first(uint8_t(0)), second(uint8_t(0));
    map.Compute(IpFrame("00:00:00:00:00:01", "10.0.0.2", "00:00:00:00:00:02", "10.0.0.1", 40000, 80));
    // Tie claims what the Compute before it stored, so each pair of calls has to stay together.
    map.Tie(&first, 0);
    map.Compute(IpFrame("00:00:00:00:00:01", "10.0.0.3", "00:00:00:00:00:02", "10.0.0.1", 40001, 80));
    map.Tie(&second, 1);
    // The first frame stores client and server, the second only its client because the server is
    // already known: three entries, two of them tied to the first tuple.
    ASSERT_EQ(map.GetCount(), 3u);
    map.Untie(&first, 0);
    EXPECT_FALSE(map.Lookup(HostOrder(IpOf("10.0.0.2")), 40000).has_value());
    // This entry holds the id itself, so it keeps 80 although the server's entry it was taken from
    // has gone.
    EXPECT_EQ(map.Lookup(HostOrder(IpOf("10.0.0.3")), 40001), 80);
    EXPECT_EQ(map.GetCount(), 1u);
}

// What a stream that knows its session waits on: the alterations of its frame's ends move when an
// entry of either end changes its id or leaves, or the map is cleared; entries of other ends made,
// changed or dropped leave them be.
TEST(ReferenceSessionTest, AFramesEndsAlterOnlyWithTheirOwnEntries) {
    ReferenceSessionMap map;
    Tuple served(uint8_t(0)), other(uint8_t(0));
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.2", "00:00:00:00:00:02", "10.0.0.1", 40000, 80);
    map.Compute(frame);
    map.Tie(&served, 0);
    struct Step {
        const char* what;
        std::function<void()> run;
        bool moves;
    };
    const Step steps[] = {
        {"another client's entry made",
         [&] {
             map.Compute(
                 IpFrame("00:00:00:00:00:03", "10.0.0.3", "00:00:00:00:00:02", "10.0.0.1", 40001, 80));
             map.Tie(&other, 1);
         },
         false},
        {"its id changed", [&] { map.Set(HostOrder(IpOf("10.0.0.3")), 40001, 25); }, false},
        {"it left", [&] { map.Untie(&other, 1); }, false},
        {"the client's own id changed", [&] { map.Set(HostOrder(IpOf("10.0.0.2")), 40000, 443); }, true},
        {"the server's entry left", [&] { map.Untie(&served, 0); }, true},
        {"the map cleared", [&] { map.Clear(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Read again before each step, so that a movement is charged to that step alone. Only a
        // difference is looked for, not its size.
        const uint64_t before = map.GetAlterationsOfEnds(frame);
        step.run();
        EXPECT_EQ(map.GetAlterationsOfEnds(frame) != before, step.moves);
    }
}

TEST(ReferenceSessionTest, AnIdOfAnyBitsAndItsTupleLeaveEachOtherAlone) {
    // Lowest, highest and top-bit values, so that an id is not mistaken for a mark or an empty
    // entry. With 0, Lookup must still return a value holding 0 and not an empty optional.
    const uint16_t ids[] = {0, 1, 0x8000, 0xFFFF};
    for (const uint16_t id : ids) {
        SCOPED_TRACE(id);
        ReferenceSessionMap map;
        Tuple tuple(uint8_t(0));
        map.Set(HostOrder(IpOf("10.0.0.1")), 80, id);
        EXPECT_EQ(map.Compute(IpFrame("00:00:00:00:00:01", "10.0.0.2", "00:00:00:00:00:02", "10.0.0.1", 40000, 80)),
                  id);
        // The server's entry came from Set, so the only one Compute stored, and the only one tied
        // here, is the client's.
        map.Tie(&tuple, 0);
        EXPECT_EQ(map.Lookup(HostOrder(IpOf("10.0.0.2")), 40000), id);
        // The entry set from outside belongs to no tuple and stays.
        map.Untie(&tuple, 0);
        EXPECT_FALSE(map.Lookup(HostOrder(IpOf("10.0.0.2")), 40000).has_value());
        EXPECT_EQ(map.Lookup(HostOrder(IpOf("10.0.0.1")), 80), id);
    }
}

TEST(ReferenceSessionTest, EndpointsOfEveryBitLeaveWithTheirTupleAndNoOther) {
    struct Ends {
        const char* from;
        uint16_t fromPort;
        const char* to;
        uint16_t toPort;
    };
    // The widest keys in both places a tuple keeps, and keys that differ from them in one bit.
    const Ends cases[] = {
        {"255.255.255.255", 65535, "255.255.255.254", 65535},
        {"255.255.255.255", 65534, "0.0.0.1", 65535},
        {"128.0.0.1", 32768, "255.255.255.255", 65535},
    };
    for (const Ends& ends : cases) {
        SCOPED_TRACE(ends.from);
        ReferenceSessionMap map;
        Tuple tuple(uint8_t(0)), other(uint8_t(0));
        map.Compute(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 40000, 40001));
        map.Tie(&other, 1);
        map.Compute(IpFrame("00:00:00:00:00:01", ends.from, "00:00:00:00:00:02", ends.to, ends.fromPort, ends.toPort));
        map.Tie(&tuple, 0);
        // Two ends from the ordinary frame and two from the frame under test. Untying the second
        // tuple must leave exactly the first two.
        ASSERT_EQ(map.GetCount(), 4u);
        map.Untie(&tuple, 0);
        EXPECT_FALSE(map.Lookup(HostOrder(IpOf(ends.from)), ends.fromPort).has_value());
        EXPECT_FALSE(map.Lookup(HostOrder(IpOf(ends.to)), ends.toPort).has_value());
        EXPECT_EQ(map.GetCount(), 2u);
        map.Untie(&other, 1);
        EXPECT_EQ(map.GetCount(), 0u);
    }
}

TEST(ReferenceSessionTest, ATupleThatStoredManyEndpointsTakesThemAllAlong) {
    ReferenceSessionMap map;
    Tuple busy(uint8_t(0)), other(uint8_t(0));
    // Clients of one server: the first frame stores both ends, each later one its client alone.
    const char* clients[] = {"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5", "10.0.0.6"};
    uint16_t port = 40000;
    for (const char* client : clients) {
        map.Compute(IpFrame("00:00:00:00:00:01", client, "00:00:00:00:00:02", "10.0.0.1", port++, 80));
        // Tying the same tuple again adds to what it already holds and does not replace it.
        map.Tie(&busy, 0);
    }
    map.Compute(IpFrame("00:00:00:00:00:01", "10.0.0.7", "00:00:00:00:00:02", "10.0.0.1", port, 80));
    map.Tie(&other, 1);
    // Five clients and the server belong to the busy tuple and one client to the other, which
    // makes seven. Untying the busy one takes six along.
    ASSERT_EQ(map.GetCount(), 7u);
    map.Untie(&busy, 0);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_FALSE(map.Lookup(HostOrder(IpOf("10.0.0.1")), 80).has_value());
    EXPECT_FALSE(map.Lookup(HostOrder(IpOf("10.0.0.6")), 40004).has_value());
    EXPECT_EQ(map.Lookup(HostOrder(IpOf("10.0.0.7")), port), 80);
    // A second Untie finds nothing left to drop and must do no harm; the other tuple's entry then
    // goes on its own call.
    map.Untie(&busy, 0);
    map.Untie(&other, 1);
    EXPECT_EQ(map.GetCount(), 0u);
}

} // namespace
} // namespace vq
