/*
 * Checks the tables that file address entries by key: listing order, filing, displacing, removal,
 * clearing and the question of who deletes an entry. Entries are listed by ascending bucket and
 * newest first within a bucket, and Dump and the position walk share that order. A table owns what
 * it files: Remove hands the object back to the caller, while an entry displaced by another with
 * the same key remains the table's to delete. Many of these expectations are about memory, so they
 * show their full worth under ASan.
 */
#include "netmodel/IpAddressTable.h"
#include "netmodel/IpxAddressTable.h"
#include "netmodel/MacAddressTable.h"
#include "netmodel/NameRequestTable.h"
#include "netmodel/NbAddressTable.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace vq {
namespace {

const uint8_t* Ip(const char* text) {
    // One static object serves all calls, so the returned pointer shows the bytes of the latest
    // call. Use it at once and never hold two results side by side.
    static IpAddress parsed;
    parsed.SetText(text, false);
    return parsed.GetAddressBytes();
}

TEST(NameTable, DumpListsBucketsAscendingNewestFirst) {
    IpAddressTable table(false);
    EXPECT_EQ(table.Dump(), "NameTable (size 0)\n\nindex\t\taddress\tname\n\n");
    table.FindOrAdd(Ip("192.168.1.5"), false);
    table.FindOrAdd(Ip("10.0.0.1"), false);
    // The entry has a name, so its line in the dump shows that in place of the repeated address.
    table.FindOrAdd(Ip("10.0.0.2"), false)->SetNameAt("two", 0);
    EXPECT_EQ(table.Dump(), "NameTable (size 3)\n\n"
                            "index\t\taddress\tname\n"
                            "0\t\t10.0.0.2\ttwo\n"
                            "1\t\t10.0.0.1\t10.0.0.1\n"
                            "2\t\t192.168.1.5\t192.168.1.5\n"
                            "\n");
    EXPECT_EQ(NameKeyBucket(IpAddress("10.0.0.1", false).GetTableKey()), 10u);
    EXPECT_EQ(NameKeyBucket(IpAddress("192.168.1.5", false).GetTableKey()), 16u);

    std::vector<std::string> seen;
    // GetNextEntry returns the current entry and moves the position on, to null after the last
    // one, so the loop has no step of its own.
    for (NameTable::Position position = table.GetStartPosition(); position != nullptr;)
        seen.push_back(table.GetNextEntry(position)->GetText());
    EXPECT_EQ(seen, (std::vector<std::string>{"10.0.0.2", "10.0.0.1", "192.168.1.5"}));
}

std::vector<std::string> Texts(const NameTable& table) {
    std::vector<std::string> seen;
    for (NameTable::Position position = table.GetStartPosition(); position != nullptr;)
        seen.push_back(table.GetNextEntry(position)->GetText());
    return seen;
}

// Removing entries keeps the others in their order, and entries filed afterwards, which take the
// removed ones' places, still come newest first in their bucket.
TEST(NameTable, RemovalsKeepTheOrderOfWhatStays) {
    IpAddressTable table(false);
    const IpAddress* a = table.FindOrAdd(Ip("10.0.0.1"), false);
    IpAddress* b = table.FindOrAdd(Ip("10.0.0.2"), false);
    table.FindOrAdd(Ip("192.168.1.5"), false);
    table.FindOrAdd(Ip("10.0.0.3"), false);
    EXPECT_TRUE(table.Remove(b));
    // A second Remove must answer false, since the object is no longer filed although it still
    // exists.
    EXPECT_FALSE(table.Remove(b));
    table.FindOrAdd(Ip("10.0.0.4"), false);
    table.FindOrAdd(Ip("10.0.0.5"), false);
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"10.0.0.5", "10.0.0.4", "10.0.0.3", "10.0.0.1", "192.168.1.5"}));
    EXPECT_EQ(table.Find(Ip("10.0.0.2")), nullptr);
    EXPECT_EQ(table.Find(Ip("10.0.0.1")), a);

    delete b; // unfiled objects are the caller's
    for (const char* text : {"10.0.0.5", "10.0.0.4", "10.0.0.3", "10.0.0.1", "192.168.1.5"}) {
        IpAddress* filed = table.Find(Ip(text));
        // Removed first and deleted after, so the table never lists a deleted object.
        EXPECT_TRUE(table.Remove(filed));
        delete filed;
    }
    EXPECT_EQ(table.GetStartPosition(), nullptr);
    // Filing has to work again after the list was emptied by single removals and not by a clear.
    table.FindOrAdd(Ip("10.0.0.9"), false);
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"10.0.0.9"}));
}

// A table only listed from now on keeps every entry in its order and its count, removed and
// displaced entries included as they were; filing into it would list a key twice, so it refuses
// until a clear, which still deletes each owned entry once (ASan) and leaves the table usable.
TEST(NameTable, ReleasingTheLookUpKeepsTheListAndRefusesFilingUntilAClear) {
    IpAddressTable table(false);
    IpAddress* removed = table.FindOrAdd(Ip("10.0.0.2"), false);
    table.FindOrAdd(Ip("10.0.0.1"), false);
    table.FindOrAdd(Ip("192.168.1.5"), false);
    table.FindOrAdd(Ip("10.0.0.3"), false);
    ASSERT_TRUE(table.Remove(removed));
    delete removed;
    auto* displacing = new IpAddress("10.0.0.1", false);
    // The new object takes the place of the old one with the same key. Listed as newest it would
    // come before 10.0.0.3. The displaced object is not deleted here, because the table still owns
    // it.
    table.Add(displacing, false);
    const std::vector<std::string> listed = Texts(table);
    ASSERT_EQ(listed, (std::vector<std::string>{"10.0.0.3", "10.0.0.1", "192.168.1.5"}));

    table.ReleaseLookup();
    EXPECT_EQ(Texts(table), listed);
    EXPECT_EQ(table.GetCount(), 3);
    // Find answers null although the entry is still listed, so null no longer means that a key is
    // absent.
    EXPECT_EQ(table.Find(Ip("10.0.0.3")), nullptr);
    EXPECT_THROW(table.FindOrAdd(Ip("10.0.0.3"), false), std::logic_error);
    // Remove refuses as well, so the entry stays listed and owned; deleting it here would leave
    // the table with a dangling pointer.
    EXPECT_THROW(table.Remove(displacing), std::logic_error);
    EXPECT_EQ(Texts(table), listed);
    EXPECT_EQ(table.GetCount(), 3);

    table.Clear(false);
    EXPECT_EQ(table.GetCount(), 0);
    // A new object: the clear deleted the earlier entry for this address.
    IpAddress* again = table.FindOrAdd(Ip("10.0.0.3"), false);
    EXPECT_EQ(table.Find(Ip("10.0.0.3")), again);
    EXPECT_EQ(Texts(table), (std::vector<std::string>{"10.0.0.3"}));
}

TEST(NameTable, FindOrAddFilesOnceAndNeverFilesTheInvalidAddress) {
    IpAddressTable table(false);
    IpAddress* first = table.FindOrAdd(Ip("10.1.2.3"), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetOwner(), &table);
    EXPECT_EQ(first->GetKind(), IpAddress::Unicast);
    // Filing the same bytes again returns the entry already there, so callers may hold on to the
    // pointer.
    EXPECT_EQ(table.FindOrAdd(Ip("10.1.2.3"), true), first);
    EXPECT_EQ(table.Find(*first), first);
    // All zero bytes are the invalid address. Both these and a null pointer give null and leave
    // the count at one, so a caller with unchecked bytes has to test the result.
    const uint8_t zero[4] = {};
    EXPECT_EQ(table.FindOrAdd(zero, true), nullptr);
    EXPECT_EQ(table.FindOrAdd(nullptr, true), nullptr);
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(NameTable, IpxAddressesDifferingInTheFirstNetworkBytesAreTwoEntries) {
    IpxAddressTable table;
    // The two differ in the first two network bytes alone, so a key built from the remaining bytes
    // would merge them.
    const IpxAddress a("1234abcd,00a0c9123456", false);
    const IpxAddress b("5678abcd,00a0c9123456", false);
    IpxAddress* filedA = table.FindOrAdd(a.GetAddressBytes(), false);
    IpxAddress* filedB = table.FindOrAdd(b.GetAddressBytes(), false);
    EXPECT_NE(filedA, filedB);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(filedB->GetText(), "5678abcd,00a0c9123456");

    NbAddressTable names;
    // Both names have 15 characters and differ in the last three, so the key has to reach to the
    // end.
    const NbAddress one("WORKSTATION-ONE", false);
    const NbAddress two("WORKSTATION-TWO", false);
    EXPECT_NE(names.FindOrAdd(one.GetAddressBytes(), false), names.FindOrAdd(two.GetAddressBytes(), false));
}

// Run under ASan: every entry is deleted exactly once and none while still filed.
TEST(NameTable, AddOverAFiledKeyRemoveAndClearOwnWhatTheyShould) {
    MacAddressTable table;
    auto* old = new MacAddress("01:02:03:04:05:06", true);
    auto* newer = new MacAddress("01:02:03:04:05:06", true);
    EXPECT_TRUE(table.Add(old, false));
    // Adding over a filed key replaces the entry, so the count stays at one.
    EXPECT_TRUE(table.Add(newer, false));
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.Find(*old), newer);
    EXPECT_EQ(old->GetText(), "01:02:03:04:05:06"); // displaced, still alive

    EXPECT_TRUE(table.Add(old, false)); // back in its place: filed once, deleted once
    EXPECT_EQ(table.Find(*old), old);

    // The temporary address lives to the end of this statement, long enough for its bytes to be
    // read.
    auto* removed = table.FindOrAdd(MacAddress("0a:0b:0c:0d:0e:0f", true).GetAddressBytes(), false);
    // Adds over a filed key leave their node for the next key: each entry is listed once.
    std::vector<MacAddress*> listed;
    for (NameTable::Position position = table.GetStartPosition(); position != nullptr;)
        listed.push_back(table.GetNextEntry(position));
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), old), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), removed), 1);
    EXPECT_TRUE(table.Remove(removed));
    EXPECT_FALSE(table.Remove(removed));
    // The object still exists and serves as the search key, but the table no longer knows it.
    EXPECT_EQ(table.Find(*removed), nullptr);
    delete removed; // unfiled objects are the caller's

    table.Add(&MacAddress::Invalid(), false); // shared: never owned, never deleted
    EXPECT_EQ(MacAddress::Invalid().GetOwner(), nullptr);
    // Has to delete both the filed object and the one it displaced, yet leave the shared constant
    // alone.
    table.Clear(false);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetStartPosition(), nullptr);

    EXPECT_NE(table.FindOrAdd(MacAddress("01:02:03:04:05:06", true).GetAddressBytes(), false), nullptr);
    EXPECT_EQ(table.GetCount(), 1); // usable again after a clear; the destructor deletes the rest
}

TEST(NameTable, OnlyTheIpTableEverHasLookUps) {
    MacAddressTable mac(true);
    IpxAddressTable ipx(true);
    // Neither the constructor argument nor SetLookup gives these tables a request table.
    mac.SetLookup(true);
    ipx.SetLookup(true);
    EXPECT_EQ(mac.GetRequestTable(), nullptr);
    EXPECT_EQ(ipx.GetRequestTable(), nullptr);
    // Asking for a look-up here has no effect either, and the entry stays in the state of one
    // never looked up.
    MacAddress* address = mac.FindOrAdd(MacAddress("01:02:03:04:05:06", true).GetAddressBytes(), true);
    EXPECT_EQ(address->GetLookupState(), NameEntry::LookupNone);
    // With no request table there is no identifier to match, so the reply is declined.
    EXPECT_FALSE(mac.OnReply(1, 0));

    // An IP table built with look-ups off behaves like the others, even when the call asks for
    // one.
    IpAddressTable off(false);
    EXPECT_EQ(off.GetRequestTable(), nullptr);
    EXPECT_EQ(off.FindOrAdd(Ip("10.0.0.1"), true)->GetLookupState(), NameEntry::LookupNone);
}

} // namespace
} // namespace vq
