#pragma once

#include "netmodel/FrameView.h"
#include "runtime/Timestamp.h"

#include <array>
#include <cstdint>
#include <utility>

namespace vq {

class Conversation;

// Eleven 64-bit counters (octets, packets, errors, frame-size buckets) and the first and last time
// of the traffic they cover, as a plain value: a conversation holds one in every interval and the
// totals, where a table of a type's functions would cost a word each.
class TrafficCounters {
public:
    // The counter numbering 1-11 less one.
    enum Counter : int {
        Octets = 0,
        Packets,
        Errors,
        Under64,
        Size64,
        Size65To127,
        Size128To255,
        Size256To511,
        Size512To1023,
        Size1024To1518,
        SizeOver1518,
        CounterCount
    };
    static constexpr int HalfCount = 2 * CounterCount;
    static_assert(SizeOver1518 - Under64 == 7, "the frame-size counters follow the frame's size classes");

    explicit TrafficCounters(uint8_t kind = 0) : m_Kind(kind) {}
    // Becomes what TrafficCounters(kind) makes, in place.
    void Renew(uint8_t kind) {
        m_Kind = kind;
        ZeroEach(std::make_index_sequence<CounterCount>{});
        m_FirstTime = MAX_TIME;
        m_LastTime = NULL_TIME;
    }
    // Everything but the kind, which is 0.
    TrafficCounters(const TrafficCounters& other)
        : m_Counters(other.m_Counters), m_FirstTime(other.m_FirstTime), m_LastTime(other.m_LastTime) {}
    TrafficCounters& operator=(const TrafficCounters& other) = delete;
    // 22 stored halves, low half first, counters 1 to 11 in order.
    TrafficCounters(const uint32_t* halves, const Timestamp& first, const Timestamp& last) {
        Set(halves, first, last);
    }

    void Set(const uint32_t* halves, const Timestamp& first, const Timestamp& last);
    void Copy(const TrafficCounters& other);
    // All counters to 0; the times stay.
    void Reset();
    void Clear() { Reset(); }
    void Add(const TrafficCounters& other) { AddCounters(other); }
    // What Add does, inline: every tick adds each conversation of the step twice.
    void AddCounters(const TrafficCounters& other) {
        AddEach(other.m_Counters, std::make_index_sequence<CounterCount>{});
        // A time that is not earlier (not later) never compares as earlier (later), whatever the
        // clock's resolution: most additions bring later traffic, and skip asking the clock for its
        // first time.
        if (other.m_FirstTime.GetTicks() < m_FirstTime.GetTicks() && other.m_FirstTime.Compare(m_FirstTime) == 1)
            m_FirstTime = other.m_FirstTime;
        if (other.m_LastTime.GetTicks() > m_LastTime.GetTicks() && other.m_LastTime.Compare(m_LastTime) == -1)
            m_LastTime = other.m_LastTime;
    }
    void Subtract(const TrafficCounters& other);
    // Inline: each counted frame reaches several counters.
    void AddPacket(const FrameView& frame, const Conversation*) {
        m_LastTime = frame.GetTimeStamp();
        const uint32_t length = frame.GetFrameLength();
        Bump(Octets, length);
        Bump(Packets, 1);
        m_Counters[Errors] = 0;
        Bump(Counter(Under64 + frame.GetSizeClass()), 1);
    }

    // Any of counters 1, 2 and 4-11 below zero; the error counter is not looked at.
    bool HasNegativeCounter() const;

    int64_t Get(Counter counter) const { return m_Counters[size_t(counter)]; }
    uint8_t GetKind() const { return m_Kind; }

    std::array<int64_t, CounterCount> m_Counters{};
    Timestamp m_FirstTime = MAX_TIME;
    Timestamp m_LastTime = NULL_TIME;
    // Last: a class that holds the counters may fill the rest of its word (see Conversation).
    uint8_t m_Kind = 0;

private:
    // Counters wrap in 64 bits as the stored history expects; done unsigned to stay defined.
    void Bump(Counter counter, uint64_t amount) {
        int64_t& value = m_Counters[size_t(counter)];
        value = int64_t(uint64_t(value) + amount);
    }
    // Written out, so that the stores merge into a few wide ones: a running step renews a
    // conversation for nearly every frame, and a filled loop becomes a string instruction.
    template <size_t... I> void ZeroEach(std::index_sequence<I...>) { ((m_Counters[I] = 0), ...); }
    // Written out, without a loop's own instructions.
    template <size_t... I> void AddEach(const std::array<int64_t, CounterCount>& more, std::index_sequence<I...>) {
        (Bump(Counter(I), uint64_t(more[I])), ...);
    }
};

} // namespace vq
