#include "netmodel/Environment.h"

#include "netmodel/AdapterList.h"
#include "netmodel/FrameView.h"
#include "netmodel/ImportScope.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/ModelFull.h"
#include "netmodel/NameRequestTable.h"
#include "netmodel/Traffic.h"
#include "netmodel/TrafficSnapshot.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace vq {

Environment::Environment(uint8_t live, Services services)
    : m_Live(live), m_MacTable(live != 0), m_IpTable(live != 0), m_IpxTable(live != 0),
      m_HostTable(*this, services.announcements, services.macFilter), m_TuplePool(live, services.offers) {
    m_TuplePool.SetHostReference(&m_HostTable.GetEqualityIndex());
}

Environment::Environment(const TuplePool& tuples) : Environment(uint8_t(0)) {
    BeginImport();
    size_t position = 0;
    while (Tuple* tuple = tuples.GetNextTuple(position))
        ImportTuple(*tuple, 0);
    EndImport();
}

Environment::~Environment() {
    Clear(false);
}

void Environment::SetAdapters(const AdapterList& adapters) {
    m_Adapters = &adapters;
    m_MacTable.Clear(true);
    m_IpTable.Clear(true);
    m_IpxTable.Clear(true);
    m_InterfaceTable.Build(adapters);
}

void Environment::Clear(bool rebuild) {
    EndImport();
    // Tuples refer to hosts and interfaces, hosts to addresses: each goes before what it refers to.
    m_TuplePool.Reset();
    m_Streams = {};
    m_TupleImports = {};
    m_HostImports = {};
    m_InterfaceTable.Clear();
    m_HostTable.Clear();
    m_MacTable.Clear(rebuild);
    m_IpTable.Clear(rebuild);
    m_IpxTable.Clear(rebuild);
    if (rebuild && m_Adapters != nullptr) m_InterfaceTable.Build(*m_Adapters);
}

void Environment::Tick(const Timestamp& now) {
    m_MacTable.Tick(now);
    m_IpTable.Tick(now);
    m_IpxTable.Tick(now);
}

bool Environment::OnNameReply(int kind, uint32_t wparam, uint32_t lparam) {
    if (kind == 5) return m_IpTable.OnReply(wparam, lparam);
    if (kind == 6) return m_IpxTable.OnReply(wparam, lparam);
    return false;
}

int Environment::SetLookup(int mask, bool value) {
    if (mask & 4) {
        m_MacTable.SetLookup(value);
        if (mask & 1) m_IpTable.SetLookup(value);
        if (mask & 2) m_IpxTable.SetLookup(value);
    }
    return mask & 6;
}

bool Environment::CheckIntegrity(int kind, bool force) {
    switch (kind) {
    case 0:
        return m_TuplePool.CheckIntegrity(force) && m_InterfaceTable.CheckIntegrity(force) &&
               m_HostTable.CheckIntegrity(force) && m_MacTable.CheckIntegrity(force) &&
               m_IpTable.CheckIntegrity(force) && m_IpxTable.CheckIntegrity(force);
    case 1:
        return m_TuplePool.CheckIntegrity(force);
    case 3:
        return m_HostTable.CheckIntegrity(force);
    case 2:
    case 5:
    case 6:
        return true;
    default:
        return false;
    }
}

namespace {

// How far ahead, in frozen entries, a thaw starts loading what it will look up: far enough for a
// miss to resolve while the entries between are thawed.
constexpr size_t kThawLoadAhead = 8;
// A frozen tuple the thaw has yet to make.
constexpr uint32_t kNotThawed = UINT32_MAX;

// A key as whole words, zero-padded: hashed and compared without a byte loop.
template <typename Key> using KeyWords = std::array<uint64_t, (sizeof(Key) + 7) / 8>;

template <typename Key> KeyWords<Key> WordsOf(const Key& key) {
    static_assert(std::has_unique_object_representations_v<Key>, "compared and hashed by its bytes");
    KeyWords<Key> words{};
    std::memcpy(words.data(), &key, sizeof(key));
    return words;
}

template <typename Key> bool SameWords(const Key& a, const Key& b) {
    const auto left = WordsOf(a), right = WordsOf(b);
    uint64_t differ = 0;
    for (size_t i = 0; i < left.size(); ++i)
        differ |= left[i] ^ right[i];
    return differ == 0;
}

// An IPv4 address's four bytes as the number a transport endpoint holds, the first byte highest.
uint32_t EndpointAddressOf(const uint8_t* a) {
    return uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
}

} // namespace

void Environment::HostImage::Take(const HostAddress& host) {
    families = host.GetValidVector();
    if (host.HasMac()) std::memcpy(mac.data(), host.GetMac().GetAddressBytes(), mac.size());
    if (host.HasIp()) {
        std::memcpy(ip.data(), host.GetIp().GetAddressBytes(), ip.size());
        ipNetwork = host.GetIp().IsNetworkAddress() ? 1 : 0;
    }
    if (host.HasIpx()) std::memcpy(ipx.data(), host.GetIpx().GetAddressBytes(), ipx.size());
}

bool Environment::HostImage::operator==(const HostImage& other) const {
    return SameWords(*this, other);
}

bool Environment::TupleImportKey::operator==(const TupleImportKey& other) const {
    return SameWords(*this, other);
}

template <typename Key> size_t Environment::BytesHash::operator()(const Key& key) const noexcept {
    uint64_t h = 0;
    for (uint64_t word : WordsOf(key))
        h = (h ^ word ^ (word >> 29)) * 0x9E3779B97F4A7C15ULL;
    return PointerHash{}(reinterpret_cast<const void*>(h));
}

inline bool Environment::KeyOf(const FrameView& frame, uint16_t interfaceNumber, StreamKey& key) const {
    const uint16_t etherType = frame.GetEtherType();
    key.SetLayers(interfaceNumber, etherType, frame.GetProtocolIds());
    key.SetMacs(frame.GetMac(FrameView::Source), frame.GetMac(FrameView::Destination));
    const bool ip = etherType == 0x0800 || etherType == 0x0806;
    const uint8_t* addresses[2] = {};
    if (ip) {
        addresses[0] = frame.GetIp(FrameView::Source);
        addresses[1] = frame.GetIp(FrameView::Destination);
        key.SetIpv4(addresses[0], addresses[1]);
    } else if (etherType == 0x8137 || etherType == 0x8138) {
        key.SetIpx(frame.GetIpx(FrameView::Source), frame.GetIpx(FrameView::Destination));
    }
    if (const FrameView::Endpoint* endpoints = frame.GetTransportEndpoints()) {
        // The reference session is looked up by the endpoints, which the key holds only when they
        // are the frame's IPv4 addresses, as decoders give them.
        if (!ip || addresses[0] == nullptr || addresses[1] == nullptr) return false;
        for (size_t at = 0; at < 2; ++at)
            if (EndpointAddressOf(addresses[at]) != endpoints[at].address) return false;
        key.SetPorts(endpoints[0].port, endpoints[1].port);
    }
    // Reporting every host, the usual case, needs no side asked.
    if (!m_HostTable.FiltersLookupOnly()) return true;
    if (m_HostTable.IsLookupOnly(frame, FrameView::Source)) key.SetFlag(StreamKey::SourceLookupOnly);
    if (m_HostTable.IsLookupOnly(frame, FrameView::Destination)) key.SetFlag(StreamKey::DestinationLookupOnly);
    return true;
}

uint64_t Environment::GetModelStamp() const {
    return m_HostTable.GetGeneration() + m_MacTable.GetChanges() + m_IpTable.GetChanges() +
           m_IpxTable.GetChanges() + m_TuplePool.GetFinderStamp();
}

Tuple* Environment::TupleForPacket(const FrameView& frame) {
    const int hostsBefore = m_HostTable.GetCount();
    const int interfacesBefore = m_InterfaceTable.GetCount();
    try {
        InterfaceInfo* interface = m_InterfaceTable.FindOrAdd(int16_t(frame.GetAdapterNumber()));
        const auto interfaceNumber = uint16_t(interface->GetNumber());
        StreamKey key;
        const bool keyed = KeyOf(frame, interfaceNumber, key);
        const uint64_t model = GetModelStamp();
        // The alterations of the frame's ends in the reference sessions are part of the stamp:
        // while neither entry has changed since the answer was filed, computing the frame's session
        // again would answer the same id and store nothing. Other entries change nothing for it.
        const StreamTable::Slot* known = keyed ? m_Streams.Find(key) : nullptr;
        if (known != nullptr &&
            m_Streams.IsCurrent(*known,
                                model + m_TuplePool.GetReferenceSessions().GetAlterationsOfEnds(frame)))
            return known->tuple;
        return LearnStream(frame, interfaceNumber, keyed ? &key : nullptr, known, model);
    } catch (...) {
        // Only what this call appended goes; hosts merged into stored ones keep what they learned.
        while (m_InterfaceTable.GetCount() > interfacesBefore)
            m_InterfaceTable.Remove(m_InterfaceTable.GetAt(m_InterfaceTable.GetCount() - 1));
        while (m_HostTable.GetCount() > hostsBefore) {
            HostAddress* host = m_HostTable.GetHosts().back();
            m_HostTable.Remove(host);
            delete host;
        }
        throw;
    }
}

inline void Environment::PrefetchNewStream(const StreamKey& key) const {
    uint8_t macs[2][6];
    key.GetMacs(macs[0], macs[1]);
    m_MacTable.Prefetch(macs[0]);
    m_MacTable.Prefetch(macs[1]);
    uint8_t ips[2][4];
    const std::array<bool, 2> held = key.GetIpv4(ips[0], ips[1]);
    if (held[0]) m_IpTable.Prefetch(ips[0]);
    if (held[1]) m_IpTable.Prefetch(ips[1]);
    // A key holds ports only beside both IPv4 addresses, the ends' own (see KeyOf).
    uint16_t ports[2];
    if (!key.GetPorts(ports[0], ports[1])) return;
    const ReferenceSessionMap& sessions = m_TuplePool.GetReferenceSessions();
    for (size_t side = 0; side < 2; ++side)
        sessions.Prefetch(EndpointAddressOf(ips[side]), ports[side]);
}

void Environment::PrefetchStream(const FrameView& frame) {
    AheadKey& ahead = m_AheadKeys[m_NextAheadKey];
    m_NextAheadKey = (m_NextAheadKey + 1) % kAheadKeys;
    // Only the address is taken from the slot or the sighting: a stale answer's tuple may be gone.
    // A stream sighted with a hint is learned through the hint's hosts, as a filed one is.
    if (ahead.keyed) {
        Tuple* hint = nullptr;
        uint64_t finderStamp = 0;
        if (const StreamTable::Slot* slot = m_Streams.Find(ahead.key, ahead.hash))
            LiveTuple::Prefetch(slot->tuple);
        else if (m_Streams.GetSighting(ahead.hash, hint, finderStamp) && hint != nullptr)
            LiveTuple::Prefetch(hint);
        else
            PrefetchNewStream(ahead.key);
    }
    const InterfaceInfo* interface = m_InterfaceTable.FindLast(int16_t(frame.GetAdapterNumber()));
    ahead.key = StreamKey();
    ahead.keyed = interface != nullptr && KeyOf(frame, uint16_t(interface->GetNumber()), ahead.key);
    if (!ahead.keyed) return;
    // Kept for the look at the slot kAheadKeys frames on: the key's hash is the key's alone.
    ahead.hash = ahead.key.Hash();
    m_Streams.Prefetch(ahead.hash);
    m_Streams.PrefetchSighting(ahead.hash);
}

Tuple* Environment::LearnStream(const FrameView& frame, uint16_t interfaceNumber, const StreamKey* key,
                                const StreamTable::Slot* known, uint64_t model) {
    // A stream known from before the model moved is learned as any frame is, its sessions and
    // hosts step by step; only the tuple search may be spared, which the pool judges.
    TuplePool::FoundEarlier earlier;
    if (known != nullptr && m_Streams.GetFinderStamp(*known, earlier.finderStamp))
        earlier.tuple = known->tuple;
    else if (known == nullptr && key != nullptr)
        m_Streams.GetSighting(key->Hash(), earlier.tuple, earlier.finderStamp);
    // While the finder stands where it answered, the tuple is still held and its hosts are the ones
    // learning answered then: host learning looks under their addresses first.
    const Tuple* named = earlier.tuple != nullptr && earlier.finderStamp == m_TuplePool.GetOwnAnswerStamp()
                             ? earlier.tuple
                             : nullptr;
    const Tuple::Fields fields = m_TuplePool.FieldsForFrame(frame, interfaceNumber);
    Tuple* tuple = nullptr;
    HostAddress* source = nullptr;
    HostAddress* destination = nullptr;
    try {
        source = m_HostTable.LearnSource(frame, named != nullptr ? named->GetSource() : nullptr);
        destination =
            m_HostTable.LearnDestination(frame, named != nullptr ? named->GetDestination() : nullptr);
        tuple = m_TuplePool.FindOrAddForFields(source, destination, fields, earlier);
    } catch (...) {
        m_TuplePool.AbandonFrame();
        throw;
    }
    // A frame whose session was answered by its ends' absence holds only until another frame
    // stores either end, which no stamp records: it is learned every time, and filed nowhere.
    const ReferenceSessionMap& sessions = m_TuplePool.GetReferenceSessions();
    if (key != nullptr && !sessions.LastAnsweredByAbsence())
        Remember(*key, known, tuple, model + sessions.GetAlterationsOfEnds(frame), source, destination,
                 fields);
    return tuple;
}

void Environment::Remember(const StreamKey& key, const StreamTable::Slot* known, Tuple* tuple, uint64_t stamp,
                           const HostAddress* source, const HostAddress* destination,
                           const Tuple::Fields& fields) {
    // The answer is filed at the stamp the frame found. Learning the frame again gives the same
    // hosts and the same tuple until the stamp moves, so a frame that changed nothing files an
    // answer that holds from now on; a frame that changed the model files one at a stamp the model
    // has left for good, which serves only through the finder's stamp. The sessions the frame
    // stored itself are taken into the entry's stamp. A stream's first two frames file only a
    // sighting (see StreamTable::Sight).
    try {
        // Streams whose tuples are long gone are dropped now and then, so that the room follows the
        // pool rather than everything it ever held.
        if (m_Streams.Size() > 2 * size_t(m_TuplePool.GetCount()) + 1024) {
            m_Streams.Clear();
            known = nullptr;
        }
        // The finder's answer holds for the key it answered: a tuple found through hosts equal to
        // the frame's rather than the very ones may stop being the answer for its own.
        const bool byFinder =
            tuple->GetSource() == source && tuple->GetDestination() == destination && tuple->GetFields() == fields;
        if (known == nullptr &&
            !m_Streams.Sight(key.Hash(), tuple, m_TuplePool.GetOwnAnswerStamp(), byFinder))
            return;
        if (known == nullptr ||
            !m_Streams.Refresh(*known, tuple, stamp, m_TuplePool.GetOwnAnswerStamp(), byFinder))
            m_Streams.Store(key, tuple, stamp, m_TuplePool.GetOwnAnswerStamp(), byFinder);
    } catch (const std::bad_alloc&) {
        // Only the next frame's shortcut is lost.
    }
}

void Environment::AddTuple(Tuple* tuple, bool withHosts) {
    m_TuplePool.Add(tuple);
    if (!withHosts) return;
    if (tuple->GetSource() != nullptr) AddHost(tuple->GetSource(), true);
    if (tuple->GetDestination() != nullptr && tuple->GetDestination() != tuple->GetSource())
        AddHost(tuple->GetDestination(), true);
}

void Environment::AddInterface(InterfaceInfo* interface, bool withHost) {
    m_InterfaceTable.Add(interface);
    if (withHost && interface->GetHost() != nullptr && interface->GetHost()->GetValidVector() != 0)
        AddHost(interface->GetHost(), false);
}

void Environment::AddHost(HostAddress* host, bool withAddresses) {
    host->SetOwner(&m_HostTable);
    m_HostTable.Insert(host);
    if (!withAddresses) return;
    if (host->HasMac()) AddMacAddress(&host->GetMac());
    if (host->HasIp()) AddIpAddress(&host->GetIp());
    if (host->HasIpx()) AddIpxAddress(&host->GetIpx());
}

void Environment::AddMacAddress(MacAddress* address) {
    address->SetOwner(&m_MacTable);
    m_MacTable.Add(address, false);
}

void Environment::AddIpAddress(IpAddress* address) {
    address->SetOwner(&m_IpTable);
    m_IpTable.Add(address, false);
}

void Environment::AddIpxAddress(IpxAddress* address) {
    address->SetOwner(&m_IpxTable);
    m_IpxTable.Add(address, false);
}

void Environment::SetTakingNew(bool taking) {
    m_TakingNew = taking;
    m_HostTable.SetTakingNew(taking);
    m_TuplePool.SetTakingNew(taking);
}

MacAddress* Environment::FindOrAddMac(const uint8_t* bytes) {
    if (m_TakingNew || bytes == nullptr) return FindOrAddMacAddress(bytes, true);
    if (MacAddress* known = m_MacTable.Find(bytes)) return known;
    throw ModelFull();
}

IpAddress* Environment::FindOrAddIp(const uint8_t* bytes) {
    if (m_TakingNew || !IpAddressTable::Files(bytes)) return FindOrAddIpAddress(bytes, true);
    if (IpAddress* known = m_IpTable.Find(bytes)) return known;
    throw ModelFull();
}

IpxAddress* Environment::FindOrAddIpx(const uint8_t* bytes) {
    if (m_TakingNew || bytes == nullptr) return FindOrAddIpxAddress(bytes, true);
    if (IpxAddress* known = m_IpxTable.Find(bytes)) return known;
    throw ModelFull();
}

MacAddress* Environment::FindOrAddMacAddress(const uint8_t* bytes, bool request) {
    return m_MacTable.FindOrAdd(bytes, request);
}

IpAddress* Environment::FindOrAddIpAddress(const uint8_t* bytes, bool request) {
    return m_IpTable.FindOrAdd(bytes, request);
}

IpxAddress* Environment::FindOrAddIpxAddress(const uint8_t* bytes, bool request) {
    // Any ten bytes make a valid IPX address; only their absence makes none.
    return m_IpxTable.FindOrAdd(bytes, request);
}

void Environment::BeginImport() {
    // An import searches the hosts, the thaw's deferred ones too.
    m_HostTable.FileDeferred();
    try {
        for (auto& map : m_Imports)
            map = std::make_unique<ImportMap>();
    } catch (...) {
        for (auto& map : m_Imports)
            map.reset();
        throw;
    }
    m_ImportOpen = true;
    m_ImportFresh = m_HostTable.GetCount() == 0 && m_TuplePool.GetCount() == 0;
    BoundImportMemory();
}

void Environment::EndImport() {
    for (auto& map : m_Imports)
        map.reset();
    m_EqualHosts.Release();
    m_ImportOpen = false;
    m_ImportFresh = false;
}

void* Environment::Recorded(int map, const void* foreign) const {
    if (!m_Imports[map]) return nullptr;
    void* const* own = m_Imports[map]->Find(foreign);
    return own == nullptr ? nullptr : *own;
}

void Environment::Record(int map, const void* foreign, void* own) {
    if (m_Imports[map]) *m_Imports[map]->Emplace(foreign).first = own;
}

Tuple* Environment::ImportTuple(const Tuple& tuple, int matchMode, bool* created) {
    // Every mode matches on the whole key: tuples that differ in any field stay apart.
    (void)matchMode;
    if (created != nullptr) *created = false;
    if (auto* recorded = static_cast<Tuple*>(Recorded(TupleMap, &tuple))) return recorded;
    Tuple* result = ImportUnrecorded(tuple, created);
    Record(TupleMap, &tuple, result);
    return result;
}

Tuple* Environment::ImportTupleOnce(const Tuple& tuple, bool* created) {
    if (created != nullptr) *created = false;
    return ImportUnrecorded(tuple, created);
}

Tuple* Environment::ImportUnrecorded(const Tuple& tuple, bool* created) {
    TupleImportKey key;
    const bool keyed = !m_ImportFresh && ImportKeyOf(tuple, key);
    Tuple* result = keyed ? RememberedImport(key) : nullptr;
    if (result == nullptr) {
        TAO* found = m_ImportFresh ? nullptr
                     : keyed       ? m_TuplePool.FindEqual(tuple, m_EqualHosts, key.hosts)
                                   : m_TuplePool.FindEqual(tuple);
        if (found != nullptr) {
            result = found->GetTuple();
            // Only a tuple met again is remembered: a model that imports the tuples of every
            // interval (the history's) meets most of them again in the next one, where a flood of
            // new conversations brings tuples never seen again, whose answers would only take room.
            // A fresh import's tuples were made without a search, so they are never found here.
            if (keyed) RememberImport(key, result);
        } else {
            auto made = std::make_unique<Tuple>(tuple, NullCopy, m_Live);
            made->SetSource(ImportHost(HostOrInvalid(tuple.GetSource())));
            made->SetDestination(ImportHost(HostOrInvalid(tuple.GetDestination())));
            result = FileTuple(std::move(made));
            if (created != nullptr) *created = true;
        }
    }
    return result;
}

Tuple* Environment::FileTuple(std::unique_ptr<Tuple> made) {
    // 0xFFFF is no interface: nothing to import.
    if (const auto interface = made->GetInterface(); interface != NoInterface)
        made->SetKeyValue(uint16_t(ImportInterfaceNumber(int16_t(interface))->GetNumber()), KEY_Interface);
    // A copy's tuples are written out in list order, never searched for.
    if (m_ImportFresh)
        m_TuplePool.AddUnsearched(made.get());
    else
        m_TuplePool.Add(made.get());
    return made.release();
}

void Environment::BoundImportMemory() {
    // Images of hosts that changed since, and keys of tuples whose hosts did, stay behind: both
    // maps are emptied when they outgrow the model. Tuple keys and the equals kept name images by
    // number, so they go with the images.
    if (m_HostImports.Size() > 2 * size_t(m_HostTable.GetCount()) + 1024) {
        m_HostImports.Clear();
        m_TupleImports.Clear();
        m_EqualHosts.Release();
    }
    if (m_TupleImports.Size() > size_t(m_TuplePool.GetCount()) + 1024) m_TupleImports.Clear();
}

Environment::ImportedHost& Environment::RememberImage(const HostImage& image) {
    auto [entry, added] = m_HostImports.Emplace(image);
    // Numbers follow the count, which only grows until both maps are emptied together.
    if (added) entry->number = uint32_t(m_HostImports.Size());
    return *entry;
}

void Environment::RememberImport(const HostImage& image, HostAddress* own) {
    try {
        ImportedHost& entry = RememberImage(image);
        entry.host = own;
        entry.stamp = HostAnswerStamp(image);
    } catch (const std::bad_alloc&) {
        // Only the next import's shortcut is lost.
    }
}

bool Environment::ImportKeyOf(const Tuple& tuple, TupleImportKey& key) {
    key.fields = tuple.GetFields();
    const HostAddress* hosts[2] = {tuple.GetSource(), tuple.GetDestination()};
    try {
        for (size_t side = 0; side < 2; ++side) {
            const HostAddress& host = HostOrInvalid(hosts[side]);
            // Numbers start at 1, so a number recorded is never read as none.
            auto number = uint32_t(reinterpret_cast<uintptr_t>(Recorded(ImageMap, &host)));
            if (number == 0) {
                HostImage image;
                image.Take(host);
                number = RememberImage(image).number;
                Record(ImageMap, &host, reinterpret_cast<void*>(uintptr_t(number)));
            }
            key.hosts[side] = number;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

Tuple* Environment::RememberedImport(const TupleImportKey& key) const {
    // Until the stamp moves no tuple was removed and no host changed, and any tuple added since
    // ranks after the one remembered, so a search would answer it again.
    if (m_TupleImportStamp != m_TuplePool.GetFinderStamp()) return nullptr;
    Tuple* const* known = m_TupleImports.Find(key);
    return known != nullptr ? *known : nullptr;
}

void Environment::RememberImport(const TupleImportKey& key, Tuple* own) {
    const uint64_t stamp = m_TuplePool.GetFinderStamp();
    if (stamp != m_TupleImportStamp) {
        // Every answer held is void: the room goes with them, so that a model whose hosts change
        // between every two imports never clears a large map for one answer.
        m_TupleImports = {};
        m_TupleImportStamp = stamp;
    }
    try {
        *m_TupleImports.Emplace(key).first = own;
    } catch (const std::bad_alloc&) {
        // Only the next import's shortcut is lost.
    }
}

InterfaceInfo* Environment::ImportInterfaceNumber(int16_t number) {
    // Every tuple names its interface: a bare one is made only for the first of each number.
    if (auto* recorded = static_cast<InterfaceInfo*>(Recorded(InterfaceMap, InterfaceKey(number)))) return recorded;
    return ImportInterface(InterfaceInfo(number));
}

InterfaceInfo* Environment::ImportInterface(const InterfaceInfo& interface, bool* created) {
    if (created != nullptr) *created = false;
    const void* key = InterfaceKey(interface.GetNumber());
    if (auto* recorded = static_cast<InterfaceInfo*>(Recorded(InterfaceMap, key))) return recorded;
    InterfaceInfo* result = m_InterfaceTable.FindEqual(interface);
    if (result == nullptr) {
        auto made = std::make_unique<InterfaceInfo>(interface, NullCopy);
        made->SetHost(ImportHost(HostOrInvalid(interface.GetHost())));
        m_InterfaceTable.Add(made.get());
        result = made.release();
        if (created != nullptr) *created = true;
    }
    Record(InterfaceMap, key, result);
    return result;
}

HostAddress* Environment::ImportHost(const HostAddress& host, bool* created) {
    return ImportHost(host, created, !m_ImportFresh);
}

HostAddress* Environment::ImportHostOnce(const HostAddress& host, bool* created) {
    return ImportHost(host, created, false);
}

HostAddress* Environment::ImportHost(const HostAddress& host, bool* created, bool remembered) {
    if (created != nullptr) *created = false;
    if (host.GetValidVector() == 0) return &HostAddress::Invalid();
    if (auto* recorded = static_cast<HostAddress*>(Recorded(HostMap, &host))) return recorded;
    StopDeferringEquality();
    HostImage image;
    if (remembered) {
        image.Take(host);
        const ImportedHost* known = m_HostImports.Find(image);
        // The remembered host took every family the image has when it was imported, so the search
        // would find it again and give it nothing.
        if (known != nullptr && known->host != nullptr && known->stamp == HostAnswerStamp(image)) {
            Record(HostMap, &host, known->host);
            return known->host;
        }
    }
    HostAddress* target = m_HostTable.FindEqual(host);
    if (target != nullptr) {
        MergeImported(*target, host);
    } else {
        auto made = std::make_unique<HostAddress>(host, NullCopy);
        made->SetOwner(&m_HostTable);
        TakeAddresses(*made, host, host.GetValidVector());
        // The search above found no equal host, and the copy holds the same addresses.
        m_HostTable.InsertUnequal(made.get());
        target = made.release();
        if (created != nullptr) *created = true;
    }
    // Taken after the host gained the image's families: the first equal host still, as no host held
    // before it became equal to the image.
    if (remembered) RememberImport(image, target);
    Record(HostMap, &host, target);
    return target;
}

HostAddress* Environment::TakeHostOnce(HostAddress& host, HostTable& giver, bool* created) {
    if (created != nullptr) *created = false;
    if (host.GetValidVector() == 0) return &HostAddress::Invalid();
    StopDeferringEquality();
    HostAddress* target = m_HostTable.FindEqual(host);
    if (target != nullptr) {
        MergeImported(*target, host);
    } else {
        giver.Release(host);
        try {
            // As the copy ImportHost makes: no time added, each address this model's, and each
            // state set once more.
            host.SetAddedTime(Timestamp());
            TakeAddresses(host, host, host.GetValidVector());
            // No held host equals it, and it holds the same addresses still.
            m_HostTable.InsertUnequal(&host);
        } catch (...) {
            // Back to the giver, which frees it with the rest: without addresses, as those it holds
            // now may be this model's, which may go first.
            host.Copy(HostAddress::Invalid(), NullCopy);
            host.SetOwner(&giver);
            throw;
        }
        target = &host;
        if (created != nullptr) *created = true;
    }
    return target;
}

void Environment::MergeImported(HostAddress& found, const HostAddress& host) {
    const auto families = uint8_t(host.GetValidVector() & ~found.GetValidVector());
    TakeAddresses(found, host, families);
    // Filed again under its new addresses, so that a later frame with them finds it.
    if (families != 0) m_HostTable.Refile(&found);
}

bool Environment::FindDeferredEqual(const HostAddress& host, HostAddress*& equal) const {
    equal = nullptr;
    if (!HostEqualityIndex::IsKeyed(host)) return false;
    // Two keyed hosts are equal only where they hold the same values, which the tables file once:
    // a held host equal to this one holds one of the addresses found here.
    std::array<HostAddress*, 3> holders{};
    size_t count = 0;
    uint8_t held = 0;
    auto holderOf = [&](uint32_t number, const std::vector<HostAddress*>& family, uint8_t valid) {
        if (number == NameTable::NoNumber) return true;
        HostAddress* holder = number < family.size() ? family[number] : nullptr;
        // Held before the thaw, or by several hosts: only a search knows which equal it.
        if (holder == nullptr || holder == &HostAddress::Invalid()) return false;
        holders[count++] = holder;
        held |= valid;
        return true;
    };
    if ((host.HasMac() && !holderOf(m_MacTable.NumberOf(host.GetMac()), m_Holders[0], HostAddress::MacValid)) ||
        (host.HasIp() && !holderOf(m_IpTable.NumberOf(host.GetIp()), m_Holders[1], HostAddress::IpValid)) ||
        (host.HasIpx() && !holderOf(m_IpxTable.NumberOf(host.GetIpx()), m_Holders[2], HostAddress::IpxValid)))
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (holders[i]->Compare(host) != 0) continue;
        if (equal != nullptr && equal != holders[i]) return false;
        equal = holders[i];
    }
    // Merged, the equal host gains only values no host holds, so it equals no other host then
    // either: each family it gains differs from every host's that holds the family.
    return equal == nullptr || (host.GetValidVector() & ~equal->GetValidVector() & held) == 0;
}

void Environment::Hold(std::vector<HostAddress*>& family, uint32_t number, HostAddress* holder) {
    // The thaw's tables only grow, so the numbers they list their addresses at stay theirs. An
    // address not filed has no holder known, which only a search can stand for.
    if (number == NameTable::NoNumber) return;
    if (number >= family.size()) family.resize(size_t(number) + 1, nullptr);
    HostAddress*& slot = family[number];
    slot = slot == nullptr ? holder : &HostAddress::Invalid();
}

HostAddress* Environment::MergeDeferred(HostAddress& equal, const HostAddress& host) {
    // What ImportHost does with the equal host its search finds.
    const auto families = uint8_t(host.GetValidVector() & ~equal.GetValidVector());
    TakeAddresses(equal, host, families);
    HoldAddresses(equal, families);
    if (families != 0) m_HostTable.Refile(&equal);
    return &equal;
}

void Environment::TakeAddresses(HostAddress& target, const HostAddress& host, uint8_t families) {
    if (families & HostAddress::MacValid) target.SetMac(*ImportMacAddress(host.GetMac()), host.GetMacState());
    if (families & HostAddress::IpValid) target.SetIp(*ImportIpAddress(host.GetIp()), host.GetIpState());
    if (families & HostAddress::IpxValid) target.SetIpx(*ImportIpxAddress(host.GetIpx()), host.GetIpxState());
}

void Environment::HoldAddresses(HostAddress& holder, uint8_t families) {
    if (families & HostAddress::MacValid) Hold(m_Holders[0], m_MacTable.NumberOf(holder.GetMac()), &holder);
    if (families & HostAddress::IpValid) Hold(m_Holders[1], m_IpTable.NumberOf(holder.GetIp()), &holder);
    if (families & HostAddress::IpxValid) Hold(m_Holders[2], m_IpxTable.NumberOf(holder.GetIpx()), &holder);
}

void Environment::StopDeferringEquality() {
    if (!m_DeferringEquality && !m_HostTable.HasDeferred()) return;
    if (m_DeferringEquality) {
        m_DeferringEquality = false;
        m_Holders = {};
        m_HostTable.Reserve(m_DeferredRoom.hosts, m_DeferredRoom.keys);
    }
    m_HostTable.FileDeferred();
}

HostAddress* Environment::AdoptHost(std::unique_ptr<HostAddress> host) {
    if (host->GetValidVector() == 0) return &HostAddress::Invalid();
    // While every held host is keyed and no two are equal, the hosts holding a keyed host's values
    // tell which equals it: the search, and the index it would need, wait until they cannot.
    HostAddress* equal = nullptr;
    const bool deferred = m_DeferringEquality && FindDeferredEqual(*host, equal);
    if (deferred && equal != nullptr) return MergeDeferred(*equal, *host);
    if (!deferred) {
        StopDeferringEquality();
        if (m_HostTable.FindEqual(*host) != nullptr) {
            HostAddress* own = ImportHost(*host);
            if (m_Imports[HostMap]) m_Imports[HostMap]->Erase(host.get());
            return own;
        }
    }
    // As ImportHost would: the tables take the addresses they lack in the same order, and each state
    // is set once more, so that the host reads as the copy it makes would.
    auto adopt = [&host](auto& address, auto& table, auto set, auto setState, int state) {
        if (auto* held = table.Find(address)) {
            // The host's own copy goes as the held address replaces it.
            ((*host).*set)(*held, state);
            return;
        }
        address.SetOwner(&table);
        try {
            table.Add(&address, false);
        } catch (...) {
            // Still the host's, which frees it.
            address.SetOwner(host.get());
            throw;
        }
        ((*host).*setState)(state);
    };
    if (host->HasMac())
        adopt(host->GetMac(), m_MacTable, &HostAddress::SetMac, &HostAddress::SetMacState, host->GetMacState());
    if (host->HasIp())
        adopt(host->GetIp(), m_IpTable, &HostAddress::SetIp, &HostAddress::SetIpState, host->GetIpState());
    if (host->HasIpx())
        adopt(host->GetIpx(), m_IpxTable, &HostAddress::SetIpx, &HostAddress::SetIpxState, host->GetIpxState());
    host->SetOwner(&m_HostTable);
    // No held host equals it, and its addresses are what it held.
    if (!deferred) {
        m_HostTable.InsertUnequal(host.get());
        return host.release();
    }
    m_HostTable.InsertDeferred(host.get());
    HostAddress* own = host.release();
    HoldAddresses(*own, own->GetValidVector());
    return own;
}

template <typename A, typename Table>
A* Environment::ImportAddress(const A& address, Table& table, bool* created) {
    if (created != nullptr) *created = false;
    if (!address.IsValid()) return &A::Invalid();
    // An import only adds keys the table lacks, so the copy filed under the key is found again.
    if (A* found = table.Find(address)) return found;
    auto copy = std::make_unique<A>(address);
    copy->SetOwner(&table);
    table.Add(copy.get(), false);
    if (created != nullptr) *created = true;
    return copy.release();
}

MacAddress* Environment::ImportMacAddress(const MacAddress& address, bool* created) {
    return ImportAddress(address, m_MacTable, created);
}

IpAddress* Environment::ImportIpAddress(const IpAddress& address, bool* created) {
    return ImportAddress(address, m_IpTable, created);
}

IpxAddress* Environment::ImportIpxAddress(const IpxAddress& address, bool* created) {
    return ImportAddress(address, m_IpxTable, created);
}

void Environment::ReleaseAddressLookups() {
    m_MacTable.ReleaseLookup();
    m_IpTable.ReleaseLookup();
    m_IpxTable.ReleaseLookup();
}

template <typename VisitHosts> void Environment::ReserveHosts(const VisitHosts& visit) {
    ImportMap& hosts = *m_Imports[HostMap];
    size_t keys = 0;
    visit([&hosts, &keys](const HostAddress* host) {
        if (host != nullptr && host->GetValidVector() != 0 && hosts.Emplace(host).second)
            keys += HostEqualityIndex::KeyCountOf(*host);
    });
    m_HostTable.Reserve(hosts.Size(), keys);
}

Environment::HostRoom Environment::ReserveFrozenHosts(const TrafficSnapshot& source, bool recorded, bool equality) {
    size_t hosts = 0, keys = 0, macs = 0, ips = 0, ipxs = 0;
    for (size_t number = 0; number < source.GetHostCount(); ++number) {
        const HostAddress& host = *source.GetHost(uint32_t(number));
        if (host.GetValidVector() == 0) continue;
        ++hosts;
        keys += HostEqualityIndex::KeyCountOf(host);
        macs += host.HasMac() ? 1 : 0;
        ips += host.HasIp() ? 1 : 0;
        ipxs += host.HasIpx() ? 1 : 0;
    }
    if (recorded) m_Imports[HostMap]->Reserve(m_Imports[HostMap]->Size() + hosts);
    const HostRoom room{size_t(m_HostTable.GetCount()) + hosts, keys};
    if (equality)
        m_HostTable.Reserve(room.hosts, room.keys);
    else
        m_HostTable.ReserveList(room.hosts);
    m_MacTable.Reserve(size_t(m_MacTable.GetCount()) + macs);
    m_IpTable.Reserve(size_t(m_IpTable.GetCount()) + ips);
    m_IpxTable.Reserve(size_t(m_IpxTable.GetCount()) + ipxs);
    return room;
}

void Environment::ImportTraffic(const Traffic& source, Traffic& target, int createdMode) {
    // The target's conversations will use this model's hosts.
    if (target.GetCount() == 0) target.SetHostReference(&m_HostTable.GetEqualityIndex());
    const ImportScope import(*this);
    // One tuple per conversation. Hosts are fewer, often by far (a busy host talks to many): their
    // map grows as they come rather than taking room for one per conversation.
    m_Imports[TupleMap]->Reserve(m_Imports[TupleMap]->Size() + size_t(source.GetCount()));
    if (m_ImportFresh)
        ReserveHosts([&source](const auto& take) {
            size_t position = 0;
            while (Conversation* conversation = source.GetNextConversation(position)) {
                if (const Tuple* tuple = conversation->GetTuple()) {
                    take(tuple->GetSource());
                    take(tuple->GetDestination());
                }
            }
        });
    size_t position = 0;
    while (Conversation* conversation = source.GetNextConversation(position)) {
        if (conversation->GetTuple() == nullptr) continue;
        Conversation imported(ImportTuple(*conversation->GetTuple(), createdMode));
        imported.SetTraffic(conversation->GetTraffic());
        target.Absorb(imported);
    }
}

void Environment::ImportSnapshot(const TrafficSnapshot& source, Traffic& target) {
    if (target.GetCount() == 0) target.SetHostReference(&m_HostTable.GetEqualityIndex());
    ImportSnapshot(source, [&target](const TrafficSnapshot::Entry& entry, Tuple& own) {
        Conversation conversation(&own);
        conversation.SetTraffic(entry.Counts());
        target.Absorb(conversation);
    });
}

void Environment::ImportSnapshot(const TrafficSnapshot& source, const AbsorbEntry& absorb) {
    const ImportScope import(*this);
    const std::vector<TrafficSnapshot::TupleKey>& keys = source.GetTuples();
    if (m_ImportFresh) ReserveFrozenHosts(source, true, true);
    std::vector<Tuple*> imported(keys.size(), nullptr);
    // A fresh import finds each frozen host's copy again by its number, as the host map would by
    // the host: the snapshot holds each source host once.
    std::vector<HostAddress*> hosts(m_ImportFresh ? source.GetHostCount() : 0, nullptr);
    FrozenEntries::Reader entries(source.GetEntries());
    TrafficSnapshot::Entry entry;
    while (entries.Next(entry)) {
        if (entry.tuple >= keys.size()) throw std::logic_error("a frozen entry names a tuple the snapshot lacks");
        Tuple*& own = imported[entry.tuple];
        if (own == nullptr) own = ImportFrozenTuple(source, entry.tuple, hosts);
        absorb(entry, *own);
    }
}

void Environment::ThawSpentSnapshot(TrafficSnapshot& source, std::vector<ThawedTuple>& tuples,
                                    const ThawEntry& thaw, const ThawAhead& ahead) {
    const ImportScope import(*this);
    if (!m_ImportFresh) throw std::logic_error("a snapshot is thawed into an empty model only");
    const std::vector<TrafficSnapshot::TupleKey>& keys = source.GetTuples();
    const std::vector<HostAddress*>& held = m_HostTable.GetHosts();
    m_DeferringEquality = std::all_of(
        held.begin(), held.end(), [](const HostAddress* host) { return HostEqualityIndex::IsKeyed(*host); });
    // Ends with the thaw, whichever way it ends; the hosts deferred by then stay unfiled.
    struct DeferringEnds {
        Environment& model;
        ~DeferringEnds() {
            model.m_DeferringEquality = false;
            model.m_Holders = {};
        }
    } deferringEnds{*this};
    m_DeferredRoom = ReserveFrozenHosts(source, false, !m_DeferringEquality);
    std::vector<uint32_t> thawed(keys.size(), kNotThawed);
    std::vector<HostAddress*> hosts(source.GetHostCount(), nullptr);
    tuples.reserve(tuples.size() + keys.size());
    FrozenEntries::Reader entries(source.GetEntries());
    // A second reader runs a few entries on, so that what a later entry's thaw looks up loads while
    // this one is thawed.
    FrozenEntries::Reader early(source.GetEntries());
    TrafficSnapshot::Entry entry;
    TrafficSnapshot::Entry later;
    for (size_t skipped = 0; skipped < kThawLoadAhead && early.Next(later); ++skipped) {
    }
    while (entries.Next(entry)) {
        if (early.Next(later)) PrefetchThaw(source, later.tuple, thawed, hosts, ahead);
        if (entry.tuple >= keys.size()) throw std::logic_error("a frozen entry names a tuple the snapshot lacks");
        uint32_t& number = thawed[entry.tuple];
        if (number == kNotThawed) {
            const TrafficSnapshot::TupleKey& key = keys[entry.tuple];
            ThawedTuple own{ThawFrozenHost(source, key.source, hosts, &source),
                            ThawFrozenHost(source, key.destination, hosts, &source), key.fields, key.key};
            // As the pool's filing of a tuple would: the interface it names is the model's.
            if (const auto interface = own.GetInterface(); interface != NoInterface)
                own.fields[FieldInterface] = uint16_t(ImportInterfaceNumber(int16_t(interface))->GetNumber());
            number = uint32_t(tuples.size());
            tuples.push_back(own);
        }
        thaw(entry, number);
    }
}

void Environment::PrefetchAddresses(const HostAddress& host) const {
    if (host.HasMac()) m_MacTable.Prefetch(host.GetMac().GetAddressBytes());
    if (host.HasIp()) m_IpTable.Prefetch(host.GetIp().GetAddressBytes());
    if (host.HasIpx()) m_IpxTable.Prefetch(host.GetIpx().GetAddressBytes());
}

void Environment::PrefetchThaw(const TrafficSnapshot& source, uint32_t tuple,
                               const std::vector<uint32_t>& thawed, const std::vector<HostAddress*>& hosts,
                               const ThawAhead& ahead) const {
    if (tuple >= thawed.size() || thawed[tuple] != kNotThawed) return;
    const TrafficSnapshot::TupleKey& key = source.GetTuples()[tuple];
    auto likelyHost = [&](uint32_t frozen) -> HostAddress* {
        if (frozen == TrafficSnapshot::NoHost) return &HostAddress::Invalid();
        if (frozen >= hosts.size()) return nullptr;
        if (hosts[frozen] != nullptr) return hosts[frozen];
        HostAddress* host = source.GetHost(frozen);
        if (host != nullptr) PrefetchAddresses(*host);
        return host;
    };
    const ThawedTuple likely{likelyHost(key.source), likelyHost(key.destination), key.fields, key.key};
    if (ahead) ahead(likely);
}

HostAddress* Environment::ThawFrozenHost(const TrafficSnapshot& source, uint32_t frozen,
                                         std::vector<HostAddress*>& hosts, TrafficSnapshot* spent) {
    if (frozen == TrafficSnapshot::NoHost) return &HostAddress::Invalid();
    HostAddress*& own = hosts[size_t(frozen)];
    if (own != nullptr) return own;
    if (spent != nullptr) {
        if (std::unique_ptr<HostAddress> taken = spent->TakeHost(frozen)) return own = AdoptHost(std::move(taken));
    }
    const HostAddress& host = *source.GetHost(frozen);
    own = ImportHost(host);
    // Found again by its number from now on: the host map's record would outlive it.
    if (spent != nullptr && m_Imports[HostMap]) m_Imports[HostMap]->Erase(&host);
    return own;
}

Tuple* Environment::ImportFrozenTuple(const TrafficSnapshot& source, uint32_t number,
                                      std::vector<HostAddress*>& hosts) {
    const TrafficSnapshot::TupleKey& key = source.GetTuples()[number];
    if (m_ImportFresh) {
        // What ImportUnrecorded makes of the source tuple in a fresh import, which searches for no
        // tuple, made straight from the frozen key.
        HostAddress* ownSource = ThawFrozenHost(source, key.source, hosts, nullptr);
        HostAddress* ownDestination = ThawFrozenHost(source, key.destination, hosts, nullptr);
        auto made = std::make_unique<Tuple>(ownSource, ownDestination, key.fields, m_Live);
        made->SetKey(key.key);
        return FileTuple(std::move(made));
    }
    auto hostOf = [&source](uint32_t frozen) {
        HostAddress* host = source.GetHost(frozen);
        return host != nullptr ? host : &HostAddress::Invalid();
    };
    // Stands for the source tuple only while it is imported: the snapshot owns the hosts it names.
    Tuple foreign(hostOf(key.source), hostOf(key.destination), key.fields, 0);
    foreign.SetKey(key.key);
    return ImportUnrecorded(foreign, nullptr);
}

} // namespace vq
