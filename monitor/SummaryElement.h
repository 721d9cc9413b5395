#pragma once

#include "monitor/MonitorActionArray.h"
#include "monitor/MonitorActionElement.h"
#include "monitor/SummaryItem.h"

#include <cstddef>
#include <cstdint>

namespace vq {

// The result of a summary for one selection: one item per period. A frame is counted once, into
// a sum the periods take when their list is next read or changed (normally on the tick), rather
// than once per period: every item of the list shares the element's index, so each would decide
// alike whether the frame belongs.
class SummaryElement : public MonitorActionElement {
    VQ_DECLARE_RUNTIME_CLASS(SummaryElement)

public:
    // The shared invalid tuple selects until the element is placed in an array.
    explicit SummaryElement(const SummaryList& list);
    SummaryElement(const SummaryElement& other, int copyMode);

    void SetIndex(int32_t index) override { Settled().SetIndex(index); }
    void OnConversation(const Conversation& conversation) override { Settled().OnConversation(conversation); }
    // Every item not ready yet counts one more complete interval.
    void Evaluate() override { Settled().Evaluate(); }
    void Reset() override { Settled().Reset(); }
    void SetCapacity(double capacity) override { Settled().SetCapacity(capacity); }
    void SetEvaluation(const ActionEvaluation& evaluation) override;
    void OnData(const FrameView& frame, const Conversation& conversation) override;
    int32_t GetItemCount() const override { return int32_t(m_List.GetCount()); }

    // The key part of the action that tells the elements of a dynamic action apart; 0 counts every
    // frame routed to the element.
    void SetKey(int32_t key) { m_Key = key; }
    SummaryList& GetList() { return Settled(); }
    const SummaryList& GetList() const { return Settled(); }
    // Adds the other's items into the items at the same positions, as far as both lists go.
    void AddItems(const SummaryElement& other);

    static MemberTable Members();

protected:
    MemberTable DescribedMembers() const override { return Members(); }

private:
    // The list with every frame counted so far added to each period. Const, since a reader of the
    // counts must see them all; only the monitor thread counts, and copies start settled.
    SummaryList& Settled() const;

    mutable SummaryList m_List;
    // The frames counted since the list was last settled, and whether there are any: an empty sum
    // must not touch the periods' last time or error counter.
    mutable TrafficData m_Unsettled;
    mutable bool m_HasUnsettled = false;
    int32_t m_Key = 0;
};

// The elements of a summary reply.
class SummaryArray : public MonitorActionArray {
    VQ_DECLARE_RUNTIME_CLASS(SummaryArray)

public:
    SummaryArray() = default;
    // Every element copied with the copy mode; all of them must be summary elements.
    SummaryArray(const MonitorActionArray& array, int copyMode);

    // Appends a copy of the element with the copy mode.
    SummaryElement& AddCopy(const SummaryElement& element, int copyMode);
    SummaryElement& GetAt(std::size_t index) const { return static_cast<SummaryElement&>(Get(index)); }
};

} // namespace vq
