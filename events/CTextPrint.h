#pragma once

#include "platform/gui/Spooler.h"

#include <string>

namespace vq {

// Lays rows of text cells out in fixed-width lines, keeps the whole text and a comma-separated
// copy of it, and can send each line as it is written to a printer, with a form feed whenever the
// measured page is full. Used on the main thread, on the stack of its user.
class CTextPrint {
public:
    CTextPrint() = default;
    // Closes a printer its user left open.
    virtual ~CTextPrint();
    CTextPrint(const CTextPrint&) = delete;
    CTextPrint& operator=(const CTextPrint&) = delete;

    // Asks the user for a printer (PDF files are not offered) and starts a document on it.
    bool OpenPrinter(HWND parent);
    // Starts an empty text: text only at 120 characters a line, or on the default printer unasked.
    bool BeginReport(bool textOnly);
    void SetColumns(int columns);
    bool AddQuotedColumn(const std::string& cell);
    bool AddColumn(const std::string& cell);
    bool PrintTitle(const std::string& title);
    void PrintBlankLines(int count);
    bool WriteLine(const std::string& line);
    // Ends the page and the document and closes the printer; false when none was open.
    bool EndPrint();

    std::string GetText() const { return m_text; }
    std::string GetCsvText() const { return m_csv; }
    int LineWidth() const { return m_lineWidth; }
    int PageLength() const { return m_pageLength; }

private:
    // False when the printer does not exist.
    bool MeasurePage(const std::string& printer);
    bool OpenAndStart(const std::string& printer);
    bool AddCell(const std::string& cell);

    static constexpr int kTextLineWidth = 120;

    bool m_textOnly = false;
    std::string m_text;
    std::string m_csv;
    int m_pageLines = 0;
    int m_columns = 0;
    int m_columnWidth = 0;
    std::string m_row;
    int m_filled = 0;
    // Until a start measures a page, lines are as wide as a text's and pages never end.
    int m_lineWidth = kTextLineWidth;
    int m_pageLength = 0;
    std::string m_deviceName;
    bool m_printerOpen = false;
    HPRINTER m_printer = nullptr;
};

} // namespace vq
