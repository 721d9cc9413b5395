#pragma once

#include "netmodel/FixedAddress.h"

#include <cstdint>
#include <cstring>
#include <endian.h>
#include <functional>

namespace vq {

class IpAddress : public FixedAddress<IpAddress, 4> {
public:
    enum Kind : int32_t { Unclassified = 0, Unicast = 1, Broadcast = 2, Multicast = 3 };

    IpAddress() { Reset(LookupInvalid); } // the invalid form
    // Four bytes in network order.
    IpAddress(const uint8_t* bytes, bool classify) { SetBytes(bytes, classify); }
    // A dotted quad or a host name; see SetText.
    IpAddress(const char* text, bool classify) { SetText(text, classify); }

    std::string FormatText() const override;
    // The table key of an address given as raw bytes: the bytes as one number, the first highest.
    // Inline, as every look-up of a frame's address begins here.
    static NameKey KeyFromBytes(const uint8_t* bytes) {
        uint32_t value;
        std::memcpy(&value, bytes, sizeof value);
        return {be32toh(value), 0};
    }

    // No bytes, or 0.0.0.0, make the address invalid.
    void SetBytes(const uint8_t* bytes, bool classify);
    void SetHostLong(uint32_t value, bool isNetworkOrder, bool classify);
    uint32_t GetHostLong(bool hostOrder) const;
    // Empty text, no text and "localhost" give 127.0.0.1. A text of digits and dots must be exactly
    // four fields of 0-255; any other text is a host name, resolved with a blocking forward look-up.
    // Only the text up to the first blank counts. True when the result is not 0.0.0.0.
    bool SetText(const char* text, bool classify);
    // A dotted quad only, never a look-up: any other text leaves 0.0.0.0 and gives false.
    bool SetNumericText(const char* text, bool classify);

    // The kind that classifying four bytes in network order gives, without making an address.
    static int32_t ClassifyBytes(const uint8_t* bytes);

    // The mask of the address's class and what it gives, as host-order numbers.
    uint32_t GetClassMask() const;
    uint32_t GetNetwork() const { return Value() & GetClassMask(); }
    uint32_t GetBroadcast() const { return Value() | ~GetClassMask(); }
    uint32_t GetHostPart() const { return Value() & ~GetClassMask(); }
    bool IsNetworkAddress() const { return GetHostPart() == 0; }
    bool IsEqual(const IpAddress& other) const { return bytes_ == other.bytes_; }

    // Whether this is a network address (not 0.0.0.0) and the other lies in its network, itself
    // included: the same address under this one's class mask.
    bool Covers(const IpAddress& other) const;
    // 1 when this sorts before the other, -1 after, 0 equal. With wildcards a network address matches
    // every address it covers; that is no ordering.
    int Compare(const IpAddress& other, bool wildcard = false) const;

private:
    uint32_t Value() const;
    // Leaves the found address in `bytes` (untouched when not found).
    void ResolveName(std::string_view name, uint8_t* bytes);
};

// Orders by the usual sense of the octets, for sorted containers.
using IpAddressLess = AddressLess<IpAddress>;

} // namespace vq

template <> struct std::hash<vq::IpAddress> : vq::AddressHash<vq::IpAddress> {};
