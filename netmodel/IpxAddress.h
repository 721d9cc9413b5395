#pragma once

#include "netmodel/FixedAddress.h"

#include <cstdint>
#include <functional>

namespace vq {

// An IPX address: 4-byte network number followed by the 6-byte node.
class IpxAddress : public FixedAddress<IpxAddress, 10> {
public:
    enum Kind : int32_t { Unclassified = 0, Ordinary = 1, BroadcastNode = 2 };
    static constexpr int NetworkLength = 4;
    static constexpr int NodeLength = 6;
    static_assert(Length == NetworkLength + NodeLength);

    IpxAddress() { Reset(LookupInvalid); } // the invalid form
    IpxAddress(const uint8_t* bytes, bool classify) { SetBytes(bytes, classify); }
    IpxAddress(const char* text, bool classify) { SetText(text, classify); }

    std::string FormatText() const override;
    // The table key of an address given as raw bytes.
    static NameKey KeyFromBytes(const uint8_t* bytes);

    // No bytes make the address invalid.
    void SetBytes(const uint8_t* bytes, bool classify);
    // "network,node" with exactly 8 and 12 hex digits and any separator, or the 12 node digits alone
    // (network 0); "?" and the empty text give the zero address. On failure the bytes are zero and
    // the lookup state is kept.
    bool SetText(const char* text, bool classify);

    const uint8_t* GetNetwork() const { return bytes_.data(); }
    const uint8_t* GetNode() const { return bytes_.data() + NetworkLength; }

    // 1 when this sorts before the other, -1 after, 0 equal. With wildcards an all-zero node matches
    // every node of the same network; that is no ordering.
    int Compare(const IpxAddress& other, bool wildcard = false) const;
};

using IpxAddressLess = AddressLess<IpxAddress>;

} // namespace vq

template <> struct std::hash<vq::IpxAddress> : vq::AddressHash<vq::IpxAddress> {};
