#include "netmodel/Environment.h"

#include "ModelFixtures.h"
#include "netmodel/AdapterList.h"
#include "netmodel/IntegrityText.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/Traffic.h"
#include "runtime/EngineGlobals.h"

#include <gtest/gtest.h>

#include <random>

namespace vq {

class EnvironmentTestAccess {
public:
    static void ForgetStreams(Environment& environment) { environment.m_Streams.Clear(); }
    static size_t StreamsFiled(const Environment& environment) { return environment.m_Streams.Size(); }
};

namespace {

using namespace test;

class EnvironmentTest : public ::testing::Test {
protected:
    ScopedEngineGlobals globals;
    TestAdapterList adapters{3};
};

TEST_F(EnvironmentTest, CheckpointCopiesOutliveTheLiveModel) {
    auto live = std::make_unique<Environment>(0);
    live->SetAdapters(adapters);
    auto liveTraffic = std::make_unique<Traffic>(1);
    for (const auto& frame :
         {IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 4000, 80),
          IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1", 80, 4000)})
        liveTraffic->AddPacket(frame, *live->TupleForPacket(frame));

    Environment checkpoint(0);
    Traffic saved(1);
    checkpoint.CopyInterfaces(live->GetInterfaceTable());
    checkpoint.ImportTraffic(*liveTraffic, saved, 0);
    liveTraffic.reset();
    live->Reset();
    live.reset();

    EXPECT_EQ(checkpoint.GetInterfaceTable().GetCount(), 3);
    EXPECT_EQ(checkpoint.GetInterfaceTable().GetAt(1)->GetText(), "ifnum=1 ifname=eth1 ifhost=LOCAL");
    ASSERT_EQ(saved.GetCount(), 2);
    EXPECT_EQ(saved.GetList()[0]->GetTuple()->GetText(false),
              "key=KEY_NONE src=MAC=00:00:00:00:00:01 (AUTH), IP=10.0.0.1 (AUTH) dst=MAC=00:00:00:00:00:02 "
              "(AUTH), IP=10.0.0.2 (AUTH) if=0 data=1 netw=2 tran=17 ref_sess=80");
    EXPECT_EQ(static_cast<Conversation*>(saved.GetList()[1])->GetTraffic().Get(TrafficData::Packets), 1);
    EXPECT_TRUE(checkpoint.CheckIntegrity(0, true)) << IntegrityText();
}

TEST_F(EnvironmentTest, ImportsReuseWhatTheyMadeAndMergeFamilies) {
    Environment foreign(0);
    Tuple* tuple =
        foreign.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));

    Environment model(0);
    model.BeginImport();
    bool created = false;
    Tuple* first = model.ImportTuple(*tuple, 0, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(model.ImportTuple(*tuple, 0, &created), first);
    EXPECT_FALSE(created);
    EXPECT_EQ(model.ImportHost(HostAddress::Invalid()), &HostAddress::Invalid());
    model.EndImport();
    EXPECT_EQ(model.GetHostTable().GetCount(), 2);
    EXPECT_NE(first->GetSource(), tuple->GetSource());
    EXPECT_EQ(first->GetSource()->GetText(false), tuple->GetSource()->GetText(false));
}

// Foreign models each share their own object of an address with their hosts: every object of the
// same address, in one import or a later one, comes to the one copy the first import made.
TEST_F(EnvironmentTest, EveryObjectOfAnAddressImportsAsOneCopy) {
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    Environment first(0), second(0);
    const HostAddress* hosts[] = {first.GetHostTable().LearnSource(frame),
                                  second.GetHostTable().LearnSource(frame)};
    ASSERT_NE(&hosts[0]->GetMac(), &hosts[1]->GetMac());
    Environment model(0);
    MacAddress* mac = nullptr;
    IpAddress* ip = nullptr;
    for (int import = 0; import < 2; ++import) {
        model.BeginImport();
        SCOPED_TRACE(import);
        for (const HostAddress* host : {hosts[0], hosts[1], hosts[0]}) {
            bool macCreated = false, ipCreated = false;
            MacAddress* ownMac = model.ImportMacAddress(host->GetMac(), &macCreated);
            IpAddress* ownIp = model.ImportIpAddress(host->GetIp(), &ipCreated);
            EXPECT_EQ(macCreated, mac == nullptr);
            EXPECT_EQ(ipCreated, ip == nullptr);
            if (mac == nullptr) {
                mac = ownMac;
                ip = ownIp;
            }
            EXPECT_EQ(ownMac, mac);
            EXPECT_EQ(ownIp, ip);
        }
        model.EndImport();
    }
    EXPECT_NE(mac, &hosts[0]->GetMac());
    EXPECT_EQ(model.GetMacTable().GetCount(), 1);
    EXPECT_EQ(model.GetIpTable().GetCount(), 1);
}

// One import session per call, as every checkpoint the history takes is one.
Tuple* ImportAlone(Environment& model, const Tuple& tuple, bool& created) {
    model.BeginImport();
    Tuple* own = model.ImportTuple(tuple, 0, &created);
    model.EndImport();
    return own;
}

HostAddress* ImportHostAlone(Environment& model, const HostAddress& host, bool* created = nullptr) {
    model.BeginImport();
    HostAddress* own = model.ImportHost(host, created);
    model.EndImport();
    return own;
}

// Later imports of an unchanged tuple answer what they answered before, until that tuple leaves the
// pool: then a new one is made, never the one that went.
TEST_F(EnvironmentTest, RepeatedImportsFindTheirTupleUntilItGoes) {
    Environment foreign(0);
    Tuple* tuple =
        foreign.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    Environment model(0);
    bool created = false;
    Tuple* first = ImportAlone(model, *tuple, created);
    EXPECT_TRUE(created);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ImportAlone(model, *tuple, created), first);
        EXPECT_FALSE(created);
    }
    ASSERT_TRUE(model.GetTuplePool().Remove(first));
    Tuple* again = ImportAlone(model, *tuple, created);
    EXPECT_TRUE(created);
    ASSERT_EQ(model.GetTuplePool().GetCount(), 1);
    EXPECT_EQ(model.GetTuplePool().GetList()[0], again);
    EXPECT_EQ(ImportAlone(model, *tuple, created), again);
    EXPECT_FALSE(created);
}

TEST_F(EnvironmentTest, RepeatedHostImportsFindTheirHostUntilItGoes) {
    Environment foreign(0);
    const HostAddress* host = foreign.GetHostTable().LearnSource(
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    Environment model(0);
    HostAddress* macOnly = model.GetHostTable().LearnSource(MacFrame("00:00:00:00:00:01", "00:00:00:00:00:09"));
    // Another host keeps the model from counting as empty once the first one went.
    model.GetHostTable().LearnSource(MacFrame("00:00:00:00:00:05", "00:00:00:00:00:09"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        bool created = true;
        EXPECT_EQ(ImportHostAlone(model, *host, &created), macOnly);
        EXPECT_FALSE(created);
        EXPECT_TRUE(macOnly->HasIp());
    }
    model.GetHostTable().Remove(macOnly);
    delete macOnly;
    bool created = false;
    HostAddress* again = ImportHostAlone(model, *host, &created);
    EXPECT_TRUE(created);
    ASSERT_EQ(model.GetHostTable().GetCount(), 2);
    EXPECT_EQ(model.GetHostTable().GetHosts()[1], again);
}

// What an import answered follows changes of the hosts on either side: a stored host that gains an
// address no longer equals the imported one, and an imported host that changes address may equal
// another stored host.
TEST_F(EnvironmentTest, RepeatedImportsFollowHostChangesOnBothSides) {
    Tuple::Fields fields{};
    fields[FieldInterface] = NoInterface;
    fields[FieldNetwork] = 2;
    Environment model(0);
    HostAddress* stored = model.GetHostTable().LearnSource(MacFrame("00:00:00:00:00:01", "00:00:00:00:00:09"));
    HostAddress* peer = model.GetHostTable().LearnSource(MacFrame("00:00:00:00:00:02", "00:00:00:00:00:09"));
    auto* macOnly = new Tuple(stored, peer, fields, 0);
    model.AddTuple(macOnly, false);

    Environment foreign(0);
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    HostAddress* source = foreign.GetHostTable().LearnSource(frame);
    auto* tuple = new Tuple(source, foreign.GetHostTable().LearnDestination(frame), fields, 0);
    foreign.AddTuple(tuple, false);
    bool created = false;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(ImportAlone(model, *tuple, created), macOnly);
        EXPECT_FALSE(created);
    }

    Environment elsewhere(0);
    HostAddress* moved = elsewhere.GetHostTable().LearnSource(
        IpFrame("00:00:00:00:00:01", "10.0.0.7", "00:00:00:00:00:02", "10.0.0.2"));
    ASSERT_EQ(ImportHostAlone(model, *moved), stored);
    Tuple* apart = ImportAlone(model, *tuple, created);
    EXPECT_TRUE(created);
    EXPECT_NE(apart, macOnly);

    const uint8_t address[4] = {10, 0, 0, 7};
    source->SetIp(*foreign.FindOrAddIpAddress(address, false), HostAddress::AUTH);
    EXPECT_EQ(ImportAlone(model, *tuple, created), macOnly);
    EXPECT_FALSE(created);
    EXPECT_TRUE(model.CheckIntegrity(0, true)) << IntegrityText();
}

// The first host of the model equal to `host`, as a scan of its list finds it.
HostAddress* FirstEqualHost(Environment& model, const HostAddress& host) {
    for (HostAddress* own : model.GetHostTable().GetHosts())
        if (own->Compare(host) == 0) return own;
    return nullptr;
}

// A model holding a MAC-only host (early), and foreign hosts to import into it: one of another MAC
// with an IP address (full), one of the early host's MAC with that IP address (gains), and a host of
// that IP address alone.
struct GainingHosts {
    Environment model{0};
    HostAddress* early = model.GetHostTable().LearnSource(MacFrame("00:00:00:00:00:05", "00:00:00:00:00:09"));
    Environment foreign{0};
    const HostAddress* full = foreign.GetHostTable().LearnSource(
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    const HostAddress* gains = foreign.GetHostTable().LearnSource(
        IpFrame("00:00:00:00:00:05", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    const HostAddress ipOnly{*foreign.FindOrAddIpAddress(IpOf("10.0.0.1").data(), false), HostAddress::AUTH, false};
};

// A host import remembers its answer across imports. A stored host that gains the address of an
// image without a MAC comes to equal it, and ranks before the answer remembered; an image with a MAC
// keeps its answer, whatever others gain.
TEST_F(EnvironmentTest, RepeatedHostImportsFollowHostsThatGainAddresses) {
    GainingHosts fixture;
    auto& [model, early, foreign, full, gains, ipOnly] = fixture;

    HostAddress* copy = ImportHostAlone(model, *full);
    ASSERT_NE(copy, early);
    EXPECT_EQ(ImportHostAlone(model, ipOnly), copy);
    // The early host takes the IP address and ranks first among the equals of the IP-only image.
    ASSERT_EQ(ImportHostAlone(model, *gains), early);
    ASSERT_TRUE(early->HasIp());
    for (const HostAddress* image : {&ipOnly, full}) {
        SCOPED_TRACE(image->GetText(false));
        EXPECT_EQ(ImportHostAlone(model, *image), FirstEqualHost(model, *image));
    }
    EXPECT_EQ(ImportHostAlone(model, ipOnly), early);
    EXPECT_EQ(ImportHostAlone(model, *full), copy);
    EXPECT_EQ(model.GetHostTable().GetCount(), 2);
}

// An import that keeps no host images (the history's, a checkpoint at a time) answers the first equal
// host as a remembering one does, and what it changes reaches the answers remembered by others: the
// early host that takes an IP address through it, not the copy remembered before, is then the first
// equal of the IP-only image.
TEST_F(EnvironmentTest, HostImportsThatKeepNoImagesAnswerAsRememberingOnesDo) {
    for (const bool once : {false, true}) {
        SCOPED_TRACE(once ? "once" : "remembering");
        GainingHosts fixture;
        auto& [model, early, foreign, full, gains, ipOnly] = fixture;
        auto import = [&model, once](const HostAddress& host, bool* created = nullptr) {
            model.BeginImport();
            HostAddress* own = once ? model.ImportHostOnce(host, created) : model.ImportHost(host, created);
            model.EndImport();
            return own;
        };

        bool created = false;
        HostAddress* copy = import(*full, &created);
        EXPECT_TRUE(created);
        ASSERT_NE(copy, early);
        EXPECT_EQ(ImportHostAlone(model, ipOnly), copy);
        ASSERT_EQ(import(*gains, &created), early);
        EXPECT_FALSE(created);
        ASSERT_TRUE(early->HasIp());
        for (const HostAddress* image : {&ipOnly, full}) {
            SCOPED_TRACE(image->GetText(false));
            EXPECT_EQ(ImportHostAlone(model, *image), FirstEqualHost(model, *image));
            EXPECT_EQ(import(*image), FirstEqualHost(model, *image));
        }
        EXPECT_EQ(model.GetHostTable().GetCount(), 2);
        EXPECT_TRUE(model.CheckIntegrity(0, true)) << IntegrityText();
    }
}

// Within one import, a later tuple whose source reads as an earlier one's (another foreign object of
// the same addresses) sees the copy the import made of that source meanwhile: the search for the
// earlier tuple found no equal of it, and that answer must not outlive the copy's arrival.
TEST_F(EnvironmentTest, HostsCopiedMidImportAreEqualsOfLaterTuples) {
    Tuple::Fields fields{};
    fields[FieldInterface] = NoInterface;
    fields[FieldNetwork] = 2;
    Environment model(0);
    HostTable& hosts = model.GetHostTable();
    HostAddress* stored = hosts.LearnSource(MacFrame("00:00:00:00:00:08", "00:00:00:00:00:09"));
    HostAddress* peer = hosts.LearnSource(MacFrame("00:00:00:00:00:09", "00:00:00:00:00:08"));
    // A tuple of the same fields, so that searches do not end before they look at the hosts.
    model.AddTuple(new Tuple(stored, peer, fields, 0), false);

    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    Environment first(0), second(0);
    const Tuple tuple(first.GetHostTable().LearnSource(frame), first.GetHostTable().LearnDestination(frame),
                      fields, 0);
    // The same source as another object, and a destination that holds only the IP address: another
    // key, which only a search answers.
    const Tuple sameSource(second.GetHostTable().LearnSource(frame),
                           new HostAddress(*second.FindOrAddIpAddress(IpOf("10.0.0.2").data(), false),
                                           HostAddress::AUTH, false),
                           fields, 0);

    model.BeginImport();
    bool created = false;
    Tuple* own = model.ImportTupleOnce(tuple, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(model.ImportTupleOnce(sameSource, &created), own);
    EXPECT_FALSE(created);
    model.EndImport();
    EXPECT_EQ(model.GetTuplePool().GetCount(), 2);
    EXPECT_TRUE(model.CheckIntegrity(0, true)) << IntegrityText();
}

// A model that only ever imported files its hosts by address when it learns its first frame: that
// frame, and one naming an address a later import gave a host, find the imported hosts and tuple.
TEST_F(EnvironmentTest, ImportedHostsAreFoundByTheFirstFramesLearned) {
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    const auto third = IpFrame("00:00:00:00:00:03", "10.0.0.3", "00:00:00:00:00:02", "10.0.0.2");
    Environment foreign(0);
    Tuple* tuple = foreign.TupleForPacket(frame);
    HostAddress* macOnly = foreign.GetHostTable().LearnSource(MacFrame("00:00:00:00:00:03", "00:00:00:00:00:09"));
    Environment elsewhere(0);
    HostAddress* full = elsewhere.GetHostTable().LearnSource(third);

    Environment model(0);
    model.BeginImport();
    Tuple* own = model.ImportTuple(*tuple, 0);
    HostAddress* gains = model.ImportHost(*macOnly);
    model.EndImport();
    ASSERT_EQ(ImportHostAlone(model, *full), gains);
    const int hosts = model.GetHostTable().GetCount();

    EXPECT_EQ(model.TupleForPacket(frame), own);
    EXPECT_EQ(model.GetHostTable().LearnSource(third), gains);
    EXPECT_EQ(model.GetHostTable().GetCount(), hosts);
    EXPECT_EQ(model.GetTuplePool().GetCount(), 1);
    EXPECT_TRUE(model.CheckIntegrity(0, true)) << IntegrityText();
}

TEST_F(EnvironmentTest, ImportedAddressReachesTheMacOnlyHostAndLaterFrames) {
    Environment model(0);
    HostAddress* macOnly =
        model.GetHostTable().LearnSource(MacFrame("00:00:00:00:00:01", "00:00:00:00:00:09"));
    ASSERT_EQ(macOnly->GetValidVector(), HostAddress::MacValid);

    Environment foreign(0);
    HostAddress* full = foreign.GetHostTable().LearnSource(
        IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    model.BeginImport();
    EXPECT_EQ(model.ImportHost(*full), macOnly);
    model.EndImport();
    EXPECT_TRUE(macOnly->HasIp());
    const int hosts = model.GetHostTable().GetCount();

    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    EXPECT_EQ(model.GetHostTable().LearnSource(frame), macOnly);
    EXPECT_EQ(model.GetHostTable().GetCount(), hosts);
    EXPECT_TRUE(model.CheckIntegrity(0, true)) << IntegrityText();
}

TEST_F(EnvironmentTest, SessionTwinsStayTwoAndNoInterfaceIsBuiltForNone) {
    Environment foreign(0);
    auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2");
    foreign.TupleForPacket(frame);
    frame.SetProtocolId(FrameView::Session, 3);
    foreign.TupleForPacket(frame);
    Tuple::Fields fields{};
    fields[FieldInterface] = NoInterface;
    auto* unbound = new Tuple(&HostAddress::Invalid(), &HostAddress::Invalid(), fields, 0);
    foreign.GetTuplePool().Add(unbound);

    Environment copy(foreign.GetTuplePool());
    EXPECT_EQ(copy.GetTuplePool().GetCount(), 3);
    EXPECT_EQ(copy.GetTuplePool().GetList()[2]->GetTuple()->GetInterface(), NoInterface);
    EXPECT_EQ(copy.GetInterfaceTable().GetCount(), 1);
    EXPECT_EQ(copy.GetInterfaceTable().GetAt(0)->GetNumber(), 0);
}

// A frame of a known stream is answered from memory only while the model is as it was: once its
// tuple has left the pool it is learned anew, never given the tuple that went, nor read ahead of it.
TEST_F(EnvironmentTest, KnownStreamsAreLearnedAnewOnceTheModelChanged) {
    Environment live(1);
    live.SetAdapters(adapters);
    const auto frame = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 4000, 80);
    live.TupleForPacket(frame);
    Tuple* known = live.TupleForPacket(frame);
    ASSERT_EQ(live.TupleForPacket(frame), known);

    ASSERT_TRUE(live.GetTuplePool().Remove(known));
    // Frames looked at ahead find the slot that still names the tuple that went: only its address
    // is taken, and the answer stays learning's.
    for (int ahead = 0; ahead < 8; ++ahead)
        live.PrefetchStream(frame);
    Tuple* again = live.TupleForPacket(frame);
    ASSERT_EQ(live.GetTuplePool().GetCount(), 1);
    EXPECT_EQ(live.GetTuplePool().GetList()[0], again);
    EXPECT_EQ(live.TupleForPacket(frame), again);

    EXPECT_TRUE(live.CheckIntegrity(0, true)) << IntegrityText();
}

// A scan's streams, each of one frame, are learned without being filed; a stream's third frame
// files it, and its later frames are answered from there.
TEST_F(EnvironmentTest, StreamsAreFiledFromTheirThirdFrame) {
    Environment live(1);
    live.SetAdapters(adapters);
    const auto frameOf = [](int n) {
        const std::string ip = "10.0." + std::to_string(n / 256) + "." + std::to_string(n % 256);
        return IpFrame("00:00:00:00:00:01", ip.c_str(), "00:00:00:00:00:02", "192.168.0.1");
    };
    for (int n = 1; n <= 2000; ++n)
        live.TupleForPacket(frameOf(n));
    EXPECT_EQ(live.GetTuplePool().GetCount(), 2000);
    EXPECT_EQ(EnvironmentTestAccess::StreamsFiled(live), 0u);

    Tuple* tuple = live.TupleForPacket(frameOf(7));
    EXPECT_EQ(live.GetTuplePool().GetCount(), 2000);
    EXPECT_EQ(EnvironmentTestAccess::StreamsFiled(live), 0u);
    EXPECT_EQ(live.TupleForPacket(frameOf(7)), tuple);
    EXPECT_EQ(EnvironmentTestAccess::StreamsFiled(live), 1u);
    EXPECT_EQ(live.TupleForPacket(frameOf(7)), tuple);
    EXPECT_EQ(EnvironmentTestAccess::StreamsFiled(live), 1u);
    EXPECT_TRUE(live.CheckIntegrity(0, true)) << IntegrityText();
}

// A known stream's reference session follows its endpoints' entries: another conversation that
// gives the client's endpoint a new id changes the answer for the server's replies, while a stream
// whose entries did not move keeps its tuple.
TEST_F(EnvironmentTest, KnownStreamsFollowTheirEndpointsReferenceSessions) {
    Environment live(1);
    live.SetAdapters(adapters);
    const auto reply = IpFrame("00:00:00:00:00:02", "10.0.0.2", "00:00:00:00:00:01", "10.0.0.1", 80, 4000);
    const auto name = IpFrame("00:00:00:00:00:06", "10.0.0.6", "00:00:00:00:00:05", "10.0.0.5", 6000, 53);
    const auto lookup = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:05", "10.0.0.5", 4000, 53);
    Tuple* served = live.TupleForPacket(reply);
    ASSERT_EQ(live.TupleForPacket(reply), served);
    EXPECT_EQ(served->GetKeyValue(KEY_ReferenceSession), 80u);
    Tuple* named = live.TupleForPacket(name);
    ASSERT_EQ(live.TupleForPacket(name), named);

    EXPECT_EQ(live.TupleForPacket(lookup)->GetKeyValue(KEY_ReferenceSession), 53u);
    Tuple* moved = live.TupleForPacket(reply);
    EXPECT_NE(moved, served);
    EXPECT_EQ(moved->GetKeyValue(KEY_ReferenceSession), 53u);
    EXPECT_EQ(live.TupleForPacket(reply), moved);
    EXPECT_EQ(live.TupleForPacket(name), named);
    EXPECT_TRUE(live.CheckIntegrity(0, true)) << IntegrityText();
}

// A stream between two well-known ports whose ends nobody stored takes the transport's id; once
// another conversation of the same hosts stores one of its ends, its next frame takes that end's
// id, though nothing stored before has changed.
TEST_F(EnvironmentTest, AStreamAnsweredByItsEndsAbsenceFollowsTheirArrival) {
    Environment live(1);
    live.SetAdapters(adapters);
    const auto between = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 53, 80);
    const auto client = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 4000, 80);
    Tuple* before = live.TupleForPacket(between);
    ASSERT_EQ(live.TupleForPacket(between), before);
    ASSERT_EQ(before->GetKeyValue(KEY_ReferenceSession), 17u);

    live.TupleForPacket(client);
    Tuple* after = live.TupleForPacket(between);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->GetKeyValue(KEY_ReferenceSession), 80u);
    EXPECT_EQ(live.TupleForPacket(between), after);
    EXPECT_TRUE(live.CheckIntegrity(0, true)) << IntegrityText();
}

// Frames that differ in one thing the tuple depends on never share a remembered stream, IPX frames
// included, and each is answered from memory on its next frame.
TEST_F(EnvironmentTest, KnownStreamsStayApartByWhatDecidesTheirTuple) {
    FakeFrame ipx = MacFrame("00:00:00:00:00:01", "00:00:00:00:00:02", 0x8137);
    ipx.SetIpx(FrameView::Source, Ipx{0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    ipx.SetIpx(FrameView::Destination, Ipx{0, 0, 0, 1, 0, 0, 0, 0, 0, 2});
    const FakeFrame ip = IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 4000, 80);
    struct Case {
        const char* name;
        FakeFrame base;
        void (*change)(FakeFrame&);
        bool apart;
    };
    const Case cases[] = {
        {"ipx node", ipx, [](FakeFrame& f) { f.SetIpx(FrameView::Destination, Ipx{0, 0, 0, 1, 0, 0, 0, 0, 0, 3}); }, true},
        {"ipx network", ipx, [](FakeFrame& f) { f.SetIpx(FrameView::Source, Ipx{0, 0, 0, 2, 0, 0, 0, 0, 0, 1}); }, true},
        {"session id", ip, [](FakeFrame& f) { f.SetProtocolId(FrameView::Session, 7); }, true},
        {"ip address", ip, [](FakeFrame& f) { f.SetIp(FrameView::Destination, Ip{10, 0, 0, 3}), f.SetDestinationEndpointAddress(0x0A000003); }, true},
        // Learned every time, to the same hosts and session.
        {"endpoint unlike the address", ip, [](FakeFrame& f) { f.SetDestinationEndpointAddress(0x0A000009); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment live(1);
        live.SetAdapters(adapters);
        FakeFrame other = c.base;
        c.change(other);
        Tuple* base = live.TupleForPacket(c.base);
        ASSERT_EQ(live.TupleForPacket(c.base), base);
        Tuple* changed = live.TupleForPacket(other);
        EXPECT_EQ(live.TupleForPacket(other), changed);
        EXPECT_EQ(live.TupleForPacket(c.base), base);
        EXPECT_EQ(changed != base, c.apart);
        EXPECT_TRUE(live.CheckIntegrity(0, true)) << IntegrityText();
    }
}

// A frame from a few hosts that share MACs and addresses, over IPv4, IPX and neither, so that
// hosts keep gaining families and states while earlier streams come back.
FakeFrame RandomFrame(std::mt19937& random) {
    static const char* const macs[] = {"00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03",
                                       "00:00:00:00:00:04", "ff:ff:ff:ff:ff:ff"};
    static const char* const ips[] = {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.255", "10.0.1.0"};
    static const uint16_t ports[] = {0, 53, 80, 4000, 5000};
    auto pick = [&random](const auto& list) { return list[random() % std::size(list)]; };
    const char* macA = pick(macs);
    const char* macB = pick(macs);
    FakeFrame frame;
    switch (random() % 4) {
    case 0:
    case 1: {
        const uint16_t portA = pick(ports), portB = pick(ports);
        frame = IpFrame(macA, pick(ips), macB, pick(ips), portA, portA == 0 ? 0 : portB);
        break;
    }
    case 2:
        frame = MacFrame(macA, macB, 0x8137);
        frame.SetIpx(FrameView::Source, Ipx{0, 0, 0, 1, 0, 0, 0, 0, 0, uint8_t(1 + random() % 3)});
        frame.SetIpx(FrameView::Destination,
                     Ipx{0, 0, 0, uint8_t(1 + random() % 2), 0, 0, 0, 0, 0, uint8_t(random() % 3)});
        break;
    default:
        frame = MacFrame(macA, macB);
        break;
    }
    frame.SetAdapterNumber(int(random() % 2));
    return frame;
}

// Whatever a remembered stream spares, its frame is answered as learning it afresh answers it: a
// model that forgets every stream before each frame, fed the same frames and losing the same
// tuples now and then, gives the same tuple at every step.
TEST_F(EnvironmentTest, KnownStreamsAnswerAsFullLearning) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Environment remembering(1), learning(1);
        remembering.SetAdapters(adapters);
        learning.SetAdapters(adapters);
        std::mt19937 random(seed);
        std::vector<FakeFrame> seen;
        for (int step = 0; step < 3000; ++step) {
            SCOPED_TRACE(step);
            const FakeFrame frame = seen.empty() || random() % 3 == 0 ? RandomFrame(random) : seen[random() % seen.size()];
            seen.push_back(frame);
            EnvironmentTestAccess::ForgetStreams(learning);
            Tuple* remembered = remembering.TupleForPacket(frame);
            Tuple* learned = learning.TupleForPacket(frame);
            ASSERT_EQ(remembering.GetTuplePool().IndexOf(remembered), learning.GetTuplePool().IndexOf(learned));
            ASSERT_EQ(remembered->GetText(false), learned->GetText(false));
            ASSERT_EQ(remembering.GetHostTable().GetCount(), learning.GetHostTable().GetCount());
            if (random() % 40 == 0) {
                const int at = int(random() % unsigned(learning.GetTuplePool().GetCount()));
                remembering.GetTuplePool().Remove(remembering.GetTuplePool().GetList()[size_t(at)]);
                learning.GetTuplePool().Remove(learning.GetTuplePool().GetList()[size_t(at)]);
            }
        }
        EXPECT_EQ(remembering.GetTuplePool().GetCount(), learning.GetTuplePool().GetCount());
        EXPECT_TRUE(remembering.CheckIntegrity(0, true)) << IntegrityText();
    }
}

TEST_F(EnvironmentTest, ResetRebuildsInterfacesAndEmptiesTheModel) {
    Environment live(1);
    live.SetAdapters(adapters);
    live.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2", 4000, 80));
    live.TupleForPacket(MacFrame("00:00:00:00:00:03", "00:00:00:00:00:04"));
    ASSERT_GT(live.GetTuplePool().GetReferenceSessions().GetCount(), 0u);

    live.Reset();
    EXPECT_EQ(live.GetInterfaceTable().GetCount(), 3);
    EXPECT_EQ(live.GetHostTable().GetCount(), 0);
    EXPECT_EQ(live.GetTuplePool().GetCount(), 0);
    EXPECT_EQ(live.GetTuplePool().GetReferenceSessions().GetCount(), 0u);
    EXPECT_EQ(live.GetIpTable().GetCount(), 0);
    EXPECT_NE(live.GetIpTable().GetRequestTable(), nullptr);
    EXPECT_FALSE(live.OnNameReply(5, 1, 0));
    EXPECT_FALSE(live.OnNameReply(7, 1, 0));
}

TEST_F(EnvironmentTest, LookupMaskSwitchesTheTables) {
    struct Case {
        int mask;
        bool mac, ip, ipx;
    };
    const Case cases[] = {
        {4, true, false, false}, {5, true, true, false}, {6, true, false, true}, {1, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Environment model(0);
        EXPECT_EQ(model.SetLookup(c.mask, true), c.mask & 6);
        EXPECT_EQ(model.GetMacTable().GetLookup(), c.mac);
        EXPECT_EQ(model.GetIpTable().GetLookup(), c.ip);
        EXPECT_EQ(model.GetIpxTable().GetLookup(), c.ipx);
    }
}

} // namespace
} // namespace vq
