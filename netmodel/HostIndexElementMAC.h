#pragma once

#include "netmodel/HostAddressList.h"
#include "netmodel/NameKey.h"

#include <unordered_map>

namespace vq {

// The hosts of one MAC address: the primary list holds the MAC's primary host; the IP and IPX maps
// hold the hosts with this MAC by network address. A part counts as present only while it holds a
// host. The parts live in the element itself: a new MAC costs one allocation for its element and
// none for a primary list or an empty map.
class HostIndexElementMAC {
public:
    using AddressMap = std::unordered_map<NameKey, HostAddressList, NameKeyHash>;

    // Null while the part is absent.
    const HostAddressList* GetPrimary() const { return m_Primary.empty() ? nullptr : &m_Primary; }
    const AddressMap* GetIpMap() const { return m_IpMap.empty() ? nullptr : &m_IpMap; }
    const AddressMap* GetIpxMap() const { return m_IpxMap.empty() ? nullptr : &m_IpxMap; }
    HostAddressList& Primary() { return m_Primary; }
    HostAddressList& IpList(const NameKey& key) { return m_IpMap[key]; }
    HostAddressList& IpxList(const NameKey& key) { return m_IpxMap[key]; }

    // Takes the host out of every part, dropping lists that become empty.
    void Remove(const HostAddress* host);
    // After an add that ran out of memory: drops the lists it created and left empty.
    void DropEmptyParts();
    bool Contains(const HostAddress* host) const;
    // Hosts in the lists plus keys in the maps.
    int Count() const { return int(m_Primary.size() + m_IpMap.size() + m_IpxMap.size()); }
    bool IsEmpty() const { return m_Primary.empty() && m_IpMap.empty() && m_IpxMap.empty(); }

private:
    HostAddressList m_Primary;
    AddressMap m_IpMap;
    AddressMap m_IpxMap;
};

} // namespace vq
