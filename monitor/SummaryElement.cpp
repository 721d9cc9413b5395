/*
 * Collects frames in one pending sum and folds that sum into the items of the list when the list
 * is next needed. OnData fills the sum and sets a flag; Settled adds the sum to each item, empties
 * it and returns the list. Code that reads or changes item counts must therefore go through
 * Settled, while the item count and the shared index can be read from the list directly.
 */
#include "monitor/SummaryElement.h"

#include "netmodel/Conversation.h"
#include "netmodel/SafeObject.h"
#include "netmodel/Tuple.h"

#include <memory>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(SummaryElement, MonitorActionElement)
VQ_IMPLEMENT_RUNTIME_CLASS(SummaryArray, MonitorActionArray)

namespace {

std::string FormatList(const Object& object, uint32_t flags, int depth) {
    return FormatMember(&static_cast<const SummaryElement&>(object).GetList(), flags, depth);
}

} // namespace

SummaryElement::SummaryElement(const SummaryList& list)
    : MonitorActionElement(&Tuple::InvalidConstant(), PointerAssignment), m_List(list) {}

// Reading the other's list through GetList settles it first, so the copy has all its counts and
// needs no pending sum. This writes to the source although it is const, so no other thread may be
// counting into it meanwhile.
SummaryElement::SummaryElement(const SummaryElement& other, int copyMode)
    : MonitorActionElement(other, copyMode), m_List(other.GetList()), m_Key(other.m_Key) {}

MemberTable SummaryElement::Members() {
    static constexpr MemberRow rows[] = {{"SummaryList*", "List", 40, &FormatList}};
    return {Class(), rows, &MonitorActionElement::Members};
}

// Settling comes first, so that frames already counted enter the items before the parameters
// change.
void SummaryElement::SetEvaluation(const ActionEvaluation& evaluation) {
    Settled().SetEvaluation(evaluation.period, evaluation.mode, evaluation.evaluation, evaluation.rateBase, 0.0);
}

void SummaryElement::OnData(const FrameView& frame, const Conversation& conversation) {
    // Without a key or a selector every frame belongs, whatever the index: the common case skips
    // the call that would say so.
    const Tuple* selector = GetSelector();
    // The count check also protects GetAt(0): an element without periods collects nothing.
    if (m_List.GetCount() > 0 &&
        (m_Key == 0 || !selector || m_List.GetAt(0).GetStatistic().Belongs(conversation, m_Key, selector))) {
        m_Unsettled.AddPacket(frame, &conversation);
        m_HasUnsettled = true;
    }
    if (GetTime().Compare(conversation.GetLastTime()) == 1) SetTime(conversation.GetLastTime());
}

// Both sides are settled before adding. With three items here and two in the other, the first two
// are added to and the third stays as it is.
void SummaryElement::AddItems(const SummaryElement& other) {
    SummaryList& list = Settled();
    const SummaryList& more = other.GetList();
    const std::size_t common = std::min(list.GetCount(), more.GetCount());
    for (std::size_t i = 0; i < common; ++i)
        list.GetAt(i).GetStatistic().Add(more.GetAt(i).GetStatistic());
}

SummaryList& SummaryElement::Settled() const {
    if (!m_HasUnsettled) return m_List;
    m_HasUnsettled = false;
    for (SummaryItem& item : m_List) {
        SummaryStatistic& statistic = item.GetStatistic();
        statistic.AddCounters(m_Unsettled);
        // As if each frame had been counted here: the last frame's stamp, even an earlier one, and
        // the error counter cleared.
        statistic.m_LastTime = m_Unsettled.m_LastTime;
        statistic.m_Counters[TrafficData::Errors] = 0;
    }
    // Without emptying the sum, the next settling would add the same frames again.
    m_Unsettled.TrafficData::Reset();
    return m_List;
}

SummaryArray::SummaryArray(const MonitorActionArray& array, int copyMode) {
    for (std::size_t i = 0; i < array.GetSize(); ++i)
        AddCopy(static_cast<const SummaryElement&>(array.Get(i)), copyMode);
}

SummaryElement& SummaryArray::AddCopy(const SummaryElement& element, int copyMode) {
    auto copy = std::make_unique<SummaryElement>(element, copyMode);
    return static_cast<SummaryElement&>(Add(std::move(copy), element.GetSelector(), copyMode));
}

} // namespace vq
