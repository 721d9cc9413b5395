/*
 * Owns the records in arrival order and keeps two look-ups beside them: an index from a host to
 * the equal stored address, and a map from that address object to its record. A merge starts with
 * ClearSeen, lets the caller find, append and mark records, and ends with RemoveUnseen.
 */
#include "shell/ConversationHostList.h"

#include "netmodel/HostEqualityIndex.h"

#include <algorithm>

namespace vq {

ConversationHostList::ConversationHostList() : m_Index(std::make_unique<HostEqualityIndex>()) {}

ConversationHostList::~ConversationHostList() {
    Clear();
}

CConvData* ConversationHostList::Find(const HostAddress& host) const {
    // The map compares pointers, not hosts, so the index must first turn the caller's address into
    // the stored one.
    HostAddress* equal = m_Index->FindFirstEqual(host);
    if (!equal) return nullptr;
    const auto found = m_ByHost.find(equal);
    return found == m_ByHost.end() ? nullptr : found->second;
}

CConvData& ConversationHostList::Append(std::unique_ptr<CConvData> record) {
    CConvData& added = *record;
    m_Records.push_back(std::move(record));
    if (added.m_Host) {
        m_Index->Insert(*added.m_Host, m_NextOrder++);
        m_ByHost[added.m_Host.get()] = &added;
    }
    return added;
}

void ConversationHostList::ClearSeen() {
    ++m_Merge;
    m_Changed.clear();
    for (const auto& record : m_Records)
        record->m_Seen = record->m_Listed = false;
}

void ConversationHostList::MarkChanged(CConvData& record) {
    if (record.m_Listed) return;
    record.m_Listed = true;
    m_Changed.push_back(&record);
}

void ConversationHostList::RemoveUnseen() {
    for (const auto& record : m_Records) {
        if (record->m_Seen) continue;
        m_LastRemoval = m_Merge;
        if (record->m_Host) {
            // Both look-ups refer to the record's own address, so their entries go before the
            // record is freed below.
            m_Index->Remove(*record->m_Host);
            m_ByHost.erase(record->m_Host.get());
        }
    }
    std::erase_if(m_Records, [](const std::unique_ptr<CConvData>& record) { return !record->m_Seen; });
}

void ConversationHostList::Clear() {
    // Counts as a merge that removed records.
    m_LastRemoval = ++m_Merge;
    m_Changed.clear();
    m_Index->Clear();
    m_ByHost.clear();
    m_Records.clear();
}

} // namespace vq
