// File > Print Setup in the running program, against a print server of the test's own.
#include "platform/gui/PrintDialog.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TestCupsd.h"

#include <memory>

namespace vq::test {
namespace {

// The menu command runs twice. First a scripted dialog records what it is asked and answers at
// once; then, with the script gone, a step drives the program's own dialog. Both passes must leave
// "raw" as the program's printer.
TEST_F(DesktopAppTest, PrintSetupOffersTheServersQueuesAndPdfAndKeepsTheChoice) {
    // Declared first and so destroyed last: the server outlives the scripted dialog, and still
    // runs when the program is closed at the end.
    const TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    auto printers = std::make_unique<ScriptedPrinterDialog>();
    ASSERT_TRUE(StartReplaying());
    EXPECT_FALSE(desktop->MenuItemState("&File", ID_FILE_PRINT_SETUP) & MF_GRAYED);

    // Set before the command, because the dialog is asked and answered inside ChooseMenu.
    printers->answer = PrinterChoice{"raw", {}};
    ASSERT_TRUE(desktop->ChooseMenu("&File", ID_FILE_PRINT_SETUP, false));
    // An ASSERT, since the lines below index asked[0].
    ASSERT_EQ(printers->asked.size(), 1u);
    EXPECT_EQ(printers->asked[0].printers, std::vector<std::string>{"raw"});
    EXPECT_EQ(printers->asked[0].defaultPrinter, "raw");
    EXPECT_FALSE(printers->asked[0].hidePrintToPdf) << "\"Print to PDF\" is offered";
    EXPECT_TRUE(printers->asked[0].setup) << "the Print Setup dialog, not Print";
    PrinterChoice chosen;
    ASSERT_TRUE(desktop->App().GetPrinterChoice(chosen));
    EXPECT_EQ(chosen.deviceName, "raw");
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-print-setup.png"));

    // The dialog the user meets: Print Setup of its own, the server's queue first and PDF after
    // it; Enter keeps the queue shown.
    printers.reset();
    std::vector<std::string> listed;
    ASSERT_TRUE(desktop->ChooseMenu("&File", ID_FILE_PRINT_SETUP, false,
                                    {InProcessDesktop::Bounded([&] {
                                        const HWND dialog = InProcessDesktop::FindWindowByTitle("Print Setup");
                                        // False means "not yet": the step is tried again until the
                                        // dialog is up. It finishes on the first run that finds
                                        // it, so no queue is listed twice.
                                        if (!dialog) return false;
                                        const HWND names = GetDlgItem(dialog, PrintDialog::kName);
                                        for (int i = 0; i < int(SendMessage(names, CB_GETCOUNT, 0, 0)); ++i) {
                                            char text[128] = {};
                                            SendMessage(names, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                                            listed.push_back(text);
                                        }
                                        EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "desktop-print-setup-dialog.png"));
                                        // Posted, not sent, so that the key passes through the
                                        // dialog's message loop, which turns Enter into the
                                        // default button. A sent message would go straight to the
                                        // control.
                                        PostMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
                                        return true;
                                    })}));
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_EQ(listed, (std::vector<std::string>{"raw", kPrintToPdf}));
    ASSERT_TRUE(desktop->App().GetPrinterChoice(chosen));
    EXPECT_EQ(chosen.deviceName, "raw");
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
