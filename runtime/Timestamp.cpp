/*
 * Converts a point in time, held as an unsigned UTC tick count, to and from system, OLE and
 * calendar times, and formats, aligns and dumps it. OLE dates are shifted to local time on the way
 * out and back to UTC on the way in, whereas system and calendar times are taken unshifted.
 * Conversions that can fail work in local variables and write m_Time last, so a refused value
 * leaves the old one.
 */
#include "runtime/Timestamp.h"

#include "platform/core/StringTable.h"
#include "platform/time/Clock.h"
#include "platform/time/LocalTime.h"

#include <cmath>
#include <limits>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(Timestamp, Describable)

namespace {

constexpr const char* DumpFormat = "%Y/%m/%d/%H:%M:%S";

// A time as the dumps see it: a describable of class Timestamp, at the time's own address.
class TimestampDump final : public Describable {
public:
    explicit TimestampDump(const Timestamp& time) : m_Time(time) {}
    const RuntimeClass& GetRuntimeClass() const override { return Timestamp::Class(); }

protected:
    MemberTable DescribedMembers() const override {
        static constexpr MemberRow rows[] = {{"m_Time", "Time", 19, &FormatTime}};
        return {Timestamp::Class(), rows};
    }
    const void* DescribedAddress() const override { return &m_Time; }

private:
    static std::string FormatTime(const Object& object, uint32_t, int) {
        return static_cast<const TimestampDump&>(object).m_Time.GetOleDateTime().Format(DumpFormat);
    }

    // Held by reference, so the view must not outlive the time; the Describe methods below build
    // it as a temporary for one call.
    const Timestamp& m_Time;
};

bool ReadsAsDate(int unit, int mode) {
    // Days are the only unit read as a date, so with an unset mode and hours, for example, the
    // double conversions do nothing.
    return (mode == ConversionUnset || mode == ConversionDATE) && unit == Unit::Days;
}

} // namespace

void Timestamp::SetNow() {
    m_Time = CurrentClock().FileTimeNow();
}

Timestamp Timestamp::Now() {
    Timestamp now;
    now.SetNow();
    return now;
}

int64_t Timestamp::GetUnits(int unit) const {
    // Present-day times are above 10^17 ticks, past the 2^53 up to which a double holds every
    // integer, so raw ticks bypass it.
    if (TicksPerUnit(unit) == 1) return int64_t(m_Time);
    return TruncateToTicks(double(m_Time) * UnitsPerTick(unit));
}

void Timestamp::GetUnits(double& out, int unit) const {
    out = double(m_Time) * UnitsPerTick(unit);
}

int Timestamp::DaysToSeconds(double days) {
    const double seconds = std::trunc(days * 86'400.0 + 5.787037037037037e-6);
    // Beyond the 32-bit range the count saturates rather than wrapping to an arbitrary time.
    if (std::isnan(seconds)) return 0;
    if (seconds >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (seconds <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(seconds);
}

bool Timestamp::SetSystemTime(const SystemTime& utc) {
    uint64_t ticks;
    if (!SystemTimeToFileTime(utc, ticks)) return false;
    m_Time = ticks;
    return true;
}

bool Timestamp::AddSystemTime(const SystemTime& time) {
    uint64_t ticks;
    if (!SystemTimeToFileTime(time, ticks)) return false;
    m_Time += ticks;
    return true;
}

bool Timestamp::SubtractSystemTime(const SystemTime& time) {
    uint64_t ticks;
    if (!SystemTimeToFileTime(time, ticks)) return false;
    m_Time -= ticks;
    return true;
}

OleDateTime Timestamp::GetOleDateTime() const {
    uint64_t local;
    SystemTime fields;
    if (UtcToLocalFileTime(m_Time, local) && FileTimeToSystemTime(local, fields)) return OleDateTime(fields);
    OleDateTime invalid;
    invalid.SetStatus(OleDateTime::invalid);
    return invalid;
}

bool Timestamp::SetOleDateTime(const OleDateTime& date) {
    SystemTime fields;
    uint64_t local, utc;
    // The order matters: each call fills the variable the next one reads, and the first failure
    // skips the rest.
    if (!date.GetAsSystemTime(fields) || !SystemTimeToFileTime(fields, local) ||
        !LocalToUtcFileTime(local, utc))
        return false;
    m_Time = utc;
    return true;
}

CalendarTime Timestamp::GetCTime() const {
    const int64_t sinceEpoch = int64_t(m_Time - UnixEpochTicks);
    int64_t seconds = sinceEpoch / int64_t(TicksPerSecond);
    // Division truncates toward zero, so a fraction before 1970 has to be moved down: one tick
    // before the epoch gives 0 with remainder -1, hence -1 second.
    if (sinceEpoch % int64_t(TicksPerSecond) < 0) --seconds;
    return CalendarTime(seconds);
}

void Timestamp::SetCTime(const CalendarTime& time) {
    // Negative seconds work through unsigned wrap-around: -1 gives the epoch less 10,000,000
    // ticks.
    m_Time = UnixEpochTicks + uint64_t(time.GetTime()) * TicksPerSecond;
}

void Timestamp::GetValue(double& out, int unit, int mode) const {
    if (ReadsAsDate(unit, mode)) {
        const OleDateTime date = GetOleDateTime();
        // An invalid date leaves out as the caller set it, so callers need to initialise it.
        if (date.GetStatus() == OleDateTime::valid) out = date.Value();
    } else if (mode == ConversionImplicit) {
        GetUnits(out, unit);
    }
}

void Timestamp::SetFromDouble(double value, int unit, int mode) {
    if (ReadsAsDate(unit, mode)) {
        SetOleDateTime(OleDateTime(value));
    } else if (mode == ConversionImplicit) {
        // A count that lands outside the tick range is no time at all: the value stays as it was.
        const double ticks = std::trunc(value * double(TicksPerUnit(unit)));
        // The upper bound is 2^64. A NaN fails the tests, while -0.5 ticks truncate to -0.0, which
        // passes and gives 0.
        if (ticks >= 0.0 && ticks < 18'446'744'073'709'551'616.0) m_Time = uint64_t(ticks);
    }
}

void Timestamp::GetValue(int64_t& out, int unit, int mode) const {
    if (mode == ConversionUnset || mode == ConversionImplicit) out = GetUnits(unit);
}

void Timestamp::SetValue(int64_t value, int unit, int mode) {
    if (mode == ConversionUnset || mode == ConversionImplicit)
        m_Time = uint64_t(value) * uint64_t(TicksPerUnit(unit));
}

std::string Timestamp::Format(const char* format) const {
    // Raw ticks are compared, since Compare would also match times within the clock's tolerance.
    if (m_Time == NULL_TIME.m_Time) return "<<NULL_TIME>>";
    if (m_Time == MAX_TIME.m_Time) return "<<MAX_TIME>>";
    return GetOleDateTime().Format(format);
}

std::string Timestamp::Format(uint32_t stringId) const {
    return GetOleDateTime().Format(StringTable::Get(stringId).c_str());
}

Timestamp Timestamp::Align(const Timestamp& time, const TimeSpan& period, int mode) {
    const int64_t ticks = period.GetTicks();
    // A zero period would divide by zero below, and a negative one would become a huge unsigned
    // divisor.
    if (ticks <= 0) return time;
    // The remainder is taken unsigned: read as signed, a time from 2^63 on would align to a
    // boundary after itself. Below 2^63 both readings agree.
    const int64_t remainder = int64_t(time.m_Time % uint64_t(ticks));
    const uint64_t floor = time.m_Time - uint64_t(remainder);
    // With a period of 10, a time of 27 has floor 20 and remainder 7: mode 1 gives 20, mode 2
    // gives 30, and the default gives 30 because 7 is above 5. A time of 25 falls to 20 by
    // default. Mode 2 also moves a time already on a boundary, from 20 to 30.
    switch (mode) {
    case 1:
        return Timestamp(floor);
    case 2:
        return Timestamp(floor + uint64_t(ticks));
    default:
        return Timestamp(remainder > ticks / 2 ? floor + uint64_t(ticks) : floor);
    }
}

std::string Timestamp::DescribeObject(uint32_t flags, int depth) const {
    return TimestampDump(*this).DescribeObject(flags, depth);
}

std::string Timestamp::DescribeBody(uint32_t flags, int depth) const {
    return TimestampDump(*this).DescribeBody(flags, depth);
}

std::string Timestamp::DescribeMembers(uint32_t flags, int depth, bool trailingSeparator) const {
    return TimestampDump(*this).DescribeMembers(flags, depth, trailingSeparator);
}

std::string Timestamp::DescribeColumns(uint32_t flags, bool trailingSeparator) const {
    return TimestampDump(*this).DescribeColumns(flags, trailingSeparator);
}

TimeSpan operator-(const Timestamp& a, const Timestamp& b) {
    return b.SpanTo(a);
}

Timestamp operator+(const Timestamp& time, const TimeSpan& span) {
    return Timestamp(time, span);
}

const Timestamp& OLE_ZERO_TIME() {
    // The time zone is applied once, at the first call, so a later change of zone does not alter
    // the value. Should the conversion fail, it stays at 0 ticks.
    static const Timestamp zero(OleDateTime(0.0));
    return zero;
}

uint64_t CurrentFileTime() {
    return CurrentClock().FileTimeNow();
}

bool CurrentLocalFileTime(uint64_t& out) {
    return UtcToLocalFileTime(CurrentClock().FileTimeNow(), out);
}

bool CurrentSystemTime(SystemTime& out, bool local) {
    const uint64_t now = CurrentClock().FileTimeNow();
    uint64_t shifted = now;
    // Without local the value stays in UTC; a failed shift returns before out is written.
    if (local && !UtcToLocalFileTime(now, shifted)) return false;
    return FileTimeToSystemTime(shifted, out);
}

} // namespace vq
