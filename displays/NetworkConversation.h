#pragma once

#include "displays/DeviceConversation.h"

namespace vq {

// The Conversations tab of a network interface's display: one row per sending host with the sums
// of all its conversations, in and out together, without a limit on the rows.
class NetworkConversation : public DeviceConversation {
    VQ_DECLARE_RUNTIME_CLASS(NetworkConversation)
public:
    NetworkConversation();

protected:
    int ColumnCount() const override;
    std::string ColumnTitle(int index) const override;
    UINT HelpId() const override { return 156; }
    bool& Ascending() override { return s_Ascending; }
    int CompareRows(const Row& a, const Row& b, int column) const override;
    bool HasRowLimit() const override { return false; }
    void FillCells(Row& row) override;
    void FillShares(Row& row) override;
    void ChartValues(const Row& row, double& current, double& cumulative) const override;

private:
    static bool s_Ascending;
};

} // namespace vq
