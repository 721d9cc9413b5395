/*
 * Keeps a table from serial to living record, so that an identifier carried by an action can be
 * checked before anything is dereferenced. Records enter the table when constructed and leave it
 * when destroyed. Table and counter have no lock, so making, finding and destroying records belong
 * on one thread.
 */
#include "model/MonitorOwnerRecord.h"

#include <unordered_map>

namespace vq {
namespace {

std::unordered_map<std::uintptr_t, const MonitorOwnerRecord*>& LiveRecords() {
    static std::unordered_map<std::uintptr_t, const MonitorOwnerRecord*> records;
    return records;
}

// Serials start at 1 so that a null identifier never names a record.
std::uintptr_t NextSerial() {
    static std::uintptr_t last = 0;
    return ++last;
}

} // namespace

MonitorOwnerRecord::MonitorOwnerRecord(CDisplayDoc* document, int key, std::uintptr_t subject)
    : m_Document(document), m_Key(key), m_Subject(subject), m_Serial(NextSerial()) {
    LiveRecords().emplace(m_Serial, this);
}

MonitorOwnerRecord::~MonitorOwnerRecord() {
    LiveRecords().erase(m_Serial);
}

const MonitorOwnerRecord* MonitorOwnerRecord::Find(const void* identifier) {
    const auto found = LiveRecords().find(reinterpret_cast<std::uintptr_t>(identifier));
    return found == LiveRecords().end() ? nullptr : found->second;
}

} // namespace vq
