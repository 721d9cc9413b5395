/*
 * A ring of chart points that gives up its buffer while only zeros are being written. Without a
 * buffer, reads return 0 and m_Read and m_Write move on as the base's positions would; the first
 * nonzero value calls Reserve, which brings the buffer back at those positions. CountWritten
 * releases it again after a long enough run of zeros.
 */
#include "displays/CDynamicTrendData.h"

#include "chart/ChartException.h"
#include "platform/core/Format.h"

namespace vq {
namespace {

constexpr int kErrorNoSuchItem = 3;

} // namespace

// Takes the capacity as it is now, so call it after SetCapacity. 60 points 10 seconds apart give a
// span of 600.
void CDynamicTrendData::SetPointInterval(int seconds) {
    m_Interval = seconds;
    m_PointCount = GetCapacity();
    m_Span = m_PointCount * seconds;
}

std::string CDynamicTrendData::GetAnnotationText(int) const {
    const u32 read = HoldsPoints() ? GetReadPosition() : m_Read;
    // The age counts back from the end: with 60 points every 10 seconds, read position 54 is 60
    // seconds old and shows as "01:00".
    const int age = (m_PointCount - static_cast<int>(read)) * m_Interval;
    return FormatPointAge(age, m_Span);
}

void CDynamicTrendData::SetCapacity(u32 count) {
    m_Points = count;
    if (m_Read >= count) m_Read = 0;
    if (m_Write >= count) m_Write = 0;
    m_ZeroRun = 0;
    if (HoldsPoints()) ChartDynamicData::SetCapacity(count);
}

void CDynamicTrendData::Reserve() {
    ChartDynamicData::SetCapacity(m_Points);
    if (!HoldsPoints()) return;
    // The points are zero already; one written makes the buffer one of doubles.
    if (GetElementType() == typeNone) {
        // The base's methods are called directly, because this class's SetWritePosition would
        // overwrite the m_Write that is still to be restored.
        ChartDynamicData::SetWritePosition(0);
        ChartDynamicData::SetValue(0);
    }
    ChartDynamicData::SetReadPosition(m_Read);
    ChartDynamicData::SetWritePosition(m_Write);
}

void CDynamicTrendData::CountWritten(double value) {
    if (value != 0) {
        m_ZeroRun = 0;
        return;
    }
    // With 4 points, the fourth zero in a row releases the buffer. The positions must be saved
    // before that.
    if (++m_ZeroRun < m_Points || !HoldsPoints()) return;
    m_Read = GetReadPosition();
    m_Write = GetWritePosition();
    Release();
}

double CDynamicTrendData::GetValue(bool log) {
    if (HoldsPoints()) return ChartDynamicData::GetValue(log);
    if (m_Points != 0 && ++m_Read >= m_Points) m_Read = 0;
    return 0;
}

void CDynamicTrendData::SetValue(double value) {
    if (!HoldsPoints() && value != 0 && m_Points != 0) Reserve();
    if (HoldsPoints()) {
        ChartDynamicData::SetValue(value);
    } else {
        // With a capacity of 0 there is no place to write, so even a zero raises the error.
        if (m_Write >= m_Points) RaiseChartError(kErrorNoSuchItem);
        if (++m_Write >= m_Points) m_Write = 0;
    }
    CountWritten(value);
}

void CDynamicTrendData::Shift(double value, bool atEnd) {
    if (!HoldsPoints() && value != 0 && m_Points != 0) Reserve();
    if (HoldsPoints()) ChartDynamicData::Shift(value, atEnd);
    CountWritten(value);
}

int CDynamicTrendData::SetReadPosition(u32 position) {
    // Position 0 is accepted even when the capacity is 0.
    if (position != 0 && position >= m_Points) RaiseChartError(kErrorNoSuchItem);
    m_Read = position;
    return HoldsPoints() ? ChartDynamicData::SetReadPosition(position) : 1;
}

int CDynamicTrendData::SetWritePosition(u32 position) {
    if (position != 0 && position >= m_Points) RaiseChartError(kErrorNoSuchItem);
    m_Write = position;
    return HoldsPoints() ? ChartDynamicData::SetWritePosition(position) : 1;
}

std::string FormatPointAge(int age, int span) {
    const int h = age / 3600;
    const int m = age % 3600 / 60;
    const int s = age % 60;
    // The span, not the age, picks the format, so labels of one chart look alike: age 75 gives
    // "0:01:15" for a span of 3600, but "1:15" for 300.
    if (span >= 36000) return Format("%02d:%02d:%02d", h, m, s);
    if (span >= 3600) return Format("%01d:%02d:%02d", h, m, s);
    if (span >= 600) return Format("%02d:%02d", m, s);
    if (span >= 60) return Format("%01d:%02d", m, s);
    return Format("%d", s);
}

} // namespace vq
