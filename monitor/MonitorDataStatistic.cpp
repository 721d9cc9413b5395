/*
 * Turns traffic counters into the figures that are asked for: raw counts, rates, average packet
 * size or share of a capacity. The statistic carries its own mode, evaluation, interval, rate base
 * and capacity, and the getters fall back on these when a caller passes a default. Counter values
 * go through Evaluated, which decides between count and rate. Add and the copy functions bring in
 * counters from other statistics or conversations, and Belongs tells whether a conversation falls
 * under a selector.
 */
#include "monitor/MonitorDataStatistic.h"

#include "netmodel/Conversation.h"
#include "netmodel/HostAddress.h"
#include "netmodel/Tuple.h"
#include "runtime/TimeUnits.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorDataStatistic, TrafficData)
VQ_IMPLEMENT_RUNTIME_CLASS(SummaryStatistic, MonitorDataStatistic)

namespace {

constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr double kDefaultRateBase = 1000.0;

bool IsCounterMode(int32_t mode) {
    // These are the modes that have a counter of their own, stored at mode - 1. Average and
    // bandwidth are calculated instead and must stay out, or GetValue would index m_Counters with
    // them.
    return mode == MODE_OCTETS || mode == MODE_PACKETS ||
           (mode >= MODE_SIZE_UNDER64 && mode <= MODE_SIZE_OVER1518);
}

std::string FormatMode(const Object& object, uint32_t, int) {
    return MonitorDataStatistic::ModeName(static_cast<const MonitorDataStatistic&>(object).GetMode());
}

std::string FormatEvaluate(const Object& object, uint32_t, int) {
    return MonitorDataStatistic::EvaluationName(
        static_cast<const MonitorDataStatistic&>(object).GetEvaluate());
}

std::string FormatInterval(const Object& object, uint32_t, int) {
    return FormatMember(static_cast<const MonitorDataStatistic&>(object).GetInterval(), SpanDumpFormat);
}

std::string FormatRateBase(const Object& object, uint32_t, int) {
    return FormatMember(static_cast<const MonitorDataStatistic&>(object).GetRateBase(), "%g");
}

std::string FormatCapacity(const Object& object, uint32_t, int) {
    return FormatMember(static_cast<const MonitorDataStatistic&>(object).GetCapacity(), "%g");
}

} // namespace

MonitorDataStatistic::MonitorDataStatistic(uint8_t kind) : TrafficData(kind), m_Interval(1, Unit::Seconds) {}

MonitorDataStatistic::MonitorDataStatistic(const MonitorDataStatistic& other)
    : TrafficData(other), m_Mode(other.m_Mode), m_Evaluate(other.m_Evaluate), m_Interval(other.m_Interval),
      m_RateBase(other.m_RateBase), m_Capacity(other.m_Capacity) {
    // The copy is of kind 1 whatever the kind of the source; the base copy runs first, so the kind
    // has to be set afterwards.
    m_Kind = 1;
}

MonitorDataStatistic::MonitorDataStatistic(const TimeSpan& interval, int32_t mode, int32_t evaluation,
                                           double rateBase)
    : TrafficData(1) {
    // With a capacity of 0.0 GetBandwidth returns 0.0, and the first Add takes over the other
    // statistic's parameters.
    SetParameters(interval, mode, evaluation, rateBase, 0.0);
}

MonitorDataStatistic::MonitorDataStatistic(const TimeSpan& interval, double rateBase)
    : MonitorDataStatistic(interval, MODE_DEFAULT, EVALUATE_DEFAULT, rateBase) {}

void MonitorDataStatistic::SetParameters(const TimeSpan& interval, int32_t mode, int32_t evaluation,
                                         double rateBase, double capacity) {
    m_Interval = interval;
    // Defaults are resolved on the way in, to packets and raw counts, so a getter that falls back
    // on the stored mode or evaluation finds a concrete one instead of another default.
    m_Mode = mode == MODE_DEFAULT ? MODE_PACKETS : mode;
    m_Evaluate = evaluation == EVALUATE_DEFAULT ? EVALUATE_RAW : evaluation;
    m_RateBase = rateBase;
    m_Capacity = capacity;
}

void MonitorDataStatistic::Copy(const MonitorDataStatistic& other, bool withParameters) {
    // Without the parameters, the copied counters are evaluated against this object's own interval
    // and rate base, so a rate can differ from the one the source reports.
    TrafficData::Copy(other);
    if (withParameters)
        SetParameters(other.m_Interval, other.m_Mode, other.m_Evaluate, other.m_RateBase, other.m_Capacity);
}

double MonitorDataStatistic::GetValue(int32_t mode, int32_t evaluation, double rateBase) const {
    if (mode == MODE_DEFAULT) mode = m_Mode;
    // By the numbering in ModeName, MODE_SIZE_UNDER64 is 4 and reads m_Counters[3]. Evaluation and
    // rate base matter only on this path; average and bandwidth ignore them, and an unknown mode
    // gives 0.0.
    if (IsCounterMode(mode)) return Evaluated(m_Counters[size_t(mode - 1)], evaluation, rateBase);
    if (mode == MODE_AVERAGE) return GetAverage();
    if (mode == MODE_BANDWIDTH) return GetBandwidth();
    return 0.0;
}

double MonitorDataStatistic::GetOctets(int32_t evaluation, double rateBase) const {
    return Evaluated(m_Counters[Octets], evaluation, rateBase);
}

double MonitorDataStatistic::GetPackets(int32_t evaluation, double rateBase) const {
    return Evaluated(m_Counters[Packets], evaluation, rateBase);
}

double MonitorDataStatistic::GetBucket(int32_t mode, int32_t evaluation, double rateBase) const {
    // Octets and packets are refused here as well, though they have counters; they have getters of
    // their own.
    if (mode < MODE_SIZE_UNDER64 || mode > MODE_SIZE_OVER1518) return 0.0;
    return Evaluated(m_Counters[size_t(mode - 1)], evaluation, rateBase);
}

double MonitorDataStatistic::GetAverage() const {
    const int64_t packets = m_Counters[Packets];
    // 1500 octets in 3 packets give 500.0; no packets give 0.0 instead of a division by zero.
    return packets > 0 ? double(m_Counters[Octets]) / double(packets) : 0.0;
}

double MonitorDataStatistic::GetBandwidth() const {
    // The result is a fraction, not a percentage: 250 octets against a capacity of 1000 give 0.25.
    // The interval plays no part, so the capacity has to be the octets possible in the time the
    // counters cover.
    return m_Capacity > 0.0 ? double(m_Counters[Octets]) / m_Capacity : 0.0;
}

// An interval under one whole millisecond has no rate; 0.0 keeps infinities and NaN out of the
// alarms and displays.
double MonitorDataStatistic::Evaluated(int64_t count, int32_t evaluation, double rateBase) const {
    if (evaluation == EVALUATE_DEFAULT) evaluation = m_Evaluate;
    if (evaluation != EVALUATE_RATE) return double(count);
    // Whole milliseconds only: 15,000 ticks count as 1 ms, and 9,999 ticks as none.
    const int64_t ms = m_Interval.GetTicks() / kTicksPerMillisecond;
    if (ms <= 0) return 0.0;
    double base = rateBase;
    // The caller's base goes first, then the stored one, then 1000, which makes the result a rate
    // per second. 500 packets over 2 s are 500 / 2000 * 1000 = 250.
    if (base == 0.0) base = m_RateBase;
    if (base == 0.0) base = kDefaultRateBase;
    return double(count) / double(ms) * base;
}

void MonitorDataStatistic::Add(const MonitorDataStatistic& other) {
    // A capacity of 0.0 marks a sum that has no parameters yet, so it takes them from what is
    // added; m_Mode stays its own. If the other capacity is 0.0 too, the next Add takes them
    // again. Once the capacity is set, later additions change only the traffic, and rates keep
    // using the adopted interval.
    if (m_Capacity == 0.0) {
        m_Evaluate = other.m_Evaluate;
        m_Interval = other.m_Interval;
        m_RateBase = other.m_RateBase;
        m_Capacity = other.m_Capacity;
    }
    TrafficData::Add(other);
}

void MonitorDataStatistic::CopyConversation(const Conversation& conversation) {
    // Only the traffic is taken; mode, evaluation, interval, rate base and capacity stay as they
    // were.
    TrafficData::Copy(conversation.GetTraffic());
}

bool MonitorDataStatistic::Belongs(const Conversation& conversation, int32_t key,
                                   const Tuple* selector) const {
    // A null selector has to be answered here, since the lines below dereference it.
    if (CountsEvery(key, selector)) return true;
    const Tuple* tuple = conversation.GetTuple();
    if (key == KEY_Source || key == KEY_Destination) {
        const HostAddress& wanted = HostOrInvalid(selector->GetKeyHost(key));
        // A selector whose host has nothing valid in it accepts any conversation, even one without
        // a tuple. Once a real host is wanted, a missing tuple means no match.
        if (wanted.GetValidVector() == 0) return true;
        return tuple && HostOrInvalid(tuple->GetKeyHost(key)) == wanted;
    }
    const uint32_t wanted = selector->GetKeyValue(key);
    // Interface keys have their own wildcard, NoInterface, while for the other keys a selector
    // value of 0 accepts any conversation.
    const uint32_t wildcard = key == KEY_Interface ? NoInterface : 0;
    if (wanted == wildcard) return true;
    return tuple && tuple->GetKeyValue(key) == wanted;
}

const char* MonitorDataStatistic::ModeName(int32_t mode) {
    // The mode is the index, so the order must follow the mode numbers. The empty slot at 3 keeps
    // the later names in place and is why the test below also checks for null.
    static const char* const names[] = {
        "MODE_DEFAULT",       "MODE_OCTETS",         "MODE_PACKETS",         nullptr,
        "MODE_SIZE_UNDER64",  "MODE_SIZE_64",        "MODE_SIZE_65TO127",    "MODE_SIZE_128TO255",
        "MODE_SIZE_256TO511", "MODE_SIZE_512TO1023", "MODE_SIZE_1024TO1518", "MODE_SIZE_OVER1518",
        "MODE_AVERAGE",       "MODE_BANDWIDTH"};
    if (mode < 0 || size_t(mode) >= std::size(names) || !names[mode]) return "mode?";
    return names[mode];
}

const char* MonitorDataStatistic::EvaluationName(int32_t evaluation) {
    static const char* const names[] = {"EVALUATE_DEFAULT", "EVALUATE_RAW", "EVALUATE_RATE"};
    if (evaluation < 0 || size_t(evaluation) >= std::size(names)) return "eval?";
    return names[evaluation];
}

MemberTable MonitorDataStatistic::Members() {
    static constexpr MemberRow rows[] = {
        {"m_Mode", "Mode", 13, &FormatMode},           {"m_Evaluate", "Evaluate", 17, &FormatEvaluate},
        {"m_Interval", "Intrval", 8, &FormatInterval}, {"m_RateBase", "RateBas", 8, &FormatRateBase},
        {"m_Capacity", "Capacty", 8, &FormatCapacity},
    };
    return {Class(), rows, &TrafficData::Members};
}

} // namespace vq
