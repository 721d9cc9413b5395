/*
 * Files TAOs under a pair of 64-bit keys computed from their tuples: one hash map leads from the
 * pair to its list, a second from the first key to the lists sharing it. Remove computes the pair
 * again, so the fields it comes from must not change while a TAO is filed. The second map points
 * into the first, so an emptied list has to leave both, and Ordered walks the second to give a
 * repeatable order.
 */
#include "netmodel/TAOIndex.h"

#include "netmodel/FlatMap.h"
#include "netmodel/Tuple.h"

#include <algorithm>

namespace vq {

TAOIndex::TAOIndex(int32_t keyBit, const char* memberName, unsigned bucketCount)
    : m_KeyBit(keyBit), m_MemberName(memberName), m_BucketCount(bucketCount) {}

bool TAOIndex::IsHostIndex() const {
    return m_KeyBit == KEY_Source || m_KeyBit == KEY_Destination;
}

// Hosts count by address, not by content: two tuples share a list only when they point to the same
// host object.
bool TAOIndex::Keys(const Tuple& tuple, uint64_t& first, uint64_t& second) const {
    if (IsHostIndex()) {
        const HostAddress* host = tuple.GetKeyHost(m_KeyBit);
        if (host == nullptr) return false;
        first = reinterpret_cast<uintptr_t>(host);
        second = tuple.GetField(FieldSession);
    } else {
        first = tuple.GetKeyValue(m_KeyBit);
        // A null source is a key like any other here, so field indexes file such tuples too.
        second = reinterpret_cast<uintptr_t>(tuple.GetSource());
    }
    return true;
}

// Multiplying one key first makes their order matter: a plain XOR would give 3 for both (1, 2) and
// (2, 1).
size_t TAOIndex::ListKeyHash::operator()(const ListKey& key) const noexcept {
    return size_t(MixBits(key.first * 0x9E3779B97F4A7C15ULL ^ key.second));
}

bool TAOIndex::Add(TAO& tao, bool noDuplicateCheck) {
    const Tuple* tuple = tao.GetTuple();
    uint64_t first = 0, second = 0;
    if (tuple == nullptr || !Keys(*tuple, first, second)) return false;
    auto [list, newList] = m_Lists.try_emplace(ListKey{first, second});
    try {
        if (newList) {
            auto [element, newElement] = m_Elements.try_emplace(first);
            // An element keeps its number until its last list goes; filed again after that, it
            // counts as new.
            if (newElement) element->second.sequence = m_NextSequence++;
            try {
                // The pointer stays good while the map grows, since rehashing an unordered_map
                // does not move its elements.
                element->second.lists.push_back({second, &list->second});
            } catch (...) {
                if (newElement) m_Elements.erase(element);
                throw;
            }
        }
        if (noDuplicateCheck)
            list->second.Append(&tao);
        else
            list->second.FindOrAdd(&tao);
    } catch (...) {
        // A list that was there before still holds other TAOs and stays.
        if (newList) RemoveList(first, second);
        throw;
    }
    return true;
}

void TAOIndex::RemoveList(uint64_t first, uint64_t second) {
    m_Lists.erase(ListKey{first, second});
    auto element = m_Elements.find(first);
    if (element == m_Elements.end()) return;
    auto& lists = element->second.lists;
    // The entry's pointer already dangles here, so only its key is compared.
    lists.erase(
        std::remove_if(lists.begin(), lists.end(), [&](const auto& entry) { return entry.first == second; }),
        lists.end());
    if (lists.empty()) m_Elements.erase(element);
}

void TAOIndex::Remove(TAO& tao) {
    const Tuple* tuple = tao.GetTuple();
    uint64_t first = 0, second = 0;
    if (tuple == nullptr || !Keys(*tuple, first, second)) return;
    auto list = m_Lists.find(ListKey{first, second});
    if (list == m_Lists.end()) return;
    list->second.Remove(&tao);
    if (list->second.IsEmpty()) RemoveList(first, second);
}

const TAOList* TAOIndex::FindList(const Tuple& tuple) const {
    uint64_t first = 0, second = 0;
    if (!Keys(tuple, first, second)) return nullptr;
    auto list = m_Lists.find(ListKey{first, second});
    return list == m_Lists.end() ? nullptr : &list->second;
}

TAOList* TAOIndex::MutableList(const Tuple& tuple) {
    return const_cast<TAOList*>(FindList(tuple));
}

std::vector<TAOIndex::ElementView> TAOIndex::Ordered() const {
    struct Row {
        uint64_t bucket;
        uint64_t sequence;
        uint64_t key;
        const Element* element;
    };
    std::vector<Row> rows;
    rows.reserve(m_Elements.size());
    for (const auto& [key, element] : m_Elements) {
        // Host keys are addresses: the design hashed them divided by 16.
        const uint64_t hashed = IsHostIndex() ? key / 16 : key;
        rows.push_back({hashed % m_BucketCount, element.sequence, key, &element});
    }
    // With 17 buckets, keys 3 and 20 both fall in bucket 3, and the one filed later comes first.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.bucket != b.bucket ? a.bucket < b.bucket : a.sequence > b.sequence;
    });
    std::vector<ElementView> result;
    result.reserve(rows.size());
    for (const Row& row : rows) {
        std::vector<std::pair<uint64_t, const TAOList*>> lists(row.element->lists.begin(),
                                                               row.element->lists.end());
        std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        ElementView view{row.key, {}};
        for (const auto& entry : lists)
            view.lists.push_back(entry.second);
        result.push_back(std::move(view));
    }
    return result;
}

} // namespace vq
