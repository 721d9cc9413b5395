#include "netmodel/IpAddressTable.h"

#include "netmodel/NameRequestTable.h"

#include <new>

namespace vq {

IpAddressTable::IpAddressTable(bool lookup, WinSockIf& service)
    : AddressTable(lookup, lookup ? std::make_unique<IpNameRequestTable>(service) : nullptr),
      service_(service) {}

void IpAddressTable::Clear(bool recreate) {
    NameTable::Clear(recreate);
    if (!recreate || !GetLookup()) return;
    try {
        SetRequestTable(std::make_unique<IpNameRequestTable>(service_));
        // Must follow SetRequestTable, so that the fresh request table gets the reply target.
        Attach(GetReplyTarget());
    } catch (const std::bad_alloc&) {
        // The table runs without look-ups until the next recreate.
    }
}

IpAddress* IpAddressTable::FindOrAdd(const uint8_t* bytes, bool request) {
    if (!Files(bytes)) return nullptr;
    return AddressTable::FindOrAdd(bytes, request);
}

} // namespace vq
