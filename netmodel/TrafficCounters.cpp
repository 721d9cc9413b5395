/*
 * Does the bulk work on a block of counters: loading stored halves, copying, zeroing and
 * subtracting. The kind is left alone throughout, and Subtract changes the counters but not the
 * times.
 */
#include "netmodel/TrafficCounters.h"

namespace vq {
namespace {

// Counters wrap in 64 bits as the stored history expects; done unsigned to stay defined.
int64_t WrappedDifference(int64_t a, int64_t b) {
    return int64_t(uint64_t(a) - uint64_t(b));
}

} // namespace

void TrafficCounters::Set(const uint32_t* halves, const Timestamp& first, const Timestamp& last) {
    // Halves 5 and 1 give 1 * 2^32 + 5 = 4294967301.
    for (int i = 0; i < CounterCount; ++i)
        m_Counters[size_t(i)] = int64_t(uint64_t(halves[2 * i + 1]) << 32 | halves[2 * i]);
    m_FirstTime = first;
    m_LastTime = last;
}

void TrafficCounters::Copy(const TrafficCounters& other) {
    m_Counters = other.m_Counters;
    m_FirstTime = other.m_FirstTime;
    m_LastTime = other.m_LastTime;
}

void TrafficCounters::Reset() {
    m_Counters.fill(0);
}

void TrafficCounters::Subtract(const TrafficCounters& other) {
    for (size_t i = 0; i < m_Counters.size(); ++i)
        m_Counters[i] = WrappedDifference(m_Counters[i], other.m_Counters[i]);
}

// Shows that a subtraction took away more than was there: 3 less 5 leaves -2.
bool TrafficCounters::HasNegativeCounter() const {
    for (int i = 0; i < CounterCount; ++i)
        if (i != Errors && m_Counters[size_t(i)] < 0) return true;
    return false;
}

} // namespace vq
