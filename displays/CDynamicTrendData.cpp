#include "displays/CDynamicTrendData.h"

#include "platform/core/Format.h"

namespace vq {

void CDynamicTrendData::SetPointInterval(int seconds) {
    m_Interval = seconds;
    m_PointCount = GetCapacity();
    m_Span = m_PointCount * seconds;
}

std::string CDynamicTrendData::GetAnnotationText(int) const {
    const int age = (m_PointCount - static_cast<int>(GetReadPosition())) * m_Interval;
    return FormatPointAge(age, m_Span);
}

std::string FormatPointAge(int age, int span) {
    const int h = age / 3600;
    const int m = age % 3600 / 60;
    const int s = age % 60;
    if (span >= 36000) return Format("%02d:%02d:%02d", h, m, s);
    if (span >= 3600) return Format("%01d:%02d:%02d", h, m, s);
    if (span >= 600) return Format("%02d:%02d", m, s);
    if (span >= 60) return Format("%01d:%02d", m, s);
    return Format("%d", s);
}

} // namespace vq
