#pragma once

#include "netmodel/TrafficCounters.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vq {

// The samples of one trend series, one per chart point, in a ring: age 0 is the newest sample, age
// Size() - 1 the oldest. Most hosts of a busy network send in a few of a window's points only (each
// host of a scan in one), so the ring holds the samples that are not zero, by their place, and
// becomes a plain ring only once so many are held that a search among them would cost more.
class TrendSampleRing {
public:
    int Size() const { return m_Points; }

    // `points` samples, all zero.
    void Reset(int points) {
        m_Points = points;
        m_Newest = 0;
        m_Dense.clear();
        m_Dense.shrink_to_fit();
        m_Held.clear();
        m_Held.shrink_to_fit();
    }

    // A sample not held reads as zero.
    const TrafficCounters& At(int age) const {
        const int slot = SlotOf(age);
        if (!m_Dense.empty()) return m_Dense[std::size_t(slot)];
        for (const Held& held : m_Held)
            if (held.slot == slot) return held.counters;
        return Zero();
    }

    // The sample for changing it; a sample not held joins the held ones, zero.
    TrafficCounters& Edit(int age) {
        const int slot = SlotOf(age);
        if (!m_Dense.empty()) return m_Dense[std::size_t(slot)];
        for (Held& held : m_Held)
            if (held.slot == slot) return held.counters;
        if (int(m_Held.size()) >= HeldLimit()) {
            MakeDense();
            return m_Dense[std::size_t(slot)];
        }
        return m_Held.emplace_back(Held{slot, TrafficCounters()}).counters;
    }

    // The oldest sample goes; a new newest one, zero, takes its place.
    void Advance() {
        m_Newest = SlotOf(m_Points - 1);
        if (!m_Dense.empty()) {
            m_Dense[std::size_t(m_Newest)].Reset();
            return;
        }
        const auto gone = std::find_if(m_Held.begin(), m_Held.end(),
                                       [&](const Held& held) { return held.slot == m_Newest; });
        if (gone == m_Held.end()) return;
        // Counters are not assigned, only copied into: the last held sample fills the gap.
        gone->slot = m_Held.back().slot;
        gone->counters.Copy(m_Held.back().counters);
        m_Held.pop_back();
    }

    // Calls `visit(sample)` for every sample that may not be zero, in no particular order.
    template <typename Visit> void ForEachHeld(Visit&& visit) const {
        for (const TrafficCounters& sample : m_Dense)
            visit(sample);
        for (const Held& held : m_Held)
            visit(held.counters);
    }

    static bool IsZero(const TrafficCounters& sample) {
        return std::all_of(sample.m_Counters.begin(), sample.m_Counters.end(),
                           [](int64_t value) { return value == 0; });
    }

private:
    struct Held {
        int slot;
        TrafficCounters counters;
    };

    int SlotOf(int age) const { return (m_Newest + age) % m_Points; }
    // Past this many held samples a plain ring is smaller, or a search among them too long.
    int HeldLimit() const { return std::min(16, m_Points / 2); }
    void MakeDense() {
        m_Dense.resize(std::size_t(m_Points));
        for (const Held& held : m_Held)
            m_Dense[std::size_t(held.slot)].Copy(held.counters);
        m_Held.clear();
        m_Held.shrink_to_fit();
    }
    static const TrafficCounters& Zero() {
        static const TrafficCounters zero;
        return zero;
    }

    int m_Points = 0;
    // The place of the newest sample; the oldest is just after it.
    int m_Newest = 0;
    // The plain ring, or empty while the held samples are few.
    std::vector<TrafficCounters> m_Dense;
    std::vector<Held> m_Held;
};

} // namespace vq
