#pragma once

#include "displays/DeviceProtocol.h"

namespace vq {

// The Protocols tab of a network interface's display: each protocol's current and total traffic.
class NetworkProtocol : public DeviceProtocol {
    VQ_DECLARE_RUNTIME_CLASS(NetworkProtocol)
protected:
    int ColumnCount() const override { return 3; }
    std::string ColumnTitle(int index) const override;
    UINT HelpId() const override { return 159; }
    int CompareRows(const Row& a, const Row& b, int column) const override;
    void FillCells(Row& row) override;
};

} // namespace vq
