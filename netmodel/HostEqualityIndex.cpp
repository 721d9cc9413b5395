#include "netmodel/HostEqualityIndex.h"

#include "netmodel/GrowingRoom.h"

#include <algorithm>
#include <bit>
#include <new>

namespace vq {

namespace {

void Erase(std::vector<uint32_t>& list, uint32_t entry) {
    auto it = std::find(list.begin(), list.end(), entry);
    if (it != list.end()) list.erase(it);
}

} // namespace

HostEqualityIndex::Bucket HostEqualityIndex::BucketOf(const Key& key) {
    const uint64_t folded = key.macAndShape * 0x9E3779B97F4A7C15ULL ^ key.ipx * 0xC2B2AE3D27D4EB4FULL ^
                            key.ipAndIpx * 0x165667B19E3779F9ULL;
    const uint64_t digest = MixBits(folded + 0x9E3779B97F4A7C15ULL) & ((uint64_t(1) << kDigestBits) - 1);
    // The common families and the network mark in bits 48-51 and all families in 56-58 of the
    // key, both families non-empty when filed.
    const uint64_t shape = (key.macAndShape >> 48 & 15) | (key.macAndShape >> 56 & 7) << 4;
    return shape << kDigestBits | digest;
}

bool HostEqualityIndex::FiledUnder(uint32_t index, Bucket bucket) const {
    const Entry& entry = entries_[index];
    const auto common = uint8_t(bucket >> kDigestBits & 15);
    const auto families = uint8_t(bucket >> (kDigestBits + 4));
    return entry.values.Families() == families && MarkOf(entry.shape, common) == (common & kNetworkMark) &&
           BucketOf(Project(entry.values, common, families)) == bucket;
}

HostEqualityIndex::~HostEqualityIndex() {
    Clear();
}

void HostEqualityIndex::Insert(HostAddress& host, uint64_t order) {
    Add(host, order, Filing::Search);
}

void HostEqualityIndex::InsertUnequal(HostAddress& host, uint64_t order) {
    Add(host, order, Filing::Alone);
}

void HostEqualityIndex::InsertApart(HostAddress& host, uint64_t order) {
    Add(host, order, Filing::Apart);
}

void HostEqualityIndex::Add(HostAddress& host, uint64_t order, Filing filing) {
    if (Contains(host)) return;
    // Room for every host in the checked lists, where a host goes that cannot be filed again, and
    // in the free list, so that undoing and releasing never allocate.
    const size_t hosts = entries_.size() + 1;
    if (wild_.capacity() < hosts) wild_.reserve(std::max<size_t>(16, 2 * hosts));
    if (waiting_.capacity() < hosts) waiting_.reserve(std::max<size_t>(16, 2 * hosts));
    if (free_.capacity() < hosts) free_.reserve(std::max<size_t>(16, 2 * hosts));
    uint32_t index;
    if (free_.empty()) {
        index = uint32_t(entries_.size());
        entries_.emplace_back();
    } else {
        index = free_.back();
        free_.pop_back();
    }
    try {
        Handle& handle = *handles_.Emplace(&host).first;
        handle.order = order;
        handle.entry = index;
    } catch (...) {
        free_.push_back(index);
        throw;
    }
    entries_[index].host = &host;
    entries_[index].order = order;
    try {
        File(index, filing);
        host.AddObserver(this);
    } catch (...) {
        Unfile(index);
        Release(index);
        throw;
    }
    if (!HoldsMac(entries_[index].values)) ++macless_;
    ++arrivals_;
}

void HostEqualityIndex::Reserve(size_t hosts, size_t keys) {
    handles_.Reserve(hosts);
    networks_.Reserve(hosts);
    keyed_.Reserve(keys);
    entries_.reserve(hosts);
    ReserveGrowing(wild_, hosts);
    ReserveGrowing(waiting_, hosts);
    ReserveGrowing(free_, hosts);
}

size_t HostEqualityIndex::KeyCountOf(const HostAddress& host) {
    // One key per non-empty subset of its families.
    return ShapeOf(host) == Shape::Keyed ? (size_t(1) << std::popcount(host.GetValidVector())) - 1 : 0;
}

void HostEqualityIndex::Remove(HostAddress& host) {
    const uint32_t index = EntryOf(host);
    if (index == kNoEntry) return;
    ++generation_;
    ++widenings_;
    if (!HoldsMac(entries_[index].values)) --macless_;
    Unfile(index);
    host.RemoveObserver(this);
    Release(index);
}

void HostEqualityIndex::Release(uint32_t index) {
    handles_.Erase(entries_[index].host);
    entries_[index] = Entry();
    free_.push_back(index);
}

void HostEqualityIndex::Clear() {
    ++generation_;
    ++widenings_;
    macless_ = 0;
    for (uint32_t at = 0; at < entries_.size(); ++at)
        if (entries_[at].host != nullptr) entries_[at].host->RemoveObserver(this);
    handles_ = {};
    entries_.clear();
    free_.clear();
    keyed_.Release();
    more_ = {};
    apart_.Release();
    apartList_ = {};
    networks_ = {};
    std::fill(&shapes_[0][0], &shapes_[0][0] + std::size(shapes_) * std::size(shapes_[0]), 0);
    wild_.clear();
    empty_.clear();
    waiting_.clear();
}

void HostEqualityIndex::Release() {
    Clear();
    entries_.release();
    free_ = {};
    wild_ = {};
    empty_ = {};
    waiting_ = {};
}

HostAddress* HostEqualityIndex::FindFirstEqual(const HostAddress& host) const {
    HostAddress* best = nullptr;
    uint64_t bestOrder = 0;
    ForEachEqual(host, [&](HostAddress& candidate, uint64_t order) {
        if (best == nullptr || order < bestOrder) {
            best = &candidate;
            bestOrder = order;
        }
    });
    return best;
}

void HostEqualityIndex::PrefetchSearchAndFiling(const HostAddress& host) const {
    handles_.Prefetch(&host);
    // The host's shape and values are worked out once for both.
    const Shape shape = ShapeOf(host);
    if (shape != Shape::Keyed && shape != Shape::Network) return;
    const Key values = ValuesOf(host);
    if (apart_.Size() != 0 && HoldsMac(values)) apart_.Prefetch(ApartHash(MacOf(values)));
    ForEachProbe(values, host.GetValidVector(), shape,
                 [this](const Key& key) { keyed_.Prefetch(BucketOf(key)); });
    ForEachFiling(values, shape, [this](uint8_t, Bucket bucket) { keyed_.Prefetch(bucket); });
}

void HostEqualityIndex::OnHostChanged(HostAddress& host) {
    const Handle* handle = handles_.Find(&host);
    if (handle == nullptr) return;
    const uint32_t index = handle->entry;
    ++generation_;
    const Key before = entries_[index].values, after = ValuesOf(host);
    macless_ += size_t(!HoldsMac(after)) - size_t(!HoldsMac(before));
    // A host waiting since memory ran out was filed with values no longer known.
    if (!handle->settled || !OnlyGained(before, after)) ++widenings_;
    Unfile(index);
    try {
        File(index);
    } catch (const std::bad_alloc&) {
        // A host that changed is never lost: out of memory, it waits in the checked lists (room kept
        // by Insert) until it changes again.
        Unfile(index);
        Wait(index);
    }
}

HostEqualityIndex::Shape HostEqualityIndex::ShapeOf(const HostAddress& host) {
    if (host.GetValidVector() == 0) return Shape::Empty;
    if (host.HasIpx()) {
        const uint8_t* node = host.GetIpx().GetNode();
        if (std::all_of(node, node + IpxAddress::NodeLength, [](uint8_t b) { return b == 0; }))
            return Shape::Wild;
    }
    return host.IsIpNetworkAddress() ? Shape::Network : Shape::Keyed;
}

namespace {

constexpr uint64_t kMacBits = 0xFFFF'FFFF'FFFF;
constexpr uint64_t kIpBits = 0xFFFF'FFFF;
constexpr uint64_t kIpxExtensionBits = uint64_t(0xFFFF) << 32;

uint64_t ShapeBits(uint8_t common, uint8_t families) {
    return uint64_t(common) << 48 | uint64_t(families) << 56;
}

} // namespace

HostEqualityIndex::Key HostEqualityIndex::ValuesOf(const HostAddress& host) {
    const uint8_t families = host.GetValidVector();
    Key key;
    key.macAndShape = ShapeBits(families, families);
    // A MAC's table key is its six bytes, an IPX key's extension its two network bytes that the
    // value has no room for: both fit the bits packed beside them.
    if (host.HasMac()) key.macAndShape |= host.GetMac().GetTableKey().value & kMacBits;
    if (host.HasIp()) key.ipAndIpx = host.GetIp().GetHostLong(true);
    if (host.HasIpx()) {
        const NameKey ipx = host.GetIpx().GetTableKey();
        key.ipx = ipx.value;
        key.ipAndIpx |= (ipx.extension << 32) & kIpxExtensionBits;
    }
    return key;
}

HostEqualityIndex::Key HostEqualityIndex::Project(const Key& values, uint8_t common, uint8_t families) {
    Key key;
    key.macAndShape = ShapeBits(common, families);
    if (common & HostAddress::MacValid) key.macAndShape |= values.macAndShape & kMacBits;
    if (common & HostAddress::IpValid)
        key.ipAndIpx |= (common & kNetworkMark) != 0 ? NetworkOf(IpOf(values)) : IpOf(values);
    if (common & HostAddress::IpxValid) {
        key.ipx = values.ipx;
        key.ipAndIpx |= values.ipAndIpx & kIpxExtensionBits;
    }
    return key;
}

uint32_t HostEqualityIndex::NetworkOf(uint32_t ip) {
    const uint32_t first = ip >> 24;
    const uint32_t mask = first < 128 ? 0xFF00'0000 : first < 192 ? 0xFFFF'0000 : first < 224 ? 0xFFFF'FF00 : 0xFF00'0000;
    return ip & mask;
}

void HostEqualityIndex::LinkNetwork(uint32_t index) {
    Entry& entry = entries_[index];
    auto [first, created] = networks_.Emplace(NetworkOf(IpOf(entry.values)));
    entry.networkPrevious = kNoEntry;
    entry.networkNext = created ? kNoEntry : *first;
    if (!created) entries_[*first].networkPrevious = index;
    *first = index;
    entry.networked = true;
}

void HostEqualityIndex::UnlinkNetwork(uint32_t index) {
    Entry& entry = entries_[index];
    if (!entry.networked) return;
    if (entry.networkNext != kNoEntry) entries_[entry.networkNext].networkPrevious = entry.networkPrevious;
    if (entry.networkPrevious != kNoEntry) {
        entries_[entry.networkPrevious].networkNext = entry.networkNext;
    } else {
        const uint32_t network = NetworkOf(IpOf(entry.values));
        if (entry.networkNext == kNoEntry)
            networks_.Erase(network);
        else
            *networks_.Find(network) = entry.networkNext;
    }
    entry.networkNext = entry.networkPrevious = kNoEntry;
    entry.networked = false;
}

bool HostEqualityIndex::OnlyGained(const Key& before, const Key& after) const {
    const uint8_t had = before.Families();
    // Equality compares the families both hosts hold, and hosts with none in common are apart: while
    // every held host has a MAC, any two share one, so each address gained only adds a comparison
    // to those made before, whose values stay the same.
    return macless_ == 0 && HoldsMac(before) && (had & ~after.Families()) == 0 &&
           Project(before, had, had) == Project(after, had, had);
}

void HostEqualityIndex::File(uint32_t index, Filing filing) {
    Entry& entry = entries_[index];
    HostAddress& host = *entry.host;
    entry.shape = ShapeOf(host);
    entry.values = ValuesOf(host);
    if (filing == Filing::Apart && HoldsMac(entry.values) && ApartWith(MacOf(entry.values)) == kNoEntry) {
        // The list drops the entries that left it when it would double, so it stays within twice
        // the hosts held apart.
        if (apartList_.size() >= 2 * apart_.Size() + 64)
            std::erase_if(apartList_, [&](uint32_t at) { return !entries_[at].apart; });
        apartList_.push_back(index);
        apart_.Insert(ApartHash(MacOf(entry.values)), index);
        entry.apart = true;
        Tie(index, true);
        return;
    }
    // A search for a host without a MAC meets the hosts held apart by reading every entry: they are
    // filed first, so that an importer's searches read them once.
    if (filing == Filing::Search && !HoldsMac(entry.values)) FileApart();
    FileByShape(index);
    Tie(index, filing != Filing::Search);
}

void HostEqualityIndex::FileByShape(uint32_t index) {
    Entry& entry = entries_[index];
    try {
        switch (entry.shape) {
        case Shape::Empty:
            empty_.push_back(index);
            break;
        case Shape::Wild:
            wild_.push_back(index);
            break;
        case Shape::Keyed:
        case Shape::Network: {
            const uint8_t families = entry.values.Families();
            ForEachFiling(entry.values, entry.shape, [&](uint8_t shape, Bucket bucket) {
                if (FirstIn(bucket) == kNoEntry)
                    keyed_.Insert(bucket, index);
                else
                    more_.Emplace(bucket).first->push_back(index);
                ++shapes_[shape][families];
            });
            if ((families & HostAddress::IpValid) != 0) LinkNetwork(index);
            break;
        }
        }
    } catch (...) {
        UnfileByShape(index);
        throw;
    }
}

void HostEqualityIndex::FileApart() {
    if (apart_.Size() == 0) {
        apartList_.clear();
        return;
    }
    // In the order they came, as they would have been filed; an entry freed and held apart again
    // is listed twice and filed once.
    std::sort(apartList_.begin(), apartList_.end(),
              [&](uint32_t a, uint32_t b) { return entries_[a].order < entries_[b].order; });
    for (uint32_t entry : apartList_)
        if (entries_[entry].apart) FileApart(entry);
    apartList_.clear();
}

bool HostEqualityIndex::FileApartForSearch() const {
    // The index itself is never a const object.
    try {
        const_cast<HostEqualityIndex*>(this)->FileApart();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void HostEqualityIndex::FileApart(uint32_t index) {
    // Filed before it leaves `apart_`, so that a failure leaves it held apart; it keeps its ties.
    FileByShape(index);
    LeaveApart(index);
}

void HostEqualityIndex::LeaveApart(uint32_t index) {
    Entry& entry = entries_[index];
    apart_.Erase(ApartHash(MacOf(entry.values)), [&](uint32_t filed) { return filed == index; });
    entry.apart = false;
}

void HostEqualityIndex::Tie(uint32_t index, bool alone) {
    const HostAddress* host = entries_[index].host;
    std::vector<uint32_t> partners;
    auto collect = [&](HostAddress& candidate, uint64_t) {
        if (&candidate == host) return;
        const Handle* handle = handles_.Find(&candidate);
        if (handle->settled) partners.push_back(handle->entry);
    };
    if (!alone) SearchEqual(*host, collect);
    if (!partners.empty()) {
        // Room on both sides first, so that tying cannot fail halfway.
        std::vector<Link>& mine = EqualsOf(index);
        ReserveGrowing(mine, mine.size() + partners.size());
        for (uint32_t partner : partners) {
            std::vector<Link>& theirs = EqualsOf(partner);
            ReserveGrowing(theirs, theirs.size() + 1);
        }
    }
    for (uint32_t partner : partners) {
        auto& mine = *entries_[index].equals;
        auto& theirs = *entries_[partner].equals;
        mine.push_back({partner, uint32_t(theirs.size())});
        theirs.push_back({index, uint32_t(mine.size() - 1)});
        ++handles_.Find(entries_[partner].host)->ties;
    }
    Handle& handle = *handles_.Find(host);
    handle.ties = uint32_t(partners.size());
    handle.settled = 1;
}

std::vector<HostEqualityIndex::Link>& HostEqualityIndex::EqualsOf(uint32_t index) {
    auto& equals = entries_[index].equals;
    if (!equals) equals = std::make_unique<std::vector<Link>>();
    return *equals;
}

void HostEqualityIndex::Untie(uint32_t index) {
    if (auto& mine = entries_[index].equals) {
        for (const Link& tie : *mine) {
            auto& theirs = *entries_[tie.other].equals;
            const Link last = theirs.back();
            theirs[tie.back] = last;
            theirs.pop_back();
            // The tie that moved into the gap tells its other half where it now is.
            if (tie.back < theirs.size()) (*entries_[last.other].equals)[last.back].back = tie.back;
            --handles_.Find(entries_[tie.other].host)->ties;
        }
        mine->clear();
    }
    Handle& handle = *handles_.Find(entries_[index].host);
    handle.ties = 0;
    handle.settled = 0;
}

void HostEqualityIndex::Wait(uint32_t index) {
    Entry& entry = entries_[index];
    entry.shape = Shape::Wild;
    wild_.push_back(index);
    waiting_.push_back(index);
}

void HostEqualityIndex::Unfile(uint32_t index) {
    Entry& entry = entries_[index];
    Untie(index);
    Erase(waiting_, index);
    if (entry.apart) {
        LeaveApart(index);
        return;
    }
    UnfileByShape(index);
}

void HostEqualityIndex::UnfileByShape(uint32_t index) {
    Entry& entry = entries_[index];
    switch (entry.shape) {
    case Shape::Empty:
        Erase(empty_, index);
        return;
    case Shape::Wild:
        Erase(wild_, index);
        return;
    case Shape::Keyed:
    case Shape::Network:
        break;
    }
    UnlinkNetwork(index);
    const uint8_t families = entry.values.Families();
    ForEachFiling(entry.values, entry.shape, [&](uint8_t shape, Bucket bucket) {
        const uint32_t first = FirstIn(bucket);
        if (first == kNoEntry) return;
        std::vector<uint32_t>* more = more_.Find(bucket);
        if (first == index) {
            keyed_.Erase(bucket, [&](uint32_t filed) { return filed == index; });
            // The slot just freed takes the next host back: filing it cannot grow the index.
            if (more != nullptr && !more->empty()) {
                keyed_.Insert(bucket, more->front());
                more->erase(more->begin());
            }
        } else {
            if (more == nullptr) return;
            auto it = std::find(more->begin(), more->end(), index);
            if (it == more->end()) return;
            more->erase(it);
        }
        // Erasing moves other keys' lists, so no pointer into the map is used after it.
        if (more != nullptr && more->empty()) more_.Erase(bucket);
        --shapes_[shape][families];
    });
}

} // namespace vq
