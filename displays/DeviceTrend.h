#pragma once

#include "displays/CDisplayTrend.h"

namespace vq {

// The trends of a device: per host, or its traffic out and in as one series each.
class DeviceTrend : public CDisplayTrend {
    VQ_DECLARE_RUNTIME_CLASS(DeviceTrend)

public:
    DeviceTrend() { m_HelpContext = 154; }
    std::string ElementLabel(int index, const TrendElement& element) override;
};

} // namespace vq
