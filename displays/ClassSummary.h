#pragma once

#include "displays/CDisplaySummary.h"

namespace vq {

// The summary tab of a class display: the interval bars are the sums over the class's devices,
// one tree row per device.
class ClassSummary : public CDisplaySummary {
    VQ_DECLARE_RUNTIME_CLASS(ClassSummary)
public:
    void OnInitialUpdate() override;
    void UpdateCharts(const SummaryRecord& record) override;

protected:
    void BindFrame() override;
    int OtherTabCount() const override { return 1; }
};

} // namespace vq
