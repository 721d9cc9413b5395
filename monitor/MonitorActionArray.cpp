/*
 * Keeps an action's elements in the order they were added, passes calls on to them, trims them by
 * the display settings and finds the one whose selector covers a tuple. Searches go through an
 * index made at the first look-up; from then on adding, trimming and clearing have to update the
 * list and the index together. An element's index number is its position in the list, so trimming
 * whole elements ends with a renumbering.
 */
#include "monitor/MonitorActionArray.h"

#include "monitor/SelectorIndex.h"
#include "netmodel/Tuple.h"
#include "platform/core/Format.h"

#include <algorithm>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorActionArray, Describable)

MonitorActionArray::MonitorActionArray() = default;

// Defined here because the header only forward declares SelectorIndex, and destroying m_Index
// needs the complete type.
MonitorActionArray::~MonitorActionArray() = default;

int32_t MonitorActionArray::ApplyDisplay(const MonitorDataItemDisplay& display, bool dynamic,
                                         const Timestamp& now) {
    const bool ageLimit = display.GetMaxAge().GetTicks() > 0;
    // A maximum count of -1 sets no maximum; without an age limit either, nothing is trimmed, not
    // even elements without a time.
    if (!ageLimit && display.GetMaxCount() == -1) return 0;
    const int32_t minCount = display.GetMinCount();
    int32_t removed = 0;
    if (!dynamic) {
        // The items that may go, shared by all elements: with 12 items and a minimum of 10 the
        // limit is 2, and once one element has trimmed 1, the next may trim only 1. At or below
        // the minimum the loop ends at once.
        const int32_t limit = CountItems() - minCount;
        for (auto& element : m_Elements) {
            if (removed >= limit) break;
            removed += element->Trim(display, now, limit - removed);
        }
        return removed;
    }

    const int32_t limit = int32_t(m_Elements.size()) - minCount;
    // Elements without a time go first, so that the age test below only subtracts real times.
    // Forget runs inside the condition, while the element still exists for the index to remove.
    std::erase_if(m_Elements,
                  [&](const auto& element) { return element->GetTime() == NULL_TIME && Forget(element); });
    if (ageLimit) {
        std::erase_if(m_Elements, [&](const auto& element) {
            if (removed >= limit) return false;
            const bool old = (now - element->GetTime()).GetTicks() >= display.GetMaxAge().GetTicks();
            removed += old ? 1 : 0;
            return old && Forget(element);
        });
    }
    if (display.GetMaxCount() != -1) {
        // The earliest added stand at the front and go first. With 10 timed elements, a maximum of
        // 6, a minimum of 2 and 2 already aged out, the excess is min(8 - 6, 8 - 2) = 2.
        const int32_t excess =
            std::min<int32_t>(int32_t(m_Elements.size()) - display.GetMaxCount(), limit - removed);
        if (excess > 0) {
            std::for_each(m_Elements.begin(), m_Elements.begin() + excess,
                          [this](const auto& element) { Forget(element); });
            m_Elements.erase(m_Elements.begin(), m_Elements.begin() + excess);
            removed += excess;
        }
    }
    Reindex();
    return removed;
}

int32_t MonitorActionArray::CountItems() const {
    int32_t count = 0;
    for (const auto& element : m_Elements)
        count += element->GetItemCount();
    return count;
}

void MonitorActionArray::OnConversation(const Conversation& conversation) {
    for (auto& element : m_Elements)
        element->OnConversation(conversation);
}

void MonitorActionArray::Evaluate() {
    for (auto& element : m_Elements)
        element->Evaluate();
}

void MonitorActionArray::Reset() {
    for (auto& element : m_Elements)
        element->Reset();
}

void MonitorActionArray::SetCapacity(double capacity) {
    for (auto& element : m_Elements)
        element->SetCapacity(capacity);
}

void MonitorActionArray::SetEvaluation(const ActionEvaluation& evaluation) {
    for (auto& element : m_Elements)
        element->SetEvaluation(evaluation);
}

MonitorActionElement& MonitorActionArray::Add(std::unique_ptr<MonitorActionElement> element, Tuple* tuple,
                                              int copyMode) {
    element->SetIndex(int32_t(m_Elements.size()));
    element->SetSelector(tuple, copyMode);
    m_Elements.push_back(std::move(element));
    MonitorActionElement& added = *m_Elements.back();
    if (m_Index) m_Index->Add(added, m_NextOrder++);
    return added;
}

void MonitorActionArray::DeleteAll() {
    m_Elements.clear();
    if (m_Index) m_Index->Clear();
}

MonitorActionElement* MonitorActionArray::FindBySelector(const Tuple& tuple) const {
    if (!m_Index) BuildIndex();
    // The scan takes over when the index reports itself unusable or answers MatchesEvery for this
    // tuple.
    if (m_Index->IsUsable() && !m_Index->MatchesEvery(tuple)) return m_Index->Find(tuple);
    return ScanBySelector(tuple);
}

// A copy that is only read through (a reply) is never looked up, and so never pays for an index.
void MonitorActionArray::BuildIndex() const {
    m_Index = std::make_unique<SelectorIndex>();
    // Numbered in list order from the counter Add also uses, so elements added later get higher
    // numbers.
    for (const auto& element : m_Elements)
        m_Index->Add(*element, m_NextOrder++);
}

bool MonitorActionArray::Forget(const std::unique_ptr<MonitorActionElement>& element) {
    if (m_Index) m_Index->Remove(*element);
    // The constant result lets the call end an erase_if condition without changing its outcome.
    return true;
}

MonitorActionElement* MonitorActionArray::ScanBySelector(const Tuple& tuple) const {
    for (const auto& element : m_Elements) {
        const Tuple* selector = element->GetSelector();
        // Compared on the selector's key, not the tuple's; an element without a selector is passed
        // over.
        if (selector && selector->Matches(tuple, selector->GetKey())) return element.get();
    }
    return nullptr;
}

void MonitorActionArray::Reindex() {
    for (std::size_t i = 0; i < m_Elements.size(); ++i)
        m_Elements[i]->SetIndex(int32_t(i));
}

const char* MonitorActionArray::ModeName(int32_t mode) {
    switch (mode) {
    case MODE_UNSET:
        return "MODE_UNSET";
    case MODE_FIXED:
        return "MODE_FIXED";
    case MODE_VARIABLE:
        return "MODE_VARIABLE";
    default:
        return "mode?";
    }
}

std::string MonitorActionArray::DescribeMembers(uint32_t flags, int depth, bool) const {
    std::string text = Describable::DescribeMembers(flags, depth, false);
    text += DescribeCount(m_Elements.size());
    const uint32_t naming = flags & DescribeNamingMask;
    const bool named = naming == 0 || naming == 3;
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        text += named ? Format("\nIndex=<%d>\n", int(i)) : Format("\n%d\n", int(i));
        text += m_Elements[i]->DescribeObject(flags, depth + 1);
    }
    return text;
}

MemberTable MonitorActionArray::Members() {
    static constexpr MemberRow rows[] = {
        {"m_Mode", "Mode", 14,
         [](const Object& object, uint32_t, int) -> std::string {
             return ModeName(static_cast<const MonitorActionArray&>(object).m_Mode);
         }},
    };
    return {Class(), rows};
}

} // namespace vq
