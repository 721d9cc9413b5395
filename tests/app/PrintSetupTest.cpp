// File > Print Setup in the running program, against a print server of the test's own.
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TestCupsd.h"

namespace vq::test {
namespace {

TEST_F(DesktopAppTest, PrintSetupOffersTheServersQueuesAndPdfAndKeepsTheChoice) {
    const TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    ScriptedPrinterDialog printers;
    ASSERT_TRUE(StartReplaying());
    EXPECT_FALSE(desktop->MenuItemState("&File", ID_FILE_PRINT_SETUP) & MF_GRAYED);

    printers.answer = PrinterChoice{"raw", {}};
    ASSERT_TRUE(desktop->ChooseMenu("&File", ID_FILE_PRINT_SETUP, false));
    ASSERT_EQ(printers.asked.size(), 1u);
    EXPECT_EQ(printers.asked[0].printers, std::vector<std::string>{"raw"});
    EXPECT_EQ(printers.asked[0].defaultPrinter, "raw");
    EXPECT_FALSE(printers.asked[0].hidePrintToPdf) << "\"Print to PDF\" is offered";
    EXPECT_TRUE(printers.asked[0].setup) << "the Print Setup dialog, not Print";
    PrinterChoice chosen;
    ASSERT_TRUE(desktop->App().GetPrinterChoice(chosen));
    EXPECT_EQ(chosen.deviceName, "raw");
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-print-setup.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
