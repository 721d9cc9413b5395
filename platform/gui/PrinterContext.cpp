/*
 * Prints by drawing each page into an image and writing the pages to a PDF through Qt. The calls
 * follow the order StartDoc, then StartPage and EndPage for each page, then EndDoc or AbortDoc;
 * one out of turn answers SP_ERROR. While a page is open, TextRun gathers its text, which EndPage
 * places beneath the image. For a real printer the PDF is a temporary file that EndDoc sends to
 * the spooler and removes. The free functions at the end find the context through the map in
 * Contexts.
 */
#include "platform/gui/PrinterContext.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/GdiObject.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <unordered_map>

namespace vq {

namespace {

// Does not own the contexts: the constructor adds the entry and the destructor removes it. There
// is no lock, so all of them must be used from one thread.
std::unordered_map<HDC, PrinterContext*>& Contexts() {
    static std::unordered_map<HDC, PrinterContext*> contexts;
    return contexts;
}

bool IsPdf(const PrinterChoice& choice) {
    return choice.deviceName == kPrintToPdf;
}

// A file of our own in the temporary folder for a printer's PDF; empty when none could be made.
std::string TemporaryPdf() {
    std::string path = QDir::tempPath().toStdString() + "/vorquel-print-XXXXXX.pdf";
    // Replaces the X's in place and creates the file; 4 is the length of the ".pdf" suffix to
    // keep. The descriptor is closed because the file is later opened by name.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) return {};
    close(fd);
    return path;
}

// The image of a page: the printable area less the margin on both sides, never empty.
std::int32_t Inside(std::int32_t paper, std::int32_t offset, int margin) {
    // The offset is taken as equal on both sides: 2480 pixels of paper with an offset of 50 and a
    // margin of 118 leave 2480 - 336 = 2144.
    return std::max<std::int32_t>(paper - 2 * (offset + margin), 1);
}

bool SendFile(const std::string& printer, const std::string& title, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    HPRINTER handle = nullptr;
    if (!OpenPrinter(printer.c_str(), &handle, nullptr)) return false;
    const DOC_INFO_1 info{title.c_str(), nullptr, "application/pdf"};
    bool sent = StartDocPrinter(handle, 1, &info) != 0;
    char buffer[65536];
    // The last read usually comes up short and ends the loop, yet its bytes still count through
    // gcount and are written. A partial write is a failure.
    while (sent && in) {
        in.read(buffer, sizeof buffer);
        const auto got = DWORD(in.gcount());
        DWORD written = 0;
        if (got) sent = WritePrinter(handle, buffer, got, &written) && written == got;
    }
    sent = sent && EndDocPrinter(handle);
    // ClosePrinter comes first in the expression so that the handle is closed even when sending
    // failed.
    return ClosePrinter(handle) && sent;
}

} // namespace

// The painter is declared after the printer it paints on, so it is destroyed before it.
struct PrinterContext::Document {
    std::string title;
    std::string file;
    bool temporary = false;
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
};

std::unique_ptr<PrinterContext> PrinterContext::Create(const PrinterChoice& choice) {
    PrinterPage page;
    if (!IsPdf(choice) && !CurrentSpoolerPort().FindPrinter(choice.deviceName, page)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    return std::unique_ptr<PrinterContext>(new PrinterContext(choice, page));
}

int PrinterContext::MarginPixels(int dpi) {
    // For example, 10 mm at 300 dpi are 118.11, rounded to 118 pixels.
    return int(std::lround(kPageMarginMm * dpi / 25.4));
}

PrinterContext::PrinterContext(PrinterChoice choice, const PrinterPage& page)
    : ImagePrintContext(Inside(page.width, page.offsetX, MarginPixels(page.dpi)),
                        Inside(page.height, page.offsetY, MarginPixels(page.dpi)), page.dpi),
      m_choice(std::move(choice)), m_page(page), m_margin(MarginPixels(page.dpi)) {
    Dc()->SetPrinter(this);
    LOGFONT lf;
    // Ten points in pixels, rounded by adding half of 72: at 300 dpi 3036 / 72 gives 42. The
    // negative sign asks for character height rather than cell height.
    lf.lfHeight = -(10 * page.dpi + 36) / 72;
    lf.lfPitchAndFamily = 0x31; // fixed pitch, modern
    std::strcpy(lf.lfFaceName, "Courier New");
    m_font = CreateFontIndirect(lf);
    m_oldFont = SelectObject(Dc(), m_font);
    Contexts()[Dc()] = this;
}

PrinterContext::~PrinterContext() {
    // A document left open is dropped, not printed.
    if (m_document) AbortDoc();
    Contexts().erase(Dc());
    // The old font goes back in before m_font is deleted, so the device context is not left
    // holding a deleted font.
    SelectObject(Dc(), m_oldFont);
    DeleteObject(m_font);
    Dc()->SetPrinter(nullptr);
}

PrinterContext* PrinterContext::From(HDC dc) {
    const auto it = Contexts().find(dc);
    return it == Contexts().end() ? nullptr : it->second;
}

int PrinterContext::PaperCaps(int index) const {
    switch (index) {
    case PHYSICALWIDTH:
        return m_page.width;
    case PHYSICALHEIGHT:
        return m_page.height;
    case PHYSICALOFFSETX:
        return m_page.offsetX;
    case PHYSICALOFFSETY:
        return m_page.offsetY;
    default:
        return 0;
    }
}

void PrinterContext::TextRun(const RECT& box, std::u32string_view text) {
    // Text drawn outside a page, as for a preview, is not recorded.
    if (m_inPage) m_runs.push_back(Run{box, std::u32string(text)});
}

void PrinterContext::ClearPage() {
    const RECT page{0, 0, Dc()->Surface().Width(), Dc()->Surface().Height()};
    FillRect(Dc(), &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    m_runs.clear();
}

int PrinterContext::StartDoc(const DOCINFO& info) {
    if (m_document) return SP_ERROR;
    auto document = std::make_unique<Document>();
    document->title = info.lpszDocName ? info.lpszDocName : "";
    if (IsPdf(m_choice)) {
        // A given lpszOutput wins even when it is an empty string, which then fails below.
        document->file = info.lpszOutput ? info.lpszOutput : m_choice.outputFile;
        if (document->file.empty()) return SP_ERROR;
    } else {
        document->file = TemporaryPdf();
        document->temporary = true;
        if (document->file.empty()) return SP_ERROR;
    }
    QPrinter& printer = document->printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(document->file));
    printer.setDocName(QString::fromStdString(document->title));
    printer.setResolution(m_page.dpi);
    // With full page and zero margins the painter's origin is the corner of the sheet; EndPage
    // adds the offsets itself.
    printer.setFullPage(true);
    const double mmPerPixel = 25.4 / m_page.dpi;
    printer.setPageSize(QPageSize(QSizeF(m_page.width * mmPerPixel, m_page.height * mmPerPixel),
                                  QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!document->painter.begin(&printer)) {
        if (document->temporary) std::remove(document->file.c_str());
        return SP_ERROR;
    }
    // Stored only after the painter has begun, so a failed start leaves the context without a
    // document and StartDoc can be called again.
    m_document = std::move(document);
    m_pagesEnded = 0;
    return 1;
}

int PrinterContext::StartPage() {
    if (!m_document || m_inPage) return SP_ERROR;
    // One image serves all pages, so the previous page has to be wiped first.
    ClearPage();
    m_inPage = true;
    return 1;
}

int PrinterContext::EndPage() {
    if (!m_document || !m_inPage) return SP_ERROR;
    m_inPage = false;
    QPainter& painter = m_document->painter;
    // Beginning the painter already opened the first page; only later ones need a new one.
    if (m_pagesEnded > 0 && !m_document->printer.newPage()) return SP_ERROR;
    // The painter counts in the printer's own pixels; ours may differ when Qt rounds the size.
    const QRect target = m_document->printer.pageLayout().fullRectPixels(m_document->printer.resolution());
    painter.save();
    // Scaling comes before the translation, so the offsets and everything drawn after it are in
    // the context's own pixels.
    painter.scale(double(target.width()) / m_page.width, double(target.height()) / m_page.height);
    painter.translate(m_page.offsetX + m_margin, m_page.offsetY + m_margin);
    // The text goes under the page's image: it is there to be read, the image is what shows.
    for (const Run& run : m_runs) {
        const QString text = QString::fromUcs4(run.text.data(), qsizetype(run.text.size()));
        QFont font("Liberation Mono");
        // Four fifths of the box's height: 50 pixels give a font of 40.
        font.setPixelSize(std::max<LONG>(1, (run.box.bottom - run.box.top) * 4 / 5));
        const QFontMetricsF metrics(font, &m_document->printer);
        const double width = metrics.horizontalAdvance(text);
        painter.save();
        painter.setFont(font);
        painter.translate(run.box.left, run.box.top + metrics.ascent());
        // Stretches the run to the box's exact width, whatever font was found: 380 measured pixels
        // in a box of 400 are scaled by about 1.05. Text without width is left alone, as it would
        // divide by zero.
        if (width > 0) painter.scale((run.box.right - run.box.left) / width, 1.0);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
    }
    const Bitmap& surface = Dc()->Surface();
    // Wraps the surface's pixels without copying them, at four bytes a pixel. The format ignores
    // the fourth byte, so the image is opaque and hides the text beneath.
    const QImage image(reinterpret_cast<const uchar*>(surface.Data()), surface.Width(), surface.Height(),
                       surface.Width() * 4, QImage::Format_RGB32);
    painter.drawImage(QPoint(0, 0), image);
    painter.restore();
    m_runs.clear();
    ++m_pagesEnded;
    return 1;
}

int PrinterContext::EndDoc() {
    if (!m_document) return SP_ERROR;
    if (m_inPage) EndPage();
    // Ending the painter completes the PDF, so it has to happen before the file is sent.
    const bool ended = m_document->painter.end();
    // Moved out of the member, so the context is ready for another StartDoc whether or not sending
    // succeeds.
    const std::unique_ptr<Document> document = std::move(m_document);
    if (!document->temporary) return ended ? 1 : SP_ERROR;
    const bool sent = ended && SendFile(m_choice.deviceName, document->title, document->file);
    std::remove(document->file.c_str());
    return sent ? 1 : SP_ERROR;
}

int PrinterContext::AbortDoc() {
    if (!m_document) return SP_ERROR;
    m_inPage = false;
    m_runs.clear();
    m_document->painter.end();
    // Removes the file in both cases, the temporary one and the PDF the user named, after the
    // painter has let go of it.
    std::remove(m_document->file.c_str());
    m_document.reset();
    return 1;
}

int StartDoc(HDC dc, const DOCINFO* info) {
    // Null for a device context that is not a printer's, which makes the call answer SP_ERROR,
    // here and in the functions below.
    PrinterContext* printer = PrinterContext::From(dc);
    return printer && info ? printer->StartDoc(*info) : SP_ERROR;
}

int StartPage(HDC dc) {
    PrinterContext* printer = PrinterContext::From(dc);
    return printer ? printer->StartPage() : SP_ERROR;
}

int EndPage(HDC dc) {
    PrinterContext* printer = PrinterContext::From(dc);
    return printer ? printer->EndPage() : SP_ERROR;
}

int EndDoc(HDC dc) {
    PrinterContext* printer = PrinterContext::From(dc);
    return printer ? printer->EndDoc() : SP_ERROR;
}

int AbortDoc(HDC dc) {
    PrinterContext* printer = PrinterContext::From(dc);
    return printer ? printer->AbortDoc() : SP_ERROR;
}

} // namespace vq
