/*
 * Runs one requested measurement: it seeds elements with what was counted already, counts frames
 * and conversations into them, evaluates them when a period is due and sends the result to the
 * thread that asked. Start either attaches a data set at once or leaves the action waiting for its
 * history; from then on OnTick drives evaluation, sending and the countdown of repetitions. A
 * selection with an open key part holds a template and grows an element per value met, a closed
 * one binds fixed elements, and several selections are split into sub-actions. A reply gate holds
 * updates back while the reader is behind, and the tuple counts noted with them tell how much of
 * the live model that reader has been shown.
 */
#include "monitor/MonitorAction.h"

#include "monitor/CaptureAdapters.h"
#include "monitor/Monitor.h"
#include "monitor/MonitorActionPool.h"
#include "monitor/MonitorActionSet.h"
#include "monitor/MonitorGlobals.h"
#include "netmodel/Conversation.h"
#include "netmodel/Environment.h"
#include "netmodel/HostAddress.h"
#include "netmodel/ImportScope.h"
#include "netmodel/SafeObject.h"
#include "netmodel/Traffic.h"
#include "netmodel/Tuple.h"

#include <new>
#include <optional>
#include <set>
#include <vector>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorAction, MonitorData)

namespace {

// Needs the live environment to exist, as the pointer is followed unchecked; LiveTuples accepts
// its absence and answers 0.
Environment& LiveModel() {
    return *TheMonitorGlobals().m_Environment;
}

// The measure of how much of the model an update could show: the count is noted with the update
// and compared later with what the reader has read.
std::uint64_t LiveTuples() {
    const Environment* live = TheMonitorGlobals().m_Environment.get();
    return live ? std::uint64_t(live->GetTuplePool().GetCount()) : 0;
}

// A side the tuple keys on is open when it has no valid host or only an IP network address.
bool IsHostOpen(const HostAddress* host) {
    return host == nullptr || host->GetValidVector() == 0 || host->IsIpNetworkAddress();
}

} // namespace

MonitorAction::MonitorAction(const void* identifier, int32_t source, int32_t scope, int32_t target,
                             int32_t dataType, const TimeSpan& period, uint32_t repetitions)
    : MonitorData(identifier, source, scope, target, dataType, period, repetitions, std::string()) {}

// Makes the sub-action for one selection of the parent. It takes over the parent's settings and
// exceptions but starts without elements, which BindElement adds afterwards. Tuples are deep
// copied because each criteria object owns its own, and the parent is kept as a plain pointer, so
// it must outlive the sub-action.
MonitorAction::MonitorAction(const MonitorAction& parent, std::size_t selection)
    : MonitorData(parent), m_ReplyThread(parent.m_ReplyThread), m_SelectionType(SELECTION_MERGED),
      m_Parent(&parent), m_Capacity(parent.m_Capacity), m_StatisticMode(parent.m_StatisticMode),
      m_Evaluation(parent.m_Evaluation), m_RateBase(parent.m_RateBase), m_ItemDisplay(parent.m_ItemDisplay) {
    const TupleSet& exceptions = parent.m_Criteria.GetExceptions();
    for (std::size_t i = 0; i < exceptions.GetSize(); ++i) {
        const Tuple& exception = exceptions.Get(i);
        m_Criteria.AddException(std::make_unique<Tuple>(exception, DeepCopy, exception.GetLive()));
    }
    const Tuple& chosen = parent.m_Criteria.GetSelections().Get(selection);
    // Goes through this class's AddSelection so that the wildcard key is worked out for this
    // selection alone: of two selections, one with an open source and one fully fixed, only the
    // first gives a dynamic sub-action.
    AddSelection(std::make_unique<Tuple>(chosen, DeepCopy, chosen.GetLive()));
}

MonitorAction::~MonitorAction() = default;

// Creates the array on first use. Until then m_Data is null, which the other methods read as
// nothing counted yet, so code that merely looks should test m_Data instead of calling this.
MonitorActionArray& MonitorAction::Data() {
    if (!m_Data) m_Data = std::make_unique<MonitorActionArray>();
    return *m_Data;
}

ActionEvaluation MonitorAction::EvaluationSettings() const {
    return {m_Period, m_StatisticMode, m_Evaluation, m_RateBase};
}

// Answers true when the action runs from now on and false when it was put on the history map to
// wait. In the second case it is started again with the data set in hand, which takes the first
// branch.
bool MonitorAction::Start(DataSet* dataSet) {
    // What the model held before the action was asked for is not the requester's news: only
    // tuples learned from now on wait to be shown.
    m_TuplesInLastSent = m_TuplesBeforeLastSent = LiveTuples();
    if (dataSet) {
        AttachDataSet(*dataSet);
        return true;
    }
    // Without a monitor or its data set the action still counts as started; it just has nothing to
    // attach.
    if (m_Source == SOURCE_LIVE || m_Source == SOURCE_LIVE_RING) {
        Monitor* monitor = TheMonitorGlobals().m_Monitor.load();
        if (monitor && monitor->GetDataSet()) AttachDataSet(*monitor->GetDataSet());
        return true;
    }
    if (m_Source != SOURCE_HISTORY) return true;
    // The action waits for its history; the answer starts it again with the data.
    if (Monitor* monitor = TheMonitorGlobals().m_Monitor.load()) monitor->GetHistoryMap().Request(*this);
    return false;
}

// Leaves the pool before the object goes, so that the pool holds no pointer to a freed action. The
// action deletes itself, so it must live on the heap and the caller must not touch it afterwards.
void MonitorAction::Uninstall() {
    if (m_Pool) m_Pool->Remove(*this);
    delete this;
}

// Feeds the action what the data set already holds, as far as target and source ask for it, then
// sends the initial reply, whose result is the answer. TARGET_NONE stops before that; a target the
// switch does not list attaches no conversations but still gets its ring and its initial reply.
bool MonitorAction::AttachDataSet(DataSet& dataSet) {
    const TrafficStore* traffic = nullptr;
    switch (m_Target) {
    case TARGET_NONE:
        return false;
    case TARGET_TOTAL:
    case TARGET_CURRENT:
        traffic = dataSet.GetTotal().GetTraffic();
        break;
    case TARGET_LATEST:
        if (const IntervalData* current = dataSet.GetCurrent()) traffic = current->GetTraffic();
        break;
    default:
        break;
    }
    const Traffic* conversations = traffic ? traffic->GetConversations() : nullptr;
    const bool withRing = m_Source == SOURCE_LIVE_RING || m_Source == SOURCE_HISTORY;
    {
        // History data refers to another model: everything it attaches is imported in one go.
        std::optional<ImportScope> import;
        // The optional keeps the scope open across both attach calls for history and opens none
        // for live data. It ends with the block, before SendInitialize runs. AttachTraffic opens a
        // scope of its own, so the two nest.
        if (m_Source == SOURCE_HISTORY) import.emplace(LiveModel());
        if (conversations) AttachTraffic(dataSet, *conversations);
        if (withRing) AttachRing(dataSet);
    }
    return SendInitialize();
}

// Seeds a cumulative action with conversations counted before it was installed; for other data
// types there is nothing to carry over. Sub-actions are seeded first, each against its own
// criteria.
void MonitorAction::AttachTraffic(DataSet& dataSet, const Traffic& traffic) {
    if (m_DataType != DATA_CUMULATIVE) return;
    if (m_SubAction)
        for (auto& sub : *m_SubAction)
            sub->AttachTraffic(dataSet, traffic);
    std::size_t position = 0;
    // Live conversations already carry tuples of the live model, so the sets that say who watches
    // a tuple answer directly and nothing is imported or matched.
    if (dataSet.GetKind() == DataSet::KIND_LIVE) {
        while (const Conversation* conversation = traffic.GetNextConversation(position))
            if (const Tuple* tuple = conversation->GetTuple();
                tuple && MonitorActionSets::IsWatchedBy(*tuple, *this))
                OnConversation(*conversation);
        return;
    }
    Environment& live = LiveModel();
    const ImportScope import(live);
    while (const Conversation* conversation = traffic.GetNextConversation(position)) {
        if (!conversation->GetTuple()) continue;
        // The stored tuple belongs to another model, so matching and element look-up work on its
        // live counterpart. A tuple that cannot be imported is skipped like one that does not
        // match.
        Tuple* imported = live.ImportTuple(*conversation->GetTuple(), 0);
        if (!imported || !Matches(*imported)) continue;
        // A temporary that joins the live tuple with the stored traffic; it ends with this turn of
        // the loop.
        Conversation copy(imported);
        copy.SetTraffic(conversation->GetTraffic());
        OnConversation(copy);
    }
}

// BeforeTick runs on every tick, the rest only once the update time is reached. Evaluation comes
// before sending so that the update shows this period's values.
bool MonitorAction::OnTick(const Timestamp& now) {
    BeforeTick();
    if (now.GetTicks() < m_UpdateTime.GetTicks()) return true;
    Evaluate();
    // Counts the periods the next update covers. It returns to 0 when an update goes out: if two
    // periods are put off behind an unread update, the count stands at 2 when the reader catches
    // up.
    ++m_UnsentPeriods;
    // Postponing builds no reply; one flag stands for however many periods are skipped.
    if (WaitsAs(UnreadUpdates::Postpone))
        m_UpdatePostponed = true;
    else
        SendUpdate();
    AfterUpdate();
    // A count of 0 from the start means no limit. With 3, the due ticks take it to 2, 1 and 0, and
    // the third uninstalls. The object is deleted by then, so the method returns without reaching
    // NextPeriod.
    if (m_Repetitions > 0 && --m_Repetitions == 0) {
        Uninstall();
        return true;
    }
    NextPeriod();
    return true;
}

// Sends the reply, or keeps it while an earlier one is unread and the action replaces its updates.
// At most one reply waits, the newest. True also stands for a reply that was kept, not just for
// one sent.
bool MonitorAction::DeliverUpdate(std::unique_ptr<MonitorDataReply> reply, ReplySender send) {
    const std::uint64_t made = LiveTuples();
    // The reply carries what the one waiting would have: that one goes unsent.
    m_WaitingReply.reset();
    if (WaitsAs(UnreadUpdates::Replace)) {
        m_WaitingReply = std::move(reply);
        m_WaitingSender = send;
        // Noted when the reply is made, not when it goes out: a reply made at 500 tuples and sent
        // when the model holds 620 still shows only 500.
        m_TuplesInWaiting = made;
        return true;
    }
    m_UnsentPeriods = 0;
    NoteSent(made);
    return send(*this, std::move(reply));
}

// Keeps two generations because the last update may still be unread. After updates made at 100 and
// 150 tuples, GetTuplesShown answers 100 while the second is unread and 150 once it is read.
void MonitorAction::NoteSent(std::uint64_t tuples) {
    m_TuplesBeforeLastSent = m_TuplesInLastSent;
    m_TuplesInLastSent = tuples;
}

std::optional<std::uint64_t> MonitorAction::GetTuplesShown() const {
    // Only live data brings news with every update: a view of the history may go on showing what
    // it read once while the live model learns.
    if (!m_WaitsForUnread || (m_Source != SOURCE_LIVE && m_Source != SOURCE_LIVE_RING)) return std::nullopt;
    // The updates of the displays' kinds wait or are put off while one is unread, so at most one
    // is: the one before it was read.
    return m_ReplyGate.MustWait() ? m_TuplesBeforeLastSent : m_TuplesInLastSent;
}

// True when the action opted in to waiting, handles unread updates in the given way and has one
// outstanding now. An action that did not opt in sends every update at once.
bool MonitorAction::WaitsAs(UnreadUpdates way) const {
    return m_WaitsForUnread && GetUnreadUpdates() == way && m_ReplyGate.MustWait();
}

// Sends what was held back, once the gate is open; with nothing held back or an update still
// unread it does nothing.
void MonitorAction::SendWaitingUpdate() {
    if ((!m_WaitingReply && !m_UpdatePostponed) || m_ReplyGate.MustWait()) return;
    m_UpdatePostponed = false;
    // A postponed update has no reply yet, so the ordinary sending path runs now, with the
    // elements as last evaluated.
    if (!m_WaitingReply) {
        SendUpdate();
        return;
    }
    m_UnsentPeriods = 0;
    NoteSent(m_TuplesInWaiting);
    m_WaitingSender(*this, std::move(m_WaitingReply));
}

// The ticket names the message that reports the update as read, which is the moment a held-back
// update may follow.
ReplyGate::Ticket MonitorAction::IssueTicket() const {
    return m_ReplyGate.Issue(Monitor::kUpdatesRead);
}

// A message that could not be sent is still owned by the pointer and is freed on return.
bool MonitorAction::Post(std::unique_ptr<ThreadMessage> message) const {
    if (!message->Send(m_ReplyThread)) return false;
    // The receiving thread owns the message now.
    message.release();
    return true;
}

// Counts a frame into the element of its tuple, creating the element when the tuple's value is
// first met. Without a tuple the frame goes to the array as a whole, if there is one. Out of
// memory, the frame stays uncounted in this action and the exception does not reach the caller.
void MonitorAction::CountInDynamicElements(const FrameView& frame, const Conversation& item) {
    try {
        const Tuple* tuple = item.GetTuple();
        if (!tuple) {
            if (m_Data) m_Data->OnData(frame, item);
            return;
        }
        MonitorActionElement* element = Data().FindBySelector(*tuple);
        if (!element) element = CreateElementFor(*tuple);
        if (element) element->OnData(frame, item);
    } catch (const std::bad_alloc&) {
    }
}

// The counterpart for a whole conversation, used when seeding. It catches nothing, so running out
// of memory reaches the caller.
void MonitorAction::OnConversation(const Conversation& conversation) {
    const Tuple* tuple = conversation.GetTuple();
    if (m_DynamicDataArray && tuple) {
        MonitorActionElement* element = Data().FindBySelector(*tuple);
        if (!element) element = CreateElementFor(*tuple);
        if (element) element->OnConversation(conversation);
    } else if (m_Data) {
        m_Data->OnConversation(conversation);
    }
}

void MonitorAction::SetAdapters(const CaptureAdapters& adapters) {
    if (m_SubAction)
        for (auto& sub : *m_SubAction)
            sub->SetAdapters(adapters);
    const ActionEvaluation settings = EvaluationSettings();
    // The template gets the settings too, so that elements made from it later evaluate like those
    // already there.
    if (m_TemplateDataElement) m_TemplateDataElement->SetEvaluation(settings);
    if (m_Data) m_Data->SetEvaluation(settings);
    ComputeCapacity(adapters);
}

// The wildcard key follows the selection added last. With several selections that is no loss,
// since BuildElements gives each a sub-action with its own key. The tuple must be read before it
// is moved away.
void MonitorAction::AddSelection(std::unique_ptr<Tuple> tuple) {
    m_WildcardKey = GetWildcardKey(*tuple);
    m_DynamicDataArray = m_WildcardKey != 0;
    m_Criteria.AddSelection(std::move(tuple));
}

void MonitorAction::AddException(std::unique_ptr<Tuple> tuple) {
    m_Criteria.AddException(std::move(tuple));
}

// Answers a single bit, the first open part in the order source, destination, interface, protocols
// and up; 0 means the selection is fully fixed. A tuple keyed on source and destination with both
// open yields KEY_Source.
int32_t MonitorAction::GetWildcardKey(const Tuple& tuple) const {
    const int32_t key = tuple.GetKey();
    if ((key & KEY_Source) && IsHostOpen(tuple.GetSource())) return KEY_Source;
    if ((key & KEY_Destination) && IsHostOpen(tuple.GetDestination())) return KEY_Destination;
    if ((key & KEY_Interface) && tuple.GetInterface() == NoInterface) return KEY_Interface;
    // Doubling the bit visits each key part in turn, which relies on the key constants being
    // single bits in ascending order. A value of 0 counts as open.
    for (int32_t bit = KEY_DataLinkProtocol; bit <= KEY_ReferenceSession; bit <<= 1)
        if ((key & bit) && tuple.GetKeyValue(bit) == 0) return bit;
    return 0;
}

// Works out how many bytes the links can carry in one period, as the base for utilisation-like
// values, and hands it to the template and the elements. The set counts an interface once even if
// several selections name it.
void MonitorAction::ComputeCapacity(const CaptureAdapters& adapters) {
    std::set<int> interfaces;
    const TupleSet& selections = m_Criteria.GetSelections();
    for (std::size_t i = 0; i < selections.GetSize(); ++i)
        if (const uint16_t number = selections.Get(i).GetInterface(); number != NoInterface)
            interfaces.insert(number);
    // Link speeds are 64-bit and so is their sum: capacities above 4.3 Gbit/s stay whole.
    uint64_t speed = 0;
    // An empty set means no selection names an interface, so all adapters count.
    for (int index = 0; index < adapters.GetAdapterCount(); ++index)
        if (interfaces.empty() || interfaces.contains(index)) speed += adapters.GetLinkSpeed(index);
    // Whole seconds only: a period of 2.5 s counts as 2, and one below a second gives a capacity
    // of 0.
    const int64_t seconds = m_Period.GetTicks() / TicksPerUnit(Unit::Seconds);
    // Bits per second times seconds, over 8 for bytes: two links of 1 Gbit/s over 10 s give
    // 2,500,000,000.
    m_Capacity = seconds > 0 ? double(speed) * double(seconds) / 8.0 : 0.0;
    if (m_TemplateDataElement) m_TemplateDataElement->SetCapacity(m_Capacity);
    if (m_Data) m_Data->SetCapacity(m_Capacity);
}

// For an open selection the element becomes the template and counts nothing itself; for a fixed
// one it joins the array with the selection as its selector. Fails when no selection was added
// before.
bool MonitorAction::BindElement(std::unique_ptr<MonitorActionElement> element) {
    const TupleSet& selections = m_Criteria.GetSelections();
    if (selections.IsEmpty()) return false;
    if (m_DynamicDataArray) {
        m_TemplateDataElement = std::move(element);
    } else {
        // Elements take the selections in the order they are bound, and any beyond the last share
        // it: with two selections, the third element gets the second one again.
        Tuple& selection =
            selections.Get(std::min<std::size_t>(std::size_t(m_ElementsBound), selections.GetSize() - 1));
        Data().Add(std::move(element), &selection, PointerAssignment);
        m_Data->SetMode(MonitorActionArray::MODE_FIXED);
    }
    m_SelectionType = SELECTION_MERGED;
    ++m_ElementsBound;
    return true;
}

// One selection binds the given element directly. Several give a sub-action each, with its own
// element created from the template, which is freed on return.
bool MonitorAction::BuildElements(std::unique_ptr<MonitorActionElement> templateElement) {
    const std::size_t count = m_Criteria.GetSelections().GetSize();
    if (count == 0) return false;
    if (count == 1) return BindElement(std::move(templateElement));
    auto subActions = std::make_unique<ActionSet>();
    bool bound = true;
    // Stops at the first element that fails to bind. The sub-actions made so far are kept all the
    // same, and the answer is false.
    for (std::size_t i = 0; i < count && bound; ++i) {
        std::unique_ptr<MonitorAction> sub = Clone(i);
        bound = sub->BindElement(CreateElement(*templateElement));
        subActions->push_back(std::move(sub));
    }
    m_SubAction = std::move(subActions);
    m_SelectionType = SELECTION_DISCRETE;
    return bound;
}

MonitorActionElement* MonitorAction::CreateElementFor(const Tuple& tuple) {
    if (!m_TemplateDataElement) return nullptr;
    std::unique_ptr<MonitorActionElement> element = CreateElement(*m_TemplateDataElement);
    // The copy keys on the open part alone, so one element stands for all tuples that agree in it:
    // with the source open, traffic from A to B and from A to C belongs to the element of A.
    Tuple key(tuple, ShallowCopy, tuple.GetLive());
    key.SetKey(m_WildcardKey);
    // The key is local to this call, so the array is told to copy it; BindElement can pass a
    // pointer because the criteria keep that tuple.
    MonitorActionElement& added = Data().Add(std::move(element), &key, ShallowCopy);
    m_Data->SetMode(MonitorActionArray::MODE_VARIABLE);
    return &added;
}

// Limits are applied before evaluation, so that items about to be dropped are not worked on. A
// split action trims its sub-actions and evaluates the arrays of those left.
void MonitorAction::Evaluate() {
    const Timestamp now = Timestamp::Now();
    if (m_SelectionType == SELECTION_DISCRETE) {
        TrimSubActions(now);
        if (m_SubAction)
            for (auto& sub : *m_SubAction)
                if (sub->m_Data) sub->m_Data->Evaluate();
        return;
    }
    if (!m_Data) return;
    m_Data->ApplyDisplay(m_ItemDisplay, m_DynamicDataArray, now);
    m_Data->Evaluate();
}

// Sub-actions whose elements are all trimmed away go; the parent stays installed.
void MonitorAction::TrimSubActions(const Timestamp& now) {
    if (!m_SubAction) return;
    const bool ageLimit = m_ItemDisplay.GetMaxAge().GetTicks() > 0;
    const bool countLimit = m_ItemDisplay.GetMaxCount() != -1;
    // What may go before the minimum is reached: 10 sub-actions with a minimum of 3 give 7, and
    // with 3 or fewer nothing is trimmed. A maximum count of -1 means no count limit.
    const int32_t bound = int32_t(m_SubAction->size()) - m_ItemDisplay.GetMinCount();
    if ((!ageLimit && !countLimit) || bound <= 0) return;

    int32_t removed = 0;
    auto pass = [&](const MonitorDataItemDisplay& display) {
        int32_t minimum = m_ItemDisplay.GetMinCount();
        for (auto it = m_SubAction->begin(); it != m_SubAction->end() && removed < bound;) {
            MonitorActionArray* array = (*it)->m_Data.get();
            // The minimum holds for all arrays together: with 5 to keep and 3 left in the first
            // array, the next must keep 2. Once earlier arrays cover it, the floor is 0.
            MonitorDataItemDisplay limits(display.GetMaxAge(), std::max(minimum, 0), display.GetMaxCount());
            if (array) {
                removed += array->ApplyDisplay(limits, true, now);
                minimum -= array->CountItems();
            }
            if (!array || array->GetSize() == 0) {
                // The tuples' sets must not keep pointing at the sub-action about to go.
                MonitorActionSets::DetachFromEnvironment(**it, LiveModel());
                // Erasing destroys the sub-action and yields the next position, so the iterator is
                // not advanced here.
                it = m_SubAction->erase(it);
            } else {
                ++it;
            }
        }
    };
    // Age goes first and count second, each pass with the other limit switched off. The items are
    // counted again in between, as the age pass may already have brought them under the maximum.
    if (ageLimit) pass(MonitorDataItemDisplay(m_ItemDisplay.GetMaxAge(), 0, -1));
    if (countLimit && removed < bound && m_ItemDisplay.GetMaxCount() < CountItems())
        pass(MonitorDataItemDisplay(TimeSpan(), 0, m_ItemDisplay.GetMaxCount()));
}

// Cumulative totals survive unless the caller forces the reset; false says nothing was touched.
bool MonitorAction::Reset(bool force) {
    if (m_DataType == DATA_CUMULATIVE && !force) return false;
    // An age limit of 1, not 0, because 0 means no age limit.
    const MonitorDataItemDisplay dropAll(TimeSpan(1), 0, -1);
    const Timestamp now = Timestamp::Now();
    auto reset = [&](MonitorAction& action) {
        if (!action.m_Data) return;
        // Elements grown from a template are dropped, while fixed ones keep their place and merely
        // lose their values in the Reset that follows.
        if (action.m_DynamicDataArray) action.m_Data->ApplyDisplay(dropAll, true, now);
        action.m_Data->Reset();
    };
    if (m_SubAction)
        for (auto& sub : *m_SubAction)
            reset(*sub);
    else
        reset(*this);
    return true;
}

bool MonitorAction::IsReady() const {
    if (m_SelectionType == SELECTION_UNSET || m_Criteria.GetSelections().IsEmpty()) return false;
    return m_SelectionType == SELECTION_MERGED || m_SubAction != nullptr;
}

// Adopts the key of the sole element when none was set. With several elements, or sub-actions, the
// key stays as it is.
void MonitorAction::TakeElementKey() {
    if (m_Key != 0 || m_SelectionType != SELECTION_MERGED || !m_Data || m_Data->GetSize() != 1) return;
    if (const Tuple* selector = m_Data->Get(0).GetSelector()) m_Key = selector->GetKey();
}

// Gives a host for the two host keys and a number for the others. A bad index, a missing selector
// or an action without its own array gives an empty value.
SelectionValue MonitorAction::SelectionValueAt(int32_t index) const {
    if (!m_Data || index < 0 || std::size_t(index) >= m_Data->GetSize()) return {};
    const Tuple* selector = m_Data->Get(std::size_t(index)).GetSelector();
    if (!selector) return {};
    if (m_Key == KEY_Source || m_Key == KEY_Destination) return {selector->GetKeyHost(m_Key), 0};
    return {nullptr, selector->GetKeyValue(m_Key)};
}

// Reaches this action's own elements and template. Sub-actions copied the settings when they were
// made, so a change meant for them has to come before BuildElements.
void MonitorAction::SetEvaluation(int32_t mode, int32_t evaluation, double rateBase) {
    m_StatisticMode = mode;
    m_Evaluation = evaluation;
    m_RateBase = rateBase;
    const ActionEvaluation settings = EvaluationSettings();
    if (m_TemplateDataElement) m_TemplateDataElement->SetEvaluation(settings);
    if (m_Data) m_Data->SetEvaluation(settings);
}

// A split action answers for its sub-actions alone; its own array is left out.
std::size_t MonitorAction::CountElements() const {
    if (!m_SubAction) return m_Data ? m_Data->GetSize() : 0;
    std::size_t count = 0;
    for (const auto& sub : *m_SubAction)
        count += sub->CountElements();
    return count;
}

int32_t MonitorAction::CountItems() const {
    if (!m_SubAction) return m_Data ? m_Data->CountItems() : 0;
    int32_t count = 0;
    for (const auto& sub : *m_SubAction)
        count += sub->CountItems();
    return count;
}

const char* MonitorAction::SelectionTypeName(int32_t type) {
    switch (type) {
    case SELECTION_UNSET:
        return "SELECTION_UNSET";
    case SELECTION_MERGED:
        return "SELECTION_MERGED";
    case SELECTION_DISCRETE:
        return "SELECTION_DISCRETE";
    default:
        return "selection?";
    }
}

// Describes the fields for member listings. The cast is unchecked, so the rows may be applied only
// to objects that really are actions. Owned objects appear as addresses, except the criteria,
// which are formatted with the caller's flags and depth.
MemberTable MonitorAction::Members() {
    static constexpr auto action = [](const Object& object) -> const MonitorAction& {
        return static_cast<const MonitorAction&>(object);
    };
    static constexpr MemberRow own[] = {
        {"m_SelectionType", "SelType", 19,
         [](const Object& object, uint32_t, int) -> std::string {
             return SelectionTypeName(action(object).m_SelectionType);
         }},
        {"m_ReplyThread", "ReplyThr", 10,
         [](const Object& object, uint32_t, int) {
             return FormatMember(static_cast<const void*>(action(object).m_ReplyThread), "$%p");
         }},
        {"m_SubAction", "SubAction", 10,
         [](const Object& object, uint32_t, int) {
             return FormatMember(static_cast<const void*>(action(object).m_SubAction.get()), "$%p");
         }},
        {"m_WildcardKey", "WildKey", 8,
         [](const Object& object, uint32_t, int) {
             return FormatMember(int(action(object).m_WildcardKey), "%d");
         }},
        {"m_Key", "Key", 8,
         [](const Object& object, uint32_t, int) { return FormatMember(int(action(object).m_Key), "%d"); }},
        {"m_Capacity", "Capacty", 8,
         [](const Object& object, uint32_t, int) { return FormatMember(action(object).m_Capacity, "%g"); }},
        {"m_Criteria", "Criteria", 35,
         [](const Object& object, uint32_t flags, int depth) {
             return FormatMember(&action(object).m_Criteria, flags, depth);
         }},
        {"m_DynamicDataArray", "dynamic?", 8,
         [](const Object& object, uint32_t, int) {
             return FormatMember(action(object).m_DynamicDataArray, nullptr);
         }},
        {"m_TemplateDataElement", "TemplDataEl", 12,
         [](const Object& object, uint32_t, int) {
             return FormatMember(static_cast<const void*>(action(object).m_TemplateDataElement.get()), "$%p");
         }},
        {"m_Data", "DataPtr", 10,
         [](const Object& object, uint32_t, int) {
             return FormatMember(static_cast<const void*>(action(object).m_Data.get()), "$%p");
         }},
    };
    // The request's rows come first, as every action is a request too.
    return {Class(), own, &MonitorData::Members};
}

} // namespace vq
