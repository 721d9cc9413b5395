/*
 * Prints reports and compares three results: the plain text the object keeps, its comma-separated
 * copy and the bytes the printer receives. A job starts with BeginReport, which can be text only
 * or use the default printer, or with OpenPrinter, which asks through a dialog. Rows, titles and
 * lines follow, and EndPrint closes the job. Most tests use a spooler in memory with a scripted
 * dialog, and the last one repeats the path through a real CUPS server.
 */
#include "events/CTextPrint.h"

#include "platform/gui/MemorySpoolerPort.h"
#include "platform/gui/PrinterContext.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TestCupsd.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

// Text after the last line end is left out, while empty lines are kept: "a\r\n\r\nb" gives "a" and
// "".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// The memory spooler installed, with printers whose pages hold a chosen number of lines.
class TextPrintTest : public ::testing::Test {
protected:
    // The former port is remembered so that TearDown can put it back for later tests.
    void SetUp() override { m_previous = SetSpoolerPort(&spooler); }
    void TearDown() override { SetSpoolerPort(m_previous); }

    // A page (at 300 dpi, no margins) holding `lines` lines of the printer's default font.
    static PrinterPage PageOfLines(int lines) {
        auto probe = PrinterContext::Create(PrinterChoice{kPrintToPdf, "unused.pdf"});
        TEXTMETRIC tm;
        GetTextMetrics(probe->Dc(), &tm);
        PrinterPage page;
        // The extra unit keeps the page just over the wanted number of lines, so rounding down
        // cannot lose one. With a line height of 50, three lines make 151, and 151 / 50 is 3.
        page.height = lines * (tm.tmHeight + tm.tmExternalLeading) + 1;
        return page;
    }

    MemorySpoolerPort spooler;
    test::ScriptedPrinterDialog dialog;

private:
    SpoolerPort* m_previous = nullptr;
};

TEST_F(TextPrintTest, TextOnlyRowsAreCutOrPaddedToTheirColumnsAndKeepACommaSeparatedCopy) {
    CTextPrint print;
    ASSERT_TRUE(print.BeginReport(true));
    print.SetColumns(2);
    EXPECT_TRUE(print.AddQuotedColumn("host"));
    // Two columns share 120 characters, 60 each. The 70 characters are cut to 60 in the text but
    // stay whole in the comma-separated copy.
    EXPECT_TRUE(print.AddColumn(std::string(70, 'x')));
    const std::string longTitle(130, 'T');
    EXPECT_TRUE(print.PrintTitle("Weekly"));
    EXPECT_TRUE(print.PrintTitle(longTitle));
    print.PrintBlankLines(1);

    const auto lines = Lines(print.GetText());
    // One row, three lines for each of the two titles and one blank line: 1 + 3 + 3 + 1 = 8.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "host" + std::string(56, ' ') + std::string(60, 'x'));
    // The title is centred: (120 - 6) / 2 = 57 spaces. The 130 characters of the long title exceed
    // the line, so it gets no spaces and is not cut.
    EXPECT_EQ(lines[1], std::string(57, ' ') + "Weekly");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], longTitle);
    EXPECT_EQ(print.GetCsvText(), "\"host\"," + std::string(70, 'x') + ",\r\n\r\n\r\n\"Weekly\"\r\n\r\n\r\n\"" +
                                      longTitle + "\"\r\n\r\n");
    EXPECT_EQ(print.GetText().find('\f'), std::string::npos);
    // No printer was opened, so there is no job to end.
    EXPECT_FALSE(print.EndPrint());
}

TEST_F(TextPrintTest, UsedWithoutAnyStartLinesAreAsWideAsAText) {
    CTextPrint print;
    print.SetColumns(3);
    print.AddColumn("a");
    print.AddColumn("b");
    // The third of three columns completes the row and sends it out. The result is false for want
    // of a printer, yet the row is kept in the text.
    EXPECT_FALSE(print.AddColumn("c")) << "no printer took the row";
    ASSERT_EQ(Lines(print.GetText()).size(), 1u);
    EXPECT_EQ(Lines(print.GetText())[0].size(), 120u);
    EXPECT_FALSE(print.EndPrint());
}

TEST_F(TextPrintTest, AFullPageEndsWithAFormFeedOnlyInWhatThePrinterGets) {
    spooler.AddPrinter("lines3", PageOfLines(3), true);
    CTextPrint print;
    ASSERT_TRUE(print.BeginReport(false)) << "the default printer is taken unasked";
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(print.PageLength(), 3);
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(print.WriteLine("line " + std::to_string(i)));
    EXPECT_TRUE(print.EndPrint());

    ASSERT_EQ(spooler.Jobs().size(), 1u);
    const auto& job = spooler.Jobs()[0];
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(job.title, "Vorquel");
    EXPECT_EQ(job.bytes, "line 1\r\nline 2\r\nline 3\r\n\fline 4\r\nline 5\r\nline 6\r\n\fline 7\r\n\f\r\n");
    EXPECT_EQ(print.GetText(), "line 1\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\nline 6\r\nline 7\r\n\f\r\n");
}

TEST_F(TextPrintTest, ThePickedPrinterIsMeasuredAndAShortWriteFails) {
    PrinterPage page = PageOfLines(50);
    page.width = 1000;
    spooler.AddPrinter("narrow", page);
    // "12345678" with its line end is exactly 10 bytes, so the first line fits and the second has
    // no room left.
    spooler.LimitJobBytes(10);
    dialog.answer = PrinterChoice{"narrow", {}};
    CTextPrint print;
    ASSERT_TRUE(print.OpenPrinter(0));
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(dialog.asked[0].hidePrintToPdf);
    EXPECT_EQ(dialog.asked[0].printers, std::vector<std::string>{"narrow"});
    EXPECT_LT(print.LineWidth(), 120);
    EXPECT_EQ(print.PageLength(), 50);
    EXPECT_FALSE(print.OpenPrinter(0)) << "a second start while one is open";
    EXPECT_FALSE(print.BeginReport(true));
    EXPECT_TRUE(print.WriteLine("12345678"));
    EXPECT_FALSE(print.WriteLine("12345678"));
    // The failed write leaves the job open, so it can still be ended, but only once.
    EXPECT_TRUE(print.EndPrint());
    EXPECT_FALSE(print.EndPrint());
}

TEST_F(TextPrintTest, NoPrinterNoDefaultOrCancelPrintNothing) {
    CTextPrint print;
    EXPECT_FALSE(print.BeginReport(false)) << "no default printer";
    // False means that nothing was printed. The line is still added to the kept text.
    EXPECT_FALSE(print.WriteLine("kept"));
    EXPECT_EQ(print.GetText(), "kept\r\n");
    EXPECT_FALSE(print.OpenPrinter(0)) << "no printer at all";
    spooler.AddPrinter("one");
    // The dialog has no answer set yet, which counts as cancelling.
    EXPECT_FALSE(print.OpenPrinter(0)) << "cancelled";
    dialog.answer = PrinterChoice{"gone", {}};
    EXPECT_FALSE(print.OpenPrinter(0));
    // Only the printer that could not be opened brings up a message box. The missing default, the
    // empty printer list and the cancelled dialog are refused silently.
    ASSERT_EQ(dialog.boxes.size(), 1u);
    EXPECT_EQ(dialog.boxes[0], "Cannot open printer gone, error code 1801");
    EXPECT_TRUE(spooler.Jobs().empty());
}

// The same calls through CUPS, to a raw queue of the test's own print server.
TEST(TextPrintCups, RowsReachTheRawQueueWithTheirFormFeeds) {
    const test::TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    test::ScriptedPrinterDialog dialog;

    dialog.answer = PrinterChoice{"raw", {}};
    CTextPrint print;
    ASSERT_TRUE(print.OpenPrinter(0));
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].printers, std::vector<std::string>{"raw"});
    EXPECT_EQ(dialog.asked[0].defaultPrinter, "raw");
    print.SetColumns(2);
    print.AddQuotedColumn("10.77.0.1");
    print.AddColumn("1234");
    EXPECT_TRUE(print.PrintTitle("Weekly"));
    ASSERT_TRUE(print.EndPrint());
    const std::string expected = print.GetText();
    // The kept text equals the printed bytes here because the report does not fill a page. A full
    // page would add a form feed to the output alone.
    EXPECT_EQ(cupsd.WaitForOutput(expected.size()), expected);

    CTextPrint report;
    ASSERT_TRUE(report.BeginReport(false)) << "the default queue";
    EXPECT_EQ(dialog.asked.size(), 1u) << "taken unasked";
    report.WriteLine("second");
    ASSERT_TRUE(report.EndPrint());
    // The server's output accumulates over jobs, so the second report is expected behind the
    // first.
    EXPECT_EQ(cupsd.WaitForOutput(expected.size() + report.GetText().size()), expected + report.GetText());

    dialog.answer = PrinterChoice{"missing", {}};
    CTextPrint unknown;
    EXPECT_FALSE(unknown.OpenPrinter(0));
    ASSERT_EQ(dialog.boxes.size(), 1u);
    // Only the start of the message is compared, which leaves the error code open.
    EXPECT_EQ(dialog.boxes[0].rfind("Cannot open printer missing, error code ", 0), 0u);
}

} // namespace
} // namespace vq
