#pragma once

#include "netmodel/HostEqualityIndex.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vq {

class MonitorActionElement;
class Tuple;

// The elements of a dynamic action by their selectors' one key part, so that the frame of a watched
// tuple finds its element with a look-up instead of comparing it with every element. It answers what
// a scan in element order would: the first element (the smallest order) whose selector matches. A
// host part matches by host equality, and a selector without a host on that side matches every
// host; a field matches by value. Elements whose selectors it cannot file (a key of several parts,
// two selectors that need the same slot, a shared host) make it give up: Find then answers nothing
// and the owner scans.
class SelectorIndex {
public:
    SelectorIndex();
    ~SelectorIndex();
    SelectorIndex(const SelectorIndex&) = delete;
    SelectorIndex& operator=(const SelectorIndex&) = delete;

    // Files the element under its selector, or gives up on one it cannot file; orders are given in
    // element order.
    void Add(MonitorActionElement& element, uint64_t order);
    void Remove(MonitorActionElement& element);
    void Clear();
    bool IsUsable() const { return !m_GivenUp; }
    // Whether the tuple leaves the filed part open: every element then matches, the first one wins.
    bool MatchesEvery(const Tuple& tuple) const;
    // The first filed element whose selector matches a tuple that MatchesEvery does not cover, or
    // null.
    MonitorActionElement* Find(const Tuple& tuple) const;

private:
    struct Filed {
        MonitorActionElement* element = nullptr;
        uint64_t order = 0;
    };
    void GiveUp();

    int32_t m_Key = 0;
    int m_Field = -1;
    bool m_GivenUp = false;
    HostEqualityIndex m_Hosts;
    std::unordered_map<const HostAddress*, Filed> m_ByHost;
    // Selectors without a host on the filed side, in order.
    std::vector<Filed> m_Open;
    std::unordered_map<uint16_t, Filed> m_ByValue;
};

} // namespace vq
