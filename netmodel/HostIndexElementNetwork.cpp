#include "netmodel/HostIndexElementNetwork.h"

#include "netmodel/BlockPool.h"

#include <algorithm>

namespace vq {

void* HostIndexElementNetwork::operator new(size_t size) {
    return PooledBySize<HostIndexElementNetwork>::Allocate(size);
}

void HostIndexElementNetwork::operator delete(void* block, size_t size) noexcept {
    PooledBySize<HostIndexElementNetwork>::Free(block, size);
}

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
