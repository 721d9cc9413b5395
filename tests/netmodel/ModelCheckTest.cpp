/*
 * Builds a small model from one IP frame and looks at it through its dumps and its integrity
 * check. The check walks the host table, the tuple pool and their indexes, leaves marks on what it
 * finds, and puts a text about a violation where IntegrityText reads it. The tests damage one
 * structure at a time, compare the text, and undo the damage before they expect the check to pass
 * again. The dumps print the marks too, so their expected texts depend on whether a check ran
 * beforehand.
 */
#include "ModelFixtures.h"
#include "netmodel/Environment.h"
#include "netmodel/IntegrityText.h"
#include "runtime/EngineGlobals.h"

#include <functional>
#include <gtest/gtest.h>
#include <regex>

namespace vq {

// Hands out the table's own containers by reference, so that a test can damage them and put them
// back. The two element getters dereference what Find returns, so the host must already be in that
// index.
class HostTableTestAccess {
public:
    static std::vector<HostAddress*>& Hosts(HostTable& table) { return table.m_Hosts; }
    static HostIndexElementMAC& MacElement(HostTable& table, const HostAddress& host) {
        return *table.m_MacIndex.Find(host.GetMac().GetTableKey());
    }
    static HostIndexElementNetwork& IpElement(HostTable& table, const HostAddress& host) {
        return *table.m_IpIndex.Find(host.GetIp().GetTableKey());
    }
};

namespace {

using namespace test;
using Access = HostTableTestAccess;

// Makes dumps comparable between runs: "0x7ffd10" and the "(nil)" that glibc prints for a null
// pointer both become "%p". Only lower-case hex digits are matched.
std::string MaskPointers(std::string text) {
    return std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "%p");
}

class ModelCheckTest : public ::testing::Test {
protected:
    ScopedEngineGlobals globals;
    Environment model{0};
    HostTable& hosts = model.GetHostTable();
    HostAddress* source = nullptr;
    HostAddress* destination = nullptr;

    void SetUp() override {
        // The host pointers are borrowed from the model. The closing check gives the tests an
        // intact model to start from and also sets the marks that DumpsShowTheModel expects.
        Tuple* tuple =
            model.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
        source = tuple->GetSource();
        destination = tuple->GetDestination();
        ASSERT_TRUE(model.CheckIntegrity(0, true));
    }
};

TEST_F(ModelCheckTest, DumpsShowTheModel) {
    // The MAC, IP and IPX columns are marks from the check in SetUp: the row of each index in
    // which the host was found, or -1 for none. The source shows 1, 1, -1 because it sits in row 1
    // of the MAC index and in row 1 of the IP index, and has no IPX address.
    EXPECT_EQ(MaskPointers(hosts.Dump()),
              "HostTable (size 2)\n\nindex\tMAC\tIP\tIPX\taddress\t\tvalue(s)\n"
              "0\t\t1\t1\t-1\t%p\tMAC=00:00:00:00:00:01 (AUTH), IP=10.0.0.1 (AUTH)\n"
              "1\t\t0\t0\t-1\t%p\tMAC=00:00:00:00:00:02 (PROV), IP=10.0.0.2 (PROV)\n"
              "HostTable::m_MacIndex (size 2)\n\nindex\tsize\tlist...\n"
              "0\t2\t%p, %p\n1\t2\t%p, %p\n"
              "HostTable::m_IpIndex (size 2)\n\n0\t\tPROV[1]=%p \n1\t\tAUTH[1]=%p \n"
              "HostTable::m_IpxIndex (size 0)\n\n");
    // The index dumps follow the tuple table in the same text, so the table is cut off at the
    // first "TuplePool::" and compared whole, while the two indexes are searched for separately.
    const std::string pool = MaskPointers(model.GetTuplePool().Dump());
    EXPECT_EQ(
        pool.substr(0, pool.find("TuplePool::")),
        "TuplePool (size "
        "1)\n\nindex\tsrc\tdst\tif\tdata\tnetw\ttran\tsess\tpres\tappl\trefs\taddress\t\tvalue\n"
        "0\t\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t%p\tkey=KEY_NONE src=MAC=00:00:00:00:00:01 (AUTH), IP=10.0.0.1 "
        "(AUTH) dst=MAC=00:00:00:00:00:02 (PROV), IP=10.0.0.2 (PROV) if=0 data=1 netw=2\n");
    EXPECT_NE(pool.find("TuplePool::m_SourceIndex (size 1)\n\nindex\tsize\tlist...\n0\t\t1\t\t%p\n"),
              std::string::npos);
    EXPECT_NE(
        pool.find(
            "TuplePool::m_NetworkProtocolIndex (size 1)\n\nindex\tsize\tvalue\tlist...\n0\t\t1\t\t2\t\t%p\n"),
        std::string::npos);
}

// The marks of a check belong to the tuples and hosts it saw: one made or filed after it, even in
// the place a removed one left, shows none.
TEST_F(ModelCheckTest, DumpsShowMarksOnlyForWhatTheLastCheckSaw) {
    TuplePool& pool = model.GetTuplePool();
    size_t position = 0;
    ASSERT_TRUE(pool.Remove(pool.GetNextTuple(position)));
    model.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.2"));
    model.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:02", "10.0.0.3"));
    // Ten marks, one for each column from src to refs, all still -1. The row number is put in
    // front of it when searching.
    const std::string unchecked = "\t\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t";
    std::string dump = pool.Dump();
    EXPECT_NE(dump.find("0" + unchecked), std::string::npos) << dump;
    EXPECT_NE(dump.find("1" + unchecked), std::string::npos) << dump;

    ASSERT_TRUE(model.CheckIntegrity(0, true));
    dump = pool.Dump();
    EXPECT_EQ(dump.find(unchecked), std::string::npos) << dump;

    // A host that leaves its table and comes back has not been checked since.
    ASSERT_TRUE(hosts.Remove(source));
    // The same pointer goes back in, so this relies on Remove leaving the host alive.
    hosts.Insert(source);
    dump = hosts.Dump();
    EXPECT_NE(dump.find("\t\t-1\t-1\t-1\t"), std::string::npos) << dump;
}

TEST_F(ModelCheckTest, EachViolationLeavesItsText) {
    // Has no address and belongs to no table, so it serves both as an invalid host and as a list
    // item the table does not know.
    HostAddress stray;
    struct Case {
        const char* text;
        std::function<void()> corrupt;
        std::function<void()> repair;
    };
    // Item and index numbers count from zero. The stray host lands behind the two real ones and is
    // item 2; a second entry in a list is item 1. The source's elements are in row 1 of both
    // indexes and the destination's in row 0, which is why the texts name those rows.
    const Case cases[] = {
        {"_BAD_ADDRESS for item 2 (no valid addressing)", [&] { Access::Hosts(hosts).push_back(&stray); },
         [&] { Access::Hosts(hosts).pop_back(); }},
        {"_BAD_IP_STATE for item 0 (state=9)", [&] { source->SetIpState(9); },
         [&] { source->SetIpState(HostAddress::AUTH); }},
        {"_MAC_LIST_SIZE index 1, 2 list items",
         [&] { Access::MacElement(hosts, *source).Primary().push_back(destination); },
         [&] { Access::MacElement(hosts, *source).Primary().pop_back(); }},
        {"_BAD_MAC_LIST_ITEM index 1 item 1",
         [&] { Access::MacElement(hosts, *source).IpList(source->GetIp().GetTableKey()).push_back(&stray); },
         [&] { Access::MacElement(hosts, *source).IpList(source->GetIp().GetTableKey()).pop_back(); }},
        {"_ITEM_MAC_SET index 1 item 1",
         [&] {
             // The destination is a valid host already marked through its own element in row 0, so
             // finding it again in row 1 is reported as a mark already set. The stray host in the
             // case before is rejected as a bad item instead.
             Access::MacElement(hosts, *source).IpList(source->GetIp().GetTableKey()).push_back(destination);
         },
         [&] { Access::MacElement(hosts, *source).IpList(source->GetIp().GetTableKey()).pop_back(); }},
        {"_ITEM_IP_SET index 1 item 1",
         [&] {
             // The IP counterpart: the destination already has its mark from the PROV list in row
             // 0 when it turns up in the AUTH list of row 1.
             Access::IpElement(hosts, *source).List(HostIndexElementNetwork::Auth).push_back(destination);
         },
         [&] { Access::IpElement(hosts, *source).List(HostIndexElementNetwork::Auth).pop_back(); }},
        {"_BAD_IP_LIST_ITEM index 0 item 1",
         [&] {
             Access::IpElement(hosts, *destination).List(HostIndexElementNetwork::Prov).push_back(&stray);
         },
         [&] { Access::IpElement(hosts, *destination).List(HostIndexElementNetwork::Prov).pop_back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.corrupt();
        EXPECT_FALSE(model.CheckIntegrity(3, true));
        // The whole text is compared, so a text left by an earlier case must not remain in front
        // of this one.
        EXPECT_EQ(IntegrityText(), c.text);
        c.repair();
        // The cases share one model, so a repair that left anything behind would spoil the next
        // case.
        EXPECT_TRUE(model.CheckIntegrity(3, true)) << IntegrityText();
    }
}

TEST_F(ModelCheckTest, MissingMacMarkAndAuthBesideProv) {
    // The host stays in the table but its MAC element no longer lists it, so the walk over the
    // index leaves it unmarked. The text gives its table row, 1. This damage is not undone; the
    // second half uses a model of its own.
    Access::MacElement(hosts, *destination).Remove(destination);
    EXPECT_FALSE(hosts.CheckIntegrity(true));
    EXPECT_EQ(IntegrityText(), "_ITEM_MAC_MISSING 1");

    // An IP seen behind a router first, then from its own station: AUTH beside PROV passes.
    Environment other(0);
    other.TupleForPacket(IpFrame("00:00:00:00:00:01", "10.0.0.1", "00:00:00:00:00:09", "10.0.0.9"));
    other.TupleForPacket(IpFrame("00:00:00:00:00:09", "10.0.0.9", "00:00:00:00:00:05", "10.0.0.1"));
    EXPECT_TRUE(other.CheckIntegrity(0, true)) << IntegrityText();
}

TEST_F(ModelCheckTest, TuplePoolViolationsNameTheIndex) {
    size_t position = 0;
    Tuple* tuple = model.GetTuplePool().GetNextTuple(position);
    ASSERT_NE(tuple, nullptr);
    Tuple stray(uint8_t(0));
    // The index gives out its lists as const, so the cast is what lets the test edit the source
    // list that holds the tuple.
    std::vector<TAO*>& sources =
        const_cast<TAOList*>(model.GetTuplePool().GetIndex(TAOPool::SourceIndex).FindList(*tuple))
            ->MutableItems();
    sources.push_back(&stray);
    EXPECT_FALSE(model.CheckIntegrity(1, true));
    EXPECT_EQ(IntegrityText(), "_BAD_SOURCE_LIST_ELEMENT index 0 item 1");
    // The list now holds the same tuple twice. The text names item 0 as the one whose mark was
    // already set, not the added item 1.
    sources.back() = tuple;
    EXPECT_FALSE(model.CheckIntegrity(1, true));
    EXPECT_EQ(IntegrityText(), "_ELEMENT_SOURCE_SET index 0 item 0");
    // With the list empty nothing marks the tuple, and the text gives the tuple's row in the pool
    // instead of a place in the index.
    sources.clear();
    EXPECT_FALSE(model.CheckIntegrity(1, true));
    EXPECT_EQ(IntegrityText(), "_ELEMENT_SOURCE_MISSING 0");
    sources.push_back(tuple);
    EXPECT_TRUE(model.CheckIntegrity(1, true)) << IntegrityText();
}

} // namespace
} // namespace vq
