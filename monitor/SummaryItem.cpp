/*
 * Turns a requested time span into a whole number of ring intervals and tracks how many of them
 * have been completed. The list passes evaluation, capacity, index and resets on to each of its
 * items, so all periods of one element change together. Each Evaluate call on the list counts one
 * interval in every item; an item becomes ready once its count reaches its period, and Reset
 * starts that over.
 */
#include "monitor/SummaryItem.h"

#include "netmodel/Conversation.h"

#include <algorithm>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(SummaryItem, Describable)
VQ_IMPLEMENT_RUNTIME_CLASS(SummaryList, DescribableCollection)

namespace {

const SummaryItem& Item(const Object& object) {
    return static_cast<const SummaryItem&>(object);
}

std::string FormatReady(const Object& object, uint32_t, int) {
    return FormatMember(Item(object).IsReady(), nullptr);
}

std::string FormatTime(const Object& object, uint32_t, int) {
    return FormatMember(Item(object).GetTime(), SpanDumpFormat);
}

std::string FormatPeriod(const Object& object, uint32_t, int) {
    return FormatMember(Item(object).GetPeriod(), "%u");
}

std::string FormatCounter(const Object& object, uint32_t, int) {
    return FormatMember(Item(object).GetCounter(), "%u");
}

std::string FormatStatistic(const Object& object, uint32_t flags, int depth) {
    return FormatMember(&Item(object).GetStatistic(), flags, depth);
}

// Unlike the functions above, this one receives the list, not an item, so it must not go through
// Item.
std::string FormatIndex(const Object& object, uint32_t, int) {
    return FormatMember(static_cast<const SummaryList&>(object).GetIndex(), "%d");
}

// Rounds down and keeps the result between 1 and the slot count. With intervals of 300,000 ms and
// 97 slots, a span of 1,000,000 ms gives 3, one of 60,000 ms gives 1, and one of 30,000,000 ms is
// cut from 100 to 97. The maximum span is tested before the division and yields all 97.
uint32_t IntervalsOf(const TimeSpan& span, const TimeSpan& intervalLength, int32_t slotCount) {
    const int64_t slots = std::max<int32_t>(slotCount, 1);
    if (span.GetTicks() == MAX_SPAN.GetTicks()) return uint32_t(slots);
    // No interval to divide by: the period covers the one interval there is.
    const int64_t length = intervalLength.GetTicks();
    if (length <= 0) return 1;
    const int64_t n = span.GetTicks() / length;
    if (n < 1) return 1;
    return uint32_t(std::min(n, slots));
}

} // namespace

SummaryItem::SummaryItem(const TimeSpan& span, const TimeSpan& intervalLength, int32_t slotCount)
    : m_Time(span), m_Period(IntervalsOf(span, intervalLength, slotCount)) {
    // Replaces the maximum span by the length really covered, 97 times 300,000 ms for example.
    // Other spans keep the requested time even where the period was rounded: 1,000,000 ms stays,
    // with a period of 3.
    if (span.GetTicks() == MAX_SPAN.GetTicks())
        m_Time = TimeSpan(intervalLength.GetTicks() * int64_t(m_Period));
}

MemberTable SummaryItem::Members() {
    static constexpr MemberRow rows[] = {
        {"m_Ready", "Ready", 6, &FormatReady},
        {"m_Time", "Time", 10, &FormatTime},
        {"m_Period", "Period", 10, &FormatPeriod},
        {"m_Counter", "Counter", 10, &FormatCounter},
        {"m_Statistic", "Statistic", 30, &FormatStatistic},
    };
    return {Class(), rows};
}

void SummaryItem::OnConversation(const Conversation& conversation) {
    m_Statistic.CopyConversation(conversation);
}

// The period and its time survive, so the item must count its full number of intervals again
// before it is ready.
void SummaryItem::Reset() {
    m_Counter = 0;
    m_Ready = false;
    m_Statistic.TrafficData::Reset();
}

// The capacity is handed on as given; only SetCapacity multiplies it by the period.
void SummaryItem::SetEvaluation(const TimeSpan& interval, int32_t mode, int32_t evaluation, double rateBase,
                                double capacity) {
    m_Statistic.SetParameters(interval, mode, evaluation, rateBase, capacity);
}

// With a period of 3, the third call makes the item ready. Later calls return early, so the
// counter stays at 3 until Reset.
void SummaryItem::CountInterval() {
    if (m_Ready) return;
    if (++m_Counter >= m_Period) m_Ready = true;
}

void SummaryList::OnConversation(const Conversation& conversation) {
    for (SummaryItem& item : m_Items)
        item.OnConversation(conversation);
}

void SummaryList::Evaluate() {
    for (SummaryItem& item : m_Items)
        item.Evaluate();
}

void SummaryList::Reset() {
    for (SummaryItem& item : m_Items)
        item.Reset();
}

void SummaryList::SetCapacity(double capacity) {
    for (SummaryItem& item : m_Items)
        item.SetCapacity(capacity);
}

void SummaryList::SetEvaluation(const TimeSpan& interval, int32_t mode, int32_t evaluation, double rateBase,
                                double capacity) {
    for (SummaryItem& item : m_Items)
        item.SetEvaluation(interval, mode, evaluation, rateBase, capacity);
}

// The list keeps the index as well as its items, so that GetIndex answers even when there are no
// items.
void SummaryList::SetIndex(int32_t index) {
    m_Index = index;
    for (SummaryItem& item : m_Items)
        item.GetStatistic().SetIndex(index);
}

void SummaryList::CopyAll(const MonitorDataStatistic& statistic, bool withParameters) {
    for (SummaryItem& item : m_Items)
        item.GetStatistic().Copy(statistic, withParameters);
}

uint32_t SummaryList::GetLargestPeriod() const {
    uint32_t largest = 0;
    for (const SummaryItem& item : m_Items)
        largest = std::max(largest, item.GetPeriod());
    return largest;
}

MemberTable SummaryList::Members() {
    static constexpr MemberRow rows[] = {{"m_Index", "Index", 6, &FormatIndex}};
    return {Class(), rows};
}

} // namespace vq
