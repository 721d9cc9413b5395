/*
 * Labels trend elements. For view type 0 they share one label, so TrendSeries adds them into a
 * single sum.
 */
#include "displays/NetworkTrend.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkTrend, CDisplayTrend)

std::string NetworkTrend::ElementLabel(int index, const TrendElement& element) {
    const TrendRecord* trend = GetTrend();
    if (!trend || trend->m_ViewType != 0) return CDisplayTrend::ElementLabel(index, element);
    return trend->m_DataType == 0 ? "Packets" : "Bytes";
}

} // namespace vq
