/*
 * Formats reports and passes them to the spooler. OpenPrinter or BeginReport comes first, since it
 * settles the line width that SetColumns then divides. Cells gather in m_row until the row is full
 * and goes through WriteLine, the one place that extends m_text and sends to the printer. The
 * comma-separated copy is built separately, by the column, title and blank-line methods, so a line
 * given straight to WriteLine is missing from it.
 */
#include "events/CTextPrint.h"

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PrinterContext.h"

#include <algorithm>
#include <cstdio>

namespace vq {

CTextPrint::~CTextPrint() {
    if (m_printerOpen) ClosePrinter(m_printer);
}

bool CTextPrint::MeasurePage(const std::string& printer) {
    const std::unique_ptr<PrinterContext> context = PrinterContext::Create(PrinterChoice{printer, {}});
    if (!context) return false;
    HDC dc = context->Dc();
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
    // The unprintable margin is taken off at both ends: 6600 units high with an offset of 100 and
    // lines of 100 gives (6600 - 200) / 100 = 64 lines. A zero metric leaves the former value and
    // avoids a division by zero.
    if (lineHeight > 0)
        m_pageLength = (GetDeviceCaps(dc, PHYSICALHEIGHT) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETY)) / lineHeight;
    if (tm.tmAveCharWidth > 0)
        m_lineWidth = (GetDeviceCaps(dc, PHYSICALWIDTH) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETX)) / tm.tmAveCharWidth;
    return true;
}

bool CTextPrint::OpenAndStart(const std::string& printer) {
    // The qualification is needed because the member OpenPrinter hides the free function of that
    // name.
    if (!::vq::OpenPrinter(printer.c_str(), &m_printer, nullptr)) return false;
    m_printerOpen = true;
    m_pageLines = 0;
    const DOC_INFO_1 info{"Vorquel", nullptr, nullptr};
    if (StartDocPrinter(m_printer, 1, &info)) return true;
    // Nobody ends a document that never started: the printer is closed here.
    ClosePrinter(m_printer);
    m_printer = nullptr;
    m_printerOpen = false;
    return false;
}

bool CTextPrint::OpenPrinter(HWND parent) {
    if (m_printerOpen) return false;
    PRINTDLG pd;
    pd.hwndOwner = parent;
    pd.Flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION;
    if (!PrintDlg(&pd)) return false;
    m_deviceName = pd.choice.deviceName;
    if (!MeasurePage(m_deviceName)) {
        char message[512];
        std::snprintf(message, sizeof message, "Cannot open printer %s, error code %ld", m_deviceName.c_str(),
                      long(GetLastError()));
        MessageBox(parent, message, "Vorquel", MB_OK | MB_ICONSTOP);
        return false;
    }
    return OpenAndStart(m_deviceName);
}

bool CTextPrint::BeginReport(bool textOnly) {
    if (m_printerOpen) return false;
    m_text.clear();
    m_csv.clear();
    if (textOnly) {
        m_textOnly = true;
        m_lineWidth = kTextLineWidth;
        return true;
    }
    m_textOnly = false;
    PRINTDLG pd;
    pd.Flags = PD_RETURNDEFAULT;
    if (!PrintDlg(&pd)) return false;
    m_deviceName = pd.choice.deviceName;
    // Measuring comes first; if it fails, no document is started.
    return MeasurePage(m_deviceName) && OpenAndStart(m_deviceName);
}

void CTextPrint::SetColumns(int columns) {
    m_columns = std::max(0, columns);
    // The division rounds down: 7 columns on 120 characters are 17 wide, leaving one unused. With
    // no columns, each cell is a full-width row of its own.
    m_columnWidth = m_columns ? m_lineWidth / m_columns : m_lineWidth;
    m_row.clear();
    m_filled = 0;
}

bool CTextPrint::AddCell(const std::string& cell) {
    if (m_filled == 0) m_row.clear();
    const auto width = std::size_t(std::max(0, m_columnWidth));
    // At width 17, a cell of 3 characters gets 14 spaces and one of 20 loses its last 3; the
    // comma-separated copy keeps the full text.
    m_row += cell.size() < width ? cell + std::string(width - cell.size(), ' ') : cell.substr(0, width);
    // True here means only that the cell was stored; a write failure shows up with the row's last
    // cell.
    if (++m_filled < m_columns) return true;
    const bool written = WriteLine(m_row);
    m_csv += "\r\n";
    m_filled = 0;
    return written;
}

bool CTextPrint::AddQuotedColumn(const std::string& cell) {
    // Appended before AddCell, which adds the line end to m_csv when this cell completes the row.
    m_csv += "\"" + cell + "\",";
    return AddCell(cell);
}

bool CTextPrint::AddColumn(const std::string& cell) {
    m_csv += cell + ",";
    return AddCell(cell);
}

bool CTextPrint::PrintTitle(const std::string& title) {
    // A title of 20 characters on a line of 120 is indented by 50; one longer than the line gives
    // a negative number, raised to 0 below.
    const int indent = (m_lineWidth - int(title.size())) / 2;
    const bool written = WriteLine(std::string(std::size_t(std::max(0, indent)), ' ') + title);
    PrintBlankLines(2);
    m_csv += "\"" + title + "\"\r\n";
    return written;
}

void CTextPrint::PrintBlankLines(int count) {
    for (int i = 0; i < count; ++i) {
        WriteLine("");
        m_csv += "\r\n";
    }
}

bool CTextPrint::WriteLine(const std::string& line) {
    std::string sent = line + "\r\n";
    m_text += sent;
    if (m_textOnly) return true;
    // With 64 lines to a page, the 64th carries the form feed and the count restarts. m_text was
    // extended earlier, so it has no such page breaks.
    if (m_pageLength > 0 && ++m_pageLines >= m_pageLength) {
        sent += '\f';
        m_pageLines = 0;
    }
    if (!m_printerOpen) return false;
    DWORD written = 0;
    return WritePrinter(m_printer, sent.data(), DWORD(sent.size()), &written) && written == sent.size();
}

bool CTextPrint::EndPrint() {
    if (!m_printerOpen) return false;
    // Pushes out the last page, so it must precede EndDocPrinter.
    WriteLine("\f");
    EndDocPrinter(m_printer);
    const bool closed = ClosePrinter(m_printer);
    m_printer = nullptr;
    m_printerOpen = false;
    return closed;
}

} // namespace vq
