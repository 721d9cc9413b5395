#pragma once

#include "netmodel/HostAddressList.h"

#include <array>

namespace vq {

// The hosts of one IP or IPX address, in one list per learning state. The lists are held in place:
// nearly every address has one host in one list, which then costs no allocation of its own. A
// list that holds no host counts as absent.
class HostIndexElementNetwork {
public:
    enum ListKind : int { Auth = 0, Prov, Misrouted, Duplicate, ListCount };

    // Null while the list holds no host.
    const HostAddressList* GetList(ListKind kind) const { return m_Lists[kind].empty() ? nullptr : &m_Lists[kind]; }
    HostAddressList* GetList(ListKind kind) { return m_Lists[kind].empty() ? nullptr : &m_Lists[kind]; }
    HostAddressList& List(ListKind kind) { return m_Lists[kind]; }
    // Takes the host out of one list, giving back the list's room when it becomes empty.
    bool RemoveFrom(ListKind kind, const HostAddress* host);
    // After an add that ran out of memory: gives back the room of the lists it left empty.
    void DropEmptyLists();
    void Remove(const HostAddress* host);
    bool Contains(const HostAddress* host) const;
    int Count() const;
    bool IsEmpty() const;

private:
    std::array<HostAddressList, ListCount> m_Lists;
};

} // namespace vq
