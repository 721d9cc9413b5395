/*
 * Feeds made-up frames to a host table and checks which hosts it files, in what state, under which
 * index lists, and what it announces. A frame is learned one side at a time, source before
 * destination: a source's addresses normally become authoritative and are announced, a
 * destination's stay provisional and silent until it sends something itself. The first tests
 * follow a few frames and look into the MAC and IP indexes. The later ones run thousands of random
 * frames and hold the table against a second opinion: its integrity check, a twin table that
 * forgets its answers before each step, or a plain scan of the hosts.
 */
#include "ModelFixtures.h"
#include "netmodel/Environment.h"
#include "netmodel/HostTable.h"
#include "netmodel/ImportScope.h"
#include "netmodel/IntegrityText.h"
#include "runtime/EngineGlobals.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <set>

namespace vq {

// Reaches the table's own members so that tests can see how a host is filed, not just that it was
// found. What it hands out is live: changing it changes the table.
class HostTableTestAccess {
public:
    // Turns the text into the key the index files by, so the lookup takes the same form as the
    // table's own. The result is null when nothing is filed under that MAC.
    static HostIndexElementMAC* MacElement(HostTable& table, const char* mac) {
        return table.m_MacIndex.Find(MacAddress(mac, false).GetTableKey());
    }
    static HostIndexElementNetwork* IpElement(HostTable& table, const char* ip) {
        return table.m_IpIndex.Find(IpAddress(ip, false).GetTableKey());
    }
    // Returned by reference on purpose: one test puts a null into the list to break it, and others
    // use a host's place in the list as its identity.
    static std::vector<HostAddress*>& Hosts(HostTable& table) { return table.m_Hosts; }
    // Makes the next step run in full instead of being answered from an earlier one.
    static void ForgetAnswers(HostTable& table) { table.Unsettle(); }
};

namespace {

using namespace test;
using Access = HostTableTestAccess;

constexpr const char* SourceMac = "00:a0:c9:12:34:56";
constexpr const char* PeerMac = "00:a0:c9:00:00:01";

// GoogleTest builds a new fixture for each test, so every test starts with an empty table and no
// announcements.
class HostLearningTest : public ::testing::Test {
protected:
    ScopedEngineGlobals globals;
    // Declared before the model, which is given its address: members are destroyed in reverse
    // order, so the recorder outlives the model that reports to it.
    RecordingAnnouncements announcements;
    Environment model{0, {&announcements, nullptr, nullptr}};
    HostTable& hosts = model.GetHostTable();

    // None, a stored host of the side's MAC or any stored host.
    template <typename Pick>
    const HostAddress* NamedHost(FrameView::Side side, const FrameView& frame, Pick& pick) {
        const std::vector<HostAddress*>& stored = Access::Hosts(hosts);
        // The MAC is compared byte by byte because the frame carries raw bytes and not an address
        // object.
        std::vector<const HostAddress*> sameMac;
        for (const HostAddress* host : stored)
            if (host->HasMac() && std::equal(frame.GetMac(side), frame.GetMac(side) + MacAddress::Length,
                                             host->GetMac().GetAddressBytes()))
                sameMac.push_back(host);
        // Of the four draws, 0 names nobody, 1 any stored host, and both 2 and 3 a host of the
        // side's MAC, so half of them aim there. The checks for an empty list also keep pick from
        // taking a remainder by zero.
        switch (pick(4)) {
        case 0:
            return nullptr;
        case 1:
            return stored.empty() ? nullptr : stored[size_t(pick(int(stored.size())))];
        default:
            return sameMac.empty() ? nullptr : sameMac[size_t(pick(int(sameMac.size())))];
        }
    }

    // Learns both sides in the order the tests count on, source first, then forces the full
    // integrity check, so a filing error shows at the frame that caused it. The hosts returned
    // still belong to the table.
    std::pair<HostAddress*, HostAddress*> Learn(const FrameView& frame) {
        HostAddress* source = hosts.LearnSource(frame);
        HostAddress* destination = hosts.LearnDestination(frame);
        EXPECT_TRUE(hosts.CheckIntegrity(true)) << IntegrityText();
        return {source, destination};
    }
};

TEST_F(HostLearningTest, SourceIsAuthoritativeAndAnnouncedOnceDestinationProvisionalAndSilent) {
    const auto frame = IpFrame(SourceMac, "10.0.0.7", PeerMac, "10.0.0.1");
    auto [source, destination] = Learn(frame);
    EXPECT_EQ(source->GetMacState(), HostAddress::AUTH);
    EXPECT_EQ(source->GetIpState(), HostAddress::AUTH);
    EXPECT_EQ(destination->GetMacState(), HostAddress::PROV);
    EXPECT_EQ(destination->GetIpState(), HostAddress::PROV);
    // One entry for two hosts: the provisional destination was filed without a word.
    ASSERT_EQ(announcements.received.size(), 1u);
    const Announcement& announced = announcements.received[0];
    EXPECT_EQ(announced.bits, 15u);
    EXPECT_EQ(announced.host->GetText(false), "MAC=00:a0:c9:12:34:56 (AUTH), IP=10.0.0.7 (AUTH)");
    // A deep copy: the main thread never touches the model's address objects.
    EXPECT_NE(&announced.host->GetMac(), &source->GetMac());
    EXPECT_NE(&announced.host->GetIp(), &source->GetIp());
    EXPECT_EQ(source->GetChangedTime(), source->GetCreatedTime());

    // The same frame again must find both hosts, add none and announce nothing.
    auto again = Learn(frame);
    EXPECT_EQ(again.first, source);
    EXPECT_EQ(again.second, destination);
    EXPECT_EQ(announcements.received.size(), 1u);
    EXPECT_EQ(hosts.GetCount(), 2);
}

TEST_F(HostLearningTest, OneMacWithTwoSourceAddressesGivesTwoHostsAndKeepsTheFirstAsPrimary) {
    HostAddress* first = Learn(IpFrame(SourceMac, "10.0.0.7", PeerMac, "10.0.0.1")).first;
    HostAddress* second = Learn(IpFrame(SourceMac, "10.0.0.8", PeerMac, "10.0.0.1")).first;
    EXPECT_NE(first, second);
    EXPECT_EQ(hosts.GetCount(), 3);
    ASSERT_EQ(announcements.received.size(), 2u);
    EXPECT_EQ(announcements.received[1].bits, 15u);
    const HostIndexElementMAC* element = Access::MacElement(hosts, SourceMac);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->GetPrimary(), nullptr);
    // The primary list keeps only the host that came first, while the map has one list per
    // address, hence two entries for this MAC.
    EXPECT_EQ(*element->GetPrimary(), HostAddressList{first});
    EXPECT_EQ(element->GetIpMap()->size(), 2u);
}

TEST_F(HostLearningTest, BroadcastDestinationIsFiledByIpOnly) {
    auto [source, destination] = Learn(IpFrame(SourceMac, "10.0.0.7", "ff:ff:ff:ff:ff:ff", "10.0.0.255"));
    // The broadcast MAC does get an element, but without a primary list: the host can be reached
    // only through the list of its IP address. One address was seen, so the map's first entry is
    // that list.
    const HostIndexElementMAC* element = Access::MacElement(hosts, "ff:ff:ff:ff:ff:ff");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetPrimary(), nullptr);
    ASSERT_NE(element->GetIpMap(), nullptr);
    EXPECT_EQ(element->GetIpMap()->begin()->second, HostAddressList{destination});
    EXPECT_EQ(destination->GetKind(), 2);
}

TEST_F(HostLearningTest, ArpLearnsAddressesOtherEtherTypesOnlyMacs) {
    auto arp = IpFrame(SourceMac, "10.0.0.7", PeerMac, "10.0.0.1");
    // Only the EtherType changes and the addresses stay in the frame, so this shows that ARP
    // frames have their IP addresses learned too.
    arp.SetEtherType(0x0806);
    EXPECT_TRUE(Learn(arp).first->HasIp());

    auto [source, destination] = Learn(MacFrame("00:10:00:00:00:01", "00:10:00:00:00:02", 0x80d5));
    // The whole vector is compared, so a further address kind marked valid by mistake would fail
    // here.
    EXPECT_EQ(source->GetValidVector(), HostAddress::MacValid);
    EXPECT_EQ(destination->GetValidVector(), HostAddress::MacValid);
    EXPECT_EQ(source->GetMacState(), HostAddress::AUTH);
}

TEST_F(HostLearningTest, DhcpClientWithoutAddressIsMacOnly) {
    auto [source, destination] = Learn(IpFrame(SourceMac, "0.0.0.0", "ff:ff:ff:ff:ff:ff", "255.255.255.255"));
    EXPECT_EQ(source->GetValidVector(), HostAddress::MacValid);
    EXPECT_EQ(model.GetIpTable().Find(IpOf("0.0.0.0").data()), nullptr);
    EXPECT_EQ(Access::IpElement(hosts, "0.0.0.0"), nullptr);
    // The address it gets later is adopted by the same host.
    HostAddress* later = Learn(IpFrame(SourceMac, "10.0.0.7", PeerMac, "10.0.0.1")).first;
    EXPECT_EQ(later, source);
    EXPECT_TRUE(source->HasIp());
}

TEST_F(HostLearningTest, DestinationSeenLaterAsSourceBecomesAuthoritative) {
    HostAddress* peer = Learn(IpFrame(SourceMac, "10.0.0.7", PeerMac, "10.0.0.1")).second;
    ASSERT_EQ(peer->GetIpState(), HostAddress::PROV);
    // Taken after the first frame, whose source is already announced. The frame back may then add
    // exactly one entry, for the peer; its destination is known and authoritative.
    const size_t before = announcements.received.size();

    EXPECT_EQ(Learn(IpFrame(PeerMac, "10.0.0.1", SourceMac, "10.0.0.7")).first, peer);
    EXPECT_EQ(peer->GetMacState(), HostAddress::AUTH);
    EXPECT_EQ(peer->GetIpState(), HostAddress::AUTH);
    ASSERT_EQ(announcements.received.size(), before + 1);
    EXPECT_EQ(announcements.received.back().bits, 15u);
    const HostIndexElementNetwork* element = Access::IpElement(hosts, "10.0.0.1");
    ASSERT_NE(element, nullptr);
    // Promotion moves the host from one list to the other. The emptied provisional list reads as
    // null, not as an empty list.
    EXPECT_EQ(element->GetList(HostIndexElementNetwork::Prov), nullptr);
    EXPECT_EQ(*element->GetList(HostIndexElementNetwork::Auth), HostAddressList{peer});
}

// A repeated frame is answered without learning again only while the table stays as it was.
TEST_F(HostLearningTest, RepeatedFrameFollowsTheTableWhenItChanges) {
    const auto frame = IpFrame(SourceMac, "10.0.0.7", PeerMac, "10.0.0.1");
    Learn(frame);
    // The second and third rounds are repeats that may be answered from memory, which sets up the
    // changes below.
    HostAddress* peer = Learn(frame).second;
    ASSERT_EQ(Learn(frame).second, peer);

    // Taken out and gone: the next frame files a new host instead of answering the old one.
    ASSERT_TRUE(hosts.Remove(peer));
    // Remove gives the host back to the caller, who must delete it. An answer still remembered for
    // this frame would now point to freed memory.
    delete peer;
    HostAddress* fresh = Learn(frame).second;
    // The new host may be given the old one's memory, so comparing the two pointers would prove
    // nothing. Being last in the list shows that it was filed anew.
    EXPECT_EQ(hosts.GetHosts().back(), fresh);
    EXPECT_EQ(fresh->GetIpState(), HostAddress::PROV);
    EXPECT_EQ(hosts.GetCount(), 2);

    // Promoted by a frame the other way: the repeated frame sees the promoted host.
    Learn(IpFrame(PeerMac, "10.0.0.1", SourceMac, "10.0.0.7"));
    HostAddress* again = Learn(frame).second;
    EXPECT_EQ(again, fresh);
    EXPECT_EQ(again->GetIpState(), HostAddress::AUTH);
}

TEST_F(HostLearningTest, ImportedMisroutedHostStaysSilentAndInItsList) {
    auto imported = std::make_unique<HostAddress>(*model.FindOrAddMacAddress(MacOf(PeerMac).data(), false),
                                                  HostAddress::AUTH, false);
    imported->SetMacState(HostAddress::AUTH);
    imported->SetIp(*model.FindOrAddIpAddress(IpOf("10.0.0.50").data(), false), HostAddress::MISROUTED);
    imported->SetIpState(HostAddress::MISROUTED);
    // From here the table owns the host; the plain pointer is kept only to compare with.
    HostAddress* misrouted = imported.release();
    hosts.Insert(misrouted);
    ASSERT_TRUE(hosts.CheckIntegrity(true)) << IntegrityText();

    // Sending a frame would make a provisional host authoritative, as in the test above for the
    // peer; a misrouted one must keep its state and its list.
    EXPECT_EQ(Learn(IpFrame(PeerMac, "10.0.0.50", SourceMac, "10.0.0.7")).first, misrouted);
    EXPECT_EQ(misrouted->GetIpState(), HostAddress::MISROUTED);
    const HostIndexElementNetwork* element = Access::IpElement(hosts, "10.0.0.50");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(*element->GetList(HostIndexElementNetwork::Misrouted), HostAddressList{misrouted});
    for (const Announcement& announced : announcements.received)
        EXPECT_NE(announced.host->GetIp().GetText(), "10.0.0.50");
}

TEST_F(HostLearningTest, IntegrityHoldsAfterManyRandomFrames) {
    // The fixed seed lets a failing run be repeated.
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    char mac[2][32], ip[2][32];
    for (int i = 0; i < 100000; ++i) {
        for (int side = 0; side < 2; ++side) {
            // This gives 3 x 40 = 120 MACs and 2 x 61 = 122 addresses (0 to 59 and 255 in two
            // networks), few enough for 100000 frames to keep pairing stored addresses in new
            // ways.
            std::snprintf(mac[side], sizeof mac[side], "00:00:00:00:%02x:%02x", pick(3), pick(40));
            std::snprintf(ip[side], sizeof ip[side], "10.%d.0.%d", pick(2), pick(5) == 0 ? 255 : pick(60));
        }
        FakeFrame frame = IpFrame(mac[0], ip[0], mac[1], ip[1]);
        switch (pick(6)) {
        case 0:
            frame.SetEtherType(0x0806);
            break;
        case 1:
            frame.SetEtherType(0x80d5);
            break;
        case 2:
            frame.SetIp(FrameView::Source, IpOf("0.0.0.0"));
            break;
        default:
            break;
        }
        // Calls the table directly, since Learn would run the full check after each of the 100000
        // frames. The check comes once, at the end.
        hosts.LearnSource(frame);
        hosts.LearnDestination(frame);
    }
    EXPECT_TRUE(hosts.CheckIntegrity(true)) << IntegrityText();
    EXPECT_TRUE(model.CheckIntegrity(0, true)) << IntegrityText();
}

// Steps answered from earlier steps must learn exactly what steps run in full learn: the same host
// for every side of every frame, the same states and the same announcements. Few stations, each
// seen with several addresses, through IP, ARP, IPX, other EtherTypes and broadcasts, so that steps
// keep changing the elements other steps read. Most steps name a stored host, one of the side's MAC
// more often than not, whose answers under its own addresses may be stale or for another frame.
TEST_F(HostLearningTest, RememberedStepsAnswerWhatFullStepsAnswer) {
    // The twin model gets its own recorder, so that the two sets of announcements can be compared
    // entry by entry.
    RecordingAnnouncements fullAnnouncements;
    Environment full{0, {&fullAnnouncements, nullptr, nullptr}};
    HostTable& fullHosts = full.GetHostTable();
    // Hosts of two models never share a pointer, so a host is known by its place in its table's
    // list. A null or unlisted host gives the list's size.
    auto position = [](HostTable& table, const HostAddress* host) {
        const auto& list = Access::Hosts(table);
        return std::find(list.begin(), list.end(), host) - list.begin();
    };
    std::mt19937 random(11);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int i = 0; i < 20000; ++i) {
        char mac[2][32], ip[2][32];
        for (int side = 0; side < 2; ++side) {
            std::snprintf(mac[side], sizeof mac[side], "00:00:00:00:00:%02x", pick(12));
            std::snprintf(ip[side], sizeof ip[side], "10.0.0.%d", pick(8) == 0 ? 255 : pick(6));
        }
        FakeFrame frame = IpFrame(mac[0], ip[0], mac[1], ip[1]);
        switch (pick(7)) {
        case 0:
            frame.SetEtherType(0x0806);
            break;
        case 1:
            frame.SetEtherType(0x80d5);
            break;
        case 2:
            frame.SetEtherType(0x8137);
            for (const FrameView::Side side : {FrameView::Source, FrameView::Destination}) {
                Ipx ipx{};
                // An IPX address is four bytes of network number and six of node. The network is 1
                // or 2 and the node is the side's own MAC, so one station turns up in two
                // networks.
                ipx[3] = uint8_t(1 + pick(2));
                std::copy(frame.MacAt(side).begin(), frame.MacAt(side).end(), ipx.begin() + 4);
                frame.SetIpx(side, ipx);
            }
            break;
        case 3:
            frame.SetMac(FrameView::Destination, MacOf("ff:ff:ff:ff:ff:ff"));
            break;
        default:
            break;
        }
        for (auto side : {FrameView::Source, FrameView::Destination}) {
            // Done before each side and not once per frame, or the source step could leave an
            // answer for the destination step.
            Access::ForgetAnswers(fullHosts);
            // Drawn from the remembering table as it stands now, after the source step when the
            // side is the destination. The pointer means nothing to the twin, which is therefore
            // given no named host.
            const HostAddress* named = NamedHost(side, frame, pick);
            HostAddress* remembered =
                side == FrameView::Source ? hosts.LearnSource(frame, named) : hosts.LearnDestination(frame, named);
            HostAddress* learned = side == FrameView::Source ? fullHosts.LearnSource(frame) : fullHosts.LearnDestination(frame);
            ASSERT_EQ(position(hosts, remembered), position(fullHosts, learned)) << "frame " << i << " side " << side;
        }
    }
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(hosts.GetCount(), fullHosts.GetCount());
    for (int i = 0; i < hosts.GetCount(); ++i) {
        const HostAddress& a = *Access::Hosts(hosts)[size_t(i)];
        const HostAddress& b = *Access::Hosts(fullHosts)[size_t(i)];
        EXPECT_EQ(a.GetText(false), b.GetText(false));
        // The previous states are compared on their own because the text gives only the current
        // ones.
        EXPECT_EQ(a.GetPreviousMacState(), b.GetPreviousMacState());
        EXPECT_EQ(a.GetPreviousIpState(), b.GetPreviousIpState());
        EXPECT_EQ(a.GetPreviousIpxState(), b.GetPreviousIpxState());
    }
    ASSERT_EQ(announcements.received.size(), fullAnnouncements.received.size());
    for (size_t i = 0; i < announcements.received.size(); ++i) {
        EXPECT_EQ(announcements.received[i].bits, fullAnnouncements.received[i].bits);
        EXPECT_EQ(announcements.received[i].host->GetText(false), fullAnnouncements.received[i].host->GetText(false));
    }
    EXPECT_TRUE(hosts.CheckIntegrity(true)) << IntegrityText();
}

// What the equality index answers for learned hosts is what comparing them all answers. Stations
// new to the table are held apart under their MACs until equals meet them: a broadcast host and
// then a MAC-only host of one MAC, IPX and MAC-only frames beside IP ones, and, halfway, a host
// imported without a MAC, which a station learned later equals. Probes from outside the
// table, with a MAC and without, must meet the hosts held apart too.
TEST_F(HostLearningTest, EqualsOfLearnedHostsAreThoseOfAScan) {
    // Compares the index with a scan by Compare, as sets, since the order of visits does not
    // matter. FindEqual is held to more: among several equals it must give the one earliest in the
    // host list. A failed ASSERT leaves only this lambda, so the other probes still run.
    auto check = [&](const HostAddress& probe) {
        std::set<const HostAddress*> found;
        hosts.GetEqualityIndex().ForEachEqual(probe,
                                              [&](HostAddress& equal, uint64_t) { found.insert(&equal); });
        std::set<const HostAddress*> expected;
        const HostAddress* first = nullptr;
        for (const HostAddress* host : Access::Hosts(hosts))
            if (host->Compare(probe) == 0) {
                expected.insert(host);
                if (first == nullptr) first = host;
            }
        ASSERT_EQ(found, expected) << probe.GetText(false);
        ASSERT_EQ(hosts.FindEqual(probe), first) << probe.GetText(false);
    };
    auto checkAll = [&] {
        for (const HostAddress* host : Access::Hosts(hosts))
            check(*host);
        for (const HostAddress* host : Access::Hosts(hosts)) {
            // Probes of the host's addresses one at a time, as a foreign model holds them.
            if (host->HasMac())
                check(HostAddress(const_cast<MacAddress&>(host->GetMac()), HostAddress::AUTH, true));
            if (host->HasIp())
                check(HostAddress(const_cast<IpAddress&>(host->GetIp()), HostAddress::AUTH, true));
        }
    };
    // One MAC gets a host with a broadcast address and then a MAC-only frame. The random stations
    // below end in 00:00 to 00:3f, so they never disturb 01:01.
    Learn(IpFrame(SourceMac, "10.0.0.7", "00:00:00:00:01:01", "10.0.0.255"));
    Learn(MacFrame(SourceMac, "00:00:00:00:01:01", 0x80d5));
    checkAll();

    std::mt19937 random(5);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int i = 0; i < 3000; ++i) {
        char mac[2][32], ip[2][32];
        for (int side = 0; side < 2; ++side) {
            // Stations 60 to 63 come only after the import, which holds the address of 62, in a
            // network of their own: no host of 192.168.0.0 equals it.
            const int station = pick(i > 1500 ? 64 : 60);
            std::snprintf(mac[side], sizeof mac[side], "00:00:00:00:00:%02x", station);
            if (station >= 60)
                std::snprintf(ip[side], sizeof ip[side], "172.16.0.%d", station);
            else
                std::snprintf(ip[side], sizeof ip[side], "192.168.0.%d",
                              pick(10) == 0  ? 255
                              : pick(4) == 0 ? pick(60)
                                             : station + 1);
        }
        FakeFrame frame = IpFrame(mac[0], ip[0], mac[1], ip[1]);
        switch (pick(6)) {
        case 0:
            frame.SetEtherType(0x80d5);
            break;
        case 1:
            frame.SetEtherType(0x8137);
            for (const FrameView::Side side : {FrameView::Source, FrameView::Destination}) {
                Ipx ipx{};
                ipx[3] = 1;
                std::copy(frame.MacAt(side).begin(), frame.MacAt(side).end(), ipx.begin() + 4);
                frame.SetIpx(side, ipx);
            }
            break;
        default:
            break;
        }
        hosts.LearnSource(frame);
        hosts.LearnDestination(frame);
        if (i == 1500) {
            // Station 62 is 3e in hexadecimal, so the frame below carries the MAC and address that
            // station will use from the next round on.
            const ImportScope scope(model);
            IpAddress ip("172.16.0.62", false);
            model.ImportHost(HostAddress(ip, HostAddress::AUTH, true));
            // Its station, new to the table, takes the MAC over to the imported host and equals it.
            hosts.LearnSource(IpFrame("00:00:00:00:00:3e", "172.16.0.62", SourceMac, "10.0.0.7"));
        }
        // Every probe scans all hosts, so this runs only each 250th round. Round 1500 is one of
        // them, which checks the table right after the import.
        if (i % 250 == 0) checkAll();
    }
    checkAll();
}

TEST_F(HostLearningTest, IntegrityCheckIsSkippedUnlessSwitchedOnOrForced) {
    // A null entry is a fault the check cannot miss, so the first call can return true only
    // because it did not look.
    Access::Hosts(hosts).push_back(nullptr);
    EXPECT_TRUE(hosts.CheckIntegrity(false));
    TheGlobalState().m_IntegrityOptions[0] = 1;
    EXPECT_FALSE(hosts.CheckIntegrity(false));
    EXPECT_EQ(IntegrityText(), "_BAD_ITEM 0");
    // Takes the null out again before the fixture destroys the model and its table.
    Access::Hosts(hosts).pop_back();
}

} // namespace
} // namespace vq
