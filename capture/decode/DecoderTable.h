#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vq {

// Which decoder handles a protocol identifier: rows sorted by identifier, filled in one place per
// layer. Identifiers without a row get the table's fallback. Every frame asks each layer's table
// once, so the rows are also spread over a small slot array by a multiplier chosen at compile time
// that gives each row a slot of its own: a look-up is one multiplication and one comparison.
template <typename Factory, size_t N> class DecoderTable {
public:
    struct Row {
        uint16_t identifier;
        Factory create;
    };

    consteval DecoderTable(const std::array<Row, N>& rows, Factory fallback)
        : rows_(rows), fallback_(fallback), multiplier_(FindMultiplier(rows)) {
        for (size_t i = 1; i < N; ++i) {
            if (rows_[i - 1].identifier >= rows_[i].identifier)
                throw "decoder rows must be sorted and unique";
        }
        // An empty slot answers the fallback: it holds identifier 0, and identifier 0 always
        // lands on slot 0, which holds the row of 0 when there is one.
        for (Row& slot : slots_)
            slot = {0, fallback_};
        for (const Row& row : rows_)
            slots_[SlotOf(row.identifier, multiplier_)] = row;
    }

    constexpr Factory Find(uint16_t identifier) const {
        const Row& slot = slots_[SlotOf(identifier, multiplier_)];
        return slot.identifier == identifier ? slot.create : fallback_;
    }
    // Whether the identifier has a row of its own.
    constexpr bool Has(uint16_t identifier) const { return Find(identifier) != fallback_; }

    constexpr const std::array<Row, N>& Rows() const { return rows_; }
    Factory Fallback() const { return fallback_; }

private:
    // Room for twice the rows, so that a multiplier without collisions is found in a few tries.
    static constexpr unsigned kSlotBits = std::bit_width(N) + 1;
    static constexpr size_t kSlots = size_t(1) << kSlotBits;

    static constexpr size_t SlotOf(uint16_t identifier, uint32_t multiplier) {
        return size_t(uint32_t(identifier) * multiplier >> (32 - kSlotBits));
    }

    static consteval uint32_t FindMultiplier(const std::array<Row, N>& rows) {
        // Candidates from a linear congruential sequence: neighbouring multipliers would put
        // small identifiers into the same slots again and again.
        uint32_t candidate = 0x9E3779B9u;
        for (int tries = 0; tries < 10000; ++tries, candidate = candidate * 1664525u + 1013904223u) {
            const uint32_t multiplier = candidate | 1u;
            std::array<bool, kSlots> taken{};
            bool clash = false;
            for (const Row& row : rows) {
                bool& slot = taken[SlotOf(row.identifier, multiplier)];
                clash = clash || slot;
                slot = true;
            }
            if (!clash) return multiplier;
        }
        throw "no multiplier gives every decoder row a slot of its own";
    }

    std::array<Row, N> rows_;
    Factory fallback_;
    uint32_t multiplier_;
    std::array<Row, kSlots> slots_{};
};

} // namespace vq
