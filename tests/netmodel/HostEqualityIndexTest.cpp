#include "netmodel/HostEqualityIndex.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace vq {
namespace {

// Addresses held by the test, so that hosts share them without taking them over.
struct Addresses {
    explicit Addresses(const void* holder) {
        for (const char* text : {"00:a0:c9:00:00:01", "00:a0:c9:00:00:02"})
            macs.push_back(std::make_unique<MacAddress>(text, true));
        // 10.0.0.0, 216.69.49.0 and 195.57.44.0 are network addresses: each a wildcard over its
        // own network only, which 216.0.229.149 and 195.0.88.51 are not in.
        for (const char* text : {"10.0.0.1", "10.0.0.2", "10.0.0.0", "216.69.49.0", "216.0.229.149",
                                 "216.69.49.7", "195.0.88.51", "195.57.44.0"})
            ips.push_back(std::make_unique<IpAddress>(text, true));
        const uint8_t node1[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
        // A node of zero is a wildcard too.
        const uint8_t node0[10] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
        ipxs.push_back(std::make_unique<IpxAddress>(node1, true));
        ipxs.push_back(std::make_unique<IpxAddress>(node0, true));
        for (auto& address : macs)
            address->SetOwner(holder);
        for (auto& address : ips)
            address->SetOwner(holder);
        for (auto& address : ipxs)
            address->SetOwner(holder);
    }
    std::vector<std::unique_ptr<MacAddress>> macs;
    std::vector<std::unique_ptr<IpAddress>> ips;
    std::vector<std::unique_ptr<IpxAddress>> ipxs;
};

// A host with a random choice of families and addresses, none at all included.
std::unique_ptr<HostAddress> RandomHost(Addresses& addresses, std::mt19937& random) {
    auto host = std::make_unique<HostAddress>(uint8_t(0));
    if (random() % 3 != 0) host->SetMac(*addresses.macs[random() % addresses.macs.size()], HostAddress::AUTH);
    if (random() % 2 != 0) host->SetIp(*addresses.ips[random() % addresses.ips.size()], HostAddress::AUTH);
    if (random() % 3 == 0) host->SetIpx(*addresses.ipxs[random() % addresses.ipxs.size()], HostAddress::AUTH);
    return host;
}

// Every stored host equal to the probe, in the order of the index's ranks.
std::set<std::pair<uint64_t, const HostAddress*>>
Expected(const std::vector<std::pair<HostAddress*, uint64_t>>& stored, const HostAddress& probe) {
    std::set<std::pair<uint64_t, const HostAddress*>> equal;
    for (const auto& [host, order] : stored)
        if (host->Compare(probe) == 0) equal.insert({order, host});
    return equal;
}

// How a host that a search finds no equal of comes in: with the search again, as an import brings
// it (InsertUnequal), or held apart under its MAC as a learned station new to the model is.
enum class Arrival { Searched, Imported, Apart };

// Hosts come, go and change their addresses (gaining, losing and swapping families, wildcards
// among them) in a seeded order; after every step each host, stored or not, finds exactly the
// stored hosts a scan finds, and the first of them by rank.
void CheckEqualsAgainstAScan(Arrival arrival) {
    std::mt19937 random(7);
    Addresses addresses(&random);
    std::vector<std::unique_ptr<HostAddress>> hosts;
    for (int i = 0; i < 30; ++i)
        hosts.push_back(RandomHost(addresses, random));
    HostEqualityIndex index;
    std::vector<std::pair<HostAddress*, uint64_t>> stored;
    uint64_t nextOrder = 0;

    for (int step = 0; step < 3000; ++step) {
        // An importer files every host held apart before its searches.
        if (arrival == Arrival::Apart && random() % 40 == 0) index.FileApart();
        HostAddress& host = *hosts[random() % hosts.size()];
        auto it = std::find_if(stored.begin(), stored.end(),
                               [&](const auto& entry) { return entry.first == &host; });
        switch (random() % 3) {
        case 0:
            if (it == stored.end()) {
                if (arrival == Arrival::Searched || index.FindFirstEqual(host) != nullptr)
                    index.Insert(host, nextOrder);
                else if (arrival == Arrival::Imported)
                    index.InsertUnequal(host, nextOrder);
                else
                    index.InsertApart(host, nextOrder);
                stored.push_back({&host, nextOrder++});
            }
            break;
        case 1:
            if (it != stored.end()) {
                index.Remove(host);
                stored.erase(it);
            }
            break;
        default:
            host.Copy(*RandomHost(addresses, random), ShallowCopy);
            break;
        }
        for (const auto& probe : hosts) {
            SCOPED_TRACE(testing::Message() << "step " << step << " probe " << probe->GetText(false));
            std::set<std::pair<uint64_t, const HostAddress*>> found;
            index.ForEachEqual(*probe, [&](HostAddress& equal, uint64_t order) {
                EXPECT_TRUE(found.insert({order, &equal}).second) << "visited twice";
            });
            const auto expected = Expected(stored, *probe);
            ASSERT_EQ(found, expected);
            ASSERT_EQ(index.FindFirstEqual(*probe), expected.empty() ? nullptr : expected.begin()->second);
        }
    }
    ASSERT_EQ(index.Size(), stored.size());
}

TEST(HostEqualityIndexTest, EqualsOfEveryHostStayThoseOfAScanWhileHostsComeGoAndChange) {
    CheckEqualsAgainstAScan(Arrival::Searched);
}

// A host filed without its search still takes the ties of hosts that come or change after it.
TEST(HostEqualityIndexTest, HostsInsertedAsUnequalKeepTheirEqualsThroughLaterChanges) {
    CheckEqualsAgainstAScan(Arrival::Imported);
}

// A host held apart is met by every query that may equal it, and tied to every host that comes or
// changes to equal it, until it changes itself or is filed.
TEST(HostEqualityIndexTest, HostsHeldApartKeepTheirEqualsThroughLaterChanges) {
    CheckEqualsAgainstAScan(Arrival::Apart);
}

// The widening generation vouches that no stored host holding a MAC came to equal a host stored
// before it did not equal: checked after every step that left it, through hosts coming, going,
// gaining families (which must leave it) and changing every other way.
TEST(HostEqualityIndexTest, NoHostWithAMacGainsAnEqualWhileTheWideningGenerationHolds) {
    std::mt19937 random(11);
    Addresses addresses(&random);
    // Hosts without a MAC are few, so that the index often holds none.
    auto makeHost = [&addresses, &random] {
        auto host = RandomHost(addresses, random);
        if (!host->HasMac() && random() % 8 != 0)
            host->SetMac(*addresses.macs[random() % addresses.macs.size()], HostAddress::AUTH);
        return host;
    };
    std::vector<std::unique_ptr<HostAddress>> hosts;
    for (int i = 0; i < 30; ++i)
        hosts.push_back(makeHost());
    HostEqualityIndex index;
    std::set<HostAddress*> stored;
    uint64_t nextOrder = 0;
    auto equalsOf = [&index](HostAddress& host) {
        std::set<const HostAddress*> equal;
        index.ForEachEqual(host, [&](HostAddress& other, uint64_t) { equal.insert(&other); });
        return equal;
    };
    int heldGains = 0;
    for (int step = 0; step < 4000; ++step) {
        SCOPED_TRACE(step);
        std::map<HostAddress*, std::set<const HostAddress*>> before;
        for (HostAddress* host : stored)
            if (host->HasMac()) before[host] = equalsOf(*host);
        const std::set<HostAddress*> storedBefore = stored;
        const uint64_t widenings = index.GetWideningGeneration();
        HostAddress& host = *hosts[random() % hosts.size()];
        bool gain = false;
        switch (random() % 4) {
        case 0:
            if (stored.insert(&host).second) index.Insert(host, nextOrder++);
            break;
        case 1:
            if (stored.erase(&host) != 0) index.Remove(host);
            break;
        case 2:
            gain = host.HasMac() && stored.count(&host) != 0 &&
                   std::all_of(stored.begin(), stored.end(), [](HostAddress* held) { return held->HasMac(); });
            if (!host.HasIp())
                host.SetIp(*addresses.ips[random() % addresses.ips.size()], HostAddress::AUTH);
            else if (!host.HasIpx())
                host.SetIpx(*addresses.ipxs[random() % addresses.ipxs.size()], HostAddress::AUTH);
            else
                gain = false;
            break;
        default:
            host.Copy(*makeHost(), ShallowCopy);
            break;
        }
        if (gain) {
            EXPECT_EQ(index.GetWideningGeneration(), widenings);
            ++heldGains;
        }
        if (index.GetWideningGeneration() != widenings) continue;
        for (const auto& [held, equals] : before) {
            if (stored.count(held) == 0) continue;
            for (const HostAddress* equal : equalsOf(*held)) {
                if (storedBefore.count(const_cast<HostAddress*>(equal)) != 0) {
                    ASSERT_EQ(equals.count(equal), 1u) << held->GetText(false) << " now equals " << equal->GetText(false);
                }
            }
        }
    }
    EXPECT_GT(heldGains, 100);
}

// Indexes of several models may watch one host: each follows its changes, whichever of them stopped
// watching first.
TEST(HostEqualityIndexTest, SeveralIndexesFollowOneHostWhileTheyComeAndGo) {
    int holder = 0;
    Addresses addresses(&holder);
    HostAddress host(uint8_t(0));
    host.SetMac(*addresses.macs[0], HostAddress::AUTH);
    HostAddress probe(uint8_t(0));
    probe.SetMac(*addresses.macs[0], HostAddress::AUTH);
    probe.SetIp(*addresses.ips[0], HostAddress::AUTH);
    auto other = std::make_unique<HostAddress>(uint8_t(0));
    other->SetMac(*addresses.macs[0], HostAddress::AUTH);
    other->SetIp(*addresses.ips[1], HostAddress::AUTH);

    std::vector<std::unique_ptr<HostEqualityIndex>> indexes;
    for (int i = 0; i < 3; ++i) {
        indexes.push_back(std::make_unique<HostEqualityIndex>());
        indexes.back()->Insert(host, 0);
    }
    auto follows = [&](const HostEqualityIndex& index) { return index.FindFirstEqual(*other) == &host; };
    // The host gains an address: every index files it again, so a host of another address no
    // longer equals it.
    for (const auto& index : indexes)
        ASSERT_TRUE(follows(*index));
    host.SetIp(*addresses.ips[0], HostAddress::AUTH);
    for (const auto& index : indexes) {
        EXPECT_FALSE(follows(*index));
        EXPECT_EQ(index->FindFirstEqual(probe), &host);
    }
    // The first watcher goes; the others still follow a change.
    indexes.front()->Remove(host);
    host.SetIp(*addresses.ips[1], HostAddress::AUTH);
    for (size_t i = 1; i < indexes.size(); ++i)
        EXPECT_TRUE(follows(*indexes[i]));
    EXPECT_EQ(indexes.front()->FindFirstEqual(*other), nullptr);
    indexes.clear();
    // Nobody watches any more: a change reaches no index that is gone.
    host.SetIp(*addresses.ips[0], HostAddress::AUTH);
}

// A released index holds nothing and watches nothing, outlived by its hosts, and files hosts again
// as a new one would.
TEST(HostEqualityIndexTest, ReleasedIndexForgetsItsHostsAndFilesAgain) {
    int holder = 0;
    Addresses addresses(&holder);
    std::vector<std::unique_ptr<HostAddress>> hosts;
    for (int i = 0; i < 2; ++i) {
        hosts.push_back(std::make_unique<HostAddress>(uint8_t(0)));
        hosts.back()->SetMac(*addresses.macs[size_t(i)], HostAddress::AUTH);
    }
    auto index = std::make_unique<HostEqualityIndex>();
    index->Reserve(16, 16);
    for (auto& host : hosts)
        index->Insert(*host, 0);
    const uint64_t generation = index->GetGeneration();
    index->Release();
    EXPECT_EQ(index->Size(), 0u);
    EXPECT_NE(index->GetGeneration(), generation);
    EXPECT_EQ(index->FindFirstEqual(*hosts[0]), nullptr);

    index->Insert(*hosts[1], 1);
    EXPECT_EQ(index->FindFirstEqual(*hosts[1]), hosts[1].get());
    EXPECT_EQ(index->FindFirstEqual(*hosts[0]), nullptr);
    index.reset();
    // No index is left to hear of it.
    hosts[0]->SetIp(*addresses.ips[0], HostAddress::AUTH);
    hosts[1]->SetIp(*addresses.ips[1], HostAddress::AUTH);
}

} // namespace
} // namespace vq
