/*
 * Searches, counts and empties the lists of one network address by walking each in turn. A list
 * that loses its last host is replaced by a fresh one, so that its room goes back at once.
 */
#include "netmodel/HostIndexElementNetwork.h"

#include <algorithm>

namespace vq {

bool HostIndexElementNetwork::RemoveFrom(ListKind kind, const HostAddress* host) {
    HostAddressList& list = m_Lists[kind];
    auto it = std::find(list.begin(), list.end(), host);
    if (it == list.end()) return false;
    list.erase(it);
    if (list.empty()) list = HostAddressList();
    return true;
}

void HostIndexElementNetwork::DropEmptyLists() {
    for (HostAddressList& list : m_Lists)
        if (list.empty()) list = HostAddressList();
}

void HostIndexElementNetwork::Remove(const HostAddress* host) {
    // Every list is tried, since the caller does not say which one holds the host; a miss in one
    // changes nothing.
    for (int kind = 0; kind < ListCount; ++kind)
        RemoveFrom(ListKind(kind), host);
}

bool HostIndexElementNetwork::Contains(const HostAddress* host) const {
    return std::any_of(m_Lists.begin(), m_Lists.end(), [host](const HostAddressList& list) {
        return std::find(list.begin(), list.end(), host) != list.end();
    });
}

int HostIndexElementNetwork::Count() const {
    int count = 0;
    for (const HostAddressList& list : m_Lists)
        count += int(list.size());
    return count;
}

bool HostIndexElementNetwork::IsEmpty() const {
    return std::all_of(m_Lists.begin(), m_Lists.end(), [](const HostAddressList& list) { return list.empty(); });
}

} // namespace vq
