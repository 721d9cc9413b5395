#pragma once

#include "netmodel/FixedAddress.h"

#include <cstdint>
#include <cstring>
#include <endian.h>
#include <functional>

namespace vq {

class MacAddress : public FixedAddress<MacAddress, 6> {
public:
    enum Kind : int32_t { Unclassified = 0, Ordinary = 1, Broadcast = 2, WellKnownMulticast = 3 };

    MacAddress() { Reset(LookupInvalid); } // the invalid form
    MacAddress(const uint8_t* bytes, bool classify) { SetBytes(bytes, classify); }
    MacAddress(const char* text, bool classify) { SetText(text, classify); }

    std::string FormatText() const override;
    // The table key of an address given as raw bytes: the bytes as one number, the first highest.
    // Inline, as every look-up of a frame's address begins here.
    static NameKey KeyFromBytes(const uint8_t* bytes) {
        uint32_t high;
        uint16_t low;
        std::memcpy(&high, bytes, sizeof high);
        std::memcpy(&low, bytes + sizeof high, sizeof low);
        return {uint64_t(be32toh(high)) << 16 | be16toh(low), 0};
    }

    // No bytes make the address invalid.
    void SetBytes(const uint8_t* bytes, bool classify);
    // Accepts 12 hex digits in a row or six groups of one or two digits between any separators. On
    // failure the bytes are zero and the lookup state is kept.
    bool SetText(const char* text, bool classify);

    // The kind that classifying six bytes gives, without making an address.
    static int32_t ClassifyBytes(const uint8_t* bytes);
    // 1 when this sorts before the other, -1 after, 0 equal.
    int Compare(const MacAddress& other) const;

private:
    void Classify();
};

// Orders by the usual sense of the bytes, for sorted containers.
using MacAddressLess = AddressLess<MacAddress>;

} // namespace vq

template <> struct std::hash<vq::MacAddress> : vq::AddressHash<vq::MacAddress> {};
