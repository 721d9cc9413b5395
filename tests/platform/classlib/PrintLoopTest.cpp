#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/PrintPreview.h"
#include "platform/classlib/View.h"
#include "platform/classlib/WinApp.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/MemorySpoolerPort.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/PrinterContext.h"
#include "platform/gui/WindowRecord.h"
#include "tests/support/FileModes.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCupsd.h"
#include "tests/support/TestPaths.h"

#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>

namespace vq {
namespace {

constexpr int kLinesPerPage = 20;
constexpr COLORREF kFill = RGB(0, 0, 255);
// Where page 1's filled rectangle and the XOR line across it lie, in page pixels at 300 dpi.
constexpr RECT kBox{300, 1500, 900, 1800};
constexpr int kLineY = 1650;

std::string Header(UINT page) {
    return "Test report header page " + std::to_string(page);
}

std::string LineText(int line) {
    char text[32];
    std::snprintf(text, sizeof text, "Numbered line %02d", line);
    return text;
}

// One page of the test view: a header, twenty numbered lines and, on page 1, a filled rectangle
// crossed by a white line XORed onto it (yellow over the rectangle, black beside it).
void DrawPage(HDC dc, UINT page) {
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const std::string header = Header(page);
    TextOut(dc, 150, 150, header.c_str(), int(header.size()));
    for (int i = 0; i < kLinesPerPage; ++i) {
        const std::string line = LineText(int(page - 1) * kLinesPerPage + i + 1);
        TextOut(dc, 150, 300 + i * (tm.tmHeight + 4), line.c_str(), int(line.size()));
    }
    if (page != 1) return;
    HBRUSH fill = CreateSolidBrush(kFill);
    FillRect(dc, &kBox, fill);
    DeleteObject(fill);
    HPEN white = CreatePen(PS_SOLID, 9, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, white);
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 100, kLineY, nullptr);
    LineTo(dc, 1100, kLineY);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, old);
    DeleteObject(white);
}

class PagesView : public CView {
    VQ_DECLARE_RUNTIME_CLASS(PagesView)
    VQ_DECLARE_MESSAGE_MAP()
public:
    std::vector<UINT> printed;
    // Above 1 the pages are drawn under a mapping that enlarges them that many times, left on the
    // page when printing ends.
    int scale = 1;
    BOOL OnPreparePrinting(CPrintInfo* info) override {
        info->SetMaxPage(3);
        return DoPreparePrinting(info);
    }
    void OnPrint(HDC dc, CPrintInfo* info) override {
        printed.push_back(info->m_nCurPage);
        if (scale > 1) {
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, 1, 1, nullptr);
            SetViewportExtEx(dc, scale, scale, nullptr);
        }
        DrawPage(dc, info->m_nCurPage);
    }
};
VQ_IMPLEMENT_DYNCREATE(PagesView, CView)
VQ_BEGIN_MESSAGE_MAP(PagesView, CView)
VQ_ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
VQ_ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
VQ_ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
VQ_END_MESSAGE_MAP()

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}

bool HasPoppler() {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"})
        if (Shell(std::string("command -v ") + tool).empty()) return false;
    return true;
}

int PdfPages(const std::string& pdf) {
    const std::string info = Shell("pdfinfo '" + pdf + "' 2>/dev/null");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Every header and numbered line appears in the PDF's text, in order.
void ExpectAllTextInOrder(const std::string& pdf) {
    const std::string text = Shell("pdftotext '" + pdf + "' - 2>/dev/null");
    std::size_t at = 0;
    for (UINT page = 1; page <= 3; ++page) {
        at = text.find(Header(page), at);
        ASSERT_NE(at, std::string::npos) << Header(page) << " in\n" << text;
        for (int i = 0; i < kLinesPerPage; ++i) {
            const std::string line = LineText(int(page - 1) * kLinesPerPage + i + 1);
            at = text.find(line, at);
            ASSERT_NE(at, std::string::npos) << line << " in\n" << text;
        }
    }
}

class PrintLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetSpoolerPort(&spooler);
        // Room for the preview's whole page over the frame.
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "Pages", WS_POPUP | WS_VISIBLE, RECT{0, 0, 600, 760}, nullptr, 0));
        view = static_cast<PagesView*>(frame.CreateView({&PagesView::Class(), nullptr}, AFX_IDW_PANE_FIRST));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { SetSpoolerPort(m_previous); }
    void Command(UINT id) {
        SendMessage(view->m_hWnd, WM_COMMAND, id, 0);
        OffscreenHarness::RunUntilIdle();
    }

    MemorySpoolerPort spooler;
    test::ScriptedPrinterDialog dialog;
    test::TempDir dir;
    CFrameWnd frame;
    PagesView* view = nullptr;

private:
    SpoolerPort* m_previous = nullptr;
};

TEST_F(PrintLoopTest, PrintsThreePagesToPdfWithTheirTextAndTheirPixels) {
    if (!HasPoppler()) GTEST_SKIP() << "pdfinfo, pdftotext and pdftoppm are needed";
    const std::string pdf = dir.File("pages.pdf");
    dialog.answer = PrinterChoice{kPrintToPdf, pdf};
    Command(ID_FILE_PRINT);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_FALSE(dialog.asked[0].hidePrintToPdf);
    EXPECT_FALSE(dialog.asked[0].setup);
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3}));
    EXPECT_EQ(PdfPages(pdf), 3);
    ExpectAllTextInOrder(pdf);

    // The first page as the printer drew it, against the same drawing on a memory page.
    ImagePrintContext reference(2480, 3508, 300);
    auto printer = PrinterContext::Create(PrinterChoice{kPrintToPdf, {}});
    SelectObject(reference.Dc(), GetCurrentObject(printer->Dc(), OBJ_FONT));
    DrawPage(reference.Dc(), 1);
    Shell("pdftoppm -r 300 -f 1 -l 1 -png '" + pdf + "' '" + dir.File("page") + "'");
    const QImage page(QString::fromStdString(dir.File("page-1.png")));
    // The sheet's height in millimetres rounds to a pixel more or less.
    ASSERT_EQ(page.width(), 2480);
    ASSERT_NEAR(page.height(), 3508, 1);
    // The page starts 10 mm inside the sheet's printable area, which is the whole sheet here.
    const int margin = PrinterContext::MarginPixels(300);
    ASSERT_EQ(margin, 118);
    EXPECT_EQ(GetDeviceCaps(printer->Dc(), HORZRES), 2480 - 2 * margin);
    const POINT points[] = {{400, 1550}, {400, kLineY}, {200, kLineY}, {1000, 1700}, {1500, 2500}, {-margin, kLineY}};
    for (const POINT& p : points) {
        const COLORREF expected = p.x < 0 ? RGB(255, 255, 255) : GetPixel(reference.Dc(), p.x, p.y);
        const QColor got = page.pixelColor(p.x + margin, p.y + margin);
        EXPECT_NEAR(got.red(), int(GetRValue(expected)), 8) << p.x << "," << p.y;
        EXPECT_NEAR(got.green(), int(GetGValue(expected)), 8) << p.x << "," << p.y;
        EXPECT_NEAR(got.blue(), int(GetBValue(expected)), 8) << p.x << "," << p.y;
    }
    EXPECT_EQ(GetPixel(reference.Dc(), 400, kLineY), RGB(255, 255, 0)) << "XOR over the fill";
    EXPECT_EQ(GetPixel(reference.Dc(), 200, kLineY), RGB(0, 0, 0)) << "XOR over the paper";
}

// A file the user names for a print is a document like any other: the umask decides who may read
// it, not the rule that keeps the program's own files to their owner.
TEST_F(PrintLoopTest, APrintToAFileIsAnOrdinaryDocument) {
    const test::ScopedUmask umask;
    const std::string pdf = dir.File("document.pdf");
    dialog.answer = PrinterChoice{kPrintToPdf, pdf};
    Command(ID_FILE_PRINT);
    EXPECT_EQ(test::ModeOf(pdf), 0644);
}

TEST_F(PrintLoopTest, DirectAsksNothingCancelPrintsNothingAndNoPrinterIsSaid) {
    Command(ID_FILE_PRINT);
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(view->printed.empty()) << "cancelled";

    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(view->printed.empty());
    ASSERT_EQ(dialog.boxes.size(), 1u) << "no printer at all";

    CWinApp app;
    spooler.AddPrinter("office", PrinterPage{}, true);
    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ(dialog.asked.size(), 1u) << "print direct asks nothing";
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3}));
    ASSERT_EQ(spooler.Jobs().size(), 1u);
    EXPECT_EQ(spooler.Jobs()[0].printer, "office");
    EXPECT_EQ(spooler.Jobs()[0].format, "application/pdf");
    EXPECT_EQ(spooler.Jobs()[0].bytes.rfind("%PDF", 0), 0u);

    // Print Setup's choice is the one print direct takes from then on.
    spooler.AddPrinter("lab");
    dialog.answer = PrinterChoice{"lab", {}};
    app.OnFilePrintSetup();
    Command(ID_FILE_PRINT_DIRECT);
    ASSERT_EQ(spooler.Jobs().size(), 2u);
    EXPECT_EQ(spooler.Jobs()[1].printer, "lab");
}

HWND FindTopLevel(const std::string& prefix) {
    for (HWND w : TopLevelWindows()) {
        char title[128] = {};
        GetWindowText(w, title, sizeof title);
        if (std::string(title).rfind(prefix, 0) == 0) return w;
    }
    return 0;
}

TEST_F(PrintLoopTest, PreviewShowsThePagesOneByOne) {
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_TRUE(dialog.asked.empty());
    const HWND preview = FindTopLevel("Print Preview");
    ASSERT_NE(preview, HWND(0));
    char title[128] = {};
    GetWindowText(preview, title, sizeof title);
    EXPECT_STREQ(title, "Print Preview - Page 1 of 3");
    // The XOR line's yellow shows on page 1 only: the rectangle is at a seventh of the page's scale.
    RECT window;
    GetWindowRect(preview, &window);
    // Centred over the frame, inside it.
    RECT over;
    GetWindowRect(frame.m_hWnd, &over);
    EXPECT_NEAR(window.left - over.left, over.right - window.right, 1);
    EXPECT_NEAR(window.top - over.top, over.bottom - window.bottom, 1);
    EXPECT_GE(window.top, over.top);
    POINT client{0, 0};
    ClientToScreen(preview, &client);
    const int margin = PrinterContext::MarginPixels(300);
    const auto pagePixel = [&](int x, int y) {
        return OffscreenHarness::Pixel(preview, client.x - window.left + 10 + (x + margin) * 420 / 2480,
                                       client.y - window.top + 44 + (y + margin) * 420 / 2480);
    };
    ASSERT_NE(GetDlgItem(preview, int(CPrintPreviewWnd::kNext)), HWND(0));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(preview, int(CPrintPreviewWnd::kPrev))));
    ASSERT_TRUE(OffscreenHarness::SaveScreenshot(preview, test::TestPath("VQ_TEST_OUTPUT_DIR") + "/print-preview-1.png"));
    EXPECT_EQ(pagePixel(600, 1600), kFill);

    SendMessage(preview, WM_COMMAND, CPrintPreviewWnd::kNext, 0);
    OffscreenHarness::RunUntilIdle();
    GetWindowText(preview, title, sizeof title);
    EXPECT_STREQ(title, "Print Preview - Page 2 of 3");
    EXPECT_EQ(pagePixel(600, 1600), RGB(255, 255, 255));
    ASSERT_TRUE(OffscreenHarness::SaveScreenshot(preview, test::TestPath("VQ_TEST_OUTPUT_DIR") + "/print-preview-2.png"));
    SendMessage(preview, WM_COMMAND, CPrintPreviewWnd::kClose, 0);
    OffscreenHarness::RunUntilIdle();
    EXPECT_FALSE(IsWindow(preview));
}

// A page drawn under a mapping of its own is previewed whole, as its pixels stand.
TEST_F(PrintLoopTest, PreviewShowsTheWholePageWhateverMappingThePrintLeftOnIt) {
    view->scale = 2;
    Command(ID_FILE_PRINT_PREVIEW);
    const HWND preview = FindTopLevel("Print Preview");
    ASSERT_NE(preview, HWND(0));
    RECT window;
    GetWindowRect(preview, &window);
    POINT client{0, 0};
    ClientToScreen(preview, &client);
    // The sheet shows whole, the page 10 mm inside it.
    const int margin = PrinterContext::MarginPixels(300);
    const auto pagePixel = [&](int x, int y) {
        return OffscreenHarness::Pixel(preview, client.x - window.left + 10 + (x + margin) * 420 / 2480,
                                       client.y - window.top + 44 + (y + margin) * 420 / 2480);
    };
    EXPECT_EQ(pagePixel(1200, 3100), kFill) << "the rectangle, twice as far and as large";
    EXPECT_EQ(pagePixel(600, 1600), RGB(255, 255, 255));
    EXPECT_EQ(pagePixel(1200, -margin / 2), RGB(255, 255, 255)) << "the margin above the page";
    SendMessage(preview, WM_COMMAND, CPrintPreviewWnd::kClose, 0);
    OffscreenHarness::RunUntilIdle();
}

// The view printed to a queue of the test's own print server arrives there as a PDF.
TEST_F(PrintLoopTest, PrintsToACupsQueueAsPdf) {
    const test::TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    if (!HasPoppler()) GTEST_SKIP() << "pdfinfo, pdftotext and pdftoppm are needed";
    SetSpoolerPort(nullptr);
    dialog.answer = PrinterChoice{"raw", {}};
    Command(ID_FILE_PRINT);
    EXPECT_EQ(view->printed, (std::vector<UINT>{1, 2, 3}));
    const std::string whole = cupsd.WaitForPdf();
    ASSERT_EQ(whole.rfind("%PDF", 0), 0u);
    test::WriteFile(dir.File("arrived.pdf"), whole);
    EXPECT_EQ(PdfPages(dir.File("arrived.pdf")), 3);
    ExpectAllTextInOrder(dir.File("arrived.pdf"));
}

} // namespace
} // namespace vq
