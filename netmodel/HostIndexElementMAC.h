#pragma once

#include "netmodel/FlatMap.h"
#include "netmodel/HostAddressList.h"
#include "netmodel/NameKey.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vq {

// The hosts of one MAC address: the primary list holds the MAC's primary host; the IP and IPX maps
// hold the hosts with this MAC by network address. Each part exists only while it holds a host.
class HostIndexElementMAC {
public:
    // The lists of one MAC by network address. Nearly every MAC has one or two addresses, kept in
    // one small array and searched there; a MAC with many (a router's) gets a hash index beside
    // them. No node per address.
    class AddressMap {
    public:
        using Entry = std::pair<NameKey, HostAddressList>;

        HostAddressList* Find(const NameKey& key);
        // The key's list, made empty when new. Strong guarantee: out of memory leaves the map as it
        // was. The list moves when another key is added, so nobody keeps it across one.
        HostAddressList& operator[](const NameKey& key);
        // Takes the host out of every list.
        void RemoveHost(const HostAddress* host);
        // Drops the empty lists, and the room of a map left empty; never allocates.
        void DropEmptyLists();

        std::vector<Entry>::const_iterator begin() const { return m_Entries.begin(); }
        std::vector<Entry>::const_iterator end() const { return m_Entries.end(); }
        size_t size() const { return m_Entries.size(); }
        bool empty() const { return m_Entries.empty(); }

    private:
        using Index = FlatMap<NameKey, uint32_t, NameKeyHash>;
        // Up to this many addresses a search of the array beats a hash look-up.
        static constexpr size_t SearchedInPlace = 8;

        std::vector<Entry> m_Entries;
        // Where each key sits in `m_Entries`, once they outgrew the in-place search.
        std::unique_ptr<Index> m_Index;
    };

    // Each part null while it holds no host.
    const HostAddressList* GetPrimary() const { return m_Primary.empty() ? nullptr : &m_Primary; }
    HostAddressList& Primary() { return m_Primary; }
    const AddressMap* GetIpMap() const { return m_IpMap.empty() ? nullptr : &m_IpMap; }
    const AddressMap* GetIpxMap() const { return m_IpxMap && !m_IpxMap->empty() ? m_IpxMap.get() : nullptr; }
    HostAddressList& IpList(const NameKey& key) { return m_IpMap[key]; }
    // Strong guarantee, as the map's own.
    HostAddressList& IpxList(const NameKey& key);

    // Takes the host out of every part, dropping parts that become empty.
    void Remove(const HostAddress* host);
    // After an add that ran out of memory: drops the parts it created and left empty.
    void DropEmptyParts();
    bool Contains(const HostAddress* host) const;
    // Hosts in the lists plus keys in the maps.
    int Count() const;
    bool IsEmpty() const { return m_Primary.empty() && m_IpMap.empty() && GetIpxMap() == nullptr; }

private:
    // Drops the IPX map's empty lists, and the map once it holds none; never allocates.
    void DropEmptyIpxMap();

    // In place: an element is made for a host, and nearly every host fills the primary list and
    // one address list at once.
    HostAddressList m_Primary;
    AddressMap m_IpMap;
    // IPX is rare: a map of its own only where a MAC has an IPX address, null while it has none.
    std::unique_ptr<AddressMap> m_IpxMap;
};

} // namespace vq
