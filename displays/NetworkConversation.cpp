/*
 * Lists conversations by host with the in and out counts added together, replacing the columns,
 * cells and ordering of the device view. ChartValues forms the two sums, FillShares sets them
 * against the view's totals, and FillCells adds the later of the two change times. CompareRows
 * works on the underlying values and not on the cell texts.
 */
#include "displays/NetworkConversation.h"

#include "displays/TrendTexts.h"
#include "netmodel/HostAddress.h"

#include <iterator>
#include <strings.h>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkConversation, DeviceConversation)

bool NetworkConversation::s_Ascending = true;

namespace {

constexpr const char* kColumns[] = {"Device", "Current", "Total", "Last Change"};

// Compares instead of subtracting, because a 64-bit difference cut down to int can mislead:
// 4294967296 - 0 would become 0 and read as equal.
int Order(std::int64_t a, std::int64_t b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

NetworkConversation::NetworkConversation() {
    // The direction is static, so making a new view sets the views already open back to ascending
    // too.
    s_Ascending = true;
}

int NetworkConversation::ColumnCount() const {
    return int(std::size(kColumns));
}

std::string NetworkConversation::ColumnTitle(int index) const {
    return index >= 0 && index < ColumnCount() ? kColumns[index] : "";
}

void NetworkConversation::ChartValues(const Row& row, double& current, double& cumulative) const {
    current = double(row.currentIn + row.currentOut);
    cumulative = double(row.totalIn + row.totalOut);
}

void NetworkConversation::FillCells(Row& row) {
    FillShares(row);
    SetCell(row, 3, TimeText(Later(row.inChanged, row.outChanged)));
}

void NetworkConversation::FillShares(Row& row) {
    double current = 0, cumulative = 0;
    ChartValues(row, current, cumulative);
    SetCell(row, 1, ShareText(current, CurrentTotal()));
    SetCell(row, 2, ShareText(cumulative, CumulativeTotal()));
}

int NetworkConversation::CompareRows(const Row& a, const Row& b, int column) const {
    switch (column) {
    case 0:
        // Case is ignored, and a row without a host compares as an empty name.
        return ::strcasecmp(a.host ? HostDisplayName(*a.host).c_str() : "",
                            b.host ? HostDisplayName(*b.host).c_str() : "");
    case 1:
        return Order(a.currentIn + a.currentOut, b.currentIn + b.currentOut);
    case 2:
        return Order(a.totalIn + a.totalOut, b.totalIn + b.totalOut);
    case 3:
        return Order(std::int64_t(Later(a.inChanged, a.outChanged).GetTicks()),
                     std::int64_t(Later(b.inChanged, b.outChanged).GetTicks()));
    default:
        return 0;
    }
}

} // namespace vq
