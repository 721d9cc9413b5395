#include "displays/DeviceTrend.h"

#include "shell/CDisplayDoc.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceTrend, CDisplayTrend)

std::string DeviceTrend::ElementLabel(int index, const TrendElement& element) {
    const TrendRecord* trend = GetTrend();
    if (!trend || trend->m_ViewType != 0) return CDisplayTrend::ElementLabel(index, element);
    // The first trend's elements (what the device sends) come before the second's.
    const bool out = index < int(trend->m_Elements.size()) - trend->m_SecondElementCount;
    if (trend->m_DataType == 0) return out ? "Packets Out:" : "Packets In:";
    return out ? "Bytes Out:" : "Bytes In:";
}

} // namespace vq
