#pragma once

#include "displays/CDisplaySummary.h"

namespace vq {

// The summary tab of an interface display: the current sample sums every host's series.
class NetworkSummary : public CDisplaySummary {
    VQ_DECLARE_RUNTIME_CLASS(NetworkSummary)
public:
    void UpdateCharts(const SummaryRecord& record) override;

protected:
    void BindFrame() override;
    int OtherTabCount() const override { return 5; }
};

} // namespace vq
