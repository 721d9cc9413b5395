#pragma once

#include "netmodel/BlockPool.h"
#include "netmodel/NameEntry.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vq {

// What every address of a fixed number of bytes keeps the same way: the bytes, the kind its class
// gave them, copying (an invalid source makes an invalid copy), the family's invalid constant and
// the table key. `Derived` gives KeyFromBytes, FormatText and how its bytes are set and classified.
template <class Derived, int ByteCount> class FixedAddress : public NameEntry {
public:
    static constexpr int Length = ByteCount;

    // The program-wide invalid address: constant, lookup state -1, named "unknown".
    static Derived& Invalid() {
        static Derived invalid;
        static const bool ready = invalid.MakeInvalidConstant();
        (void)ready;
        return invalid;
    }

    void Reset(int lookupState) override {
        NameEntry::Reset(lookupState);
        bytes_.fill(0);
        kind_ = 0;
    }
    const uint8_t* GetAddressBytes() const override { return bytes_.data(); }
    int GetAddressLength() const override { return Length; }
    NameKey GetTableKey() const override { return Derived::KeyFromBytes(bytes_.data()); }

    int GetKind() const { return kind_; }
    void SetKind(int kind) { kind_ = kind; }

    friend bool operator==(const Derived& a, const Derived& b) { return a.bytes_ == b.bytes_; }

    // From a pool of their size: a scan learns a MAC and an IP address for nearly every frame, and
    // every checkpoint copies them.
    static void* operator new(size_t size) { return PooledBySize<Derived>::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { PooledBySize<Derived>::Free(block, size); }

protected:
    FixedAddress() = default;
    FixedAddress(const FixedAddress& other) : NameEntry(other), bytes_(other.bytes_), kind_(other.kind_) {
        if (!other.IsValid()) Reset(LookupInvalid);
    }
    FixedAddress& operator=(const FixedAddress& other) {
        if (this == &other) return *this;
        NameEntry::operator=(other);
        bytes_ = other.bytes_;
        kind_ = other.kind_;
        if (!other.IsValid()) Reset(LookupInvalid);
        return *this;
    }

    std::array<uint8_t, Length> bytes_{};
    int32_t kind_ = 0;
};

// Orders by the address's own Compare, for sorted containers.
template <class Address> struct AddressLess {
    bool operator()(const Address& a, const Address& b) const { return a.Compare(b) == 1; }
};

// Hashes by the table key, for unordered containers.
template <class Address> struct AddressHash {
    size_t operator()(const Address& address) const noexcept { return NameKeyHash{}(address.GetTableKey()); }
};

} // namespace vq
