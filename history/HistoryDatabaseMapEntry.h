#pragma once

#include "history/AddressMap.h"
#include "history/HistoryQueryData.h"
#include "history/HistorySchema.h"
#include "history/RowIndex.h"
#include "history/StoredTuples.h"
#include "monitor/HistoryBacklog.h"
#include "netmodel/FlatMap.h"
#include "netmodel/ThawedTuple.h"
#include "netmodel/TrafficData.h"
#include "runtime/TimeSpan.h"
#include "runtime/Timestamp.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vq {
class Environment;
class FrozenConversations;
class HostAddress;
class InterfaceInfo;
class Traffic;
class Tuple;
} // namespace vq

namespace vq::history {

class HistoryDB;
class TableSupportADO;

// How an entry opens its file.
enum OpenFlag : int { OPEN_LOAD = 1, OPEN_READ = 2, OPEN_WRITE = 4, OPEN_CREATE = 8 };

// One TimeLine row in memory.
struct HistoryTimestamp {
    // The row's EndTime; null when the stored value is no date.
    Timestamp m_Time;
    TimeSpan m_Duration;
    // 0 for a checkpoint, 1 for a log mark.
    int16_t m_Status = 0;
};

// Row index to object and back. Holds no object: the entry's model owns them. Writing a
// checkpoint asks for the index of every host it names, so that direction is a flat map: one probe
// into one array where a node map would chase its bucket's chain.
template <typename T> class ObjectMap {
public:
    void Add(int64_t index, T* object) {
        *m_Reverse.Emplace(object).first = index;
        m_Forward.Assign(index, object);
    }
    T* Find(int64_t index) const { return m_Forward.Find(index); }
    std::optional<int64_t> FindIndex(const T* object) const {
        const int64_t* found = m_Reverse.Find(object);
        return found == nullptr ? std::nullopt : std::optional<int64_t>(*found);
    }
    const RowIndex<T>& Forward() const { return m_Forward; }
    size_t Size() const { return m_Forward.Size(); }
    void Clear() {
        m_Forward.Clear();
        m_Reverse = {};
    }

private:
    RowIndex<T> m_Forward;
    FlatMap<const T*, int64_t, PointerHash> m_Reverse;
};

// The stored names of one address family, by row index and by text.
class NameMap {
public:
    void Add(int64_t index, const std::string& name);
    const std::string* Find(int64_t index) const;
    std::optional<int64_t> FindIndex(const std::string& name) const;
    size_t Size() const { return m_Forward.size(); }
    void Clear();

private:
    std::unordered_map<int64_t, std::string> m_Forward;
    std::unordered_map<std::string, int64_t> m_Reverse;
};

// What the writer takes of a closed interval: its end and length, the model its conversations
// refer to, and the conversations: those of the traffic, then those kept frozen, when there are.
// `m_ModelRead`, when given, is called once the write reads neither the model nor the traffic any
// more, before the rows of the frozen conversations: the caller may free both then, so that the
// model is gone before the next interval's is built. It is not called when the write fails before.
// `m_Backlog`, when given, hears how far the write is, and a writing given up there ends the write
// at its next row, rolled back. `m_Followed` says that another checkpoint waits right behind this
// one: the commit then leaves its sync to that one's, so that a backlog of intervals (a replay's
// years of them) costs one sync, not one each, and a crash can take of it only what it could take
// of the checkpoints still waiting.
struct CheckpointSource {
    Timestamp m_EndTime;
    TimeSpan m_Length;
    Environment& m_Environment;
    const Traffic& m_Traffic;
    const FrozenConversations* m_Frozen = nullptr;
    std::function<void()> m_ModelRead;
    HistoryBacklog* m_Backlog = nullptr;
    bool m_Followed = false;
};

// One open history database and, in memory, everything it stores but the Data rows: the time
// line, the rows of the small tables with their indexes and a model of the objects they stand for.
// Writing a checkpoint therefore reads nothing from the file; it adds only what the file lacks.
class HistoryDatabaseMapEntry {
public:
    // The tables whose next row index the entry hands out.
    enum Slot : int {
        TimeLineSlot,
        MacNameSlot,
        IpNameSlot,
        IpxNameSlot,
        MacSlot,
        IpSlot,
        IpxSlot,
        HostSlot,
        InterfaceSlot,
        TupleSlot,
        DataSlot,
        SlotCount
    };

    HistoryDatabaseMapEntry();
    ~HistoryDatabaseMapEntry();
    HistoryDatabaseMapEntry(const HistoryDatabaseMapEntry&) = delete;
    HistoryDatabaseMapEntry& operator=(const HistoryDatabaseMapEntry&) = delete;

    // Opens (creating it with OPEN_CREATE when missing) and, with OPEN_LOAD, loads. A failure is
    // reported and answered false; nothing stays open then.
    bool Open(const std::string& path, int flags);
    // Forgets what was in memory and reads every table but Data. Throws the database's error, or
    // std::bad_alloc; nothing is then loaded and no table stays open.
    void Load();
    // True when a database was open.
    bool Close();

    // One transaction: the TimeLine row, the new names, addresses, hosts, interfaces and tuples,
    // one Data row per conversation. Any failure rolls it all back, forgets the in-memory state
    // (the next use reloads it from the file), is reported and answers false.
    bool WriteCheckpoint(const CheckpointSource& checkpoint);
    // A one-row transaction: a TimeLine row with Status 1 and Duration 0.
    bool WriteLogMark(const Timestamp& time);

    // The stored traffic of the range (a null bound: from the first or up to the last interval).
    // Throws the database's error (or std::bad_alloc) when the file cannot be read, or a Data row
    // refers to a time the time line does not hold.
    std::unique_ptr<HistoryQueryData> Query(const Timestamp& from, const Timestamp& to);
    // A query's ring holds the newest intervals of its range up to this many, whatever the range
    // spans: stored times years apart would otherwise fill the gap with millions of empty slots
    // (about 5 KB each once the data set is built). At the stored five-minute interval, 227 days.
    static constexpr size_t kMaxQuerySlots = 65'536;
    struct SlotTimes {
        // Oldest first.
        std::vector<Timestamp> times;
        // The newest time that did not fit (null when every one did).
        Timestamp leftOut;
    };
    // The slot times of the stored intervals ending inside [start, end], with the gaps filled on
    // the intervals' grid: the newest `limit` of them.
    SlotTimes FillTimes(const Timestamp& start, const Timestamp& end, size_t limit = kMaxQuerySlots) const;

    bool IsOpen() const { return m_Database != nullptr; }
    bool IsLoaded() const { return m_Loaded; }
    const std::string& GetPath() const { return m_Path; }
    // Why the last Open failed: the path and a reason a user can act on; empty after a success.
    const std::string& GetOpenError() const { return m_OpenError; }
    HistoryDB* GetDatabase() const { return m_Database.get(); }
    const Timestamp& GetFirstTime() const { return m_FirstTime; }
    const Timestamp& GetLastTime() const { return m_LastTime; }
    const TimeSpan& GetInterval() const { return m_Interval; }
    int64_t GetNextIndex(Slot slot) const { return m_NextIndex[size_t(slot)]; }
    const std::map<int64_t, HistoryTimestamp>& GetTimeMap() const { return m_TimeMap; }
    Environment& GetEnvironment() const { return *m_Environment; }
    const StoredTuples& GetStoredTuples() const { return m_StoredTuples; }

    // For tests: runs after each step of a checkpoint write with the step's name; throwing fails the
    // write there.
    std::function<void(const char* step)> m_AfterStep;

private:
    // The tables and maps of one address family.
    template <typename Address> struct Family {
        int nameTable;
        int addressTable;
        Slot nameSlot;
        Slot addressSlot;
        NameMap& names;
        AddressMap<Address>& addresses;
    };
    Family<MacAddress> MacFamily() {
        return {MAC_Name_Number, MAC_Number, MacNameSlot, MacSlot, m_MacNames, m_MacMap};
    }
    Family<IpAddress> IpFamily() {
        return {IP_Name_Number, IP_Number, IpNameSlot, IpSlot, m_IpNames, m_IpMap};
    }
    Family<IpxAddress> IpxFamily() {
        return {IPX_Name_Number, IPX_Number, IpxNameSlot, IpxSlot, m_IpxNames, m_IpxMap};
    }

    void Forget();
    void ReadTimeLine();
    template <typename Address> void ReadAddresses(Family<Address> family);
    void ReadHosts();
    void ReadInterfaces();
    void ReadTuples();
    void ReadNextDataIndex();
    // Walks a table from its first row in key order; the next index is one past the last key.
    void ReadTable(int number, Slot slot, const std::function<void(TableSupportADO&)>& row);
    Timestamp TimeOf(int64_t timeIndex) const;

    void WriteSteps(const CheckpointSource& checkpoint);
    int64_t WriteTimeLine(const Timestamp& time, const TimeSpan& length, int16_t status);
    template <typename Address>
    void WriteAddresses(Family<Address> family, Environment& source, int64_t timeIndex);
    void WriteHosts(Environment& source, int64_t timeIndex);
    void WriteInterfaces(Environment& source, int64_t timeIndex);
    // The row of each tuple of the source's pool, by its position there, and of each of the frozen
    // conversations' tuples, by its number: the Data rows name their tuples by these, so no tuple is
    // looked for a second time.
    struct TupleRows {
        std::vector<int64_t> pooled;
        std::vector<int64_t> thawed;
    };
    void WriteTuples(Environment& source, const FrozenConversations* frozen, int64_t timeIndex, TupleRows& rows);
    void WriteData(const CheckpointSource& checkpoint, const TupleRows& tupleRows, int64_t timeIndex);
    void WriteDataRow(int64_t tupleRow, const std::array<int64_t, TrafficData::CounterCount>& counters,
                      int64_t timeIndex);
    // The table, opened for writing at its last row when it is not open yet. Once the writing is
    // given up it throws instead: the write is rolled back, as a crash would leave it.
    TableSupportADO& Writing(int number);
    void ThrowIfGivenUp() const;
    // The write enters a step of `total` items; `Walked` counts one more of them.
    void BeginStep(HistoryBacklog::Step step, uint64_t total);
    void Walked();
    // Writes the rows an open table holds back, so that a step's rows are stored when it ends.
    void FlushWriting(int number);
    void Report(const char* method, const std::string& text) const;
    bool FailOpen(std::string reason);
    // The row of the first stored tuple the checkpoint's tuple equals (hosts equal, fields the
    // same), as the search of a model's pool holding the stored tuples would find it; none when no
    // stored tuple does.
    std::optional<int64_t> FindStoredRow(const ThawedTuple& tuple);
    std::optional<int64_t> FirstStoredRow(const HostAddress& source, const HostAddress& destination,
                                          const Tuple::Fields& fields);
    // The stored hosts equal to a host of the checkpoint, the invalid host for one with no address.
    void CollectStoredEquals(const HostAddress& host, std::vector<HostAddress*>& out);
    // Every host's known equals go, read again at the model's current filing generation.
    void ForgetKnownEquals();
    // The host of the model a host of the checkpoint is: the one it became when the hosts were
    // imported, else imported now.
    HostAddress* OwnHostOf(const HostAddress& host);

    std::string m_Path;
    std::string m_OpenError;
    // The tuple rows below this index were read from the file, not written since.
    int64_t m_ReadTupleRows = 0;
    std::map<int64_t, HistoryTimestamp> m_TimeMap;
    NameMap m_MacNames, m_IpNames, m_IpxNames;
    MacAddressMap m_MacMap;
    IpAddressMap m_IpMap;
    IpxAddressMap m_IpxMap;
    ObjectMap<HostAddress> m_HostMap;
    ObjectMap<InterfaceInfo> m_InterfaceMap;
    // The stored tuples: the model holds their hosts, not the tuples themselves.
    StoredTuples m_StoredTuples;
    // While a checkpoint is written: the host of the model each host of the checkpoint became, and
    // the stored hosts equal to it, a run of m_KnownEquals, once a tuple asked for them. A host
    // names a few tuples of a checkpoint, and its equals stay the same until the model's hosts
    // change, which the tuples' step does not do but for a host that was not imported.
    struct ImportedHost {
        HostAddress* own = nullptr;
        // The run is known while this is m_EqualsEpoch.
        uint32_t epoch = 0;
        uint32_t count = 0;
        size_t first = 0;
    };
    FlatMap<const HostAddress*, ImportedHost, PointerHash> m_ImportedHosts;
    std::vector<HostAddress*> m_KnownEquals;
    uint32_t m_EqualsEpoch = 0;
    // The model's filing generation the known equals were read at.
    uint64_t m_EqualsGeneration = 0;
    // Reused by every search for a stored tuple.
    std::vector<HostAddress*> m_SourceEquals, m_DestinationEquals;
    std::array<int64_t, SlotCount> m_NextIndex;
    // Where the write in progress says how far it is; null when nobody asked.
    HistoryBacklog* m_Backlog = nullptr;
    uint64_t m_Walked = 0;
    std::unique_ptr<HistoryDB> m_Database;
    std::unique_ptr<Environment> m_Environment;
    Timestamp m_FirstTime;
    Timestamp m_LastTime;
    TimeSpan m_Interval;
    bool m_Loaded = false;
    // The tables a write has open, so a failure closes each of them.
    std::vector<TableSupportADO*> m_Writing;
};

} // namespace vq::history
