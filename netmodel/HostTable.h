#pragma once

#include "netmodel/FrameView.h"
#include "netmodel/HostAddress.h"
#include "netmodel/HostEqualityIndex.h"
#include "netmodel/HostIndex.h"
#include "netmodel/HostIndexElementMAC.h"
#include "netmodel/HostIndexElementNetwork.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {

class AnnouncementSink;
class MacFilter;

// Every host of one network model, learned from both sides of every frame, filed by MAC, IP and
// IPX address. Owns its hosts. A table that only takes imported hosts (a checkpoint, the history's
// model) never learns a frame: its hosts are filed by address only once something needs the
// address indexes (a frame to learn, an integrity check), in list order.
class HostTable {
public:
    HostTable(AddressSource& addresses, AnnouncementSink* announcements, const MacFilter* macFilter);
    ~HostTable();
    HostTable(const HostTable&) = delete;
    HostTable& operator=(const HostTable&) = delete;

    void SetAnnouncementSink(AnnouncementSink* announcements) { m_Announcements = announcements; }
    void SetMacFilter(const MacFilter* macFilter) { m_MacFilter = macFilter; }
    // A table that takes no new host throws ModelFull where learning a frame would store one.
    void SetTakingNew(bool taking) { m_TakingNew = taking; }

    // The stored host that represents that side of the frame. `named`, when given, is a stored host
    // that side was learned as before: where its addresses are the frame's, an earlier step's answer
    // is looked for under them without looking the frame's addresses up.
    HostAddress* LearnSource(const FrameView& frame, const HostAddress* named = nullptr) {
        return Learn(frame, FrameView::Source, named);
    }
    HostAddress* LearnDestination(const FrameView& frame, const HostAddress* named = nullptr) {
        return Learn(frame, FrameView::Destination, named);
    }

    // Whether the side is learned lookup-only: MAC-only reporting is on and the side fails the MAC
    // filter.
    bool IsLookupOnly(const FrameView& frame, FrameView::Side side) const;
    // Whether any side can be learned lookup-only: MAC-only reporting is on and there is a filter.
    // Asked for every frame: the filter, a plain member that only a window sets, is looked at before
    // the shared setting behind its call.
    bool FiltersLookupOnly() const { return m_MacFilter != nullptr && MacOnlyReporting(); }
    // Moves on with every change to the hosts, their states or the indexes; never goes back.
    uint64_t GetGeneration() const { return m_Generation; }

    // Stores an imported host with its own states; the table becomes its owner.
    bool Insert(HostAddress* host);
    // Insert for an imported host that FindEqual, asked for it just before, found no equal of: the
    // equality index files it without repeating that search.
    bool InsertUnequal(HostAddress* host);
    // Insert for an imported host its importer knows to equal no stored host, nor any host stored
    // after it until FileDeferred: the equality index is not told of it yet, so that a model whose
    // hosts are never searched for (a checkpoint that is only written) never builds one. Searches
    // do not find it until FileDeferred; any other insertion files it first.
    bool InsertDeferred(HostAddress* host);
    // Files the hosts inserted deferred by equality, in their order, and the learned ones the
    // equality index holds apart, before an import searches for many hosts.
    void FileDeferred();
    bool HasDeferred() const { return m_Deferred != 0 || m_Equal.HasApart(); }
    // Whether the host is one of the table's, deferred or filed.
    bool Holds(const HostAddress& host) const { return host.IsOwnedBy(this); }
    // The equality index's ForEachEqual, deferred hosts included: such a host equals no other.
    template <typename Visit> void ForEachEqual(const HostAddress& host, Visit&& visit) const {
        if (HasDeferred() && Holds(host) && !m_Equal.Contains(host)) {
            visit(const_cast<HostAddress&>(host), uint64_t(0));
            return;
        }
        m_Equal.ForEachEqual(host, visit);
    }
    // Unfiles and unlists the host without deleting it; false when it is not stored.
    bool Remove(HostAddress* host);
    // Remove for many hosts of a large table at once, each in constant time: the host is unfiled and
    // no longer owned, for whoever takes it over, and stays listed until DropReleased.
    void Release(HostAddress& host);
    // Unlists the released hosts in one pass, keeping the others' order.
    void DropReleased();
    // Files a stored host again after it gained addresses, keeping its place in the list.
    void Refile(HostAddress* host);
    // The first stored host equal to the given one.
    HostAddress* FindEqual(const HostAddress& host) const { return m_Equal.FindFirstEqual(host); }
    // Every stored host by equality; pools whose tuples use these hosts search through it.
    const HostEqualityIndex& GetEqualityIndex() const { return m_Equal; }
    void Clear();
    // Keeps the hosts listed but no longer files them by equality, and gives the index's room back:
    // for a model whose hosts are only read from now on. FindEqual then finds none.
    void ReleaseEqualityIndex();
    // Room for `hosts` hosts filed under `keys` equality keys in all (see HostEqualityIndex), for a
    // table about to take that many.
    void Reserve(size_t hosts, size_t keys);
    // Room in the list only, for hosts that may all be inserted deferred.
    void ReserveList(size_t hosts);

    int GetCount() const { return int(m_Hosts.size()); }
    const std::vector<HostAddress*>& GetHosts() const { return m_Hosts; }
    // List iteration: the host at `position`, which then moves on; null at the end.
    HostAddress* GetNextHost(size_t& position) const;

    std::string Dump() const;
    // False with IntegrityText() set at the first violation.
    bool CheckIntegrity(bool force);

private:
    friend class HostTableTestAccess;

    // The candidate of one learning step: built on the stack and copied to the heap only when an
    // index list keeps it, so a frame that teaches nothing allocates nothing.
    struct Candidate {
        HostAddress* scratch = nullptr;
        HostAddress* stored = nullptr;
        // The step made the MAC's index element: no host was filed under the MAC before it.
        bool newMac = false;
    };

    // What one learning step is given: the address objects the frame named, the side, whether the
    // step is lookup-only and which network family it offers. `how` (side in bit 0, lookup-only in
    // bit 1, the family 0-2 above) rides in the low bits of the two addresses, which alignment keeps
    // free: a key is two words and a slot 32 bytes instead of 40, one per host and side.
    struct StepKey {
        static StepKey Of(const void* mac, const void* network, uint32_t how) {
            return {reinterpret_cast<uintptr_t>(mac) | (how & kHowBits),
                    reinterpret_cast<uintptr_t>(network) | (how >> 2 & kHowBits)};
        }
        const void* Mac() const { return reinterpret_cast<const void*>(macAndHow & ~kHowBits); }
        const void* Network() const { return reinterpret_cast<const void*>(networkAndHow & ~kHowBits); }
        // The family of the network address: 1 IP, 2 IPX.
        uint32_t Family() const { return uint32_t(networkAndHow & kHowBits); }

        static constexpr uintptr_t kHowBits = 3;
        uintptr_t macAndHow = 0;
        uintptr_t networkAndHow = 0;
        friend bool operator==(const StepKey&, const StepKey&) = default;
    };
    struct StepKeyHash {
        size_t operator()(const StepKey& key) const noexcept;
        // No address object starts in the last word, so that MAC marks a free slot.
        template <typename K> static K FreeKey() { return K{~uintptr_t(0), 0}; }
    };
    // The host a step answered without changing anything, and the generation it ran at.
    struct StepAnswer {
        HostAddress* host = nullptr;
        uint64_t generation = 0;
    };

    static bool MacOnlyReporting();
    HostAddress* Learn(const FrameView& frame, FrameView::Side side, const HostAddress* named);
    // The key of the frame's step built from the host's own address objects, when their bytes are
    // the frame's; false when they are not (or the frame names no MAC).
    static bool StepKeyFromHost(const FrameView& frame, FrameView::Side side, const HostAddress& host,
                                uint8_t network, uint32_t how, StepKey& key);
    // The answer of an earlier step with the same key, while nothing it read has changed since.
    HostAddress* Recall(const StepKey& key);
    void Remember(const StepKey& key, HostAddress* host);
    // The generation a step last changed something under the address at, 0 when none did.
    template <typename Address, typename Element>
    uint64_t ChangedAt(const HostIndex<Element>& index, const void* address) const;
    // After a step that changed something: marks its addresses with the generation it did so at.
    void MarkChanged(const HostAddress::Seen& seen);
    template <typename Element, typename Address> void MarkAddress(HostIndex<Element>& index, const Address& address);
    // A change that no learning step accounts for: every answer kept so far is void.
    void Unsettle() {
        Touch();
        m_Unsettled = m_Generation;
    }
    // Learns what one side of a frame showed, once its addresses are resolved.
    HostAddress* LearnSeen(const HostAddress::Seen& seen, FrameView::Side side, bool lookupOnly,
                           uint8_t network);
    // Every change to the hosts, their states or the indexes moves the generation on.
    void Touch() { ++m_Generation; }
    // Files every listed host in the address indexes, before their first reader.
    void IndexAll();
    void MergeInto(HostAddress& stored, const HostAddress& other);
    HostAddress* LearnLookupOnly(Candidate& candidate);
    void PromoteSource(HostAddress& host, const HostAddress& seen);
    void PromoteNetwork(HostAddress& host, bool ipx);
    HostAddress* Store(Candidate* candidate, HostAddress* host);

    HostAddress* OfferMac(Candidate* candidate, HostAddress* host, bool lookupOnly);
    HostAddress* AddToMacElement(HostIndexElementMAC& element, Candidate* candidate, HostAddress* host);
    HostAddress* AddThroughIpMap(HostIndexElementMAC& element, Candidate* candidate, HostAddress*& host,
                                 bool broadcast);
    HostAddress* AddThroughIpxMap(HostIndexElementMAC& element, Candidate* candidate, HostAddress*& host,
                                  bool broadcast);
    HostAddress* MacListFindOrAdd(HostAddressList& list, Candidate* candidate, HostAddress*& host);
    HostAddress* OfferNetwork(bool ipx, HostAddress* host);
    HostAddress* NetworkListFindOrAdd(HostAddressList& list, HostAddress* host, bool& appended);

    void Announce(HostAddress& host, const Timestamp& changeTime);
    // Apart: learned with a MAC that no host held (see HostEqualityIndex::InsertApart).
    enum class Filing { Search, Unequal, Deferred, Apart };
    void Append(HostAddress* host, Filing filing = Filing::Search);
    // Files the hosts inserted deferred, in their order.
    void FileDeferredList();
    bool Store(HostAddress* host, Filing filing);
    void Unfile(HostAddress* host);
    // What Remove and Release both do: the host is no longer filed, by address or by equality, nor
    // marked by a check; it stays listed.
    void Forget(HostAddress& host);
    void File(HostAddress* host);

    enum Mark : size_t { MacMark = 0, IpMark, IpxMark, MarkCount };
    using CheckMarks = std::array<int32_t, MarkCount>;

    std::string DumpNetworkIndex(const HostIndex<HostIndexElementNetwork>& index, const char* title) const;
    bool CheckNetworkIndex(const HostIndex<HostIndexElementNetwork>& index, bool ipx,
                           const std::unordered_map<const HostAddress*, int>& items);

    AddressSource& m_Addresses;
    AnnouncementSink* m_Announcements;
    const MacFilter* m_MacFilter;
    std::vector<HostAddress*> m_Hosts;
    HostIndex<HostIndexElementMAC> m_MacIndex;
    HostIndex<HostIndexElementNetwork> m_IpIndex;
    HostIndex<HostIndexElementNetwork> m_IpxIndex;
    // Hosts learned lookup-only whose MAC is not indexed, one per MAC; they are listed, not filed.
    std::unordered_map<NameKey, HostAddress*, NameKeyHash> m_LookupOnly;
    HostEqualityIndex m_Equal;
    // Where the last integrity check found each host in each index, for the dump: kept here, not in
    // the hosts, as every copy of a host would carry room for a check rarely run.
    std::unordered_map<const HostAddress*, CheckMarks> m_CheckMarks;
    uint64_t m_NextOrder = 0;
    // The last m_Deferred hosts of the list are not filed by equality yet; the first of them was
    // given the order m_DeferredOrder, and each after it the next.
    size_t m_Deferred = 0;
    uint64_t m_DeferredOrder = 0;
    uint64_t m_Generation = 0;
    // Whether the address indexes hold the listed hosts; until then File and Unfile leave them be.
    bool m_Indexed = false;
    bool m_TakingNew = true;
    // Every host was learned since the table was last empty: none came from outside, none went, and
    // learning never takes a MAC from a host, nor gives one to a host filed without. Each host with
    // a MAC is then in its MAC's index element, or learned lookup-only.
    bool m_LearnedOnly = true;
    // A step reads the MAC element of its MAC, the network element of its address and the hosts there
    // that can match it, which hold that MAC; it changes nothing else. So an answer holds until a
    // step on the same MAC or address changes something (the generation it did so at is kept as the
    // stamp of the address's index element), or a change from outside learning unsettles every
    // answer. A host without a MAC matches across MACs, which this does not follow: while the table
    // holds one, every step runs in full.
    FlatMap<StepKey, StepAnswer, StepKeyHash> m_Steps;
    // The marks of addresses no index element holds (a MAC learned lookup-only, an address the step
    // did not file). An element is only ever taken out of an index with every answer unsettled.
    FlatMap<const void*, uint64_t, PointerHash> m_Touched;
    // The generation of the last step that marked its addresses. An element made outside a step is
    // stamped only after unsettling every answer, so no stamp or mark voids an answer given since.
    uint64_t m_LastMarked = 0;
    uint64_t m_Unsettled = 0;
    uint64_t m_AddressChanges = 0;
    int m_Macless = 0;
};

} // namespace vq
