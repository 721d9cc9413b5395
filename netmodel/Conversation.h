#pragma once

#include "netmodel/TAO.h"
#include "netmodel/TrafficCounters.h"
#include "platform/core/Prefetch.h"

#include <cstdint>

namespace vq {

class FrameView;
class Tuple;

// The counters of one traffic key. Owns its tuple only when the tuple's owner is this conversation.
class Conversation final : public TAO {
public:
    explicit Conversation(uint8_t kind = 0);
    // Shares the tuple; the kinds follow its live flag.
    explicit Conversation(Tuple* tuple);
    // As read back from the history: shared tuple, stored counters, and the TAO times set.
    Conversation(Tuple* tuple, const uint32_t* halves, const Timestamp& first, const Timestamp& last);
    Conversation(const Conversation& other, int copyMode);
    ~Conversation() override;
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;
    // From a pool of their size: a model holds millions.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    Tuple* GetTuple() const override { return m_Tuple; }
    // Whether the tuple is this conversation's own copy, which it deletes when it goes.
    bool OwnsTuple() const;
    // Whether the tuple was copied: only then can the conversation own it.
    bool CopiedTuple() const { return m_CopiedTuple; }
    // Starts loading the line CopiedTuple reads, for a pool about to take many conversations back.
    void PrefetchCopiedTuple() const { PrefetchLine(&m_CopiedTuple); }
    void ReleaseTuple();
    // Becomes, in place, what the constructor of the same arguments makes, for a conversation that
    // owns no tuple (its tuple may be gone): a pool that empties and fills again on every tick
    // renews the conversations it kept instead of destroying and constructing them.
    void Renew(Tuple* tuple);
    void Renew(const Conversation& other, int copyMode);

    void ResetTraffic() { m_Traffic.Reset(); }
    void ClearTraffic() { m_Traffic.Clear(); }
    void SetTraffic(const TrafficCounters& traffic);
    // Copy mode 4 shares the other's tuple; any other mode makes an owned copy in that mode.
    void SetFrom(const Conversation& other, int copyMode);
    // Inline: the tick's merges add every conversation of the step.
    void AddTraffic(const TrafficCounters& traffic) {
        m_Traffic.AddCounters(traffic);
        TakeTimes();
    }
    void AddConversation(const Conversation& other) { AddTraffic(other.m_Traffic); }
    void SubtractTraffic(const TrafficCounters& traffic) { m_Traffic.Subtract(traffic); }
    void SubtractConversation(const Conversation& other) { m_Traffic.Subtract(other.m_Traffic); }
    void AddPacket(const FrameView& frame);
    // What a copy of this conversation (any copy mode) would hold: kinds 0, times of the counters.
    // Inline: the tick's merge settles every conversation of the step.
    void SettleAsCopy() {
        m_Kind = 0;
        m_Traffic.m_Kind = 0;
        TakeTimes();
    }

    const TrafficCounters& GetTraffic() const { return m_Traffic; }
    // A conversation's own times are its traffic's, kept once: the last always, the first once
    // the conversation took its traffic's times (a copy, a merge, a settle, stored counters);
    // before that, no time.
    Timestamp GetFirstTime() const { return m_TimesTaken ? m_Traffic.m_FirstTime : NULL_TIME; }
    Timestamp GetLastTime() const { return m_Traffic.m_LastTime; }

private:
    // Packs and unpacks every field as it is.
    friend class PackedConversations;

    void TakeTimes() { m_TimesTaken = true; }

    Tuple* m_Tuple = nullptr;
    // The one-byte members that follow sit in the counters' last word, beside their kind: every
    // interval and the total hold a conversation per tuple.
    [[no_unique_address]] TrafficCounters m_Traffic;

public:
    uint8_t m_Kind = 0;

private:
    // Set when SetFrom made the tuple, the only way a conversation comes to own one: a conversation
    // sharing its tuple goes without reading the tuple, which has mostly left the cache by then.
    bool m_CopiedTuple = false;
    // Whether the first time is the traffic's yet; see GetFirstTime.
    bool m_TimesTaken = false;
};

} // namespace vq
