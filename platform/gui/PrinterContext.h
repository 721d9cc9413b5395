#pragma once

#include "platform/gui/ImagePrintContext.h"
#include "platform/gui/Spooler.h"

#include <memory>
#include <string>
#include <vector>

namespace vq {

// The name under which printing to a PDF file is offered beside the printers.
inline constexpr const char* kPrintToPdf = "Print to PDF";

// Where printed pages go: a printer by name, or kPrintToPdf and the file to write.
struct PrinterChoice {
    std::string deviceName;
    std::string outputFile;
};

struct DOCINFO {
    const char* lpszDocName = nullptr;
    // Overrides the choice's file when printing to PDF.
    const char* lpszOutput = nullptr;
};

// A printer's device context. Each page is drawn in an image at the paper's resolution, so raster
// operations print exactly as they show; EndPage hands the image to a PDF document, with every
// text run also placed as invisible text at its position so the PDF's text can be read back.
// EndDoc writes the file or sends it to the printer as one job. The context starts with a 10-point
// fixed-pitch font selected.
// A page keeps kPageMarginMm inside the printer's printable area on every side: the image
// (HORZRES x VERTRES) is what lies within, centred on the sheet, so whatever a view draws from
// (0, 0) to the page's size stays clear of the paper's edges. PHYSICALOFFSETX and PHYSICALOFFSETY
// stay the printer's own unprintable edges, by which raw text is laid out.
class PrinterContext : public ImagePrintContext, private PrintSink {
public:
    static constexpr int kPageMarginMm = 10;
    // The margin in pixels of that resolution.
    static int MarginPixels(int dpi);

    // Null when the printer does not exist (the reason for GetLastError). A PDF choice without a
    // file makes a context that can draw pages but not start a document.
    static std::unique_ptr<PrinterContext> Create(const PrinterChoice& choice);
    ~PrinterContext() override;

    // The printer context behind a device context, or null.
    static PrinterContext* From(HDC dc);

    int StartDoc(const DOCINFO& info);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();

    const PrinterChoice& Choice() const { return m_choice; }
    // White paper again, for drawing a page outside a document (a preview).
    void ClearPage();
    int PagesEnded() const { return m_pagesEnded; }

private:
    struct Document;
    struct Run {
        RECT box;
        std::u32string text;
    };

    PrinterContext(PrinterChoice choice, const PrinterPage& page);
    int PaperCaps(int index) const override;
    void TextRun(const RECT& box, std::u32string_view text) override;

    PrinterChoice m_choice;
    PrinterPage m_page;
    int m_margin = 0;
    HFONT m_font = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    std::unique_ptr<Document> m_document;
    std::vector<Run> m_runs;
    bool m_inPage = false;
    int m_pagesEnded = 0;
};

// The calls on a printer's device context; SP_ERROR (-1) on misuse or failure.
inline constexpr int SP_ERROR = -1;
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

} // namespace vq
