#pragma once

#include "netmodel/NameKey.h"
#include "netmodel/NumberIndex.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vq {

// Elements filed under the table key of one address family. Hashed on the whole key; `Ordered`
// gives the elements in the order of the design's 256-bucket map (bucket by bucket, the most
// recently filed first), which the dump and the integrity check keep. An element stays where it was
// made until it is erased, whatever is filed after it.
template <typename Element> class HostIndex {
public:
    Element* Find(const NameKey& key) const {
        const uint32_t number = m_Index.Find(NameKeyHash{}(key), RecordOf(key));
        return number == NumberIndex::kNone ? nullptr : &RecordAt(number).element;
    }
    // Each element carries a stamp for its owner, given when it is made and moved on by Stamp.
    const uint64_t* StampOf(const NameKey& key) const {
        const uint32_t number = m_Index.Find(NameKeyHash{}(key), RecordOf(key));
        return number == NumberIndex::kNone ? nullptr : &RecordAt(number).stamp;
    }
    // False when nothing is filed under the key.
    bool Stamp(const NameKey& key, uint64_t stamp) {
        const uint32_t number = m_Index.Find(NameKeyHash{}(key), RecordOf(key));
        if (number == NumberIndex::kNone) return false;
        RecordAt(number).stamp = stamp;
        return true;
    }
    // The element filed under the key, made with the stamp when new. Strong guarantee: out of memory
    // leaves the index as it was.
    Element& Create(const NameKey& key, uint64_t stamp) {
        const size_t hash = NameKeyHash{}(key);
        const uint32_t found = m_Index.Find(hash, RecordOf(key));
        if (found != NumberIndex::kNone) return RecordAt(found).element;
        if (m_NextOrder == kFreeOrder) Renumber();
        const uint32_t number = TakeRecord();
        try {
            m_Index.Insert(hash, number);
        } catch (...) {
            GiveBack(number);
            throw;
        }
        Record& record = RecordAt(number);
        record.value = key.value;
        record.extensionAndOrder = key.extension | m_NextOrder++ << kExtensionBits;
        record.stamp = stamp;
        return record.element;
    }
    void EraseIfEmpty(const NameKey& key) {
        const size_t hash = NameKeyHash{}(key);
        const uint32_t number = m_Index.Find(hash, RecordOf(key));
        if (number == NumberIndex::kNone || !RecordAt(number).element.IsEmpty()) return;
        m_Index.Erase(hash, RecordOf(key));
        GiveBack(number);
    }
    void Clear() {
        m_Index.Release();
        std::vector<std::unique_ptr<Record[]>>().swap(m_Blocks);
        m_Made = 0;
        m_FreeRecords = NumberIndex::kNone;
        m_NextOrder = 0;
    }
    int GetCount() const { return int(m_Index.Size()); }

    std::vector<std::pair<NameKey, Element*>> Ordered() const {
        std::vector<std::pair<uint64_t, std::pair<NameKey, Element*>>> rows;
        rows.reserve(m_Index.Size());
        for (uint32_t number = 0; number < m_Made; ++number) {
            Record& record = RecordAt(number);
            if (record.IsFree()) continue;
            const NameKey key = record.Key();
            rows.push_back({uint64_t(NameKeyBucket(key)) << kOrderBits | (kFreeOrder - record.Order()),
                            {key, &record.element}});
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<NameKey, Element*>> result;
        result.reserve(rows.size());
        for (auto& row : rows)
            result.push_back(row.second);
        return result;
    }

private:
    friend class HostIndexTestAccess;

    // Hosts are filed by MAC, IP or IPX keys, whose extension holds at most the IPX key's 16 bits:
    // the order a record was filed in takes the bits above them.
    static constexpr int kExtensionBits = 16;
    static constexpr int kOrderBits = 64 - kExtensionBits;
    static constexpr uint64_t kExtensionMask = (uint64_t(1) << kExtensionBits) - 1;
    // The order with every bit set marks a free record; no record filed is given it.
    static constexpr uint64_t kFreeOrder = (uint64_t(1) << kOrderBits) - 1;

    // The key, the order it was filed in, the stamp and the element, together: the index keeps a word
    // per key (its number here and its hash's low bits), where a slot holding the key, the order and
    // a pointer to the element took four at three eighths to three quarters full.
    struct Record {
        NameKey Key() const { return NameKey{value, extensionAndOrder & kExtensionMask}; }
        uint64_t Order() const { return extensionAndOrder >> kExtensionBits; }
        bool IsFree() const { return extensionAndOrder == ~uint64_t(0); }
        bool Holds(const NameKey& key) const {
            return value == key.value && (extensionAndOrder & kExtensionMask) == key.extension;
        }

        uint64_t value = 0;
        // The key's extension below the order.
        uint64_t extensionAndOrder = ~uint64_t(0);
        // While the record is free: the number of the next free one.
        uint64_t stamp = 0;
        Element element;
    };
    // Records come in blocks of this many that never move, so that an element stays where it is.
    static constexpr uint32_t kBlockBits = 8;
    static constexpr uint32_t kBlockSize = uint32_t(1) << kBlockBits;

    Record& RecordAt(uint32_t number) const {
        return m_Blocks[number >> kBlockBits][number & (kBlockSize - 1)];
    }
    auto RecordOf(const NameKey& key) const {
        return [this, &key](uint32_t number) { return RecordAt(number).Holds(key); };
    }
    // A free record's number, a new block made when none is left. Out of memory changes nothing.
    uint32_t TakeRecord() {
        if (m_FreeRecords != NumberIndex::kNone) {
            const uint32_t number = m_FreeRecords;
            m_FreeRecords = uint32_t(RecordAt(number).stamp);
            return number;
        }
        if (m_Made % kBlockSize == 0) {
            if (m_Made >= NumberIndex::kMostKeys) throw std::bad_alloc();
            m_Blocks.push_back(std::make_unique<Record[]>(kBlockSize));
        }
        return m_Made++;
    }
    // Empties the record, giving its element's room back, and keeps it for the next Create.
    void GiveBack(uint32_t number) {
        Record& record = RecordAt(number);
        record.element = Element();
        record.extensionAndOrder = ~uint64_t(0);
        record.stamp = m_FreeRecords;
        m_FreeRecords = number;
    }
    // Gives the records filed the orders from 0 on, keeping how they stand to each other, once the
    // orders have run out: after 2^48 records filed. Out of memory changes nothing.
    void Renumber() {
        std::vector<std::pair<uint64_t, uint32_t>> filed;
        filed.reserve(m_Index.Size());
        for (uint32_t number = 0; number < m_Made; ++number)
            if (!RecordAt(number).IsFree()) filed.push_back({RecordAt(number).Order(), number});
        std::sort(filed.begin(), filed.end());
        m_NextOrder = 0;
        for (const auto& [order, number] : filed) {
            Record& record = RecordAt(number);
            record.extensionAndOrder = (record.extensionAndOrder & kExtensionMask) | m_NextOrder++ << kExtensionBits;
        }
    }

    NumberIndex m_Index;
    std::vector<std::unique_ptr<Record[]>> m_Blocks;
    // Records made so far, in use or free.
    uint32_t m_Made = 0;
    // The first free record below `m_Made`, linked through their stamps.
    uint32_t m_FreeRecords = NumberIndex::kNone;
    uint64_t m_NextOrder = 0;
};

} // namespace vq
