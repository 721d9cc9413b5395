// The interface's display as a user reads it and prints it in the running program: its Summary's
// bars while the traffic runs and once its five minutes are counted, and every tab previewed and
// printed to the test's print server.
#include "displays/CDisplaySummary.h"
#include "displays/CSummaryTreeCtrl.h"
#include "displays/DisplayFrame.h"
#include "displays/NetworkFrm.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/classlib/PrintPreview.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/PrinterContext.h"
#include "platform/gui/WindowRecord.h"
#include "platform/registry/Registry.h"
#include "shell/CDisplayDoc.h"
#include "shell/LayoutElement.h"
#include "tests/app/ExplorerDesktopTest.h"
#include "tests/events/HeldReplay.h"
#include "tests/support/PdfWords.h"
#include "tests/platform/packet/VethPair.h"
#include "tests/support/TestCupsd.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace vq::test {
namespace {

bool IsDark(QRgb pixel) {
    return qGray(pixel) < 0x60;
}

// Interface "Lan" on the replay's adapter, whose display opens at start, with the replay held back
// until the displays have asked for their figures, as live traffic comes after them.
class DisplayPrintRunTest : public ExplorerDesktopTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddDevice("Server", "", "10.77.0.2"));
    }
    CDisplayDoc* Lan() {
        for (CDocument* document : App().GetNetworkTemplate()->GetDocuments())
            if (auto* display = dynamic_cast<CDisplayDoc*>(document); display && display->GetObjectName() == "Lan")
                return display;
        return nullptr;
    }
    NetworkFrm* Frame() {
        CDisplayDoc* lan = Lan();
        return lan && !lan->GetViews().empty() ? dynamic_cast<NetworkFrm*>(lan->GetViews().front()->GetParentFrame())
                                               : nullptr;
    }
    CDisplaySummary* Summary() {
        CDisplayDoc* lan = Lan();
        return lan ? dynamic_cast<CDisplaySummary*>(lan->GetSummaryView()) : nullptr;
    }
    // The main window's shot, and in it the Summary's band as the view laid it out: every name
    // beside its bar, every value written, no text over another, nothing dark outside the texts.
    void ExpectReadableBand(CDisplaySummary* summary, const std::string& shotName) {
        ASSERT_NE(summary, nullptr);
        // Every group open, so that the shot shows the tree's rows beside the bars.
        summary->GetTree()->ExpandAllRows();
        InvalidateRect(summary->m_hWnd, nullptr, TRUE);
        desktop->Idle();
        ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, shotName));
        const QImage shot(QString::fromStdString(TestOutputFile(shotName)));
        ASSERT_FALSE(shot.isNull());
        RECT main;
        GetWindowRect(desktop->Frame().m_hWnd, &main);
        POINT origin{0, 0};
        ClientToScreen(summary->m_hWnd, &origin);
        const auto pixel = [&](int x, int y) { return shot.pixel(origin.x - main.left + x, origin.y - main.top + y); };
        const auto dark = [&](const RECT& r) {
            int count = 0;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    count += IsDark(pixel(x, y)) || qRed(pixel(x, y)) + qGreen(pixel(x, y)) + qBlue(pixel(x, y)) == 3 * 255;
            return count;
        };
        const CDisplaySummary::Band& band = summary->GetBand();
        ASSERT_GT(band.line, 6) << "a band with room for its texts";
        std::vector<RECT> texts;
        for (int measure = 0; measure < CDisplaySummary::kMeasures; ++measure) {
            texts.push_back(band.captions[std::size_t(measure)]);
            const RECT& chart = band.charts[std::size_t(measure)];
            for (int bar = 0; bar < CDisplaySummary::kBars; ++bar) {
                SCOPED_TRACE(std::to_string(measure) + "/" + std::to_string(bar) + " " + summary->GetBarText(measure, bar));
                const RECT& label = band.labels[std::size_t(measure)][std::size_t(bar)];
                const RECT& value = band.values[std::size_t(measure)][std::size_t(bar)];
                EXPECT_LE(label.right, chart.left);
                EXPECT_GE(label.right, chart.left - 10) << "beside its bar";
                EXPECT_GE(label.top, chart.top);
                EXPECT_LE(label.bottom, chart.bottom);
                EXPECT_GT(dark(label), 3) << "the period's name";
                EXPECT_GT(dark(value), 3) << "the bar's value";
                texts.push_back(label);
                texts.push_back(value);
            }
        }
        for (std::size_t a = 0; a < texts.size(); ++a)
            for (std::size_t b = a + 1; b < texts.size(); ++b) {
                const RECT& p = texts[a];
                const RECT& q = texts[b];
                EXPECT_FALSE(p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom)
                    << "texts " << a << " and " << b << " overlap";
            }
        const auto inside = [](const auto& rects, int x, int y) {
            return std::any_of(rects.begin(), rects.end(),
                               [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; });
        };
        RECT client;
        GetClientRect(summary->m_hWnd, &client);
        int stray = 0;
        for (int y = 0; y < client.bottom / 3; ++y)
            for (int x = 0; x < client.right; ++x)
                // Inside the charts the bars have their dark outlines.
                if (IsDark(pixel(x, y)) && !inside(band.charts, x, y)) stray += !inside(texts, x, y);
        EXPECT_EQ(stray, 0) << "dark pixels beside the charts outside every text";
    }

    // File > Print Preview of the tab in front: its first page shown whole, nothing dark within
    // the 10 mm of paper around the page; answers the preview's shot, closed.
    QImage PreviewFirstPage(const std::string& shotName) {
        if (!desktop->ChooseMenu("&File", ID_FILE_PRINT_PREVIEW, false)) {
            ADD_FAILURE() << "File > Print Preview could not be chosen";
            return {};
        }
        desktop->Idle();
        HWND preview = 0;
        for (HWND window : TopLevelWindows()) {
            char title[128] = {};
            GetWindowText(window, title, sizeof title);
            if (std::string(title).rfind("Print Preview - Page 1 of ", 0) == 0) preview = window;
        }
        if (!preview) {
            ADD_FAILURE() << "no preview";
            return {};
        }
        EXPECT_TRUE(InProcessDesktop::Screenshot(preview, shotName));
        RECT window;
        GetWindowRect(preview, &window);
        POINT client{0, 0};
        ClientToScreen(preview, &client);
        // The sheet as the preview shows it: 420 pixels wide, its top left at (10, 44).
        const QImage shot(QString::fromStdString(TestOutputFile(shotName)));
        const QImage sheet = shot.copy(client.x - window.left + 10, client.y - window.top + 44, 420, 594);
        SendMessage(preview, WM_COMMAND, CPrintPreviewWnd::kClose, 0);
        desktop->Idle();
        const int margin = 420 * PrinterContext::MarginPixels(300) / 2480 - 2;
        int inMargin = 0;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                if (x < margin || y < margin || x >= sheet.width() - margin || y >= sheet.height() - margin)
                    inMargin += IsDark(sheet.pixel(x, y));
        EXPECT_EQ(inMargin, 0) << shotName << ": dark pixels in the margin";
        return sheet;
    }
    // File > Print of the tab in front to the print server: the PDF's pages, each word 10 mm inside
    // the sheet and clear of every other.
    std::vector<PdfPage> PrintedPages(const TestCupsd& cupsd, const std::string& pdfName, std::string* text = nullptr) {
        const std::string laidOut = PrintedText(ID_FILE_PRINT, cupsd, pdfName);
        if (text) *text = laidOut;
        std::filesystem::copy_file(folders.File(pdfName), TestOutputFile(pdfName),
                                   std::filesystem::copy_options::overwrite_existing);
        std::vector<PdfPage> pages = ReadPdfWords(folders.File(pdfName));
        EXPECT_FALSE(pages.empty()) << pdfName;
        for (std::size_t page = 0; page < pages.size(); ++page) {
            SCOPED_TRACE(pdfName + " page " + std::to_string(page + 1));
            std::string offender;
            EXPECT_TRUE(pages[page].WordsWithin(kPrintMarginPoints - 0.5, &offender)) << offender;
            EXPECT_TRUE(pages[page].WordsApart(&offender)) << offender;
        }
        return pages;
    }

    HeldReplay* m_Replay = nullptr;
};

// Once the replayed file has ended, every interval shows the sums it holds instead of saying it is
// not complete, since the file will never complete it; five minutes on, the five-minute bars still
// hold the replay's figures. Both times every bar reads with its period beside it and its value at
// its end. (The current sample of a file this short has passed by the time its end is known: the
// live test below reads that bar.)
TEST_F(DisplayPrintRunTest, TheSummaryReadsBarByBarWhileTheTrafficRunsAndAfterItsFiveMinutes) {
    m_Replay = StartHoldingTheReplay();
    ASSERT_NE(m_Replay, nullptr);
    ASSERT_NE(Summary(), nullptr);
    m_Replay->Release();
    const auto fiveMinutesShown = [&] {
        return Summary()->GetBarText(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar) !=
                   CDisplaySummary::kNotComplete &&
               Summary()->GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar) > 0;
    };
    ASSERT_TRUE(desktop->RunSecondsUntil(120, [&] { return App().HasReplayEnded() && fiveMinutesShown(); }));
    CDisplaySummary& summary = *Summary();
    ExpectReadableBand(Summary(), "summary-live.png");

    desktop->RunSeconds(320);
    desktop->Idle();
    EXPECT_NE(summary.GetBarText(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar), CDisplaySummary::kNotComplete);
    EXPECT_GT(summary.GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar), 0);
    EXPECT_NE(summary.GetBarText(CDisplaySummary::kBytes, CDisplaySummary::kHourBar), CDisplaySummary::kNotComplete);
    ExpectReadableBand(Summary(), "summary-replayed.png");
    EXPECT_EQ(desktop->Close(), 0);
}

// Live capture on one end of a veth pair while the other end, in a namespace of its own, sends:
// the interface's Summary shows the traffic in its current sample, every bar readable, and the
// link's speed, which a veth reports, gives the share.
TEST_F(DisplayPrintRunTest, TheSummaryOfALiveInterfaceReadsBarByBar) {
#if defined(__SANITIZE_THREAD__)
    // The live adapter's threads are the capture tests' under this sanitizer; here the Summary is.
    GTEST_SKIP() << "the Summary has no threads of its own";
#endif
    if (geteuid() != 0) GTEST_SKIP() << "live capture needs root for a network namespace and a veth pair";
    VethPair veth;
    if (!veth.Ready()) GTEST_SKIP() << "cannot create a network namespace with a veth pair here";
    const std::array<std::uint8_t, 6> mac = SysfsMac(veth.Local());
    char macText[18];
    std::snprintf(macText, sizeof macText, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    ASSERT_TRUE(database->AddNetwork("Live", macText));
    database->Close();
    struct AdapterList {
        explicit AdapterList(const std::string& name) { SetMachineAdapterList(std::vector<std::string>{name}); }
        ~AdapterList() { SetMachineAdapterList(std::nullopt); }
    } onlyTheVeth("\\Device\\" + veth.Local());
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
    ASSERT_TRUE(desktop->Start({}));
    CDisplayDoc* live = nullptr;
    for (CDocument* document : App().GetNetworkTemplate()->GetDocuments())
        if (auto* display = dynamic_cast<CDisplayDoc*>(document); display && display->GetObjectName() == "Live")
            live = display;
    ASSERT_NE(live, nullptr) << "the live interface's display at start";
    auto* window = dynamic_cast<CMDIChildWnd*>(live->GetViews().front()->GetParentFrame());
    ASSERT_NE(window, nullptr);
    window->MDIActivate();
    window->MDIMaximize();
    auto* summary = dynamic_cast<CDisplaySummary*>(live->GetSummaryView());
    ASSERT_NE(summary, nullptr);

    // A peer of its own sends 20 frames of 500 bytes a second to the capturing end.
    const std::uint8_t peer[6] = {0x02, 0, 0, 0, 0, 0x77};
    std::vector<std::vector<std::uint8_t>> second;
    for (std::uint8_t frame = 0; frame < 20; ++frame) {
        std::vector<std::uint8_t> bytes(500, frame);
        std::copy(mac.begin(), mac.end(), bytes.begin());
        std::copy(std::begin(peer), std::end(peer), bytes.begin() + 6);
        bytes[12] = 0x88;
        bytes[13] = 0xB5;
        second.push_back(std::move(bytes));
    }
    const auto sampled = [&] { return summary->GetBarValue(CDisplaySummary::kBytes, CDisplaySummary::kCurrentBar) > 0; };
    for (int tick = 0; tick < 40 && !sampled(); ++tick) {
        veth.SendFromPeer(second);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        desktop->RunSeconds(1);
        desktop->Idle();
    }
    ASSERT_TRUE(sampled()) << "the current sample of the live traffic";
    EXPECT_EQ(summary->GetBarText(CDisplaySummary::kBytes, CDisplaySummary::kFiveMinuteBar), CDisplaySummary::kNotComplete);
    ExpectReadableBand(summary, "summary-live-veth.png");
    EXPECT_EQ(desktop->Close(), 0);
}

// Every tab of the interface's display previewed and printed: nothing within the margins, no word
// over another, every column's title on the page, the trend's chart with its time labels above
// the bottom margin, the layout's annotation at its size, and a second print the same as the first.
TEST_F(DisplayPrintRunTest, EveryTabPrintsInsideTheMarginsAndPreviewsAsItPrints) {
#if defined(__SANITIZE_THREAD__)
    // Printing runs on the main thread alone; the monitor's threads it waits for are the other
    // tests' under this sanitizer, and the pages' work would take the stage's time.
    GTEST_SKIP() << "printing has no threads of its own";
#endif
    const TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    for (const char* tool : {"pdftotext", "pdftoppm"})
        if (ShellOutput(std::string("command -v ") + tool).empty()) GTEST_SKIP() << tool << " is needed";
    m_Replay = StartHoldingTheReplay();
    ASSERT_NE(m_Replay, nullptr);
    m_Replay->Release();
    ASSERT_TRUE(desktop->RunSecondsUntil(120, [&] { return App().HasReplayEnded(); }));
    desktop->RunSeconds(25);
    desktop->Idle();
    CDisplayDoc* lan = Lan();
    NetworkFrm* frame = Frame();
    ASSERT_NE(frame, nullptr);
    auto note = std::make_unique<LayoutElement>(LayoutElement::kText);
    note->m_Text = "Core switch";
    note->m_StartX = 200;
    note->m_StartY = 150;
    note->m_EndX = 280;
    note->m_EndY = 166;
    lan->GetLayoutList().push_back(std::move(note));

    const struct {
        int tab;
        const char* name;
        std::vector<const char*> words;
        bool twice;
    } tabs[] = {
        {NetworkFrm::kSummaryTab, "summary", {"Packets", "Secs", "Bandwidth", "Top", "Protocols"}, true},
        // The chart's time labels along its foot, from an hour ago to the newest sample's, and its
        // zero line's label.
        {NetworkFrm::kTrendsTab, "trends", {"Lan", "Page", "1:00:00", "0:05:00", "0"}, true},
        {NetworkFrm::kConversationsTab, "conversations", {"(Packets)", "Device", "Current", "Total", "Last", "Change"}, true},
        {NetworkFrm::kProtocolsTab, "protocols", {"(Packets)", "Protocol", "Current", "Total"}, false},
        // Every page names the interface.
        {NetworkFrm::kLayoutTab, "layout", {"Lan", "Core", "switch"}, false},
        {NetworkFrm::kLogTab, "log", {"Lan"}, false},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.name);
        frame->GetTabWnd().ActivateTab(t.tab);
        desktop->Idle();
        const QImage sheet = PreviewFirstPage(std::string("print-preview-") + t.name + ".png");
        std::string text;
        const std::vector<PdfPage> pages = PrintedPages(cupsd, std::string("print-") + t.name + ".pdf", &text);
        ASSERT_FALSE(pages.empty());
        for (const char* word : t.words)
            EXPECT_NE(pages[0].Find(word), nullptr) << word << " in\n" << text;
        if (t.tab == NetworkFrm::kConversationsTab || t.tab == NetworkFrm::kProtocolsTab) {
            // Each row has its colour key at its left, under the first column's title, as in the list.
            const PdfWord* title = pages[0].Find(t.tab == NetworkFrm::kConversationsTab ? "Device" : "Protocol");
            ASSERT_NE(title, nullptr);
            const std::string pdf = folders.File(std::string("print-") + t.name + ".pdf");
            ShellOutput("pdftoppm -r 72 -png -f 1 -l 1 -singlefile '" + pdf + "' '" + pdf + "-keys'");
            const QImage page(QString::fromStdString(pdf + "-keys.png"));
            ASSERT_FALSE(page.isNull());
            const double line = title->yMax - title->yMin;
            int coloured = 0;
            for (int y = int(title->yMax) + 1; y < int(title->yMax + 3 * line) && y < page.height(); ++y)
                for (int x = 0; x < int(title->xMin + line) && x < page.width(); ++x) {
                    const QRgb pixel = page.pixel(x, y);
                    coloured += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
                                    std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >
                                80;
                }
            EXPECT_GT(coloured, 4) << "no colour key beside the first rows";
        }
        if (t.tab == NetworkFrm::kLayoutTab) {
            // The annotation is as tall on paper as on the screen, not blown up over the sheet.
            const PdfWord* core = pages[0].Find("Core");
            ASSERT_NE(core, nullptr);
            EXPECT_LT(core->yMax - core->yMin, 20.0);
            // Right of the devices' icons, which stand at the drawing's left, and below the heading.
            int darkRows = 0;
            for (int y = sheet.height() / 20; y < sheet.height(); ++y) {
                bool dark = false;
                for (int x = sheet.width() / 4; x < sheet.width() && !dark; ++x)
                    dark = IsDark(sheet.pixel(x, y));
                darkRows += dark;
            }
            EXPECT_GT(darkRows, 0);
            EXPECT_LT(darkRows, 12) << "the previewed annotation's height";
        }
        if (t.twice) {
            std::string again;
            const std::vector<PdfPage> second = PrintedPages(cupsd, std::string("print-") + t.name + "-again.pdf", &again);
            EXPECT_EQ(second.size(), pages.size());
            EXPECT_EQ(again, text) << "a second print gives the same pages";
            const auto firstPage = [this](const std::string& pdf) {
                ShellOutput("pdftoppm -r 30 -png -f 1 -l 1 -singlefile '" + folders.File(pdf) + "' '" +
                            folders.File(pdf + "-page") + "'");
                return QImage(QString::fromStdString(folders.File(pdf + "-page.png")));
            };
            const QImage once = firstPage(std::string("print-") + t.name + ".pdf");
            EXPECT_FALSE(once.isNull());
            EXPECT_TRUE(once == firstPage(std::string("print-") + t.name + "-again.pdf")) << "its chart's pixels";
        }
    }
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
