/*
 * Sorts conversation traffic into one item per partner of a watched subject. FindItem matches a
 * conversation against the subject and picks the item and direction, making the item if it is new;
 * AddConversation then adds accumulated traffic, and AddPacket counts a single frame. Host key
 * kinds go through ItemFor, which uses m_ByHost as a shortcut into m_Items, while other key kinds
 * share one item without a partner. Trim has to clean both containers, because m_ByHost holds
 * plain pointers to items that m_Items owns.
 */
#include "monitor/ConversationList.h"

#include "monitor/MonitorData.h"
#include "netmodel/Conversation.h"
#include "netmodel/HostAddress.h"
#include "netmodel/Tuple.h"

#include <algorithm>
#include <unordered_set>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(ConversationList, DescribableCollection)

namespace {

std::string FormatIndex(const Object& object, uint32_t, int) {
    return FormatMember(static_cast<const ConversationList&>(object).GetIndex(), "%d");
}

bool IsWildcardHost(const HostAddress* host) {
    return host == nullptr || host->GetValidVector() == 0;
}

bool SameHost(const HostAddress& a, const HostAddress& b) {
    return &a == &b || a == b;
}

HostAddress* HostOrInvalidHost(HostAddress* host) {
    return host != nullptr ? host : &HostAddress::Invalid();
}

} // namespace

// m_ByHost starts empty because its entries would point to the other list's items; a host met
// later is found by value and entered anew.
ConversationList::ConversationList(const ConversationList& other, int copyMode)
    : m_Index(other.m_Index), m_Evaluation(other.m_Evaluation), m_Capacity(other.m_Capacity),
      m_Evaluated(other.m_Evaluated) {
    m_Items.reserve(other.m_Items.size());
    for (const auto& item : other.m_Items)
        m_Items.push_back(std::make_unique<ConversationItem>(*item, copyMode));
}

ConversationList::Found ConversationList::FindItem(const Conversation& conversation,
                                                   const ConversationSubject& subject) {
    const Tuple* tuple = conversation.GetTuple();
    if (!tuple) return {};
    const int32_t key = subject.key;
    if (key == KEY_Source || key == KEY_Destination) return FindPartnerItem(*tuple, subject);
    // Every frame of the watched tuples asks: one field read against the subject, and the list's
    // one hostless item.
    const int field = FieldOfKey(key);
    // A key kind without a field reads as 0 on both sides, so the test below lets every
    // conversation through.
    const auto valueOf = [field](const Tuple& of) -> uint32_t { return field < 0 ? 0 : of.GetField(field); };
    const uint32_t wanted = subject.selector ? valueOf(*subject.selector) : 0;
    const uint32_t any = key == KEY_Interface ? NoInterface : 0;
    // Where any is 0, a wanted 6 passes only tuples whose field is 6, while a wanted 0 passes all.
    if (wanted != any && valueOf(*tuple) != wanted) return {};
    return {m_Items.empty() ? &NewItem(nullptr) : m_Items.front().get(), false};
}

ConversationList::Found ConversationList::FindPartnerItem(const Tuple& tuple,
                                                          const ConversationSubject& subject) {
    const int32_t key = subject.key;
    const int32_t otherSide = key == KEY_Source ? KEY_Destination : KEY_Source;
    const HostAddress* wanted = subject.selector ? subject.selector->GetKeyHost(key) : nullptr;
    HostAddress* own = tuple.GetKeyHost(key);
    HostAddress* other = tuple.GetKeyHost(otherSide);
    // The own side is tested first: with source A watched, A to B counts as primary in B's item,
    // and A to A is primary too. A wildcard subject takes every conversation, filed under the
    // other side's host.
    if (IsWildcardHost(wanted) || SameHost(HostOrInvalid(own), *wanted))
        return {&ItemFor(HostOrInvalidHost(other)), false};
    // With source A watched in both directions, B to A lands in the same item of B, as secondary.
    if (subject.bidirectional && SameHost(HostOrInvalid(other), *wanted))
        return {&ItemFor(HostOrInvalidHost(own)), true};
    return {};
}

// A partner seen for the first time gets a new item at the end of the list.
ConversationItem& ConversationList::ItemFor(HostAddress* partner) {
    if (ConversationItem* const* known = m_ByHost.Find(partner)) return **known;
    // Two host objects equal by value share one item: the walk finds it for the second object,
    // which then gets its own entry in m_ByHost.
    ConversationItem* item = FindByHost(*partner);
    if (!item) item = &NewItem(partner);
    *m_ByHost.Emplace(partner).first = item;
    return *item;
}

ConversationItem& ConversationList::NewItem(HostAddress* partner) {
    auto item = std::make_unique<ConversationItem>(partner);
    if (m_Evaluated)
        item->SetEvaluation(m_Evaluation, m_Capacity);
    else
        item->SetCapacity(m_Capacity);
    m_Items.push_back(std::move(item));
    return *m_Items.back();
}

ConversationItem* ConversationList::FindByHost(const HostAddress& host) const {
    for (const auto& item : m_Items)
        if (item->GetAddress() && SameHost(*item->GetAddress(), host)) return item.get();
    return nullptr;
}

void ConversationList::AddConversation(const Conversation& conversation, const ConversationSubject& subject) {
    const Found found = FindItem(conversation, subject);
    // Returning here also keeps uncounted traffic from moving the last traffic time.
    if (!found.item) return;
    MonitorDataStatistic& direction = found.secondary ? found.item->GetSecondary() : found.item->GetPrimary();
    direction.TrafficData::Add(conversation.GetTraffic());
    RaiseLastTrafficTime(conversation.GetLastTime());
}

void ConversationList::AddPacket(const FrameView& frame, const Conversation& conversation,
                                 const ConversationSubject& subject) {
    const Found found = FindItem(conversation, subject);
    if (!found.item) return;
    MonitorDataStatistic& direction = found.secondary ? found.item->GetSecondary() : found.item->GetPrimary();
    // The items' statistics have no element index: they count every frame the list gives them.
    direction.CountPacket(frame, conversation, 0, nullptr);
    RaiseLastTrafficTime(conversation.GetLastTime());
}

// The items, their order, the host entries and the last traffic time all stay.
void ConversationList::ResetCounters() {
    for (auto& item : m_Items)
        item->ResetCounters();
}

void ConversationList::SetCapacity(double capacity) {
    m_Capacity = capacity;
    for (auto& item : m_Items)
        item->SetCapacity(capacity);
}

void ConversationList::SetEvaluation(const ActionEvaluation& evaluation) {
    m_Evaluation = evaluation;
    m_Evaluated = true;
    for (auto& item : m_Items)
        item->SetEvaluation(evaluation, m_Capacity);
}

int32_t ConversationList::Trim(const MonitorDataItemDisplay& display, const Timestamp& now, int32_t limit) {
    const TimeSpan& maxAge = display.GetMaxAge();
    if (maxAge.GetTicks() <= 0 && display.GetMaxCount() == -1) return 0;
    std::unordered_set<const ConversationItem*> stale;
    for (const auto& item : m_Items) {
        // The bound is tested before each item, so a limit of 0 or less removes nothing; with 5
        // stale items and a limit of 3, the first 3 in list order go.
        if (int32_t(stale.size()) >= limit) break;
        if (item->IsStale(maxAge, now)) stale.insert(item.get());
    }
    if (stale.empty()) return 0;
    std::vector<const HostAddress*> gone;
    // Several host objects may lead to one item, so the whole map is searched. The keys are
    // gathered first so that the map does not change during its own walk.
    m_ByHost.ForEach([&](const HostAddress* partner, ConversationItem* item) {
        if (stale.contains(item)) gone.push_back(partner);
    });
    // An entry left behind would lead the next frame of that host to a deleted item.
    for (const HostAddress* partner : gone)
        m_ByHost.Erase(partner);
    std::erase_if(m_Items, [&](const auto& item) { return stale.contains(item.get()); });
    return int32_t(stale.size());
}

MemberTable ConversationList::Members() {
    static constexpr MemberRow rows[] = {{"m_Index", "Index", 6, &FormatIndex}};
    return {Class(), rows};
}

} // namespace vq
