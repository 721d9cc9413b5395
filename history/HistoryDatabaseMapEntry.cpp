/*
 * Opens one history database file and rebuilds in memory what it stores apart from the Data rows.
 * Open checks the file, creates it if asked, and calls Load, which walks the small tables through
 * ReadTable and turns their rows into times, names, addresses, hosts, interfaces and tuples. Each
 * walk also leaves the table's next free row index in m_NextIndex. The maps hold bare pointers to
 * objects that the model in m_Environment owns, and a failed load drops maps and model together.
 */
#include "history/HistoryDatabaseMapEntry.h"

#include "history/HistoryDB.h"
#include "history/HistoryDB_Create.h"
#include "history/HistoryEntrySupport.h"
#include "history/HistoryTime.h"
#include "netmodel/Environment.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/Tuple.h"
#include "platform/db/DatabaseError.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/TimeUnits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vq::history {
namespace {

// The earliest interval starts this long before its stored end, whatever its stored duration.
const TimeSpan kFirstIntervalLead(5, Unit::Minutes);

// Folder of a file, for the write check: the write-ahead log and its index lie beside the file.
std::string FolderOf(const std::string& path) {
    // A bare name such as "h.db" has an empty parent, and access would fail on an empty path.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

std::string SystemReason(const std::string& path, const char* what) {
    return path + ": " + what + " (" + std::strerror(errno) + ")";
}

// What a user can do something about: a file of another kind, or one that was cut or overwritten.
std::string DatabaseReason(const std::string& path, const std::exception& error) {
    const auto* database = dynamic_cast<const db::DatabaseError*>(&error);
    // The low byte is the primary SQLite code: SQLITE_CORRUPT_VTAB, 267, gives 11, SQLITE_CORRUPT.
    // An exception that is no DatabaseError, such as std::bad_alloc, lands in the default case.
    switch (database ? database->Code() & 0xff : SQLITE_ERROR) {
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
        return path + ": not a history database (" + error.what() + ")";
    case SQLITE_CORRUPT:
        return path + ": the history database is damaged (" + error.what() + ")";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return path + ": the history database is read-only (" + error.what() + ")";
    default:
        return path + ": the history database cannot be used (" + error.what() + ")";
    }
}

} // namespace

void NameMap::Add(int64_t index, const std::string& name) {
    // The two directions treat repeats differently: a repeated index takes the newest name, a
    // repeated name keeps its first index. With rows 3 and 7 both named "a", Find(7) gives "a" and
    // FindIndex("a") gives 3.
    m_Forward.insert_or_assign(index, name);
    m_Reverse.try_emplace(name, index);
}

const std::string* NameMap::Find(int64_t index) const {
    auto found = m_Forward.find(index);
    return found == m_Forward.end() ? nullptr : &found->second;
}

std::optional<int64_t> NameMap::FindIndex(const std::string& name) const {
    auto found = m_Reverse.find(name);
    return found == m_Reverse.end() ? std::nullopt : std::optional<int64_t>(found->second);
}

void NameMap::Clear() {
    m_Forward.clear();
    m_Reverse.clear();
}

HistoryDatabaseMapEntry::HistoryDatabaseMapEntry()
    : m_Environment(std::make_unique<Environment>(uint8_t(0))), m_Interval(300'000, Unit::Milliseconds) {
    // -1 means no index is known yet; an empty table that has been read gives 0.
    m_NextIndex.fill(-1);
}

HistoryDatabaseMapEntry::~HistoryDatabaseMapEntry() {
    Close();
}

void HistoryDatabaseMapEntry::Report(const char* method, const std::string& text) const {
    PostNotification(2, 0, text.c_str(), "HistoryDatabaseMapEntry", method, nullptr, nullptr, -1);
}

bool HistoryDatabaseMapEntry::Open(const std::string& path, int flags) {
    m_Path = path;
    m_OpenError.clear();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if ((flags & OPEN_CREATE) == 0) return FailOpen(SystemReason(path, "no history database"));
        // stat follows links but DatabaseCreate does not: a link with a missing target gets here
        // and is then refused, so nothing is created through it.
        if (!DatabaseCreate(path, true))
            return FailOpen(SystemReason(path, "the history database cannot be created"));
    } else {
        if ((flags & OPEN_READ) != 0 && ::access(path.c_str(), R_OK) != 0)
            return FailOpen(SystemReason(path, "the history database cannot be read"));
        if ((flags & OPEN_WRITE) != 0 && ::access(path.c_str(), W_OK) != 0)
            return FailOpen(SystemReason(path, "the history database is read-only"));
        if ((flags & OPEN_WRITE) != 0 && ::access(FolderOf(path).c_str(), W_OK | X_OK) != 0)
            return FailOpen(SystemReason(path, "the history database's folder is read-only"));
    }
    try {
        if (!m_Database) m_Database = std::make_unique<HistoryDB>(path);
        if ((flags & OPEN_LOAD) != 0) Load();
        return true;
    } catch (const std::exception& error) {
        FailOpen(DatabaseReason(path, error));
    }
    // Only a failure in the try block gets here. A failed Load has already emptied the memory
    // state; this drops the database handle as well.
    Close();
    return false;
}

bool HistoryDatabaseMapEntry::FailOpen(std::string reason) {
    m_OpenError = std::move(reason);
    Report("Open", m_OpenError);
    return false;
}

bool HistoryDatabaseMapEntry::Close() {
    if (!m_Database) return false;
    // Only the file is let go; the maps and the model stay until Forget runs.
    m_Database.reset();
    return true;
}

void HistoryDatabaseMapEntry::Forget() {
    m_TimeMap.clear();
    m_MacNames.Clear();
    m_IpNames.Clear();
    m_IpxNames.Clear();
    m_MacMap.Clear();
    m_IpMap.Clear();
    m_IpxMap.Clear();
    m_HostMap.Clear();
    m_InterfaceMap.Clear();
    m_StoredTuples.Clear();
    m_ImportedHosts = {};
    m_ReadTupleRows = 0;
    m_NextIndex.fill(-1);
    // Replaced only once the maps are empty, as they point at objects the old model owns.
    m_Environment = std::make_unique<Environment>(uint8_t(0));
    m_FirstTime = NULL_TIME;
    m_LastTime = NULL_TIME;
    m_Loaded = false;
}

void HistoryDatabaseMapEntry::Load() {
    if (!m_Database) throw db::DatabaseError(SQLITE_MISUSE, m_Path + ": no history database is open");
    Forget();
    try {
        // The order is fixed by what each table looks up: hosts and interfaces need times,
        // addresses need names, hosts need addresses, interfaces and tuples need hosts, and tuples
        // need interfaces. A table read too early would load with null times or invalid hosts and
        // raise no error.
        ReadTimeLine();
        ReadAddresses(MacFamily());
        ReadAddresses(IpFamily());
        ReadAddresses(IpxFamily());
        ReadHosts();
        ReadInterfaces();
        ReadTuples();
        // With tuple rows 0 to 41 in the file this is 42, and rows written later lie at or above
        // it.
        m_ReadTupleRows = std::max<int64_t>(m_NextIndex[TupleSlot], 0);
        ReadNextDataIndex();
    } catch (...) {
        Forget();
        throw;
    }
    m_Loaded = true;
}

void HistoryDatabaseMapEntry::ReadTable(int number, Slot slot,
                                        const std::function<void(TableSupportADO&)>& row) {
    TableSupportADO* table = m_Database->OpenTable(number, FirstRow);
    int64_t next = 0;
    try {
        while (!table->IsEOF()) {
            // Column 0 is the row key. Keys 0, 1 and 5 give 6, so gaps are not reused; an empty
            // table gives 0. The key is counted before the callback, so a row the callback skips
            // still keeps its index.
            next = std::max(next, IntAt(*table, 0) + 1);
            row(*table);
            table->MoveNext();
        }
        table->Close();
    } catch (...) {
        table->Abandon();
        throw;
    }
    m_NextIndex[size_t(slot)] = next;
}

Timestamp HistoryDatabaseMapEntry::TimeOf(int64_t timeIndex) const {
    auto found = m_TimeMap.find(timeIndex);
    return found == m_TimeMap.end() ? NULL_TIME : found->second.m_Time;
}

void HistoryDatabaseMapEntry::ReadTimeLine() {
    std::optional<Timestamp> earliest, latest;
    ReadTable(TimeLine_Number, TimeLineSlot, [&](TableSupportADO& table) {
        HistoryTimestamp row;
        // An unreadable date or duration becomes null or zero but the row is kept, so its index
        // still resolves.
        row.m_Time = FromStoredTime(RealAt(table, 1)).value_or(NULL_TIME);
        row.m_Duration = FromStoredMinutes(RealAt(table, 2)).value_or(TimeSpan());
        row.m_Status = int16_t(IntAt(table, 3));
        m_TimeMap.insert_or_assign(IntAt(table, 0), row);
        // Log marks and undated rows stay out of the range.
        if (row.m_Status != 0 || row.m_Time == NULL_TIME) return;
        if (!earliest || row.m_Time.GetTicks() < earliest->GetTicks()) earliest = row.m_Time;
        if (!latest || row.m_Time.GetTicks() > latest->GetTicks()) latest = row.m_Time;
    });
    // Both are set by the same first row, so testing one is enough. Checkpoints ending at 10:05
    // and 10:10 give a range from 10:00 to 10:10; with none, both times stay null.
    if (earliest) {
        m_FirstTime = Before(*earliest, kFirstIntervalLead);
        m_LastTime = *latest;
    }
}

template <typename Address> void HistoryDatabaseMapEntry::ReadAddresses(Family<Address> family) {
    ReadTable(family.nameTable, family.nameSlot,
              [&](TableSupportADO& table) { family.names.Add(IntAt(table, 0), TextAt(table, 1)); });
    ReadTable(family.addressTable, family.addressSlot, [&](TableSupportADO& table) {
        const int64_t index = IntAt(table, 0);
        if (index == 0) {
            // Row 0 stands for no address and maps to the shared invalid object, which is not
            // added to the model here.
            family.addresses.Insert(0, &Address::Invalid());
            return;
        }
        const int64_t nameIndex = IntAt(table, 3);
        const std::string* name = nameIndex != 0 ? family.names.Find(nameIndex) : nullptr;
        std::unique_ptr<Address> address =
            family.addresses.Add(index, TextAt(table, 1).c_str(), name != nullptr ? name->c_str() : nullptr,
                                 uint8_t(IntAt(table, 2)));
        if (!address) return;
        AddToModel(*m_Environment, address.get());
        // The unique_ptr lets go only after the model has taken the address, so a throw before
        // that leaks nothing.
        address.release();
    });
}

void HistoryDatabaseMapEntry::ReadHosts() {
    ReadTable(Host_Number, HostSlot, [&](TableSupportADO& table) {
        const int64_t index = IntAt(table, 0);
        if (index == 0) {
            m_HostMap.Add(0, &HostAddress::Invalid());
            return;
        }
        auto host = std::make_unique<HostAddress>(uint8_t(0));
        const Timestamp time = TimeOf(IntAt(table, 4));
        host->SetAddedTime(time);
        // Row 0 of an address table is the invalid object and a missing row is null; either leaves
        // that part of the host unset.
        if (MacAddress* mac = m_MacMap.Find(IntAt(table, 1)); mac != nullptr && mac->IsValid())
            host->SetMac(*mac, HostAddress::PROV);
        if (IpAddress* ip = m_IpMap.Find(IntAt(table, 2)); ip != nullptr && ip->IsValid())
            host->SetIp(*ip, HostAddress::PROV);
        if (IpxAddress* ipx = m_IpxMap.Find(IntAt(table, 3)); ipx != nullptr && ipx->IsValid())
            host->SetIpx(*ipx, HostAddress::PROV);
        // Follows the address setters, so the host ends with the row's time whatever they do to
        // it. The one stored time serves as both added and changed time.
        host->SetChangedTime(time);
        m_Environment->AddHost(host.get(), false);
        m_HostMap.Add(index, host.release());
    });
}

void HistoryDatabaseMapEntry::ReadInterfaces() {
    ReadTable(Interface_Number, InterfaceSlot, [&](TableSupportADO& table) {
        const int64_t hostIndex = IntAt(table, 9);
        HostAddress* host = hostIndex == 0 ? &HostAddress::Invalid() : m_HostMap.Find(hostIndex);
        // The arguments do not follow column order. A negative column 8 is raised to 0 first, as
        // -1 cast to uint64_t would become 2^64 - 1.
        auto interface = std::make_unique<InterfaceInfo>(
            int16_t(IntAt(table, 1)), TextAt(table, 3), TextAt(table, 4), uint32_t(IntAt(table, 6)),
            uint32_t(IntAt(table, 7)), uint64_t(std::max<int64_t>(IntAt(table, 8), 0)), TextAt(table, 5),
            TextAt(table, 2), host);
        interface->m_FirstTime = interface->m_LastTime = TimeOf(IntAt(table, 10));
        m_Environment->AddInterface(interface.get(), false);
        m_InterfaceMap.Add(IntAt(table, 0), interface.release());
    });
}

void HistoryDatabaseMapEntry::ReadTuples() {
    // A host row that is missing becomes the invalid host, so a record's hosts are never null.
    auto hostOf = [this](int64_t index) {
        HostAddress* host = m_HostMap.Find(index);
        return host != nullptr ? host : &HostAddress::Invalid();
    };
    ReadTable(Tuple_Number, TupleSlot, [&](TableSupportADO& table) {
        StoredTuples::Record record;
        record.row = IntAt(table, 0);
        record.source = hostOf(IntAt(table, 1));
        record.destination = hostOf(IntAt(table, 2));
        record.key = KEY_NONE;
        Tuple::Fields& fields = record.fields;
        const InterfaceInfo* interface = m_InterfaceMap.Find(IntAt(table, 3));
        // The file stores the interface's row, the tuple its number: row 2 may hold interface
        // number 7.
        fields[FieldInterface] = interface != nullptr ? uint16_t(interface->GetNumber()) : NoInterface;
        fields[FieldDataLink] = uint16_t(IntAt(table, 4));
        fields[FieldNetwork] = uint16_t(IntAt(table, 5));
        fields[FieldTransport] = uint16_t(IntAt(table, 6));
        // One column keeps the reference session; it stands for the session protocol as well.
        fields[FieldSession] = fields[FieldReferenceSession] = uint16_t(IntAt(table, 7));
        fields[FieldPresentation] = uint16_t(IntAt(table, 8));
        fields[FieldApplication] = uint16_t(IntAt(table, 9));
        m_StoredTuples.Add(record);
    });
}

void HistoryDatabaseMapEntry::ReadNextDataIndex() {
    TableSupportADO* table = m_Database->OpenTable(Data_Number, LastRow);
    try {
        // Data is opened at its last row rather than walked: a last key of 99 gives 100, an empty
        // table 0.
        m_NextIndex[DataSlot] = table->IsEOF() ? 0 : std::max<int64_t>(0, IntAt(*table, 0) + 1);
        table->Close();
    } catch (...) {
        table->Abandon();
        throw;
    }
}

} // namespace vq::history
