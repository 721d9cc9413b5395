/*
 * Fills and sorts a three-column protocol table on top of DeviceProtocol. Both the cell texts and
 * the sort order start from the pair of values TrafficViewValues gives for a row.
 */
#include "displays/NetworkProtocol.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkProtocol, DeviceProtocol)

namespace {

constexpr const char* kColumns[] = {"Protocol", "Current", "Total"};

} // namespace

std::string NetworkProtocol::ColumnTitle(int index) const {
    return index >= 0 && index < ColumnCount() ? kColumns[index] : "";
}

// Column 0 is not written here. Each value is shown as a share of its own total, current or
// cumulative.
void NetworkProtocol::FillCells(Row& row) {
    double current = 0, cumulative = 0;
    TrafficViewValues(row, current, cumulative);
    SetCell(row, 1, ShareText(current, CurrentTotal()));
    SetCell(row, 2, ShareText(cumulative, CumulativeTotal()));
}

int NetworkProtocol::CompareRows(const Row& a, const Row& b, int column) const {
    // The name column keeps the base order; the others compare the raw values, not the formatted
    // texts.
    if (column == 0) return DeviceProtocol::CompareRows(a, b, 0);
    double currentA = 0, totalA = 0, currentB = 0, totalB = 0;
    TrafficViewValues(a, currentA, totalA);
    TrafficViewValues(b, currentB, totalB);
    const double x = column == 1 ? currentA : totalA;
    const double y = column == 1 ? currentB : totalB;
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace vq
