/*
 * Collects conversations for one action, in one direction or both, and posts them as initialize
 * and update replies. Matches decides which tuples belong, using the criteria and, for a
 * bidirectional action, a reversed copy of them. Elements are pointed at this action before they
 * are bound, since they count by its settings. An action with sub-actions replies from those,
 * otherwise from its own ConversationArray.
 */
#include "monitor/MonitorConversation.h"

#include "monitor/ConversationElement.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorConversationReply.h"
#include "netmodel/SafeObject.h"
#include "netmodel/Tuple.h"

#include <new>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorConversation, MonitorAction)

namespace {

// The cast is unchecked: the formatters below are reached through the rows in Members(), which
// describe a MonitorConversation.
const MonitorConversation& Action(const Object& object) {
    return static_cast<const MonitorConversation&>(object);
}

std::string FormatBidirectional(const Object& object, uint32_t, int) {
    return FormatMember(Action(object).IsBidirectional(), nullptr);
}

std::string FormatReverseCriteria(const Object& object, uint32_t flags, int depth) {
    return FormatMember(Action(object).GetReverseCriteria(), flags, depth);
}

std::string FormatElements(const Object& object, uint32_t flags, int depth) {
    return FormatMember(Action(object).GetData(), flags, depth);
}

} // namespace

// Only the OPTION_BIDIRECTIONAL bit of the options is read here.
MonitorConversation::MonitorConversation(const void* identifier, int32_t source, int32_t scope,
                                         int32_t target, int32_t dataType, uint32_t options,
                                         const TimeSpan& period, uint32_t repetitions)
    : MonitorAction(identifier, source, scope, target, dataType, period, repetitions),
      m_Bidirectional((options & OPTION_BIDIRECTIONAL) != 0) {
    m_Data = std::make_unique<ConversationArray>();
    m_CountsByBase = true;
}

MonitorConversation::MonitorConversation(const MonitorConversation& parent, std::size_t selection)
    : MonitorAction(parent, selection), m_Bidirectional(parent.m_Bidirectional) {
    m_Data = std::make_unique<ConversationArray>();
    m_CountsByBase = true;
    // Built at once for a sub-action, so running out of memory shows while cloning and not at the
    // first Matches.
    if (m_Bidirectional) ReverseCriteria();
}

MonitorConversation::~MonitorConversation() = default;

MemberTable MonitorConversation::Members() {
    static constexpr MemberRow rows[] = {
        {"m_Bidirectional", "2way?", 6, &FormatBidirectional},
        {"m_ReverseCriteria", "RevCrit", 10, &FormatReverseCriteria},
        {"ConversationArray*", "Array", 50, &FormatElements},
    };
    return {Class(), rows, &MonitorAction::Members};
}

void MonitorConversation::AttachTraffic(DataSet& dataSet, const Traffic& traffic) {
    MonitorAction::AttachTraffic(dataSet, traffic);
    // Evaluates after the base class has attached the traffic, so the new traffic is in place by
    // then.
    Evaluate();
}

// Made on first use and kept. Nothing here rebuilds it, so m_Criteria must be final before the
// first call; a later change would leave the two directions out of step.
const MonitorDataCriteria& MonitorConversation::ReverseCriteria() const {
    if (!m_ReverseCriteria) m_ReverseCriteria = std::make_unique<MonitorDataCriteria>(m_Criteria, true);
    return *m_ReverseCriteria;
}

bool MonitorConversation::Matches(const Tuple& tuple) const {
    if (m_Criteria.Matches(tuple)) return true;
    // A tuple the forward criteria refuse gets a second test only in a bidirectional action; a
    // one-way action returns false without building the reverse criteria.
    return m_Bidirectional && ReverseCriteria().Matches(tuple);
}

void MonitorConversation::AddSelection(std::unique_ptr<Tuple> tuple) {
    // The first nonzero key wins: selections with keys 0, 6 and 17 leave m_Key at 6. It has to be
    // read before the move below, which empties the pointer.
    if (m_Key == 0) m_Key = tuple->GetKey();
    MonitorAction::AddSelection(std::move(tuple));
}

// Every element of the action counts by the action's key kind and direction option.
bool MonitorConversation::BindElement(std::unique_ptr<MonitorActionElement> element) {
    // Done before the base class takes ownership. The element keeps a plain pointer to this
    // action, so it must not be used after the action is gone. Elements of another type pass
    // through unchanged.
    if (auto* conversation = dynamic_cast<ConversationElement*>(element.get())) conversation->SetAction(this);
    return MonitorAction::BindElement(std::move(element));
}

std::unique_ptr<MonitorAction> MonitorConversation::Clone(std::size_t selection) const {
    return std::make_unique<MonitorConversation>(*this, selection);
}

// The template must be a ConversationElement, as the cast does not check. The copy is pointed at
// this action because the template may belong to another one or to none.
std::unique_ptr<MonitorActionElement>
MonitorConversation::CreateElement(const MonitorActionElement& templateElement) const {
    auto element = std::make_unique<ConversationElement>(
        static_cast<const ConversationElement&>(templateElement), ShallowCopy);
    element->SetAction(this);
    return element;
}

bool MonitorConversation::AddDefaultElement() {
    return BindElement(std::make_unique<ConversationElement>());
}

bool MonitorConversation::AddDiscreteElements() {
    // The template's type matters: CreateElement casts its template to ConversationElement.
    return BuildElements(std::make_unique<ConversationElement>());
}

bool MonitorConversation::Reset(bool force) {
    // A cumulative action keeps its items and counts unless forced, and answers false before
    // anything is dropped.
    if (m_DataType == DATA_CUMULATIVE && !force) return false;
    // Runs before the base reset, so silence is judged on data that the reset has not touched yet.
    DropSilentItems();
    return MonitorAction::Reset(force);
}

void MonitorConversation::DropSilentItems() {
    const MonitorDataItemDisplay silent(TimeSpan(1), 0, -1);
    // Taken once, so all sub-actions are measured against the same moment.
    const Timestamp now = Timestamp::Now();
    auto drop = [&](const MonitorAction& action) {
        // Actions without data and dynamic ones are left alone.
        if (action.GetData() && !action.IsDynamic()) action.GetData()->ApplyDisplay(silent, false, now);
    };
    if (m_SubAction)
        for (const auto& sub : *m_SubAction)
            drop(*sub);
    else
        drop(*this);
}

// Chooses the reply's source: the sub-actions when there are any, else this action's own array. It
// lets bad_alloc through, which SendInitialize passes on to its caller and SendUpdate turns into
// false.
template <typename Message> bool MonitorConversation::SendReply(int32_t mode, const TimeRange& range) {
    auto reply = m_SubAction
                     ? std::make_unique<MonitorConversationReply>(m_Identifier, *m_SubAction, mode, range)
                     : std::make_unique<MonitorConversationReply>(m_Identifier, m_Data.get(), mode, range);
    return PostReply<Message>(std::move(reply));
}

bool MonitorConversation::SendInitialize() {
    return SendReply<MonitorConversationInitializeMessage>(MODE_INITIALIZE, m_ReplyRange);
}

// Out of memory loses this period's update, nothing more.
bool MonitorConversation::SendUpdate() {
    try {
        return SendReply<MonitorConversationUpdateMessage>(MODE_UPDATE, TimeRange());
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace vq
