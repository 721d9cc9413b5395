/*
 * Learns hosts from frames, files them by MAC, IP and IPX address and announces changes of their
 * states. Learn first looks for the remembered answer of an equal step; failing that, LearnSeen
 * offers a scratch host to the MAC index and then to a network index, and a heap copy is made only
 * when no held host takes it in. Generations tie this together: a step that changed the table
 * marks its addresses, which outdates older answers for them. Hosts inserted whole pass through
 * File and Append, and the address indexes stay unbuilt until learning or the integrity check
 * needs them.
 */
#include "netmodel/HostTable.h"

#include "netmodel/AnnouncementSink.h"
#include "netmodel/ModelFull.h"
#include "netmodel/FlatMap.h"
#include "netmodel/GrowingRoom.h"
#include "netmodel/IntegrityText.h"
#include "netmodel/IpAddressTable.h"
#include "netmodel/MacFilter.h"
#include "platform/core/Format.h"
#include "runtime/GlobalState.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vq {

namespace {

using ListKind = HostIndexElementNetwork::ListKind;

// A missing address matches any other, so matching does not carry over: a host without an IP
// matches two hosts whose IPs differ. Which host takes a merge therefore depends on the order of
// the list.
bool SameOrMissingIp(const HostAddress& a, const HostAddress& b) {
    return !a.HasIp() || !b.HasIp() || a.GetIp().Compare(b.GetIp(), true) == 0;
}

bool SameOrMissingIpx(const HostAddress& a, const HostAddress& b) {
    return !a.HasIpx() || !b.HasIpx() || a.GetIpx().Compare(b.GetIpx(), true) == 0;
}

// Inside a MAC element every host has that MAC, so only the network addresses decide.
bool MacListMatch(const HostAddress& a, const HostAddress& b) {
    return SameOrMissingIp(a, b) && SameOrMissingIpx(a, b);
}

// A list of one network address can hold hosts of several MACs, so here the MAC is compared too, a
// missing one again matching any.
bool NetworkListMatch(const HostAddress& a, const HostAddress& b) {
    if (&a == &b) return true;
    const bool macMatch = !a.HasMac() || !b.HasMac() || a.GetMac().Compare(b.GetMac()) == 0;
    return macMatch && MacListMatch(a, b);
}

bool Contains(const HostAddressList& list, const HostAddress* host) {
    return std::find(list.begin(), list.end(), host) != list.end();
}

// Leaves the reason in the shared integrity text and returns false, so that a check can end in one
// return statement.
bool Fail(std::string text) {
    IntegrityText() = std::move(text);
    return false;
}

// The names follow the order of ListKind, Auth at 0 to Duplicate at 3; a kind outside that range
// would read past the array.
const char* ListName(int kind) {
    static constexpr const char* names[] = {"AUTH", "PROV", "MISR", "DUPL"};
    return names[kind];
}

} // namespace

HostTable::HostTable(AddressSource& addresses, AnnouncementSink* announcements, const MacFilter* macFilter)
    : m_Addresses(addresses), m_Announcements(announcements), m_MacFilter(macFilter) {}

HostTable::~HostTable() {
    Clear();
}

bool HostTable::IsLookupOnly(const FrameView& frame, FrameView::Side side) const {
    return FiltersLookupOnly() && !m_MacFilter->PassesMacFilter(frame, side);
}

bool HostTable::MacOnlyReporting() {
    // Relaxed order is enough for a flag read by itself: nothing else is read on the strength of
    // it.
    return TheGlobalState().m_MacOnlyReporting.load(std::memory_order_relaxed);
}

static_assert(alignof(HostAddress) >= 2, "a host list marks its own array in the low bit of a host's address");
static_assert(alignof(MacAddress) >= 4 && alignof(IpAddress) >= 4 && alignof(IpxAddress) >= 4,
              "a step key keeps two bits in the low bits of each address object's address");

size_t HostTable::StepKeyHash::operator()(const StepKey& key) const noexcept {
    // The two words get different multipliers, since with a common one two equal words would
    // cancel to 0 in the exclusive or.
    return size_t(MixBits(uint64_t(key.macAndHow) * 0x9E3779B97F4A7C15ULL ^
                          uint64_t(key.networkAndHow) * 0xC2B2AE3D27D4EB4FULL));
}

HostAddress* HostTable::Learn(const FrameView& frame, FrameView::Side side, const HostAddress* named) {
    const bool lookupOnly = IsLookupOnly(frame, side);
    const uint16_t etherType = frame.GetEtherType();
    // 1 leads to the IP address, 2 to the IPX address and 0 to neither. A lookup-only side gets 0
    // whatever its ether type, so it is not offered to a network index.
    const uint8_t network = lookupOnly                                     ? 0
                            : etherType == 0x0800 || etherType == 0x0806 ? 1
                            : etherType == 0x8137 || etherType == 0x8138 ? 2
                                                                         : 0;
    // Packs what else decides the answer: the side in bit 0, lookup-only in bit 1, the network
    // from bit 2 up. A side of value 1 that is not lookup-only and carries IPX gives 1 + 0 + 8 =
    // 9.
    const uint32_t how = uint32_t(side) | (lookupOnly ? 2u : 0u) | uint32_t(network) << 2;
    // An answer filed under the named host's addresses proves them the ones the tables file under
    // the frame's bytes: a step looked them up when it ran, and any address table change since has
    // voided every answer. So the answer is the one the look-ups would lead to.
    StepKey namedKey;
    if (named != nullptr && StepKeyFromHost(frame, side, *named, network, how, namedKey))
        if (HostAddress* known = Recall(namedKey)) return known;
    // Taken before Resolve, which may file an address; an unchanged count afterwards means the
    // frame's addresses were known.
    const uint64_t filed = m_Addresses.GetAddressCount();
    const HostAddress::Seen seen = HostAddress::Resolve(frame, side, m_Addresses, lookupOnly);
    const StepKey key =
        StepKey::Of(seen.mac, seen.ip != nullptr ? static_cast<const void*>(seen.ip) : seen.ipx, how);
    // No answer holds for an address just filed: one kept under the place it took named an address
    // that has left since, which voids it (as the next Recall finds). A scan files one for nearly
    // every frame, and the search would miss in a table far larger than the cache.
    if (m_Addresses.GetAddressCount() == filed)
        if (HostAddress* known = Recall(key)) return known;
    // A step that leaves the generation alone changed nothing, so the same step would lead to the
    // same host again and its answer can be kept. Otherwise only the addresses seen are marked,
    // and the answers of other addresses stand.
    const uint64_t before = m_Generation;
    HostAddress* result;
    try {
        result = LearnSeen(seen, side, lookupOnly, network);
    } catch (...) {
        // A step that broke off may have changed more than its own addresses show, so every answer
        // is voided.
        Unsettle();
        throw;
    }
    if (m_Generation == before)
        Remember(key, result);
    else
        MarkChanged(seen);
    return result;
}

void HostTable::MarkChanged(const HostAddress::Seen& seen) {
    // Set before the marks, so that Recall stops taking its short way for older answers and looks
    // at the marks themselves.
    m_LastMarked = m_Generation;
    try {
        if (seen.mac != nullptr) MarkAddress(m_MacIndex, *seen.mac);
        if (seen.ip != nullptr) MarkAddress(m_IpIndex, *seen.ip);
        if (seen.ipx != nullptr) MarkAddress(m_IpxIndex, *seen.ipx);
    } catch (const std::bad_alloc&) {
        // Without the mark the answers of this address cannot be judged: none is trusted.
        Unsettle();
    }
}

// The mark goes on the address's index element when it has one, and into m_Touched otherwise, as
// for a MAC learned lookup-only, which gets no element. A later mark overwrites the earlier one.
template <typename Element, typename Address>
void HostTable::MarkAddress(HostIndex<Element>& index, const Address& address) {
    // Marked under the object's own address, as the step key holds it.
    if (!index.Stamp(address.Address::GetTableKey(), m_Generation))
        *m_Touched.Emplace(static_cast<const void*>(&address)).first = m_Generation;
}

// The generation of the last mark known for the address, or 0 when there is none, which outdates
// no answer.
template <typename Address, typename Element>
uint64_t HostTable::ChangedAt(const HostIndex<Element>& index, const void* address) const {
    // A step without this address has nothing here that could have changed.
    if (address == nullptr) return 0;
    // An element's stamp, set when it was made, is at least every mark its address had without one.
    const auto* object = static_cast<const Address*>(address);
    if (const uint64_t* stamp = index.StampOf(object->Address::GetTableKey())) return *stamp;
    const uint64_t* at = m_Touched.Find(address);
    return at != nullptr ? *at : 0;
}

// Builds the key Learn would look under without going through the address tables, by comparing the
// frame's bytes with the addresses of the named host. Any mismatch gives false and leaves the key
// unset, and Learn then resolves the addresses itself.
bool HostTable::StepKeyFromHost(const FrameView& frame, FrameView::Side side, const HostAddress& host,
                                uint8_t network, uint32_t how, StepKey& key) {
    const uint8_t* mac = frame.GetMac(side);
    if (mac == nullptr || !host.HasMac() ||
        std::memcmp(host.GetMac().GetAddressBytes(), mac, MacAddress::Length) != 0)
        return false;
    // Stays null for network 0 or when the frame has no address to file, and the key then names
    // the MAC alone.
    const void* address = nullptr;
    if (network == 1) {
        // Bytes the table files no address for resolve to none.
        const uint8_t* ip = frame.GetIp(side);
        if (IpAddressTable::Files(ip)) {
            if (!host.HasIp() || std::memcmp(host.GetIp().GetAddressBytes(), ip, IpAddress::Length) != 0)
                return false;
            address = &host.GetIp();
        }
    } else if (network == 2) {
        const uint8_t* ipx = frame.GetIpx(side);
        if (ipx != nullptr) {
            if (!host.HasIpx() || std::memcmp(host.GetIpx().GetAddressBytes(), ipx, IpxAddress::Length) != 0)
                return false;
            address = &host.GetIpx();
        }
    }
    key = StepKey::Of(&host.GetMac(), address, how);
    return true;
}

HostAddress* HostTable::Recall(const StepKey& key) {
    // Keys hold the addresses of address objects, and a change in the address tables can leave one
    // naming an object that has gone. The change must be noticed before any answer is read.
    const uint64_t addressChanges = m_Addresses.GetAddressChanges();
    if (addressChanges != m_AddressChanges) {
        m_AddressChanges = addressChanges;
        Unsettle();
    }
    // A host without a MAC matches every MAC in a network list, yet has no MAC element to carry a
    // mark, so no answer is used while one is held.
    if (m_Macless > 0) return nullptr;
    const StepAnswer* answer = m_Steps.Find(key);
    // Answers given before the last Unsettle are void, whatever their addresses' marks say.
    if (answer == nullptr || answer->generation < m_Unsettled) return nullptr;
    // No mark is later than the last one given: while the model holds still, no address is read.
    if (answer->generation >= m_LastMarked) return answer->host;
    // An answer of generation 40 stands while its MAC was last marked at 38 and its network
    // address at 40; a mark of 41 on either one voids it.
    const uint64_t networkChanged = key.Family() == 2 ? ChangedAt<IpxAddress>(m_IpxIndex, key.Network())
                                                      : ChangedAt<IpAddress>(m_IpIndex, key.Network());
    if (ChangedAt<MacAddress>(m_MacIndex, key.Mac()) > answer->generation || networkChanged > answer->generation)
        return nullptr;
    return answer->host;
}

void HostTable::Remember(const StepKey& key, HostAddress* host) {
    // An older answer under the same key is overwritten. Given the present generation, the new one
    // is outdated only by later marks.
    try {
        *m_Steps.Emplace(key).first = StepAnswer{host, m_Generation};
    } catch (const std::bad_alloc&) {
        // Only the next step's shortcut is lost.
    }
}

HostAddress* HostTable::LearnSeen(const HostAddress::Seen& seen, FrameView::Side side, bool lookupOnly,
                                  uint8_t network) {
    // The offers below judge a host by the address indexes, so hosts inserted before have to be in
    // them first.
    if (!m_Indexed) IndexAll();
    HostAddress scratch(seen, side);
    scratch.SetOwner(this);
    // The scratch host lives on the stack and must not end up in a list; Store swaps it for a heap
    // copy, kept in the candidate, when it is first filed.
    Candidate candidate{&scratch, nullptr};
    HostAddress* result = nullptr;
    try {
        // The scratch host itself comes back for a lookup-only MAC that has no element, and
        // LearnLookupOnly then puts a held host in its place.
        result = OfferMac(&candidate, &scratch, lookupOnly);
        if (result == nullptr || result == &scratch) {
            result = LearnLookupOnly(candidate);
        } else if (network != 0) {
            // The answer stays the host found by MAC, whichever host the network index comes to.
            OfferNetwork(network == 2, result);
        }
        // A host stored in this step took its states from the scratch host on its way in. One held
        // before may still be provisional from being seen as a destination, and is raised now.
        if (side == FrameView::Source && result != candidate.stored) PromoteSource(*result, scratch);
        if (result == candidate.stored) {
            // Every other host of a table that only learned holds a MAC, filed under its element or
            // learned lookup-only: a host whose MAC had neither equals no host held.
            const bool apart =
                m_LearnedOnly && candidate.newMac &&
                (m_LookupOnly.empty() || !m_LookupOnly.contains(result->GetMac().GetTableKey()));
            Append(result, apart ? Filing::Apart : Filing::Search);
            result->SetAddedTime(Timestamp::Now());
        } else if (candidate.stored != nullptr) {
            // Filed in a list and then merged further on: an index refers to it, so it stays.
            Append(candidate.stored);
        }
    } catch (...) {
        Touch();
        // A copy that has not reached the list has no owner but this step. It must leave the
        // indexes before it is deleted, or their lists would keep a pointer to freed memory; one
        // already in the list stays.
        if (candidate.stored != nullptr &&
            std::find(m_Hosts.begin(), m_Hosts.end(), candidate.stored) == m_Hosts.end()) {
            Unfile(candidate.stored);
            delete candidate.stored;
        }
        throw;
    }
    // A new host is announced with its creation time; for a host held before, NULL_TIME makes
    // Announce take the present time.
    Announce(*result, result == candidate.stored ? result->GetCreatedTime() : NULL_TIME);
    return result;
}

void HostTable::MergeInto(HostAddress& stored, const HostAddress& other) {
    // Two hosts match even where one lacks an address, so a merge can add a family: a host known
    // by MAC and IP may gain an IPX address, which changes this vector.
    const uint8_t families = stored.GetValidVector();
    stored.Merge(other);
    // Only the change time moved when no family was added, and no answer reads it.
    if (stored.GetValidVector() != families) Touch();
}

// Such hosts are kept one to a MAC key, outside the MAC index, and later lookup-only frames of
// that MAC get the same host back.
HostAddress* HostTable::LearnLookupOnly(Candidate& candidate) {
    const NameKey key = candidate.scratch->GetMac().GetTableKey();
    if (auto it = m_LookupOnly.find(key); it != m_LookupOnly.end()) return it->second;
    // Should the map below run out of memory, the copy is already noted in the candidate, and
    // LearnSeen's handler deletes it.
    HostAddress* host = Store(&candidate, candidate.scratch);
    m_LookupOnly.emplace(key, host);
    return host;
}

// Raises provisional states to AUTH for what the host has now been seen to send from. A network
// address counts only when the frame showed the very address object the host holds; a family the
// frame did not carry stays as it was.
void HostTable::PromoteSource(HostAddress& host, const HostAddress& seen) {
    if (host.GetMacState() == HostAddress::PROV) {
        Touch();
        host.SetMacState(HostAddress::AUTH);
    }
    if (seen.HasIp() && host.HasIp() && &seen.GetIp() == &host.GetIp() &&
        host.GetIpState() == HostAddress::PROV)
        PromoteNetwork(host, false);
    if (seen.HasIpx() && host.HasIpx() && &seen.GetIpx() == &host.GetIpx() &&
        host.GetIpxState() == HostAddress::PROV)
        PromoteNetwork(host, true);
}

void HostTable::PromoteNetwork(HostAddress& host, bool ipx) {
    Touch();
    auto& index = ipx ? m_IpxIndex : m_IpIndex;
    const NameKey key = ipx ? host.GetIpx().GetTableKey() : host.GetIp().GetTableKey();
    HostIndexElementNetwork* element = index.Find(key);
    const HostAddressList* prov = element ? element->GetList(HostIndexElementNetwork::Prov) : nullptr;
    // The host joins the Auth list before it leaves the Prov list, so that a failed push leaves it
    // filed where it was, with its state unchanged.
    if (prov != nullptr && Contains(*prov, &host)) {
        try {
            HostAddressList& auth = element->List(HostIndexElementNetwork::Auth);
            if (!Contains(auth, &host)) auth.push_back(&host);
        } catch (...) {
            element->DropEmptyLists();
            throw;
        }
        element->RemoveFrom(HostIndexElementNetwork::Prov, &host);
    }
    if (ipx)
        host.SetIpxState(HostAddress::AUTH);
    else
        host.SetIpState(HostAddress::AUTH);
}

// Turns the scratch host into a held one, at most once per step: later calls return the same copy,
// so the MAC and network lists share one host. Any other host, and every host offered without a
// candidate, is returned as it is.
HostAddress* HostTable::Store(Candidate* candidate, HostAddress* host) {
    if (candidate == nullptr || host != candidate->scratch) return host;
    if (candidate->stored == nullptr) {
        // Refused before anything is allocated, so there is no copy to undo.
        if (!m_TakingNew) throw ModelFull();
        Touch();
        auto* stored = new HostAddress(*host, ShallowCopy);
        stored->SetOwner(this);
        stored->SetChangedTime(host->GetChangedTime());
        candidate->stored = stored;
    }
    return candidate->stored;
}

HostAddress* HostTable::OfferMac(Candidate* candidate, HostAddress* host, bool lookupOnly) {
    if (!host->HasMac()) return nullptr;
    const NameKey key = host->GetMac().GetTableKey();
    HostIndexElementMAC* element = m_MacIndex.Find(key);
    if (element == nullptr) {
        // A lookup-only frame makes no element for a MAC; it only uses one that is there.
        if (lookupOnly) return host;
        Touch();
        // Stamped after the Touch, so every answer remembered before the element existed is older
        // than its stamp.
        element = &m_MacIndex.Create(key, m_Generation);
        if (candidate != nullptr) candidate->newMac = true;
    }
    try {
        return AddToMacElement(*element, candidate, host);
    } catch (...) {
        Touch();
        // The emptied parts go first, since EraseIfEmpty keeps an element that still holds an
        // empty map entry.
        element->DropEmptyParts();
        m_MacIndex.EraseIfEmpty(key);
        throw;
    }
}

HostAddress* HostTable::AddToMacElement(HostIndexElementMAC& element, Candidate* candidate,
                                        HostAddress* host) {
    // Passed on by reference, so that it follows the scratch host to its stored copy. Comparing
    // the result with the pointer that came in would miss a host just filed.
    HostAddress* h = host;
    HostAddress* result;
    if (h->HasIp())
        result = AddThroughIpMap(element, candidate, h, h->GetIp().GetKind() == IpAddress::Broadcast);
    else if (h->HasIpx())
        result = AddThroughIpxMap(element, candidate, h, h->GetIpx().GetKind() == IpxAddress::BroadcastNode);
    else
        result = MacListFindOrAdd(element.Primary(), candidate, h);
    if (result == h) {
        // The first filing settles the initial state: INITDST becomes PROV and INITSRC becomes
        // AUTH. Other states are left alone.
        const int state = h->GetMacState();
        if (state == HostAddress::INITDST || state == HostAddress::INITSRC) {
            // The candidate itself is not part of the table: its states change on every frame.
            if (candidate == nullptr || h != candidate->scratch) Touch();
            h->SetMacState(state == HostAddress::INITDST ? HostAddress::PROV : HostAddress::AUTH);
        }
    }
    return result;
}

HostAddress* HostTable::AddThroughIpMap(HostIndexElementMAC& element, Candidate* candidate,
                                        HostAddress*& host, bool broadcast) {
    // A host with both families goes through the IPX way first, which tries the primary and IPX
    // lists, and comes back here for its IP list. The true passed on keeps the two methods from
    // calling each other without end.
    if (!broadcast && host->HasIpx()) {
        host = AddThroughIpxMap(element, candidate, host, true);
    } else if (host->GetIp().GetKind() != IpAddress::Broadcast) {
        // The primary list is tried only while it is empty or its first host lacks an IP; a MAC's
        // further IP addresses go to the map alone. A broadcast address is not offered to it here.
        const HostAddressList* primary = element.GetPrimary();
        if (primary == nullptr || primary->empty() || !primary->front()->HasIp())
            host = MacListFindOrAdd(element.Primary(), candidate, host);
    }
    // The host may by now be another one, found or stored on the way, so it is asked for its IP
    // again before the key is taken.
    if (!host->HasIp()) return host;
    return MacListFindOrAdd(element.IpList(host->GetIp().GetTableKey()), candidate, host);
}

HostAddress* HostTable::AddThroughIpxMap(HostIndexElementMAC& element, Candidate* candidate,
                                         HostAddress*& host, bool broadcast) {
    // The same steps as in AddThroughIpMap with the families exchanged: a host that also has an IP
    // visits the primary and IP lists first, then its IPX list.
    if (!broadcast && host->HasIp()) {
        host = AddThroughIpMap(element, candidate, host, true);
    } else if (host->GetIpx().GetKind() != IpxAddress::BroadcastNode) {
        const HostAddressList* primary = element.GetPrimary();
        if (primary == nullptr || primary->empty() || !primary->front()->HasIpx())
            host = MacListFindOrAdd(element.Primary(), candidate, host);
    }
    if (!host->HasIpx()) return host;
    return MacListFindOrAdd(element.IpxList(host->GetIpx().GetTableKey()), candidate, host);
}

// The first match in the list takes the merge. Without one the host is added, and the caller's
// pointer moves to the stored copy, so that the next list gets the same host.
HostAddress* HostTable::MacListFindOrAdd(HostAddressList& list, Candidate* candidate, HostAddress*& host) {
    for (HostAddress* stored : list) {
        if (stored == host || MacListMatch(*stored, *host)) {
            if (stored != host) MergeInto(*stored, *host);
            return stored;
        }
    }
    host = Store(candidate, host);
    Touch();
    list.push_back(host);
    return host;
}

// Files a host under its IP or IPX address, in the list its state calls for. Null comes back when
// the host lacks that family or its state belongs to no list.
HostAddress* HostTable::OfferNetwork(bool ipx, HostAddress* host) {
    if (!(ipx ? host->HasIpx() : host->HasIp())) return nullptr;
    auto& index = ipx ? m_IpxIndex : m_IpIndex;
    const NameKey key = ipx ? host->GetIpx().GetTableKey() : host->GetIp().GetTableKey();
    const int state = ipx ? host->GetIpxState() : host->GetIpState();
    // Compared with the state on entry, so that offering a host again in the same state leaves the
    // generation, and the remembered answers, alone.
    auto setState = [&](int value) {
        if (value != state) Touch();
        if (ipx)
            host->SetIpxState(value);
        else
            host->SetIpState(value);
    };
    bool appended = false;
    HostIndexElementNetwork* element = index.Find(key);
    if (element == nullptr) {
        ListKind kind;
        int newState;
        // The initial states settle here as well: INITDST files as PROV, INITSRC as AUTH.
        // MISROUTED and DUPLICATE keep their state and have lists of their own.
        switch (state) {
        case HostAddress::INITDST:
        case HostAddress::PROV:
            kind = HostIndexElementNetwork::Prov;
            newState = HostAddress::PROV;
            break;
        case HostAddress::INITSRC:
        case HostAddress::AUTH:
            kind = HostIndexElementNetwork::Auth;
            newState = HostAddress::AUTH;
            break;
        case HostAddress::MISROUTED:
            kind = HostIndexElementNetwork::Misrouted;
            newState = state;
            break;
        case HostAddress::DUPLICATE:
            kind = HostIndexElementNetwork::Duplicate;
            newState = state;
            break;
        default:
            // Left before the element is made, so an unlisted state creates nothing.
            return nullptr;
        }
        Touch();
        element = &index.Create(key, m_Generation);
        try {
            HostAddress* result = NetworkListFindOrAdd(element->List(kind), host, appended);
            // Set once the host is filed, so that a failed push leaves the state as it was.
            setState(newState);
            return result;
        } catch (...) {
            Touch();
            // An element without hosts must not stay behind: the integrity check reports one as
            // bad.
            element->DropEmptyLists();
            index.EraseIfEmpty(key);
            throw;
        }
    }
    try {
        switch (state) {
        case HostAddress::INITSRC:
        case HostAddress::AUTH:
            // A host that was provisional under this address moves over, rather than standing in
            // both lists.
            if (element->RemoveFrom(HostIndexElementNetwork::Prov, host)) Touch();
            setState(HostAddress::AUTH);
            return NetworkListFindOrAdd(element->List(HostIndexElementNetwork::Auth), host, appended);
        case HostAddress::INITDST:
        case HostAddress::PROV:
            // The Auth list is searched first, so that an address already proven is not filed
            // again as provisional. A match there is returned with the offered host's state
            // unchanged.
            if (const HostAddressList* auth = element->GetList(HostIndexElementNetwork::Auth)) {
                for (HostAddress* stored : *auth) {
                    if (NetworkListMatch(*stored, *host)) {
                        if (stored != host) MergeInto(*stored, *host);
                        return stored;
                    }
                }
            }
            setState(HostAddress::PROV);
            return NetworkListFindOrAdd(element->List(HostIndexElementNetwork::Prov), host, appended);
        case HostAddress::MISROUTED:
        case HostAddress::DUPLICATE: {
            const auto kind = state == HostAddress::MISROUTED ? HostIndexElementNetwork::Misrouted
                                                              : HostIndexElementNetwork::Duplicate;
            HostAddressList* list = element->GetList(kind);
            if (list == nullptr) return nullptr;
            // For these two lists the return value tells whether the host was added: itself when
            // appended, null when a listed host took it in.
            NetworkListFindOrAdd(*list, host, appended);
            return appended ? host : nullptr;
        }
        default:
            return nullptr;
        }
    } catch (...) {
        Touch();
        element->DropEmptyLists();
        throw;
    }
}

// Unlike MacListFindOrAdd this makes no copy, so the host must be a held one and not the scratch
// host; LearnSeen sees to that by filing by MAC first.
HostAddress* HostTable::NetworkListFindOrAdd(HostAddressList& list, HostAddress* host, bool& appended) {
    for (HostAddress* stored : list) {
        if (NetworkListMatch(*stored, *host)) {
            if (stored != host) MergeInto(*stored, *host);
            appended = false;
            return stored;
        }
    }
    Touch();
    list.push_back(host);
    appended = true;
    return host;
}

// Collects the state changes worth telling in one bit set, with two bits per family. AUTH sets
// both of them, MISROUTED the lower and DUPLICATE the upper; a MAC and an IP that both became AUTH
// give 3 + 12 = 15.
void HostTable::Announce(HostAddress& host, const Timestamp& changeTime) {
    uint32_t bits = 0;
    if (host.GetMacState() != host.GetPreviousMacState() && host.GetMacState() == HostAddress::AUTH) {
        bits |= 3;
        host.SetMacState(host.GetMacState());
    }
    auto network = [&](int state, int previous, uint32_t auth, uint32_t misrouted, uint32_t duplicate,
                       void (HostAddress::*set)(int)) {
        if (state == previous) return;
        const uint32_t found = state == HostAddress::AUTH        ? auth
                               : state == HostAddress::MISROUTED ? misrouted
                               : state == HostAddress::DUPLICATE ? duplicate
                                                                 : 0;
        // A change to any other state, such as PROV, is not announced.
        if (found == 0) return;
        bits |= found;
        (host.*set)(state);
    };
    network(host.GetIpState(), host.GetPreviousIpState(), 12, 4, 8, &HostAddress::SetIpState);
    network(host.GetIpxState(), host.GetPreviousIpxState(), 48, 16, 32, &HostAddress::SetIpxState);
    // Most of the work stops here when there is no news, and the generation stays put, so that the
    // step's answer can be remembered.
    if (bits == 0) return;
    Touch();
    host.SetChangedTime(changeTime == NULL_TIME ? Timestamp::Now() : changeTime);
    if (m_Announcements == nullptr) return;
    try {
        // The sink receives a copy of its own, which does not depend on how long the table keeps
        // the host.
        m_Announcements->Announce(bits, std::make_unique<HostAddress>(host, DeepCopy));
    } catch (const std::bad_alloc&) {
        // An announcement is not worth the frame: the host stays learned.
    }
}

void HostTable::Append(HostAddress* host, Filing filing) {
    // A host filed by a search must find the deferred ones, and the deferred ones keep the orders
    // that follow each other.
    if (filing != Filing::Deferred) FileDeferredList();
    Touch();
    m_Hosts.push_back(host);
    try {
        if (filing == Filing::Deferred) {
            // Only the first deferred host's order is kept, the others following one by one: with
            // the next order at 7, three deferred hosts take 7, 8 and 9.
            if (m_Deferred++ == 0) m_DeferredOrder = m_NextOrder;
            ++m_NextOrder;
        } else if (filing == Filing::Unequal) {
            m_Equal.InsertUnequal(*host, m_NextOrder++);
        } else if (filing == Filing::Apart) {
            m_Equal.InsertApart(*host, m_NextOrder++);
        } else {
            m_Equal.Insert(*host, m_NextOrder++);
        }
    } catch (...) {
        // The list and the equality index must agree, so a host that could not be filed leaves the
        // list again.
        m_Hosts.pop_back();
        throw;
    }
    // Recall gives no answers while this count is above zero, so every way out of the list has to
    // count down.
    if (!host->HasMac()) ++m_Macless;
}

void HostTable::FileDeferred() {
    FileDeferredList();
    m_Equal.FileApart();
}

// With ten hosts, the last three deferred from order 20 on, this files positions 7, 8 and 9 under
// orders 20, 21 and 22.
void HostTable::FileDeferredList() {
    // Each deferred host equals none before it, so none is searched for; one filed leaves the
    // deferred ones, so that a failure resumes where it stopped.
    for (; m_Deferred != 0; --m_Deferred, ++m_DeferredOrder)
        m_Equal.InsertUnequal(*m_Hosts[m_Hosts.size() - m_Deferred], m_DeferredOrder);
}

void HostTable::File(HostAddress* host) {
    // Filing a whole host marks no addresses, so all remembered answers are voided instead.
    Unsettle();
    if (!m_Indexed) return;
    // Without a candidate the host itself is filed, not a copy. An equal host already there takes
    // a merge, and this one still stays a host of the list.
    OfferMac(nullptr, host, false);
    if (host->HasIp()) OfferNetwork(false, host);
    if (host->HasIpx()) OfferNetwork(true, host);
}

bool HostTable::Insert(HostAddress* host) {
    return Store(host, Filing::Search);
}

// The caller vouches that no held host equals this one. Once the address indexes exist a search is
// made all the same.
bool HostTable::InsertUnequal(HostAddress* host) {
    return Store(host, Filing::Unequal);
}

// Makes the same promise as InsertUnequal and puts the equality filing off until a later call
// needs it.
bool HostTable::InsertDeferred(HostAddress* host) {
    return Store(host, Filing::Deferred);
}

bool HostTable::Store(HostAddress* host, Filing filing) {
    // A host from outside may lack a MAC or be missing from the MAC index, and LearnSeen can then
    // no longer conclude that a new MAC means a new host.
    m_LearnedOnly = false;
    host->SetOwner(this);
    try {
        File(host);
        // Filing in the address indexes may merge into stored hosts, which could then equal it.
        Append(host, m_Indexed ? Filing::Search : filing);
    } catch (...) {
        // The host is taken back out of the indexes but not deleted, so it remains the caller's.
        // Failure shows as an exception, as the return value is true in every other case.
        Unfile(host);
        throw;
    }
    return true;
}

// Finds the elements through the addresses the host holds now; an entry under an address it has
// since lost would not be reached. Elements left empty are erased.
void HostTable::Unfile(HostAddress* host) {
    Unsettle();
    if (!m_Indexed) return;
    if (host->HasMac()) {
        const NameKey key = host->GetMac().GetTableKey();
        if (HostIndexElementMAC* element = m_MacIndex.Find(key)) {
            element->Remove(host);
            m_MacIndex.EraseIfEmpty(key);
        }
        // The entry may belong to another host with the same MAC, so it goes only when it names
        // this one.
        if (auto it = m_LookupOnly.find(key); it != m_LookupOnly.end() && it->second == host)
            m_LookupOnly.erase(it);
    }
    if (host->HasIp()) {
        const NameKey key = host->GetIp().GetTableKey();
        if (HostIndexElementNetwork* element = m_IpIndex.Find(key)) {
            element->Remove(host);
            m_IpIndex.EraseIfEmpty(key);
        }
    }
    if (host->HasIpx()) {
        const NameKey key = host->GetIpx().GetTableKey();
        if (HostIndexElementNetwork* element = m_IpxIndex.Find(key)) {
            element->Remove(host);
            m_IpxIndex.EraseIfEmpty(key);
        }
    }
}

void HostTable::IndexAll() {
    // Learning may merge hosts, after which a deferred one could equal another.
    FileDeferredList();
    // Set before the loop, because File leaves the indexes alone while the flag is off.
    m_Indexed = true;
    try {
        // Filing without a candidate adds no host to the list, so the list can be walked
        // meanwhile.
        for (HostAddress* host : m_Hosts)
            File(host);
    } catch (...) {
        // Filed again from the first host by the next reader.
        m_MacIndex.Clear();
        m_IpIndex.Clear();
        m_IpxIndex.Clear();
        m_Indexed = false;
        Unsettle();
        throw;
    }
}

// Takes the host out of the list and the indexes without deleting it, which leaves it to the
// caller. False when the table does not hold it.
bool HostTable::Remove(HostAddress* host) {
    auto it = std::find(m_Hosts.begin(), m_Hosts.end(), host);
    if (it == m_Hosts.end()) return false;
    // The deferred hosts stay the list's last ones.
    FileDeferredList();
    Forget(*host);
    Touch();
    m_Hosts.erase(it);
    if (!host->HasMac() && m_Macless > 0) --m_Macless;
    return true;
}

// The host loses its owner but keeps its place in the list until DropReleased sweeps it out, so
// many hosts can leave in one pass. It must stay alive until then, since the sweep reads it.
void HostTable::Release(HostAddress& host) {
    Forget(host);
    host.SetOwner(nullptr);
}

void HostTable::Forget(HostAddress& host) {
    m_LearnedOnly = false;
    Unfile(&host);
    m_Equal.Remove(host);
    // Marks are kept by pointer, so a later host made at the same place in memory would otherwise
    // show them.
    if (!m_CheckMarks.empty()) m_CheckMarks.erase(&host);
}

void HostTable::DropReleased() {
    const auto released = [this](const HostAddress* host) { return !Holds(*host); };
    // The deferred hosts stay the list's last ones, in order, whichever of them leave.
    m_Deferred -= size_t(std::count_if(m_Hosts.end() - ptrdiff_t(m_Deferred), m_Hosts.end(), released));
    // The test also counts the hosts without a MAC that leave, which keeps Recall's condition
    // true.
    std::erase_if(m_Hosts, [&](const HostAddress* host) {
        if (!released(host)) return false;
        if (!host->HasMac() && m_Macless > 0) --m_Macless;
        return true;
    });
}

// Files the host anew in the address indexes only; its place in the list and its equality entry
// stay.
void HostTable::Refile(HostAddress* host) {
    m_LearnedOnly = false;
    Unfile(host);
    File(host);
}

void HostTable::Reserve(size_t hosts, size_t keys) {
    ReserveGrowing(m_Hosts, hosts);
    m_Equal.Reserve(hosts, keys);
}

void HostTable::ReserveList(size_t hosts) {
    ReserveGrowing(m_Hosts, hosts);
}

void HostTable::Clear() {
    // Answers, marks and indexes refer to hosts and addresses by pointer, so they are emptied
    // before the hosts are deleted.
    Unsettle();
    m_Steps = {};
    m_Touched = {};
    m_Macless = 0;
    m_Equal.Clear();
    m_Deferred = 0;
    m_MacIndex.Clear();
    m_IpIndex.Clear();
    m_IpxIndex.Clear();
    m_LookupOnly.clear();
    m_Indexed = false;
    m_CheckMarks.clear();
    for (HostAddress* host : m_Hosts)
        delete host;
    m_Hosts.clear();
    // An empty table meets the condition for learning new MACs without a search again.
    m_LearnedOnly = true;
}

void HostTable::ReleaseEqualityIndex() {
    m_LearnedOnly = false;
    Unsettle();
    // The deferred hosts have no index left to go into, so their count is dropped and no later
    // call files them. They stay in the list.
    m_Deferred = 0;
    m_Equal.Release();
}

// Start at position 0; null marks the end. Removing the host just returned moves the later ones
// down, so a walk that goes on from the same position skips one.
HostAddress* HostTable::GetNextHost(size_t& position) const {
    if (position >= m_Hosts.size()) return nullptr;
    return m_Hosts[position++];
}

std::string HostTable::Dump() const {
    std::string text = Format("HostTable (size %d)\n\n", GetCount());
    text += "index\tMAC\tIP\tIPX\taddress\t\tvalue(s)\n";
    for (size_t i = 0; i < m_Hosts.size(); ++i) {
        const HostAddress* host = m_Hosts[i];
        if (host == nullptr) {
            text += Format("%d\t\tINVALID\t\t%p\n", int(i), static_cast<const void*>(host));
            continue;
        }
        // The marks are those the last CheckIntegrity left; a host added since shows -1 in all
        // three columns.
        const auto found = m_CheckMarks.find(host);
        const CheckMarks marks = found != m_CheckMarks.end() ? found->second : CheckMarks{-1, -1, -1};
        text += Format("%d\t\t%d\t%d\t%d\t%p\t%s\n", int(i), marks[MacMark], marks[IpMark], marks[IpxMark],
                       static_cast<const void*>(host), host->GetText(false).c_str());
    }
    auto hosts = [](const HostAddressList& list) {
        std::string part;
        for (const HostAddress* host : list) {
            if (!part.empty()) part += ", ";
            part += Format("%p", static_cast<const void*>(host));
        }
        return part;
    };
    text += Format("HostTable::m_MacIndex (size %d)\n\n", m_MacIndex.GetCount());
    text += "index\tsize\tlist...\n";
    int number = 0;
    // Ordered is what CheckIntegrity numbers elements by too, so the marks in the host rows match
    // these rows as long as the index has not changed in between.
    for (const auto& [key, element] : m_MacIndex.Ordered()) {
        text += Format("%d\t%d\t", number++, element->Count());
        std::string parts;
        auto add = [&](std::string part) {
            if (part.empty()) return;
            if (!parts.empty()) parts += ", ";
            parts += part;
        };
        if (const HostAddressList* primary = element->GetPrimary()) add(hosts(*primary));
        for (const auto* map : {element->GetIpMap(), element->GetIpxMap()})
            if (map != nullptr)
                for (const auto& [mapKey, list] : *map)
                    add(hosts(list));
        text += parts + "\n";
    }
    text += DumpNetworkIndex(m_IpIndex, "HostTable::m_IpIndex (size %d)\n\n");
    text += DumpNetworkIndex(m_IpxIndex, "HostTable::m_IpxIndex (size %d)\n\n");
    return text;
}

std::string HostTable::DumpNetworkIndex(const HostIndex<HostIndexElementNetwork>& index,
                                        const char* title) const {
    // The title serves as the format text, so it must take exactly one integer, the element count.
    std::string text = Format(title, index.GetCount());
    int number = 0;
    for (const auto& [key, element] : index.Ordered()) {
        text += Format("%d\t\t", number++);
        for (int kind = 0; kind < HostIndexElementNetwork::ListCount; ++kind) {
            const HostAddressList* list = element->GetList(ListKind(kind));
            if (list == nullptr) continue;
            text += Format("%s[%d]=", ListName(kind), int(list->size()));
            for (size_t i = 0; i < list->size(); ++i) {
                if (i > 0) text += ", ";
                const HostAddress* host = (*list)[i];
                text +=
                    host == nullptr ? std::string("(INVALID)") : Format("%p", static_cast<const void*>(host));
            }
            text += " ";
        }
        text += "\n";
    }
    return text;
}

// Stops at the first fault, with its reason left in the integrity text. Without force it passes
// unchecked while the option is 0. It is no mere reader: it replaces the marks Dump shows and may
// build the address indexes.
bool HostTable::CheckIntegrity(bool force) {
    if (!force && TheGlobalState().m_IntegrityOptions[0].load() == 0) return true;
    std::unordered_map<const HostAddress*, int> items;
    m_CheckMarks.clear();
    for (size_t i = 0; i < m_Hosts.size(); ++i) {
        HostAddress* host = m_Hosts[i];
        const int item = int(i);
        if (host == nullptr) return Fail(Format("_BAD_ITEM %d", item));
        if (host->GetValidVector() == 0)
            return Fail(Format("_BAD_ADDRESS for item %d (no valid addressing)", item));
        // Only the families a host holds have a state to judge: a stored host may lack one.
        if (host->HasIp() && (host->GetIpState() < 1 || host->GetIpState() > 6))
            return Fail(Format("_BAD_IP_STATE for item %d (state=%d)", item, host->GetIpState()));
        if (host->HasIpx() && (host->GetIpxState() < 1 || host->GetIpxState() > 6))
            return Fail(Format("_BAD_IPX_STATE for item %d (state=%d)", item, host->GetIpxState()));
        // -1 stands for a host not met in an index yet.
        m_CheckMarks[host].fill(-1);
        items.emplace(host, item);
    }
    // Only a sound list is filed: the indexes are checked as filing would leave them.
    if (!m_Indexed) IndexAll();
    int number = 0;
    for (const auto& [key, element] : m_MacIndex.Ordered()) {
        const int index = number++;
        auto mark = [&](const HostAddressList& list) {
            if (list.empty()) return Fail(Format("_MAC_LIST_SIZE index %d, %d list items", index, 0));
            for (size_t i = 0; i < list.size(); ++i) {
                auto it = items.find(list[i]);
                if (it == items.end())
                    return Fail(Format("_BAD_MAC_LIST_ITEM index %d item %d", index, int(i)));
                // A host may appear several times within one MAC element, as in the primary list
                // and an IP list, but not in two elements.
                int32_t& previous = m_CheckMarks[list[i]][MacMark];
                if (previous != -1 && previous != index)
                    return Fail(Format("_ITEM_MAC_SET index %d item %d", index, it->second));
                previous = index;
            }
            return true;
        };
        if (const HostAddressList* primary = element->GetPrimary()) {
            if (primary->size() != 1)
                return Fail(Format("_MAC_LIST_SIZE index %d, %d list items", index, int(primary->size())));
            if (!mark(*primary)) return false;
        }
        for (const auto* map : {element->GetIpMap(), element->GetIpxMap()}) {
            if (map == nullptr) continue;
            for (const auto& [mapKey, list] : *map)
                if (!mark(list)) return false;
        }
    }
    for (size_t i = 0; i < m_Hosts.size(); ++i) {
        const HostAddress* host = m_Hosts[i];
        // Hosts without a MAC and those learned lookup-only are not in the MAC index, so a missing
        // mark is right for them.
        const bool unindexed = !host->HasMac() || (m_LookupOnly.count(host->GetMac().GetTableKey()) != 0 &&
                                                   m_LookupOnly.at(host->GetMac().GetTableKey()) == host);
        if (m_CheckMarks[host][MacMark] == -1 && !unindexed)
            return Fail(Format("_ITEM_MAC_MISSING %d", int(i)));
    }
    return CheckNetworkIndex(m_IpIndex, false, items) && CheckNetworkIndex(m_IpxIndex, true, items);
}

bool HostTable::CheckNetworkIndex(const HostIndex<HostIndexElementNetwork>& index, bool ipx,
                                  const std::unordered_map<const HostAddress*, int>& items) {
    const char* family = ipx ? "IPX" : "IP";
    const Mark markKind = ipx ? IpxMark : IpMark;
    int number = 0;
    for (const auto& [key, element] : index.Ordered()) {
        const int elementNumber = number++;
        if (element->IsEmpty()) return Fail(Format("_BAD_%s_ELEMENT %d", family, elementNumber));
        for (int kind = 0; kind < HostIndexElementNetwork::ListCount; ++kind) {
            const HostAddressList* list = element->GetList(ListKind(kind));
            if (list == nullptr) continue;
            for (size_t i = 0; i < list->size(); ++i) {
                auto it = items.find((*list)[i]);
                if (it == items.end())
                    return Fail(Format("_BAD_%s_LIST_ITEM index %d item %d", family, elementNumber, int(i)));
                int32_t& mark = m_CheckMarks[(*list)[i]][markKind];
                // Stricter than the MAC check: a second sighting fails even within the same
                // element, as a host belongs in one state list of one address. A host with no mark
                // at all is not reported here.
                if (mark != -1)
                    return Fail(Format("_ITEM_%s_SET index %d item %d", family, elementNumber, it->second));
                mark = elementNumber;
            }
        }
    }
    return true;
}

} // namespace vq
