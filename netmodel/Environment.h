#pragma once

#include "netmodel/FlatMap.h"
#include "netmodel/FrameView.h"
#include "netmodel/FrozenEntries.h"
#include "netmodel/HostAddress.h"
#include "netmodel/HostTable.h"
#include "netmodel/InterfaceTable.h"
#include "netmodel/IpAddressTable.h"
#include "netmodel/IpxAddressTable.h"
#include "netmodel/MacAddressTable.h"
#include "netmodel/NameRequestTable.h"
#include "netmodel/StreamTable.h"
#include "netmodel/ThawedTuple.h"
#include "netmodel/TuplePool.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vq {

class AdapterList;
class AnnouncementSink;
class InterfaceInfo;
class MacFilter;
class Traffic;
class TrafficSnapshot;
class TupleOfferSink;

// One network model: the addresses, hosts, interfaces and tuples known in one scope. The live model
// learns from captured frames; copies (checkpoints, history replies) import what they need from
// another model and never share its objects.
class Environment : private AddressSource {
public:
    // Where the live model reports to; copies need none.
    struct Services {
        AnnouncementSink* announcements;
        const MacFilter* macFilter;
        TupleOfferSink* offers;
    };

    explicit Environment(uint8_t live, Services services = {nullptr, nullptr, nullptr});
    // A copy holding every tuple of another model's pool, imported at once.
    explicit Environment(const TuplePool& tuples);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    uint8_t GetLive() const { return m_Live; }
    MacAddressTable& GetMacTable() { return m_MacTable; }
    IpAddressTable& GetIpTable() { return m_IpTable; }
    IpxAddressTable& GetIpxTable() { return m_IpxTable; }
    HostTable& GetHostTable() { return m_HostTable; }
    InterfaceTable& GetInterfaceTable() { return m_InterfaceTable; }
    const InterfaceTable& GetInterfaceTable() const { return m_InterfaceTable; }
    TuplePool& GetTuplePool() { return m_TuplePool; }
    const TuplePool& GetTuplePool() const { return m_TuplePool; }

    // Resets the address tables and builds the interfaces; the adapters are kept for rebuilding.
    void SetAdapters(const AdapterList& adapters);
    void Reset() { Clear(true); }
    void Clear(bool rebuild);
    void CopyInterfaces(const InterfaceTable& other) { m_InterfaceTable.CopyFrom(other); }
    void Tick(const Timestamp& now);
    bool OnNameReply(int kind, uint32_t wparam, uint32_t lparam);
    int SetLookup(int mask, bool value);
    bool CheckIntegrity(int kind, bool force);

    // Learns both hosts of the frame and answers the tuple of its stream. Throws ModelFull for a
    // frame that would file a new address, host or tuple while the model takes nothing new.
    Tuple* TupleForPacket(const FrameView& frame);
    // Whether frames may file new addresses, hosts and tuples: the memory guard stops that at the
    // process's ceiling, as the model alone can grow without end. Imports are not affected.
    void SetTakingNew(bool taking);
    bool IsTakingNew() const { return m_TakingNew; }
    // A frame whose TupleForPacket comes a few frames from now: starts loading its stream's slot, and
    // the tuple named in the slot of the frame that came here kAheadKeys frames before, whose slot
    // has arrived since. Changes nothing in the model.
    void PrefetchStream(const FrameView& frame);

    // Loading stored objects, without import maps.
    void AddTuple(Tuple* tuple, bool withHosts);
    void AddInterface(InterfaceInfo* interface, bool withHost);
    void AddHost(HostAddress* host, bool withAddresses);
    void AddMacAddress(MacAddress* address);
    void AddIpAddress(IpAddress* address);
    void AddIpxAddress(IpxAddress* address);
    MacAddress* FindOrAddMacAddress(const uint8_t* bytes, bool request);
    IpAddress* FindOrAddIpAddress(const uint8_t* bytes, bool request);
    IpxAddress* FindOrAddIpxAddress(const uint8_t* bytes, bool request);

    // Importing from another model. An import into a model that holds no host and no tuple yet is a
    // copy: each source tuple gets a tuple of its own, found again through the import map, so the
    // pool's equality search is skipped. Hosts are still searched: the source may hold equal hosts,
    // and their copies must merge. Any other import remembers, beyond its end, which tuple each
    // tuple and host it searched for became, by what the search reads of it: a model fed copy after
    // copy of one other model (the history) searches again only for what changed.
    void BeginImport();
    void EndImport();
    bool IsImportOpen() const { return m_ImportOpen; }
    Tuple* ImportTuple(const Tuple& tuple, int matchMode, bool* created = nullptr);
    // ImportTuple for an importer that meets each foreign tuple once, as a walk over a pool does:
    // the import map is not told the answer, which nobody would ask for again.
    Tuple* ImportTupleOnce(const Tuple& tuple, bool* created = nullptr);
    InterfaceInfo* ImportInterface(const InterfaceInfo& interface, bool* created = nullptr);
    HostAddress* ImportHost(const HostAddress& host, bool* created = nullptr);
    // ImportHost for an importer that keeps what each host became itself and meets every host of a
    // source once (the history, a checkpoint at a time): the host images of earlier imports are
    // neither read nor kept. A scan's hosts are nearly all new, so remembering their images costs a
    // slot each and a search that finds nothing, and a host met again is searched for once either way.
    HostAddress* ImportHostOnce(const HostAddress& host, bool* created = nullptr);
    // ImportHostOnce for a host whose model gives it up, as a written checkpoint's is about to be
    // freed: where no held host equals it, the host itself, released by `giver`, becomes this
    // model's, its addresses replaced by this model's own, rather than a copy of it. It reads as the
    // copy would. The giver must DropReleased before anything else is listed in it or it is freed.
    // The host map is neither asked nor told: the caller meets each host once and keeps what it
    // became, and a scan's checkpoint would otherwise fill a map of a slot per host every write.
    HostAddress* TakeHostOnce(HostAddress& host, HostTable& giver, bool* created = nullptr);
    // Starts loading the address tables' slots that an import of the host a little later looks its
    // addresses up in.
    void PrefetchAddresses(const HostAddress& host) const;
    MacAddress* ImportMacAddress(const MacAddress& address, bool* created = nullptr);
    IpAddress* ImportIpAddress(const IpAddress& address, bool* created = nullptr);
    IpxAddress* ImportIpxAddress(const IpxAddress& address, bool* created = nullptr);
    // Adds the source's conversations, keyed by imported tuples, to the target.
    void ImportTraffic(const Traffic& source, Traffic& target, int createdMode);
    // The same for a frozen interval, whose hosts stand for the source's. Its tuples come once each,
    // so each is imported once, found again by its number rather than through an import map.
    void ImportSnapshot(const TrafficSnapshot& source, Traffic& target);
    using AbsorbEntry = std::function<void(const FrozenEntries::Entry&, Tuple&)>;
    // Imports each frozen tuple at its first entry and hands `absorb` every entry with its imported
    // tuple, in order and as soon as that tuple is made: what a target pool would see of the import,
    // for a caller that keeps the conversations otherwise.
    void ImportSnapshot(const TrafficSnapshot& source, const AbsorbEntry& absorb);
    using ThawEntry = std::function<void(const FrozenEntries::Entry&, uint32_t tuple)>;
    // What a fresh import of a snapshot read this once makes of it, for a writer that reads each
    // tuple once: the hosts and interfaces are imported as ImportSnapshot imports them, each frozen
    // host going as soon as it is the model's, so that the peak does not hold the hosts twice; but
    // each tuple, at its first entry, is appended to `tuples` on the model's hosts rather than made
    // and filed in the pool. `thaw` gets every entry, in order, with the number of its tuple there.
    // `ahead`, when given, is told a few entries early of each tuple the thaw is about to make, as it
    // will most likely be made (on the snapshot's own hosts, which the model adopts unless it holds
    // their equal), so that what `thaw` looks up of it can load meanwhile.
    // A model that is not empty throws std::logic_error.
    using ThawAhead = std::function<void(const ThawedTuple& likely)>;
    void ThawSpentSnapshot(TrafficSnapshot& source, std::vector<ThawedTuple>& tuples, const ThawEntry& thaw,
                           const ThawAhead& ahead = {});
    // Gives back the room the address tables take to find an address by its key, keeping the
    // addresses listed: for a model whose addresses are only read from now on. Nothing can be
    // imported into the model after it.
    void ReleaseAddressLookups();
    // Gives back the room of the streams that find a frame's tuple without learning the frame: for
    // a model that counts no frame for a while. A frame after it is learned and its stream filed
    // again.
    void ReleaseStreams() { m_Streams.Release(); }

private:
    friend class EnvironmentTestAccess;

    // False for a frame the key cannot stand for (TCP/UDP endpoints other than its IPv4
    // addresses): such frames are always learned. Inlined where it is called: every frame builds
    // its key, and a call of its own would cost each frame the saving and restoring of registers.
    [[gnu::always_inline]] bool KeyOf(const FrameView& frame, uint16_t interfaceNumber, StreamKey& key) const;
    // A new stream's frame looks up its addresses and its ends' sessions, in tables far larger than
    // the cache when every frame brings new ones: their slots start loading some frames before it
    // comes. Inlined into PrefetchStream, which runs it kAheadKeys frames ahead.
    [[gnu::always_inline]] void PrefetchNewStream(const StreamKey& key) const;
    // Moves on whenever learning a frame's hosts or finding its tuple could answer otherwise: a host
    // table change, an address no longer filed where it was, a tuple removed or a host change seen
    // by the tuple pool. Every part only grows, so the sum moves whenever any part does.
    uint64_t GetModelStamp() const;
    // Learns the hosts of a frame whose stream has no answer at the model stamp `model`, taken
    // before, and finds its tuple: `key` is the frame's stream key (null when it has none), `known`
    // the key's slot found, if any. Out of line: the frames of known streams, nearly all, never
    // come here.
    [[gnu::noinline]] Tuple* LearnStream(const FrameView& frame, uint16_t interfaceNumber,
                                         const StreamKey* key, const StreamTable::Slot* known,
                                         uint64_t model);
    // Files the tuple a frame was given, its hosts and fields learned at `stamp`: the model stamp
    // the frame found plus its ends' session alterations once its own sessions are stored. `known`
    // is the key's slot found before learning, if any.
    void Remember(const StreamKey& key, const StreamTable::Slot* known, Tuple* tuple, uint64_t stamp,
                  const HostAddress* source, const HostAddress* destination, const Tuple::Fields& fields);

    using ImportMap = FlatMap<const void*, void*, PointerHash>;
    // What an equality search reads of a host: its families, their values and whether its IP address
    // acts as a wildcard. Values of families it lacks stay zero. Hashed and compared by its bytes.
    struct HostImage {
        uint8_t families = 0;
        uint8_t ipNetwork = 0;
        std::array<uint8_t, 6> mac{};
        std::array<uint8_t, 4> ip{};
        std::array<uint8_t, 10> ipx{};
        void Take(const HostAddress& host);
        bool operator==(const HostImage& other) const;
    };
    // What decides the tuple a search for an imported tuple finds: its fields and its hosts' images,
    // each named by its number among the images this model remembers.
    struct TupleImportKey {
        Tuple::Fields fields{};
        std::array<uint32_t, 2> hosts{};
        bool operator==(const TupleImportKey& other) const;
    };
    struct BytesHash {
        template <typename Key> size_t operator()(const Key& key) const noexcept;
    };
    // Image numbers start at 1, so the key naming none is never filed: it marks the free slots, and
    // a slot takes no flag (a model that remembers a million tuples holds two million slots).
    struct TupleKeyHash : BytesHash {
        template <typename Key> static Key FreeKey() { return Key{}; }
    };
    // One image remembered: its number, and the host a search for it answered (null until a host
    // import searched for it) with the image's answer stamp then. The answer holds while that stamp
    // does, since a host coming in ranks after every host held before it. The number last, so that
    // the map's slot flag takes its tail padding: 48 bytes a slot rather than 56.
    struct ImportedHost {
        HostAddress* host = nullptr;
        uint64_t stamp = 0;
        uint32_t number = 0;
    };
    // ImageMap holds the image number of each foreign host a tuple key named, so that its addresses
    // are read once per import rather than once per tuple. Addresses have no map: their table finds
    // an address again by its key in one probe, as a map would by the foreign object.
    enum MapIndex : int { TupleMap = 0, InterfaceMap, HostMap, ImageMap, MapCount };

    // What frames resolve their addresses through.
    MacAddress* FindOrAddMac(const uint8_t* bytes) override;
    IpAddress* FindOrAddIp(const uint8_t* bytes) override;
    IpxAddress* FindOrAddIpx(const uint8_t* bytes) override;
    uint64_t GetAddressChanges() const override {
        return m_MacTable.GetChanges() + m_IpTable.GetChanges() + m_IpxTable.GetChanges();
    }
    uint64_t GetAddressCount() const override {
        return uint64_t(m_MacTable.GetCount()) + uint64_t(m_IpTable.GetCount()) +
               uint64_t(m_IpxTable.GetCount());
    }

    // Interfaces are recorded by number.
    static const void* InterfaceKey(int number) {
        return reinterpret_cast<const void*>(uintptr_t(uint16_t(number)));
    }
    // The import of the interface of that number, as a tuple names it.
    InterfaceInfo* ImportInterfaceNumber(int16_t number);
    template <typename A, typename Table> A* ImportAddress(const A& address, Table& table, bool* created);
    // ImportHost, with the images of earlier imports read and kept when `remembered`.
    HostAddress* ImportHost(const HostAddress& host, bool* created, bool remembered);
    // The image's entry, numbered when new. May run out of memory, with nothing changed.
    ImportedHost& RememberImage(const HostImage& image);
    // False, with nothing to look up, when memory runs out numbering an image.
    bool ImportKeyOf(const Tuple& tuple, TupleImportKey& key);
    Tuple* RememberedImport(const TupleImportKey& key) const;
    void RememberImport(const TupleImportKey& key, Tuple* own);
    void RememberImport(const HostImage& image, HostAddress* own);
    // What a host answer for the image is kept under. The answer took every family of an image it
    // was given, so gaining addresses keeps it equal; and an image with a MAC shares a family with
    // every host that holds one, so a host that only gains addresses while all hold a MAC cannot
    // come to equal it: the widening generation then. An image without a MAC may come to equal a
    // host that gains its address: the generation.
    uint64_t HostAnswerStamp(const HostImage& image) const {
        const HostEqualityIndex& index = m_HostTable.GetEqualityIndex();
        return (image.families & HostAddress::MacValid) != 0 ? index.GetWideningGeneration()
                                                             : index.GetGeneration();
    }
    // What ImportTuple does once the tuple map has no answer, without recording one.
    Tuple* ImportUnrecorded(const Tuple& tuple, bool* created);
    // Files a tuple an import made, its hosts imported already: its interface is imported, and
    // the pool takes it over.
    Tuple* FileTuple(std::unique_ptr<Tuple> made);
    // The snapshot's tuple of that number, imported as the source tuple it stands for would be.
    // `hosts`: the import of each frozen host met so far by its number, in a fresh import.
    Tuple* ImportFrozenTuple(const TrafficSnapshot& source, uint32_t number, std::vector<HostAddress*>& hosts);
    // In a fresh import, the model's host for the frozen host of that number, imported at its first
    // use and found again in `hosts` by its number. `spent`: the source, when its hosts may go once
    // imported.
    HostAddress* ThawFrozenHost(const TrafficSnapshot& source, uint32_t frozen, std::vector<HostAddress*>& hosts,
                                TrafficSnapshot* spent);
    // What a fresh import makes of a host its snapshot gave up: the host itself, and the addresses
    // it owns that the tables lack, become the model's, rather than copies of them made while the
    // originals are freed. A host equal to one held is imported as ImportHost imports it.
    HostAddress* AdoptHost(std::unique_ptr<HostAddress> host);
    // Starts loading what the thaw of that frozen entry's tuple will look up, when the thaw has yet
    // to make it: the tables' slots of the addresses its new hosts hold, and what `ahead` loads.
    void PrefetchThaw(const TrafficSnapshot& source, uint32_t tuple, const std::vector<uint32_t>& thawed,
                      const std::vector<HostAddress*>& hosts, const ThawAhead& ahead) const;
    // Sizes a copy's host tables for the source's hosts before importing them, so that they never
    // grow on the way. Lists each host in the host map unanswered, which an import then answers.
    // `visit` calls its argument with each tuple's source and destination host.
    template <typename VisitHosts> void ReserveHosts(const VisitHosts& visit);
    // The host table's room: the hosts it will hold and their equality keys.
    struct HostRoom {
        size_t hosts = 0;
        size_t keys = 0;
    };
    // The same for a fresh import of a snapshot, which lists each of its hosts once: its list sizes
    // the host and address tables without a pass over the tuples. Nothing is listed in the host map;
    // it is sized for the hosts only when `recorded`: a thaw that adopts the snapshot's hosts records
    // none of them, and the room would be faulted in for nothing.
    // `equality`: the equality index is sized too; else only the list, and the room it would need
    // is answered.
    HostRoom ReserveFrozenHosts(const TrafficSnapshot& source, bool recorded, bool equality);
    // While deferring: false when only a search can tell which held host equals the host; else
    // true, with `equal` the held host it equals, or null for none.
    bool FindDeferredEqual(const HostAddress& host, HostAddress*& equal) const;
    // While deferring: the address its family's table lists at that number is held by `holder` as well.
    static void Hold(std::vector<HostAddress*>& family, uint32_t number, HostAddress* holder);
    // While deferring: the equal held host takes the families of the host it equals.
    HostAddress* MergeDeferred(HostAddress& equal, const HostAddress& host);
    // The target takes the host's addresses of those families, imported, with the host's states.
    void TakeAddresses(HostAddress& target, const HostAddress& host, uint8_t families);
    // The held host equal to the imported one takes the families it lacks, and is filed again.
    void MergeImported(HostAddress& found, const HostAddress& host);
    // While deferring: the holder's addresses of those families are held by it as well.
    void HoldAddresses(HostAddress& holder, uint8_t families);
    // Files the hosts deferred by equality, first sizing the index for the thaw's hosts if it was
    // deferring: what every search and every host that is not deferred needs.
    void StopDeferringEquality();
    // Drops what no longer fits the model's size, before an import adds to it.
    void BoundImportMemory();
    void* Recorded(int map, const void* foreign) const;
    void Record(int map, const void* foreign, void* own);

    uint8_t m_Live;
    bool m_TakingNew = true;
    MacAddressTable m_MacTable;
    IpAddressTable m_IpTable;
    IpxAddressTable m_IpxTable;
    HostTable m_HostTable;
    InterfaceTable m_InterfaceTable;
    TuplePool m_TuplePool;
    // Known streams: a frame of one costs this look-up instead of learning both hosts, finding
    // their addresses and searching the pool again.
    StreamTable m_Streams;
    // The stream keys of the frames PrefetchStream was given last, the oldest at m_NextAheadKey; a
    // frame without a stream key leaves its entry unkeyed.
    struct AheadKey {
        StreamKey key;
        size_t hash = 0; // key.Hash(), when keyed
        bool keyed = false;
    };
    static constexpr size_t kAheadKeys = 4;
    std::array<AheadKey, kAheadKeys> m_AheadKeys{};
    size_t m_NextAheadKey = 0;
    std::unique_ptr<ImportMap> m_Imports[MapCount];
    // The tuple each search answered, all at the pool's finder stamp m_TupleImportStamp: an answer
    // holds while the stamp does. The stamp only grows, so an answer taken at an earlier one never
    // holds again and the map can hold one stamp for all, rather than 8 bytes in every slot.
    FlatMap<TupleImportKey, Tuple*, TupleKeyHash> m_TupleImports;
    uint64_t m_TupleImportStamp = 0;
    FlatMap<HostImage, ImportedHost, BytesHash> m_HostImports;
    // The equals the pool's searches collected for each image during the import: a checkpoint's
    // tuples name each of its hosts many times, and its hosts are not the model's, so each search
    // would otherwise probe the equality index for both.
    SimilarTupleFinder::EqualHostMemo m_EqualHosts;
    bool m_ImportOpen = false;
    bool m_ImportFresh = false;
    // While a spent snapshot is thawed and every host held is keyed: hosts that surely equal none
    // held are listed without filing them by equality (HostTable::InsertDeferred). A scan's hosts
    // all do, so a checkpoint that is only written never builds the index nor searches it.
    bool m_DeferringEquality = false;
    HostRoom m_DeferredRoom;
    // While deferring, by family (MAC, IP, IPX) and by the number its table lists it at, the host
    // holding each address the thaw's hosts hold: null for one none of them holds, the invalid host
    // for one several hold. Arrays filled in the order the tables grow, where a map by address
    // took a slot a random line away, and grew by rehashing, for every address of a checkpoint.
    std::array<std::vector<HostAddress*>, 3> m_Holders;
    const AdapterList* m_Adapters = nullptr;
};

} // namespace vq
