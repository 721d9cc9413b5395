/*
 * Registers a callback that prints a table of texts through CTextPrint, taking the first row as
 * the headings.
 */
#include "displays/LogActivityPrint.h"

#include "events/CTextPrint.h"
#include "events/CDlg_LogActivity.h"

namespace vq {

void InstallLogActivityPrinter() {
    CDlg_LogActivity::SetRowPrinter([](HWND owner, const std::vector<std::vector<std::string>>& rows) {
        CTextPrint printer;
        // Emptiness is tested first, so no printer is opened for nothing and rows.front() below is
        // valid.
        if (rows.empty() || !printer.OpenPrinter(owner)) return;
        printer.SetColumns(int(rows.front().size()));
        for (const std::string& heading : rows.front())
            printer.AddQuotedColumn(heading);
        printer.PrintBlankLines(1);
        for (std::size_t row = 1; row < rows.size(); ++row)
            for (const std::string& cell : rows[row])
                printer.AddColumn(cell);
        printer.EndPrint();
    });
}

} // namespace vq
