#include "history/HistoryDB.h"
#include "history/HistoryDatabaseMapEntry.h"
#include "history/HistoryEntrySupport.h"
#include "history/HistoryTime.h"
#include "netmodel/Environment.h"
#include "netmodel/FrozenConversations.h"
#include "netmodel/ImportScope.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/Traffic.h"
#include "netmodel/Tuple.h"
#include "platform/db/DatabaseError.h"
#include "runtime/TimeUnits.h"

#include <sqlite3.h>
#include <algorithm>
#include <stdexcept>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vq::history {
namespace {

// How far ahead of the entry it writes a loop over a checkpoint's addresses, hosts or tuples loads
// the slots that a later entry's look-ups read: about the entries written while one read of memory
// completes.
constexpr size_t kLoadAhead = 8;

const char* OrUnknown(const std::string& text) {
    return text.empty() ? "unknown" : text.c_str();
}

} // namespace

bool HistoryDatabaseMapEntry::WriteCheckpoint(const CheckpointSource& checkpoint) {
    if (!m_Database) {
        Report("WriteCheckpoint", m_Path + ": no history database is open");
        return false;
    }
    m_Backlog = checkpoint.m_Backlog;
    try {
        if (!m_Loaded) Load();
        m_Database->Begin(!checkpoint.m_Followed);
        WriteSteps(checkpoint);
        for (TableSupportADO* table : m_Writing)
            table->Close();
        m_Writing.clear();
        // Given up after its last row, the write is still rolled back: given up means not stored.
        ThrowIfGivenUp();
        m_Database->Commit();
        m_Backlog = nullptr;
        return true;
    } catch (const std::exception& error) {
        m_Backlog = nullptr;
        for (TableSupportADO* table : m_Writing)
            table->Abandon();
        m_Writing.clear();
        m_Database->Rollback();
        // What the failed write imported and numbered is in memory but not in the file: the next use
        // reads the file again rather than trust it.
        Forget();
        Report("WriteCheckpoint", std::string("the checkpoint was not stored: ") + error.what());
        return false;
    }
}

bool HistoryDatabaseMapEntry::WriteLogMark(const Timestamp& time) {
    if (!m_Database) {
        Report("WriteLogMark", m_Path + ": no history database is open");
        return false;
    }
    try {
        if (!m_Loaded) Load();
        m_Database->Begin();
        WriteTimeLine(time, TimeSpan(), 1);
        for (TableSupportADO* table : m_Writing)
            table->Close();
        m_Writing.clear();
        m_Database->Commit();
        return true;
    } catch (const std::exception& error) {
        for (TableSupportADO* table : m_Writing)
            table->Abandon();
        m_Writing.clear();
        m_Database->Rollback();
        Forget();
        Report("WriteLogMark", std::string("the log mark was not stored: ") + error.what());
        return false;
    }
}

void HistoryDatabaseMapEntry::WriteSteps(const CheckpointSource& checkpoint) {
    auto step = [this](const char* name) {
        if (m_AfterStep) m_AfterStep(name);
    };
    Environment& source = checkpoint.m_Environment;
    const ImportScope import(*m_Environment);
    const int64_t timeIndex = WriteTimeLine(checkpoint.m_EndTime, checkpoint.m_Length, 0);
    step("TimeLine");
    BeginStep(HistoryBacklog::Step::Addresses, uint64_t(source.GetMacTable().GetCount()) +
                                                   uint64_t(source.GetIpTable().GetCount()) +
                                                   uint64_t(source.GetIpxTable().GetCount()));
    WriteAddresses(MacFamily(), source, timeIndex);
    step("MAC");
    WriteAddresses(IpFamily(), source, timeIndex);
    step("IP");
    WriteAddresses(IpxFamily(), source, timeIndex);
    step("IPX");
    WriteHosts(source, timeIndex);
    step("Host");
    WriteInterfaces(source, timeIndex);
    step("Interface");
    TupleRows tupleRows;
    WriteTuples(source, checkpoint.m_Frozen, timeIndex, tupleRows);
    m_ImportedHosts = {};
    step("Tuple");
    WriteData(checkpoint, tupleRows, timeIndex);
    step("Data");
}

void HistoryDatabaseMapEntry::ThrowIfGivenUp() const {
    if (m_Backlog != nullptr && m_Backlog->IsAbandoned()) throw std::runtime_error("the writing was given up");
}

TableSupportADO& HistoryDatabaseMapEntry::Writing(int number) {
    ThrowIfGivenUp();
    TableSupportADO* table = m_Database->m_Tables[size_t(number)];
    if (!table->IsOpen()) {
        m_Database->OpenTable(number, LastRow);
        m_Writing.push_back(table);
    }
    return *table;
}

void HistoryDatabaseMapEntry::BeginStep(HistoryBacklog::Step step, uint64_t total) {
    m_Walked = 0;
    if (m_Backlog != nullptr) m_Backlog->BeginStep(step, total);
}

void HistoryDatabaseMapEntry::Walked() {
    ++m_Walked;
    if (m_Backlog != nullptr) m_Backlog->Advance(m_Walked);
}

void HistoryDatabaseMapEntry::FlushWriting(int number) {
    TableSupportADO* table = m_Database->m_Tables[size_t(number)];
    if (table->IsOpen()) table->Flush();
}

int64_t HistoryDatabaseMapEntry::WriteTimeLine(const Timestamp& time, const TimeSpan& length,
                                               int16_t status) {
    const int64_t index = m_NextIndex[TimeLineSlot]++;
    Writing(TimeLine_Number).AppendRow({index, ToStoredTime(time), ToStoredMinutes(length), int64_t(status)});
    FlushWriting(TimeLine_Number);
    // The row is read back to the second, so memory keeps what the file will answer.
    const Timestamp stored = FromStoredTime(ToStoredTime(time)).value_or(NULL_TIME);
    m_TimeMap.insert_or_assign(index, HistoryTimestamp{stored, length, status});
    if (status == 0 && stored != NULL_TIME) {
        const Timestamp start = Before(stored, TimeSpan(5, Unit::Minutes));
        if (m_FirstTime == NULL_TIME || start.GetTicks() < m_FirstTime.GetTicks()) m_FirstTime = start;
        if (m_LastTime == NULL_TIME || stored.GetTicks() > m_LastTime.GetTicks()) m_LastTime = stored;
    }
    return index;
}

template <typename Address>
void HistoryDatabaseMapEntry::WriteAddresses(Family<Address> family, Environment& source, int64_t timeIndex) {
    const Address& placeholder = Address::Invalid();
    if (m_NextIndex[family.nameSlot] == 0) {
        const int64_t index = m_NextIndex[family.nameSlot]++;
        Writing(family.nameTable).AppendRow({index, placeholder.GetNameAt(0), int64_t(0), int64_t(0)});
        family.names.Add(index, placeholder.GetNameAt(0));
    }
    if (m_NextIndex[family.addressSlot] == 0) {
        const int64_t index = m_NextIndex[family.addressSlot]++;
        Writing(family.addressTable)
            .AppendRow({index, placeholder.GetText(), int64_t(0), int64_t(0), int64_t(0)});
        family.addresses.Insert(index, &Address::Invalid());
    }
    const AddressTable<Address>& addresses = TableOf(source, static_cast<const Address*>(nullptr));
    // Each address is looked up in the model's table; the slot of an address a few places on loads
    // meanwhile.
    const AddressTable<Address>& model = TableOf(*m_Environment, static_cast<const Address*>(nullptr));
    NameTable::Position position = addresses.GetStartPosition();
    NameTable::Position ahead = position;
    for (size_t skipped = 0; skipped < kLoadAhead; ++skipped)
        addresses.GetNextEntry(ahead);
    while (Address* address = addresses.GetNextEntry(position)) {
        if (const Address* next = addresses.GetNextEntry(ahead)) model.Prefetch(next->GetAddressBytes());
        Walked();
        bool created = false;
        Address* own = ImportInto(*m_Environment, *address, &created);
        if (own == &Address::Invalid()) continue;
        std::string name = address->GetNameAt(0);
        std::optional<int64_t> nameIndex;
        if (!name.empty()) {
            nameIndex = family.names.FindIndex(name);
        } else if (!created) {
            continue;
        } else {
            name = placeholder.GetNameAt(0);
            nameIndex = 0;
        }
        int64_t addressIndex = -1;
        if (created)
            addressIndex = m_NextIndex[family.addressSlot]++;
        else if (nameIndex)
            continue;
        else
            addressIndex = family.addresses.FindIndex(own).value_or(-1);
        if (!nameIndex) {
            nameIndex = m_NextIndex[family.nameSlot]++;
            Writing(family.nameTable).AppendRow({*nameIndex, name, addressIndex, timeIndex});
            family.names.Add(*nameIndex, name);
        }
        if (created) {
            std::string text = own->GetText();
            if (text.empty()) text = placeholder.GetText();
            Writing(family.addressTable)
                .AppendRow({addressIndex, text, int64_t(uint8_t(own->GetKind())), *nameIndex, timeIndex});
            family.addresses.Insert(addressIndex, own);
        }
    }
    FlushWriting(family.nameTable);
    FlushWriting(family.addressTable);
}

void HistoryDatabaseMapEntry::WriteHosts(Environment& source, int64_t timeIndex) {
    if (m_NextIndex[HostSlot] == 0) {
        const int64_t index = m_NextIndex[HostSlot]++;
        Writing(Host_Number).AppendRow({index, int64_t(0), int64_t(0), int64_t(0), int64_t(0)});
        m_HostMap.Add(index, &HostAddress::Invalid());
    }
    HostTable& hosts = source.GetHostTable();
    m_ImportedHosts = {};
    m_ImportedHosts.Reserve(hosts.GetHosts().size());
    BeginStep(HistoryBacklog::Step::Hosts, hosts.GetHosts().size());
    // The checkpoint's model is freed once written, so a new host of it becomes the model's here
    // rather than be copied; unless a tuple or an interface of that model names it, as they read
    // their hosts when they go, perhaps after this model has dropped them. The checkpoint lists the
    // hosts it kept, whichever way the write ends.
    const bool giving = source.GetTuplePool().GetCount() == 0;
    std::vector<const HostAddress*> named;
    InterfaceTable& interfaces = source.GetInterfaceTable();
    for (int i = 0; i < interfaces.GetCount(); ++i)
        named.push_back(interfaces.GetAt(i)->GetHost());
    struct Kept {
        HostTable& hosts;
        ~Kept() { hosts.DropReleased(); }
    } kept{hosts};
    const std::vector<HostAddress*>& list = hosts.GetHosts();
    const HostEqualityIndex& equality = m_Environment->GetHostTable().GetEqualityIndex();
    for (size_t at = 0; at < list.size(); ++at) {
        HostAddress* host = list[at];
        // Each host is searched for among the model's and filed there, its addresses the model's;
        // the slots of a host a few places on load meanwhile.
        if (at + kLoadAhead < list.size()) {
            const HostAddress* later = list[at + kLoadAhead];
            equality.PrefetchSearchAndFiling(*later);
            m_Environment->PrefetchAddresses(*later);
            m_ImportedHosts.Prefetch(later);
        }
        Walked();
        bool created = false;
        HostAddress* own = giving && std::find(named.begin(), named.end(), host) == named.end()
                               ? m_Environment->TakeHostOnce(*host, hosts, &created)
                               : m_Environment->ImportHostOnce(*host, &created);
        m_ImportedHosts.Emplace(host).first->own = own;
        if (!created) continue;
        const int64_t index = m_NextIndex[HostSlot]++;
        m_HostMap.Add(index, own);
        Writing(Host_Number)
            .AppendRow({index, m_MacMap.FindIndex(&own->GetMac()).value_or(-1),
                        m_IpMap.FindIndex(&own->GetIp()).value_or(-1),
                        m_IpxMap.FindIndex(&own->GetIpx()).value_or(-1), timeIndex});
    }
    FlushWriting(Host_Number);
}

void HistoryDatabaseMapEntry::WriteInterfaces(Environment& source, int64_t timeIndex) {
    InterfaceTable& interfaces = source.GetInterfaceTable();
    for (int i = 0; i < interfaces.GetCount(); ++i) {
        bool created = false;
        InterfaceInfo* own = m_Environment->ImportInterface(*interfaces.GetAt(i), &created);
        if (!created) continue;
        const int64_t index = m_NextIndex[InterfaceSlot]++;
        const HostAddress* host = own->GetHost();
        const int64_t hostIndex =
            host == nullptr || host->GetValidVector() == 0 ? 0 : m_HostMap.FindIndex(host).value_or(-1);
        m_InterfaceMap.Add(index, own);
        Writing(Interface_Number)
            .AppendRow({index, int64_t(own->GetNumber()), OrUnknown(own->GetPhysicalAddress()),
                        OrUnknown(own->GetName()), OrUnknown(own->GetDescription()),
                        OrUnknown(own->GetIpAddress()), int64_t(own->GetMedium()),
                        int64_t(own->GetMaximumTotalSize()),
                        int64_t(std::min<uint64_t>(own->GetLinkSpeed(), INT64_MAX)), hostIndex, timeIndex});
    }
    FlushWriting(Interface_Number);
}

void HistoryDatabaseMapEntry::WriteTuples(Environment& source, const FrozenConversations* frozen, int64_t timeIndex,
                                          TupleRows& rows) {
    // A tuple names its interface by number; the row refers to the interface of that number that
    // this checkpoint holds, else to the latest stored one.
    std::unordered_map<uint16_t, int64_t> byNumber;
    m_InterfaceMap.Forward().ForEach([&byNumber](int64_t index, const InterfaceInfo* interface) {
        auto [entry, added] = byNumber.try_emplace(uint16_t(interface->GetNumber()), index);
        if (!added && index > entry->second) entry->second = index;
    });
    // The numbers the model has an interface of, once this checkpoint's are imported: a tuple of
    // another number brings a bare interface of that number into the model, as importing the tuple
    // would, though no row is written for it.
    std::unordered_set<uint16_t> numbered;
    InterfaceTable& interfaces = source.GetInterfaceTable();
    for (int i = 0; i < interfaces.GetCount(); ++i) {
        InterfaceInfo* own = m_Environment->ImportInterface(*interfaces.GetAt(i));
        numbered.insert(uint16_t(own->GetNumber()));
        if (auto index = m_InterfaceMap.FindIndex(own)) byNumber[uint16_t(own->GetNumber())] = *index;
    }
    auto rowOf = [&](const ThawedTuple& tuple) {
        Walked();
        if (const auto stored = FindStoredRow(tuple)) return *stored;
        HostAddress* ownSource = OwnHostOf(HostOrInvalid(tuple.source));
        HostAddress* ownDestination = OwnHostOf(HostOrInvalid(tuple.destination));
        const uint16_t interface = tuple.GetInterface();
        if (interface != NoInterface && numbered.insert(interface).second)
            m_Environment->ImportInterface(InterfaceInfo(int16_t(interface)));
        const int64_t index = m_NextIndex[TupleSlot]++;
        m_StoredTuples.Add({index, ownSource, ownDestination, tuple.fields, tuple.key});
        int64_t interfaceIndex = -1;
        if (interface != NoInterface) {
            if (auto found = byNumber.find(interface); found != byNumber.end()) interfaceIndex = found->second;
        }
        auto field = [&tuple](int number) { return int64_t(tuple.fields[size_t(number)]); };
        Writing(Tuple_Number)
            .AppendRow({index, m_HostMap.FindIndex(ownSource).value_or(-1),
                        m_HostMap.FindIndex(ownDestination).value_or(-1), int64_t(uint16_t(interfaceIndex)),
                        field(FieldDataLink), field(FieldNetwork), field(FieldTransport),
                        field(FieldReferenceSession), field(FieldPresentation), field(FieldApplication), timeIndex});
        return index;
    };
    ForgetKnownEquals();
    const TuplePool& pool = source.GetTuplePool();
    const size_t thawed = frozen != nullptr ? frozen->GetTuples().size() : 0;
    rows.pooled.assign(size_t(pool.GetCount()), -1);
    rows.thawed.assign(thawed, -1);
    // Each source tuple makes one record at most, so the records never grow on the way.
    m_StoredTuples.Reserve(m_StoredTuples.Size() + size_t(pool.GetCount()) + thawed);
    BeginStep(HistoryBacklog::Step::Tuples, uint64_t(pool.GetCount()) + thawed);
    // A tuple's hosts are looked up among those imported, then its record among those stored, each
    // a read of memory that a large model seldom holds in the cache. The loop reads ahead in two
    // steps: the hosts' entries of a tuple a few places on, then the slot of its stored record once
    // those entries have loaded, which tell the hosts that record names.
    auto loadHosts = [this](const ThawedTuple& tuple) {
        m_ImportedHosts.Prefetch(&HostOrInvalid(tuple.source));
        m_ImportedHosts.Prefetch(&HostOrInvalid(tuple.destination));
    };
    auto loadRecord = [this](const ThawedTuple& tuple) {
        const ImportedHost* from = m_ImportedHosts.Find(&HostOrInvalid(tuple.source));
        const ImportedHost* to = m_ImportedHosts.Find(&HostOrInvalid(tuple.destination));
        if (from != nullptr && to != nullptr) m_StoredTuples.Prefetch(from->own, to->own, tuple.fields);
    };
    auto writeAll = [&](size_t count, auto tupleAt, std::vector<int64_t>& out) {
        for (size_t number = 0; number < count; ++number) {
            if (number + kLoadAhead < count) loadHosts(tupleAt(number + kLoadAhead));
            if (number + kLoadAhead / 2 < count) loadRecord(tupleAt(number + kLoadAhead / 2));
            out[number] = rowOf(tupleAt(number));
        }
    };
    const std::vector<TAO*>& pooled = pool.GetList();
    auto pooledAt = [&pooled](size_t number) {
        const auto* tuple = static_cast<const Tuple*>(pooled[number]);
        return ThawedTuple{tuple->GetSource(), tuple->GetDestination(), tuple->GetFields(), tuple->GetKey()};
    };
    auto thawedAt = [frozen](size_t number) -> const ThawedTuple& { return frozen->GetTuples()[number]; };
    writeAll(pooled.size(), pooledAt, rows.pooled);
    writeAll(thawed, thawedAt, rows.thawed);
    FlushWriting(Tuple_Number);
}

// The Tuple table keeps one session column, the reference session, which reads back as the session
// protocol as well. A tuple whose two differ (a stream from a server's port to its client) never
// equals the row it was read back from, so once the file is reopened it is looked for as that row
// reads back, among the rows read: else every run would add the same row again. Rows written since
// the file was read keep the fields they were written from, as before.
std::optional<int64_t> HistoryDatabaseMapEntry::FindStoredRow(const ThawedTuple& tuple) {
    const HostAddress& source = HostOrInvalid(tuple.source);
    const HostAddress& destination = HostOrInvalid(tuple.destination);
    if (m_ReadTupleRows > 0 && tuple.fields[FieldSession] != tuple.fields[FieldReferenceSession]) {
        Tuple::Fields fields = tuple.fields;
        fields[FieldSession] = fields[FieldReferenceSession];
        const auto row = FirstStoredRow(source, destination, fields);
        if (row && *row < m_ReadTupleRows) return row;
    }
    return FirstStoredRow(source, destination, tuple.fields);
}

std::optional<int64_t> HistoryDatabaseMapEntry::FirstStoredRow(const HostAddress& source,
                                                               const HostAddress& destination,
                                                               const Tuple::Fields& fields) {
    m_SourceEquals.clear();
    CollectStoredEquals(source, m_SourceEquals);
    if (m_SourceEquals.empty()) return std::nullopt;
    m_DestinationEquals.clear();
    CollectStoredEquals(destination, m_DestinationEquals);
    std::optional<int64_t> first;
    for (const HostAddress* s : m_SourceEquals)
        for (const HostAddress* d : m_DestinationEquals)
            if (const auto row = m_StoredTuples.FirstRow(s, d, fields); row && (!first || *row < *first))
                first = row;
    return first;
}

namespace {

// Whether two hosts read the same to an equality search: the same families and values.
bool SameImage(const HostAddress& a, const HostAddress& b) {
    if (a.GetValidVector() != b.GetValidVector()) return false;
    auto same = [](const NameEntry& x, const NameEntry& y, size_t size) {
        return std::memcmp(x.GetAddressBytes(), y.GetAddressBytes(), size) == 0;
    };
    return (!a.HasMac() || same(a.GetMac(), b.GetMac(), 6)) && (!a.HasIp() || same(a.GetIp(), b.GetIp(), 4)) &&
           (!a.HasIpx() || same(a.GetIpx(), b.GetIpx(), 10));
}

} // namespace

void HistoryDatabaseMapEntry::CollectStoredEquals(const HostAddress& host, std::vector<HostAddress*>& out) {
    auto collect = [&out](HostAddress& equal, uint64_t) { out.push_back(&equal); };
    const HostEqualityIndex& index = m_Environment->GetHostTable().GetEqualityIndex();
    if (host.GetValidVector() == 0) {
        index.ForEachEqual(host, collect);
        // Stored tuples name the invalid host for a side without one; the model does not hold it.
        out.push_back(&HostAddress::Invalid());
        return;
    }
    ImportedHost* imported = m_ImportedHosts.Find(&host);
    if (imported == nullptr) {
        index.ForEachEqual(host, collect);
        return;
    }
    if (index.GetFilingGeneration() != m_EqualsGeneration) ForgetKnownEquals();
    if (imported->epoch == m_EqualsEpoch) {
        const auto known = m_KnownEquals.begin() + ptrdiff_t(imported->first);
        out.insert(out.end(), known, known + ptrdiff_t(imported->count));
        return;
    }
    // The host a host of the checkpoint became, when it reads the same, has the same equals, which
    // the index keeps at hand for a host it holds.
    const size_t before = out.size();
    HostAddress* own = imported->own;
    if (own != &HostAddress::Invalid() && SameImage(*own, host))
        index.ForEachEqual(*own, collect);
    else
        index.ForEachEqual(host, collect);
    imported->first = m_KnownEquals.size();
    m_KnownEquals.insert(m_KnownEquals.end(), out.begin() + ptrdiff_t(before), out.end());
    imported->count = uint32_t(out.size() - before);
    imported->epoch = m_EqualsEpoch;
}

void HistoryDatabaseMapEntry::ForgetKnownEquals() {
    m_KnownEquals.clear();
    // A fresh host's run is unknown at epoch 0, which is never the current one.
    if (++m_EqualsEpoch == 0) ++m_EqualsEpoch;
    m_EqualsGeneration = m_Environment->GetHostTable().GetEqualityIndex().GetFilingGeneration();
}

HostAddress* HistoryDatabaseMapEntry::OwnHostOf(const HostAddress& host) {
    const ImportedHost* imported = m_ImportedHosts.Find(&host);
    return imported != nullptr ? imported->own : m_Environment->ImportHost(host);
}

void HistoryDatabaseMapEntry::WriteData(const CheckpointSource& checkpoint, const TupleRows& tupleRows,
                                        int64_t timeIndex) {
    const TuplePool& pool = checkpoint.m_Environment.GetTuplePool();
    BeginStep(HistoryBacklog::Step::Conversations,
              uint64_t(checkpoint.m_Traffic.GetCount()) + (checkpoint.m_Frozen ? checkpoint.m_Frozen->GetCount() : 0));
    size_t position = 0;
    while (Conversation* conversation = checkpoint.m_Traffic.GetNextConversation(position)) {
        const Tuple* tuple = conversation->GetTuple();
        if (tuple == nullptr) continue;
        const int number = pool.IndexOf(tuple);
        if (number < 0)
            throw db::DatabaseError(SQLITE_CONSTRAINT,
                                    m_Path + ": a conversation's tuple is not in the checkpoint's tuple pool");
        WriteDataRow(tupleRows.pooled[size_t(number)], conversation->GetTraffic().m_Counters, timeIndex);
    }
    if (checkpoint.m_ModelRead) checkpoint.m_ModelRead();
    if (const FrozenConversations* frozen = checkpoint.m_Frozen)
        frozen->ForEach([&](size_t tupleNumber, const FrozenConversations::Entry& entry) {
            WriteDataRow(tupleRows.thawed[tupleNumber], entry.counters, timeIndex);
        });
    FlushWriting(Data_Number);
}

void HistoryDatabaseMapEntry::WriteDataRow(int64_t tupleRow,
                                           const std::array<int64_t, TrafficData::CounterCount>& counters,
                                           int64_t timeIndex) {
    Walked();
    // The columns are real; the batch files a counter given as the integer as it would its double.
    auto count = [&counters](TrafficData::Counter counter) { return counters[size_t(counter)]; };
    const int64_t index = m_NextIndex[DataSlot]++;
    Writing(Data_Number)
        .AppendRow({index, count(TrafficData::Octets), count(TrafficData::Packets),
                    count(TrafficData::Under64), count(TrafficData::Size64), count(TrafficData::Size65To127),
                    count(TrafficData::Size128To255), count(TrafficData::Size256To511),
                    count(TrafficData::Size512To1023), count(TrafficData::Size1024To1518),
                    count(TrafficData::SizeOver1518), count(TrafficData::Errors), tupleRow, timeIndex});
}

} // namespace vq::history
