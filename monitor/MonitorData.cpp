/*
 * Holds the timing and lifetime rules of a monitor request, together with the describing code for
 * requests and replies. A request stamps its creation time and derives its first due time from it,
 * and both can be taken again on another thread's clock. Deleting a request also takes it out of
 * the history map it waits in. The small Format functions reach the values through the public
 * getters and feed the member tables.
 */
#include "monitor/MonitorData.h"

#include "monitor/HistoryMap.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorData, Describable)
VQ_IMPLEMENT_RUNTIME_CLASS(MonitorDataReply, Describable)

namespace {

// Ticks since 1601, so week periods start on Mondays.
Timestamp FirstDueTime(const Timestamp& created, const TimeSpan& period) {
    const int64_t step = period.GetTicks();
    // This also keeps zero out of the modulo below and a negative step out of the unsigned
    // conversions.
    if (step <= 0) return created;
    // Adding a whole step before rounding down gives a multiple strictly later than created. With
    // a step of 10, 95 becomes 105 and then 100, while 100 becomes 110 and stays there, so an
    // action made exactly on a boundary waits one full period.
    const uint64_t due = created.GetTicks() + uint64_t(step);
    return Timestamp(due - due % uint64_t(step));
}

// The cast is unchecked: the formatters that use it belong only in the table of MonitorData and
// the classes derived from it.
const MonitorData& Request(const Object& object) {
    return static_cast<const MonitorData&>(object);
}

std::string FormatIdentifier(const Object& object, uint32_t, int) {
    return FormatMember(Request(object).GetIdentifier(), "$%p");
}
std::string FormatTarget(const Object& object, uint32_t, int) {
    return MonitorData::TargetName(Request(object).GetTarget());
}
std::string FormatDataType(const Object& object, uint32_t, int) {
    return MonitorData::DataTypeName(Request(object).GetDataType());
}
std::string FormatPeriod(const Object& object, uint32_t, int) {
    return FormatMember(Request(object).GetPeriod(), "%#Hh %#Mm %#Ss");
}
std::string FormatCreateTime(const Object& object, uint32_t, int) {
    return FormatMember(Request(object).GetCreateTime(), "%Y/%m/%d/%H:%M:%S");
}
std::string FormatUpdateTime(const Object& object, uint32_t, int) {
    return FormatMember(Request(object).GetUpdateTime(), "%Y/%m/%d/%H:%M:%S");
}
std::string FormatRepetitions(const Object& object, uint32_t, int) {
    return FormatMember(Request(object).GetRepetitions(), "%u");
}

// Scope, source, name, both ranges and the installed flag have no row here, so a description of a
// request does not show them.
constexpr MemberRow kRequestRows[] = {
    {"m_Identifier", "ID", 10, &FormatIdentifier},      {"m_Target", "Target", 15, &FormatTarget},
    {"m_DataType", "DataType", 16, &FormatDataType},    {"m_Period", "Period", 10, &FormatPeriod},
    {"m_CreateTime", "CreateT", 10, &FormatCreateTime}, {"m_UpdateTime", "UpdateT", 10, &FormatUpdateTime},
    {"m_Repetitions", "Reps", 10, &FormatRepetitions},
};

const MonitorDataReply& Reply(const Object& object) {
    return static_cast<const MonitorDataReply&>(object);
}

std::string FormatReplyIdentifier(const Object& object, uint32_t, int) {
    return FormatMember(Reply(object).GetIdentifier(), "$%p");
}
std::string FormatReplyMode(const Object& object, uint32_t, int) {
    return FormatMember(int(Reply(object).GetMode()), "%d");
}
std::string FormatReplyRange(const Object& object, uint32_t flags, int depth) {
    return FormatMember(&Reply(object).GetRange(), flags, depth);
}

} // namespace

// m_UpdateTime is computed from m_CreateTime, which works because the header declares m_CreateTime
// first and members are initialized in declaration order. Swapping the two declarations would read
// an unset time.
MonitorData::MonitorData(const void* identifier, int32_t source, int32_t scope, int32_t target,
                         int32_t dataType, const TimeSpan& period, uint32_t repetitions, std::string name)
    : m_Target(target), m_DataType(dataType), m_Period(period), m_CreateTime(Timestamp::Now()),
      m_UpdateTime(FirstDueTime(m_CreateTime, period)), m_Repetitions(repetitions), m_Identifier(identifier),
      m_Scope(scope), m_Source(source), m_Name(std::move(name)) {}

void MonitorData::TakeThisThreadsTime(bool dueNow) {
    // The creation time has to be renewed first, since both ways of setting the due time start
    // from it.
    m_CreateTime = Timestamp::Now();
    m_UpdateTime = dueNow ? m_CreateTime : FirstDueTime(m_CreateTime, m_Period);
}

// m_Range, m_Installed and m_WaitingIn are left at their defaults: the copy is not installed and
// waits in no map, even when the original does, so deleting it removes nothing from the original's
// map.
MonitorData::MonitorData(const MonitorData& other)
    : Describable(), m_Target(other.m_Target), m_DataType(other.m_DataType), m_Period(other.m_Period),
      m_CreateTime(other.m_CreateTime), m_UpdateTime(other.m_UpdateTime), m_Repetitions(other.m_Repetitions),
      m_Identifier(other.m_Identifier), m_Scope(other.m_Scope), m_Source(other.m_Source),
      m_Name(other.m_Name), m_ReplyRange(other.m_Range) {}

MonitorData::~MonitorData() {
    // Derived parts are already destroyed at this point, so RemoveWaiting can use the reference
    // only for what MonitorData itself holds. Without this call the map would keep a pointer to a
    // deleted action.
    if (m_WaitingIn) m_WaitingIn->RemoveWaiting(*this);
}

void MonitorData::Uninstall() {
    // Works only for an action created with new; the virtual destructor makes sure the derived
    // parts go too.
    delete this;
}

const char* MonitorData::TargetName(int32_t target) {
    // Values are compared whole, not bit by bit: 3 is not read as TOTAL with CURRENT but gives
    // "target?".
    switch (target) {
    case TARGET_NONE:
        return "TARGET_NONE";
    case TARGET_TOTAL:
        return "TARGET_TOTAL";
    case TARGET_CURRENT:
        return "TARGET_CURRENT";
    case TARGET_LATEST:
        return "TARGET_LATEST";
    default:
        return "target?";
    }
}

const char* MonitorData::DataTypeName(int32_t dataType) {
    switch (dataType) {
    case DATA_NONE:
        return "DATA_NONE";
    case DATA_PERIODIC:
        return "DATA_PERIODIC";
    case DATA_CUMULATIVE:
        return "DATA_CUMULATIVE";
    default:
        return "type?";
    }
}

MemberTable MonitorData::Members() {
    return {Class(), kRequestRows};
}

// The counts are stored as passed: a maximum of 0 stays 0 here, while SetMaxCount turns it into
// -1.
MonitorDataItemDisplay::MonitorDataItemDisplay(const TimeSpan& maxAge, int32_t minCount, int32_t maxCount)
    : m_MaxAge(maxAge), m_MinCount(minCount), m_MaxCount(maxCount) {}

MonitorDataItemDisplay::MonitorDataItemDisplay(int32_t minCount, int32_t maxCount)
    : m_MinCount(minCount), m_MaxCount(maxCount) {}

MonitorDataReply::MonitorDataReply(const void* identifier, int32_t mode, const TimeRange& range)
    : m_Identifier(identifier), m_Mode(mode), m_Range(range) {}

MemberTable MonitorDataReply::Members() {
    static constexpr MemberRow rows[] = {
        {"m_Identifier", "ID", 10, &FormatReplyIdentifier},
        {"m_Mode", "mode", 10, &FormatReplyMode},
        {"m_Range", "range", 20, &FormatReplyRange},
    };
    return {Class(), rows};
}

} // namespace vq
