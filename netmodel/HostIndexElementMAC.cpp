/*
 * Keeps the hosts of one MAC address in a primary list and in maps from network address to list. A
 * map's entries sit in one array in the order they were added; a hash index of their positions
 * joins them once eight are held, and must be refiled whenever positions move. Taking a host out
 * works in two passes, first out of the lists, then dropping the lists left empty, so that an
 * element without hosts reports itself empty.
 */
#include "netmodel/HostIndexElementMAC.h"

#include <algorithm>

namespace vq {

namespace {

bool EraseFrom(HostAddressList& list, const HostAddress* host) {
    auto it = std::find(list.begin(), list.end(), host);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool MapContains(const HostIndexElementMAC::AddressMap& map, const HostAddress* host) {
    for (const auto& [key, list] : map)
        if (std::find(list.begin(), list.end(), host) != list.end()) return true;
    return false;
}

} // namespace

HostAddressList* HostIndexElementMAC::AddressMap::Find(const NameKey& key) {
    if (m_Index) {
        const uint32_t* at = m_Index->Find(key);
        return at != nullptr ? &m_Entries[*at].second : nullptr;
    }
    for (Entry& entry : m_Entries)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

HostAddressList& HostIndexElementMAC::AddressMap::operator[](const NameKey& key) {
    if (HostAddressList* found = Find(key)) return *found;
    // The new entry goes to the end: the ninth key finds eight entries, builds an index of
    // positions 0 to 7 and is filed at 8.
    const auto position = uint32_t(m_Entries.size());
    // A new index is built aside and only kept once the entry is in.
    std::unique_ptr<Index> built;
    if (!m_Index && m_Entries.size() >= SearchedInPlace) {
        built = std::make_unique<Index>();
        built->Reserve(m_Entries.size() + 1);
        for (uint32_t i = 0; i < position; ++i)
            *built->Emplace(m_Entries[i].first).first = i;
    }
    Index* index = built ? built.get() : m_Index.get();
    if (index != nullptr) *index->Emplace(key).first = position;
    try {
        m_Entries.emplace_back(key, HostAddressList());
    } catch (...) {
        // An index already in use must lose the key again, or it would name a position past the
        // array's end. One built aside goes with the exception.
        if (index == m_Index.get() && index != nullptr) m_Index->Erase(key);
        throw;
    }
    if (built) m_Index = std::move(built);
    return m_Entries.back().second;
}

void HostIndexElementMAC::AddressMap::RemoveHost(const HostAddress* host) {
    // Emptied lists stay in place here, so the positions in the index still hold until
    // DropEmptyLists runs.
    for (Entry& entry : m_Entries)
        EraseFrom(entry.second, host);
}

void HostIndexElementMAC::AddressMap::DropEmptyLists() {
    const auto kept = std::remove_if(m_Entries.begin(), m_Entries.end(),
                                     [](const Entry& entry) { return entry.second.empty(); });
    if (kept == m_Entries.end()) return;
    m_Entries.erase(kept, m_Entries.end());
    if (m_Entries.empty()) {
        // Erasing keeps the array's capacity; a fresh vector gives it back.
        m_Entries = std::vector<Entry>();
        m_Index.reset();
        return;
    }
    if (!m_Index) return;
    // Fewer keys than the index held before: filing them again never grows it.
    m_Index->Clear();
    for (uint32_t i = 0; i < m_Entries.size(); ++i)
        *m_Index->Emplace(m_Entries[i].first).first = i;
}

HostAddressList& HostIndexElementMAC::IpxList(const NameKey& key) {
    if (!m_IpxMap) m_IpxMap = std::make_unique<AddressMap>();
    try {
        return (*m_IpxMap)[key];
    } catch (...) {
        // The failed look-up may leave a map just made and still empty, which has to go back to
        // null.
        DropEmptyIpxMap();
        throw;
    }
}

void HostIndexElementMAC::Remove(const HostAddress* host) {
    EraseFrom(m_Primary, host);
    m_IpMap.RemoveHost(host);
    m_IpMap.DropEmptyLists();
    if (m_IpxMap) m_IpxMap->RemoveHost(host);
    DropEmptyIpxMap();
}

void HostIndexElementMAC::DropEmptyParts() {
    m_IpMap.DropEmptyLists();
    DropEmptyIpxMap();
}

void HostIndexElementMAC::DropEmptyIpxMap() {
    if (!m_IpxMap) return;
    m_IpxMap->DropEmptyLists();
    if (m_IpxMap->empty()) m_IpxMap.reset();
}

bool HostIndexElementMAC::Contains(const HostAddress* host) const {
    if (std::find(m_Primary.begin(), m_Primary.end(), host) != m_Primary.end()) return true;
    return MapContains(m_IpMap, host) || (m_IpxMap && MapContains(*m_IpxMap, host));
}

// A host in the primary list and alone under one IP key counts twice: 1 + 1 = 2.
int HostIndexElementMAC::Count() const {
    return int(m_Primary.size() + m_IpMap.size() + (m_IpxMap ? m_IpxMap->size() : 0));
}

} // namespace vq
