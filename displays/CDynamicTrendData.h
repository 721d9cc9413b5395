#pragma once

#include "chart/ChartDynamicData.h"

#include <string>

namespace vq {

// One trend series: a wrapping buffer of points that also knows how many seconds one point stands
// for, so each point is labelled with its age.
//
// A series reads as its capacity of points at all times, but holds memory for them only while one
// of them is not zero: a scan's display has a series for every host that ever sent, nearly all of
// them silent within the chart's window. The buffer is reserved at the first point that is not
// zero and given back once as many zero points as the capacity have followed the last one that
// was not.
class CDynamicTrendData : public ChartDynamicData {
public:
    // Takes the current capacity as the point count; call it after every resize.
    void SetPointInterval(int seconds);
    int GetPointInterval() const { return m_Interval; }
    int GetSpan() const { return m_Span; }
    // The age of the point at the read position; the annotation index is not used.
    std::string GetAnnotationText(int index) const override;
    // Whether the series holds memory for its points.
    bool HoldsPoints() const { return IsAllocated(); }

    int GetCapacity() const override { return static_cast<int>(m_Points); }
    void SetCapacity(u32 count) override;
    double GetValue(bool log = false) override;
    void SetValue(double value) override;
    void Shift(double value, bool atEnd) override;
    int SetReadPosition(u32 position) override;
    void ResetReadPosition() override { SetReadPosition(0); }
    int SetWritePosition(u32 position) override;
    void ResetWritePosition() override { SetWritePosition(0); }

private:
    // Reserves the buffer, every point zero, positions kept.
    void Reserve();
    // Counts the zero points written since the last that was not; gives the buffer back once
    // they fill it.
    void CountWritten(double value);

    int m_Interval = 0;
    int m_PointCount = 0;
    int m_Span = 0;
    u32 m_Points = 0;
    // The positions while no buffer is held.
    u32 m_Read = 0;
    u32 m_Write = 0;
    u32 m_ZeroRun = 0;
};

// "%d" seconds up to a span of a minute, then m:ss, mm:ss, h:mm:ss and hh:mm:ss as the span grows.
std::string FormatPointAge(int ageSeconds, int spanSeconds);

} // namespace vq
