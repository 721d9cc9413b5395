#pragma once

#include <cstdint>

// The number format of packed conversations: seven bits a byte, low first, so that most counters of
// one interval take one or two bytes; a value near another is kept as their distance.
namespace vq::packed {

// At most ten bytes for any 64-bit value.
constexpr int kMostNumberBytes = 10;

inline uint8_t* PutNumber(uint8_t* out, uint64_t value) {
    while (value >= 0x80) {
        *out++ = uint8_t(value | 0x80);
        value >>= 7;
    }
    *out++ = uint8_t(value);
    return out;
}

inline uint64_t TakeNumber(const uint8_t*& at) {
    uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *at++;
        value |= uint64_t(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return value;
    }
}

// The distance of a value from a nearby one, either way, folded so that a short distance back is
// as short as one ahead. It wraps in 64 bits, so any two values make a pair.
inline uint64_t Distance(uint64_t value, uint64_t near) {
    const auto distance = int64_t(value - near);
    return (uint64_t(distance) << 1) ^ uint64_t(distance >> 63);
}

inline uint64_t TakeDistance(const uint8_t*& at, uint64_t near) {
    const uint64_t folded = TakeNumber(at);
    return near + ((folded >> 1) ^ (~(folded & 1) + 1));
}

} // namespace vq::packed
