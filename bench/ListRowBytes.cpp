// What a row of the window system's list costs, with the six texts of a log pane's system event
// ("Active", "System", the event, no group, the time, the detail) inserted at the top as the log
// does. Prints one JSON line: the heap in use after ROWS rows, less before, per row.
//
// Usage: vq_list_row_bytes [ROWS]

#include "bench/HeapInUse.h"
#include "platform/gui/ListViewTypes.h"
#include "platform/gui/StandardControls.h"
#include "platform/gui/WindowSystem.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vq {
namespace {

void SetText(HWND list, int row, int column, const char* text) {
    LV_ITEM item{};
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text);
    SendMessage(list, LVM_SETITEMTEXT, WPARAM(row), LPARAM(&item));
}

int Run(int rows) {
    RegisterStandardControls();
    const HWND top = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 600, 400, 0, 0, nullptr);
    const HWND list = CreateWindowEx(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 600, 400,
                                     top, 1, nullptr);
    for (const char* title : {"Status", "Object", "Event", "Group", "Date - Time", "Message"}) {
        LV_COLUMN column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(title);
        column.cx = 100;
        SendMessage(list, LVM_INSERTCOLUMN, 99, LPARAM(&column));
    }
    const size_t before = HeapInUse();
    for (int n = 0; n < rows; ++n) {
        LV_ITEM item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.pszText = const_cast<char*>("Active");
        item.iImage = 11;
        item.lParam = LPARAM(n + 1);
        const int row = int(SendMessage(list, LVM_INSERTITEM, 0, LPARAM(&item)));
        const std::string detail = "10." + std::to_string(n >> 16 & 255) + "." + std::to_string(n >> 8 & 255) +
                                   "." + std::to_string(n & 255) + " on veth0";
        SetText(list, row, 1, "System");
        SetText(list, row, 2, "New IP device");
        SetText(list, row, 4, "Fri 18 Dec 13:16");
        SetText(list, row, 5, detail.c_str());
    }
    const size_t after = HeapInUse();
    std::printf("{\"part\":\"list row, six texts\",\"bytes_per_row\":%.1f,\"rows\":%d}\n",
                double(after - before) / rows, rows);
    DestroyWindow(top);
    return 0;
}

} // namespace
} // namespace vq

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    return vq::Run(rows > 0 ? rows : 20000);
}
