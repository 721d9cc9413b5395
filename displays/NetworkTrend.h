#pragma once

#include "displays/CDisplayTrend.h"

namespace vq {

// The trends of a network interface: per host, or all its traffic as one series.
class NetworkTrend : public CDisplayTrend {
    VQ_DECLARE_RUNTIME_CLASS(NetworkTrend)

public:
    NetworkTrend() { m_HelpContext = 155; }
    int IsNetwork() const override { return 1; }
    std::string ElementLabel(int index, const TrendElement& element) override;
};

} // namespace vq
