#pragma once

#include "netmodel/BlockVector.h"
#include "netmodel/FlatMap.h"
#include "netmodel/HostAddress.h"
#include "netmodel/NameKey.h"
#include "netmodel/NumberIndex.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vq {

// Finds the stored hosts equal to a given one (HostAddress::Compare gives 0) without scanning.
// Equality only looks at the families both hosts hold, so a host is filed under every non-empty
// subset of its families, tagged with the full set; a query probes, for each subset C of its own
// families and each set X of families it lacks, the key (C, its values on C, C + X). Each equal
// host is hit by exactly one probe. An IP network address equals the addresses of its network
// only, so a host holding one is filed, where C holds the IP family, under the network and a mark
// of its own, which a host of that network probes for beside its own address; the host of the
// network address finds the hosts its network holds through a list of the hosts of each network.
// Hosts whose IPX node of zero acts as a wildcard and hosts with no address sit in short lists
// checked beside the hash.
// Each stored host also keeps the list of the other stored hosts equal to it, made when it is
// filed, so that asking for the equals of a stored host (what every frame does) is one look-up.
// Hosts are watched, so a host that gains an address is filed again.
// A host with a MAC that its caller knows to equal no other when it comes (a station new to a model
// that only learns) is held apart, under its MAC alone, and not searched for: two hosts that both
// hold a MAC are equal only with the same MAC, so a query with a MAC meets it there, and one without
// reads every entry. A model that meets a new station at every frame so files one key a station.
class HostEqualityIndex : private HostObserver {
public:
    HostEqualityIndex() = default;
    ~HostEqualityIndex();
    HostEqualityIndex(const HostEqualityIndex&) = delete;
    HostEqualityIndex& operator=(const HostEqualityIndex&) = delete;

    // `order` ranks hosts for FindFirstEqual: the smaller, the earlier. Inserting a stored host again
    // only changes nothing.
    void Insert(HostAddress& host, uint64_t order);
    // Insert for a host that equals no stored host, as a search just made for it found: filed
    // without searching again for the hosts it would be tied to.
    void InsertUnequal(HostAddress& host, uint64_t order);
    // InsertUnequal for a host with a MAC: held apart (see above) until it changes, a host without a
    // MAC is filed with a search, or FileApart.
    void InsertApart(HostAddress& host, uint64_t order);
    // Files every host held apart, for an importer about to search for many hosts.
    void FileApart();
    bool HasApart() const { return apart_.Size() != 0; }
    void Remove(HostAddress& host);
    void Clear();
    // What Clear does, and the room kept for hosts to come goes too: for a model that will not
    // search its hosts again.
    void Release();
    // Room for `hosts` hosts filed under `keys` keys in all, so that filing up to them never grows
    // a table.
    void Reserve(size_t hosts, size_t keys);
    bool Contains(const HostAddress& host) const { return EntryOf(host) != kNoEntry; }
    size_t Size() const { return handles_.Size(); }
    // How many keys the host would be filed under.
    static size_t KeyCountOf(const HostAddress& host);
    // Whether the host's equality is plain: it holds an address, none of which stands for others
    // (an IP network address, an IPX node of zero). Two such hosts are equal exactly where they
    // hold a family in common and the same values in every family they share.
    static bool IsKeyed(const HostAddress& host) { return ShapeOf(host) == Shape::Keyed; }
    // Moves on whenever a held host changes or goes, so that answers about who equals whom can be
    // kept until then. A host coming in leaves the answers about the hosts held before it as they
    // were, so it moves nothing.
    uint64_t GetGeneration() const { return generation_; }
    // Moves on whenever a held host goes, or changes so that it may now equal a host it did not.
    // While every held host has a MAC, a host that only gains addresses, keeping the ones it had,
    // equals fewer hosts, never more: it moves only the generation.
    uint64_t GetWideningGeneration() const { return widenings_; }
    // Moves on whenever a host comes, goes or changes: the hosts held that equal a host not held here
    // (an imported one) stay the same until then.
    uint64_t GetFilingGeneration() const { return generation_ + arrivals_; }

    // Calls `visit(host, order)` for every stored host equal to `host` (itself included when stored).
    template <typename Visit> void ForEachEqual(const HostAddress& host, Visit&& visit) const;
    // The equal host of the smallest order, or null.
    HostAddress* FindFirstEqual(const HostAddress& host) const;
    // Starts loading the slots that a search for a host not held here reads first, and those that
    // filing it would take (other buckets than a search probes), for a host a little later that is
    // most likely new: a loop over many such hosts otherwise waits on memory at every probe.
    void PrefetchSearchAndFiling(const HostAddress& host) const;

private:
    // Network: a host with an IP network address (and no IPX wildcard). Wild: a host with an IPX
    // node of zero, or one waiting since memory ran out.
    enum class Shape : uint8_t { Keyed, Network, Wild, Empty };

    // Search: tied to the equal hosts a search finds; Alone: known to equal none; Apart: known to
    // equal none and to hold a MAC that none holds.
    enum class Filing : uint8_t { Search, Alone, Apart };
    void Add(HostAddress& host, uint64_t order, Filing filing);
    // A host's values, and their projections on a set of families, packed into three words: the
    // MAC's 48 bits share one with the two family sets, the IP address one with the 16 bits of the
    // IPX key that do not fit in its value. A projection of a network address's host on families
    // that hold the IP family carries kNetworkMark beside the common families.
    static constexpr uint8_t kNetworkMark = 8;
    struct Key {
        uint64_t macAndShape = 0; // the MAC in bits 0-47, the common families in 48-55, all in 56-63
        uint64_t ipx = 0;         // the IPX key's value
        uint64_t ipAndIpx = 0;    // the IP address in bits 0-31, the IPX key's extension in 32-47
        uint8_t Families() const { return uint8_t(macAndShape >> 56); }
        friend bool operator==(const Key&, const Key&) = default;
    };
    // Where a projection is filed: its shape (the common families with the network mark, and all
    // the host's) exactly in the top seven bits, a digest of the key in the others. Every host is filed under up to seven keys, so
    // a bucket of one word halves the maps that hold most of the index. Keys whose digests meet share
    // a bucket and cost a comparison, never an answer: every host a probe visits is compared with
    // the one asked about, and a host filed once per shape is never met by two probes. A filed key
    // always names a common family, so the zero bucket marks a free slot.
    using Bucket = uint64_t;
    static constexpr int kDigestBits = 57;
    static Bucket BucketOf(const Key& key);
    // Whether the entry is filed under the bucket: it holds the bucket's families, the network mark
    // where the bucket's shape has it, and a key of that shape whose bucket it is.
    bool FiledUnder(uint32_t entry, Bucket bucket) const;
    uint32_t FirstIn(Bucket bucket) const {
        return keyed_.Find(bucket, [&](uint32_t entry) { return FiledUnder(entry, bucket); });
    }
    struct BucketHash {
        // The digest is mixed already.
        size_t operator()(Bucket bucket) const noexcept { return size_t(bucket); }
        template <typename K> static K FreeKey() { return K{}; }
    };
    // One half of the tie between two equal hosts: the other host's entry, and where the other half
    // sits in that entry's list, so that either half goes without a search.
    struct Link {
        uint32_t other;
        uint32_t back;
    };
    // What a frame's look-up needs, in one place: a host tied to nobody is answered from here.
    // The flag shares the count's word: a slot of the handles is then 24 bytes instead of 32.
    struct Handle {
        uint64_t order = 0;
        uint32_t entry = 0;
        // At most one per other host held.
        uint32_t ties : 31 = 0;
        // Clear while the host waits among the checked hosts, out of memory, its ties unknown.
        uint32_t settled : 1 = 0;
    };
    static_assert(sizeof(Handle) == 16, "the tie count and its flag share a word");
    static constexpr uint32_t kNoEntry = NumberIndex::kNone;
    struct Entry {
        HostAddress* host = nullptr; // null while the entry is free
        uint64_t order = 0;
        Key values; // the host's values when it was filed, with `common` = its families
        // Made when the host is first tied: most hosts equal no other, and an entry is then 64
        // bytes instead of 80.
        std::unique_ptr<std::vector<Link>> equals;
        // The hosts of the network that holds the host's IP address, a list through their entries
        // (kNoEntry ends it); a host without an IP address, or waiting, is in none.
        uint32_t networkNext = kNoEntry;
        uint32_t networkPrevious = kNoEntry;
        Shape shape = Shape::Empty;
        bool networked = false; // in its network's list
        bool apart = false;     // held apart, filed under its MAC in `apart_` only
    };
    // The entry of a held host, or kNoEntry.
    uint32_t EntryOf(const HostAddress& host) const {
        const Handle* handle = handles_.Find(&host);
        return handle == nullptr ? kNoEntry : handle->entry;
    }
    // The entry's ties, made empty when it has none yet.
    std::vector<Link>& EqualsOf(uint32_t entry);

    void OnHostChanged(HostAddress& host) override;
    static Shape ShapeOf(const HostAddress& host);
    static Key ValuesOf(const HostAddress& host);
    // `common` may carry kNetworkMark: the IP value is then the network of the address.
    static Key Project(const Key& values, uint8_t common, uint8_t families);
    // The only network address that can equal the address: the address under its class mask.
    static uint32_t NetworkOf(uint32_t ip);
    static uint32_t IpOf(const Key& values) { return uint32_t(values.ipAndIpx & 0xFFFF'FFFF); }
    // kNetworkMark for the projections of a network address's host that hold its IP address.
    static uint8_t MarkOf(Shape shape, uint8_t common) {
        return shape == Shape::Network && (common & HostAddress::IpValid) != 0 ? kNetworkMark : 0;
    }
    void LinkNetwork(uint32_t entry);
    void UnlinkNetwork(uint32_t entry);
    // Whether a host filed with `before` that now has `after` only gained addresses, while every
    // held host has a MAC.
    bool OnlyGained(const Key& before, const Key& after) const;
    static bool HoldsMac(const Key& values) { return (values.Families() & HostAddress::MacValid) != 0; }
    template <typename Visit> void VisitEntry(uint32_t entry, Visit& visit) const {
        visit(*entries_[entry].host, entries_[entry].order);
    }
    void File(uint32_t entry, Filing filing = Filing::Search);
    // Files the entry as its shape says, tied to nobody yet; undoes what it did when it fails.
    void FileByShape(uint32_t entry);
    void Unfile(uint32_t entry);
    void UnfileByShape(uint32_t entry);
    // A MAC's key and digest in `apart_`.
    static uint64_t MacOf(const Key& values) { return values.macAndShape & 0xFFFF'FFFF'FFFF; }
    static size_t ApartHash(uint64_t mac) { return size_t(MixBits(mac)); }
    // The entry held apart under the MAC, or kNoEntry.
    uint32_t ApartWith(uint64_t mac) const {
        return apart_.Find(ApartHash(mac),
                           [&](uint32_t entry) { return MacOf(entries_[entry].values) == mac; });
    }
    // Files one host held apart under every key of its shape.
    void FileApart(uint32_t entry);
    // The entry is no longer held apart under its MAC; it is filed otherwise, or unfiled.
    void LeaveApart(uint32_t entry);
    // FileApart for a search, which moves no host from one answer to another: false when memory
    // ran out.
    bool FileApartForSearch() const;
    // Visits, through `visit`, the hosts held apart that may equal a host of these values.
    template <typename Visit> void VisitApart(const Key& values, Visit& visit) const;
    void Tie(uint32_t entry, bool alone);
    void Untie(uint32_t entry);
    void Wait(uint32_t entry);
    void Release(uint32_t entry);
    // The search that does not rely on ties: probes, then the checked lists.
    template <typename Visit> void SearchEqual(const HostAddress& host, Visit& visit) const;
    // Calls `file(shape, bucket)` for every bucket that a keyed or network host of these values is
    // filed under, with the shape its key is counted under.
    template <typename Visit> static void ForEachFiling(const Key& values, Shape shape, Visit&& file);
    // Calls `probe(key)` for every key of the hash that a search for a host of these values probes.
    template <typename Probe>
    void ForEachProbe(const Key& values, uint8_t own, Shape shape, Probe&& probe) const;
    // `visit` is given every host of the key's bucket, which may hold hosts of other keys: it
    // compares each with the host asked about.
    template <typename Visit> void VisitBucket(const Key& key, Visit& visit) const;

    FlatMap<const HostAddress*, Handle, PointerHash> handles_;
    // Entries stay where they are, so that ties name them by number; freed ones are reused. A block
    // holds 64 KB of them.
    BlockVector<Entry, 10> entries_;
    std::vector<uint32_t> free_;
    // Probed by every host filed and every look-up of a host not held here (a checkpoint's hosts):
    // one word a key, the entry of the first host filed under it, whose values give the key back; the
    // few keys that hold more (the MAC of a router, behind which many IP addresses live) list the
    // others' entries in `more_`.
    NumberIndex keyed_;
    FlatMap<Bucket, std::vector<uint32_t>, BucketHash> more_;
    // The entries held apart, one per MAC, by the MAC; and the same entries in the order they were
    // held, with some that have left since, so that filing them reads only them.
    NumberIndex apart_;
    std::vector<uint32_t> apartList_;
    // Keys filed per (common with the network mark, families): a probe of a shape nobody has is
    // skipped, so a model whose hosts all hold the same families costs one probe per query.
    int shapes_[16][8]{};
    // The first entry of the list of each network's hosts, by the network's value.
    struct NetworkHash {
        size_t operator()(uint32_t network) const noexcept { return size_t(MixBits(network)); }
        // A network is an address under its class mask, which keeps the last octet zero.
        template <typename K> static K FreeKey() { return ~K{}; }
    };
    FlatMap<uint32_t, uint32_t, NetworkHash> networks_;
    // The lists below name hosts by their entries.
    std::vector<uint32_t> wild_;
    std::vector<uint32_t> empty_;
    // Hosts that changed while memory ran out: in `wild_`, tied to nobody, checked by every query.
    std::vector<uint32_t> waiting_;
    uint64_t generation_ = 0;
    uint64_t widenings_ = 0;
    // Hosts filed over the index's life: an arrival moves neither generation.
    uint64_t arrivals_ = 0;
    // Held hosts filed without a MAC.
    size_t macless_ = 0;
};

template <typename Visit> void HostEqualityIndex::VisitBucket(const Key& key, Visit& visit) const {
    const Bucket bucket = BucketOf(key);
    const uint32_t first = FirstIn(bucket);
    if (first == kNoEntry) return;
    VisitEntry(first, visit);
    if (const std::vector<uint32_t>* more = more_.Find(bucket))
        for (uint32_t entry : *more)
            VisitEntry(entry, visit);
}

template <typename Visit> void HostEqualityIndex::SearchEqual(const HostAddress& host, Visit& visit) const {
    const uint8_t own = host.GetValidVector();
    auto verified = [&](HostAddress& candidate, uint64_t order) {
        if (candidate.Compare(host) == 0) visit(candidate, order);
    };
    const Shape shape = ShapeOf(host);
    switch (shape) {
    case Shape::Empty:
        for (uint32_t entry : empty_)
            VisitEntry(entry, visit);
        // A host that lost its addresses while memory ran out waits among the wildcards.
        for (uint32_t entry : wild_)
            VisitEntry(entry, verified);
        return;
    case Shape::Wild:
        for (uint32_t at = 0, count = uint32_t(entries_.size()); at < count; ++at)
            if (entries_[at].host != nullptr) VisitEntry(at, verified);
        return;
    case Shape::Keyed:
    case Shape::Network:
        break;
    }
    const Key values = ValuesOf(host);
    VisitApart(values, verified);
    ForEachProbe(values, own, shape, [&](const Key& key) { VisitBucket(key, verified); });
    if (shape == Shape::Network)
        if (const uint32_t* first = networks_.Find(IpOf(values)))
            for (uint32_t at = *first; at != kNoEntry; at = entries_[at].networkNext)
                verified(*entries_[at].host, entries_[at].order);
    for (uint32_t entry : wild_)
        VisitEntry(entry, verified);
}

template <typename Visit>
void HostEqualityIndex::ForEachFiling(const Key& values, Shape shape, Visit&& file) {
    const uint8_t families = values.Families();
    for (uint8_t common = 1; common < 8; ++common) {
        if ((common & ~families) != 0) continue;
        const auto marked = uint8_t(common | MarkOf(shape, common));
        file(marked, BucketOf(Project(values, marked, families)));
    }
}

template <typename Probe>
void HostEqualityIndex::ForEachProbe(const Key& values, uint8_t own, Shape shape, Probe&& probe) const {
    const uint8_t lacking = uint8_t(~own & 7);
    for (uint8_t common = 1; common < 8; ++common) {
        if ((common & ~own) != 0) continue;
        const bool ip = (common & HostAddress::IpValid) != 0;
        // The hosts of a network address's network, its equals among those with an IP address,
        // are listed apart.
        if (ip && shape == Shape::Network) continue;
        for (uint8_t extra = 0; extra < 8; ++extra) {
            if ((extra & ~lacking) != 0) continue;
            const auto families = uint8_t(common | extra);
            if (shapes_[common][families] != 0) probe(Project(values, common, families));
            // The host of the network address of this host's network.
            if (ip && shapes_[common | kNetworkMark][families] != 0)
                probe(Project(values, uint8_t(common | kNetworkMark), families));
        }
    }
}

template <typename Visit> void HostEqualityIndex::VisitApart(const Key& values, Visit& visit) const {
    if (apart_.Size() == 0) return;
    if (HoldsMac(values)) {
        if (const uint32_t entry = ApartWith(MacOf(values)); entry != kNoEntry) VisitEntry(entry, visit);
        return;
    }
    // A host without a MAC may equal any of them: they are filed under all their keys, once each,
    // and the search below meets them there. Short of memory to file them, every one is read.
    if (FileApartForSearch()) return;
    for (uint32_t at = 0, count = uint32_t(entries_.size()); at < count; ++at)
        if (entries_[at].apart) VisitEntry(at, visit);
}

template <typename Visit> void HostEqualityIndex::ForEachEqual(const HostAddress& host, Visit&& visit) const {
    const Handle* handle = handles_.Find(&host);
    if (handle == nullptr || !handle->settled) {
        SearchEqual(host, visit);
        return;
    }
    visit(const_cast<HostAddress&>(host), handle->order);
    if (handle->ties != 0)
        for (const Link& tie : *entries_[handle->entry].equals)
            VisitEntry(tie.other, visit);
    for (uint32_t waiting : waiting_)
        if (entries_[waiting].host->Compare(host) == 0) VisitEntry(waiting, visit);
}

} // namespace vq
