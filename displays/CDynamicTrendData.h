#pragma once

#include "chart/ChartDynamicData.h"

#include <string>

namespace vq {

// One trend series: a wrapping buffer of points that also knows how many seconds one point stands
// for, so each point is labelled with its age.
class CDynamicTrendData : public ChartDynamicData {
public:
    // Takes the current capacity as the point count; call it after every resize.
    void SetPointInterval(int seconds);
    int GetPointInterval() const { return m_Interval; }
    int GetSpan() const { return m_Span; }
    // The age of the point at the read position; the annotation index is not used.
    std::string GetAnnotationText(int index) const override;

private:
    int m_Interval = 0;
    int m_PointCount = 0;
    int m_Span = 0;
};

// "%d" seconds up to a span of a minute, then m:ss, mm:ss, h:mm:ss and hh:mm:ss as the span grows.
std::string FormatPointAge(int ageSeconds, int spanSeconds);

} // namespace vq
