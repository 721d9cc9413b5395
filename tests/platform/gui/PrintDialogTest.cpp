/*
 * Drives the Print and Print Setup dialogs against an in-memory spooler with two printers. Each
 * test hands Play a list of steps, then calls PrintDlg; the steps work the open dialog through its
 * controls and keys, and a later step sees what the one before it caused. After the dialog closes,
 * the test reads the chosen device and output file from the PRINTDLG. Message boxes get prepared
 * answers, and their texts are kept for checking.
 */
#include "platform/gui/PrintDialog.h"

#include "ClassicDialogFixture.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/MemorySpoolerPort.h"
#include "tests/support/TempDir.h"

namespace vq::test {
namespace {

class PrintDialogTest : public ClassicDialogTest {
protected:
    void SetUp() override {
        ClassicDialogTest::SetUp();
        // 2550 by 3300 pixels at 300 dpi is 8.5 by 11 inches, which the dialog shows rounded as
        // 216 x 279 mm.
        spooler.AddPrinter("laser", PrinterPage{2550, 3300, 0, 0, 300});
        spooler.AddPrinter("office", PrinterPage{}, true);
        // The port is held as a plain pointer to a member, so TearDown must put the previous one
        // back before the fixture is destroyed.
        previous = SetSpoolerPort(&spooler);
    }
    void TearDown() override {
        SetSpoolerPort(previous);
        ClassicDialogTest::TearDown();
    }

    static std::vector<std::string> Printers(HWND dialog) {
        const HWND names = GetDlgItem(dialog, PrintDialog::kName);
        std::vector<std::string> out;
        const auto count = SendMessage(names, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT does not know the buffer's size, so a printer name must fit with its
            // terminator.
            char text[128] = {};
            SendMessage(names, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }

    static void Choose(HWND dialog, int index) {
        const HWND names = GetDlgItem(dialog, PrintDialog::kName);
        FocusDlgControl(dialog, names);
        // CB_SETCURSEL does not notify the parent, unlike a user's choice. The WM_COMMAND sent
        // next makes up for that, with the control's id in the low word and the notification in
        // the high word.
        SendMessage(names, CB_SETCURSEL, WPARAM(index), 0);
        SendMessage(dialog, WM_COMMAND, WPARAM(MAKELPARAM(PrintDialog::kName, CBN_SELCHANGE)), LPARAM(names));
    }

    static std::string Shown(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

    MemorySpoolerPort spooler;
    SpoolerPort* previous = nullptr;
    AnsweredBoxes boxes;
    TempDir folder;
};

// Print lists the spooler's printers and PDF, starts on the default one and tells its kind and
// paper; Enter prints there. Print Setup is a dialog of its own with the same choice.
TEST_F(PrintDialogTest, PrintAndPrintSetupOfferThePrintersAndStartOnTheDefault) {
    for (const bool setup : {false, true}) {
        SCOPED_TRACE(setup ? "Print Setup" : "Print");
        // The first step checks the default printer, then picks entry 0. The second step sees type
        // and paper changed to those of "laser" and accepts with Enter.
        Play({[&](HWND d) {
                  EXPECT_EQ(TextOf(d), setup ? "Print Setup" : "Print");
                  EXPECT_EQ(Printers(d), (std::vector<std::string>{"laser", "office", kPrintToPdf}));
                  EXPECT_EQ(Shown(d, PrintDialog::kName), "office");
                  EXPECT_EQ(Shown(d, PrintDialog::kType), "Printer queue, the default");
                  EXPECT_EQ(Shown(d, PrintDialog::kPaper), "210 x 297 mm, 300 dpi");
                  // A file name matters just for PDF output, so the field is disabled while a
                  // printer is chosen.
                  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, PrintDialog::kFile)));
                  EXPECT_EQ(TextOf(GetDlgItem(d, IDOK)), "OK");
                  Choose(d, 0);
              },
              [&](HWND d) {
                  EXPECT_EQ(Shown(d, PrintDialog::kType), "Printer queue");
                  EXPECT_EQ(Shown(d, PrintDialog::kPaper), "216 x 279 mm, 300 dpi");
                  Shoot(d, setup ? "print-setup.png" : "print.png");
                  Key(VK_RETURN);
              }});
        PRINTDLG pd;
        pd.hwndOwner = owner;
        pd.Flags = setup ? DWORD(PD_PRINTSETUP) : DWORD(PD_ALLPAGES);
        ASSERT_TRUE(PrintDlg(&pd));
        EXPECT_EQ(pd.choice.deviceName, "laser");
        EXPECT_EQ(pd.choice.outputFile, "");
    }

    Play({[&](HWND d) {
        EXPECT_EQ(Printers(d), (std::vector<std::string>{"laser", "office"}));
        Key(VK_ESCAPE);
    }});
    PRINTDLG hidden;
    hidden.hwndOwner = owner;
    // This flag takes the PDF entry off the list and leaves the two printers.
    hidden.Flags = PD_HIDEPRINTTOFILE;
    EXPECT_FALSE(PrintDlg(&hidden));
    // Cancelling also returns FALSE; an extended error of 0 tells it from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// Printing to PDF needs a file: none is refused, a name without an extension gets ".pdf", and an
// existing file is replaced only when the user says so.
TEST_F(PrintDialogTest, PrintingToPdfAsksForAFileAndBeforeReplacingOne) {
    const std::string existing = folder.File("old.pdf");
    WriteFile(existing, "%PDF");
    // Answers are used in order: OK to the demand for a file name, then No to replacing the
    // existing file.
    boxes.answers = {IDOK, IDNO};
    Play({[&](HWND d) {
              // Entry 2 is the PDF one, after the two printers.
              Choose(d, 2);
              EXPECT_EQ(Shown(d, PrintDialog::kType), "PDF file");
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, PrintDialog::kFile)));
              Shoot(d, "print-to-pdf.png");
              Key(VK_RETURN);
          },
          [&](HWND d) {
              ASSERT_EQ(boxes.asked.size(), 1u);
              EXPECT_EQ(boxes.asked[0], "Enter the name of the PDF file to print to.");
              // The refused Enter leaves the dialog open with the focus in the file field, which
              // the next lines rely on to set the text.
              EXPECT_EQ(GetFocus(), GetDlgItem(d, PrintDialog::kFile));
              SetWindowText(GetFocus(), existing.c_str());
              Key(VK_RETURN);
          },
          [&](HWND d) {
              ASSERT_EQ(boxes.asked.size(), 2u);
              EXPECT_EQ(boxes.asked[1], existing + " already exists.\nDo you want to replace it?");
              // The No kept the dialog open for another name. "report" becomes "report.pdf", which
              // does not exist in the folder, so no third box appears.
              SetWindowText(GetDlgItem(d, PrintDialog::kFile), folder.File("report").c_str());
              Key(VK_RETURN);
          }});
    PRINTDLG pd;
    pd.hwndOwner = owner;
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_EQ(pd.choice.deviceName, kPrintToPdf);
    EXPECT_EQ(pd.choice.outputFile, folder.File("report.pdf"));
    EXPECT_EQ(boxes.asked.size(), 2u);
}

} // namespace
} // namespace vq::test
