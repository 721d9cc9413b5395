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

void EraseFromMap(HostIndexElementMAC::AddressMap& map, const HostAddress* host) {
    for (auto it = map.begin(); it != map.end();) {
        if (EraseFrom(it->second, host) && it->second.empty())
            it = map.erase(it);
        else
            ++it;
    }
}

bool MapContains(const HostIndexElementMAC::AddressMap& map, const HostAddress* host) {
    for (const auto& [key, list] : map)
        if (std::find(list.begin(), list.end(), host) != list.end()) return true;
    return false;
}

} // namespace

void HostIndexElementMAC::Remove(const HostAddress* host) {
    EraseFrom(m_Primary, host);
    EraseFromMap(m_IpMap, host);
    EraseFromMap(m_IpxMap, host);
}

void HostIndexElementMAC::DropEmptyParts() {
    auto empty = [](const auto& entry) { return entry.second.empty(); };
    std::erase_if(m_IpMap, empty);
    std::erase_if(m_IpxMap, empty);
}

bool HostIndexElementMAC::Contains(const HostAddress* host) const {
    if (std::find(m_Primary.begin(), m_Primary.end(), host) != m_Primary.end()) return true;
    return MapContains(m_IpMap, host) || MapContains(m_IpxMap, host);
}

} // namespace vq
