// The report editor on a template-made database, driven by keys and clicks: what it shows, which
// buttons its choices enable, the selection dialog, storing under a new name, running at once and
// deleting a report that was never stored.
#include "config/CCfgReport.h"
#include "editors/ConfigReportView.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/db/Database.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/ReportDoc.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <QImage>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace vq::test {
namespace {

constexpr const char* kSelectionTitle = "Print Selection";

// A press and a release; only the press carries text, so a letter is entered once. The messages
// run to the end before the next stroke, and the caller sees the effect on return.
void Stroke(int qtKey, const std::string& text = "", Qt::KeyboardModifiers held = Qt::NoModifier) {
    OffscreenHarness::Key(qtKey, held, QString::fromStdString(text), true);
    OffscreenHarness::Key(qtKey, held, "", false);
    OffscreenHarness::RunUntilIdle();
}

// Letters into the focus window, as typed.
void Type(const std::string& text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Works for the letters A to Z only, whose Qt key codes follow one another: 'D' is lowered
        // to 'd', 3 past 'a', which gives Key_D, with Shift held for the capital.
        Stroke(Qt::Key_A + (std::tolower(u) - 'a'), std::string(1, c),
               std::isupper(u) ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// A step that fails the test and ends every modal loop once it has run this often without
// finishing, so a dialog that never shows cannot hang the test.
InProcessDesktop::Step Bounded(InProcessDesktop::Step step, int tries = 5000) {
    // Shared, so that copies of the step draw on the same number of tries.
    auto left = std::make_shared<int>(tries);
    return [step = std::move(step), left] {
        if (step()) return true;
        // Counts only runs that did not finish: with tries = 1 the first miss already fails. True
        // is returned after the failure so that the steps behind this one get their turn.
        if (--*left > 0) return false;
        ADD_FAILURE() << "a step waited for a window that did not come";
        EndModalLoops({});
        return true;
    };
}

class ReportEditorTest : public DesktopAppTest {
protected:
    void SetUp() override {
        // Comes first because it provides the database that the lines below fill.
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddDevice("Gateway", "", "10.77.0.1"));
        ASSERT_TRUE(database->AddDevice("Server", "", "10.77.0.2"));
        CCfgReport report;
        report.SetName("Weekly");
        // Content 0, with printing not set, is the state in which the editor must show Select and
        // Print Now disabled.
        report.SetContent(0);
        // The stored day is 0, which the record reads as Sunday.
        report.SetDay(-1);
        report.SetTime(OleDateTime(1899, 12, 30, 10, 5, 0));
        ASSERT_TRUE(database->Store().SaveReport(report)) << database->Store().TakeLastError();
    }
    // Opens the editor without the menu. A name that is not stored, such as "Fresh", opens an
    // editor for a new report.
    ConfigReportView* Open(const std::string& name) {
        desktop->App().GetViewAdmin().OpenReportConfig(name);
        desktop->Idle();
        return ActiveView();
    }
    // As the user opens it: Configure > Report by keys, then Edit on the selected (only) report.
    ConfigReportView* OpenByMenu() {
        // EXPECT and not ASSERT, which can only be used in functions that return void. Callers
        // check the returned view instead.
        EXPECT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_REPORT, true,
                                        {Bounded(InProcessDesktop::Press(IDOK, "Configure Report"))}));
        desktop->Idle();
        EXPECT_TRUE(desktop->StepsDone());
        return ActiveView();
    }
    ConfigReportView* ActiveView() {
        return desktop->ActiveView<ConfigReportView>();
    }
    std::vector<std::string> ReportNames() {
        // Reads through a connection of its own, so it sees the rows that were stored and not what
        // the program holds in memory.
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT REPORTNAME FROM CFGREPORT ORDER BY 1");
        std::vector<std::string> names;
        while (statement.Step()) names.push_back(statement.GetText(0));
        return names;
    }
    static HWND Item(ConfigReportView* view, UINT id) { return GetDlgItem(view->m_hWnd, int(id)); }
    static std::string Text(ConfigReportView* view, UINT id) {
        return InProcessDesktop::ControlText(view->m_hWnd, id);
    }
    // The control gets the focus as by the Tab key, then the space bar presses it.
    static void PressBySpace(HWND control) {
        // The stroke goes to whichever window has the focus. Tests assert that a button is enabled
        // before pressing it where an earlier choice had to enable it.
        SetFocus(control);
        Stroke(Qt::Key_Space, " ");
    }
};

TEST_F(ReportEditorTest, ShowsChoosesRenamesAndRuns) {
    ASSERT_TRUE(StartReplaying());
    ConfigReportView* view = OpenByMenu();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_REPORT_NAME), "Weekly");
    EXPECT_EQ(Text(view, IDC_REPORT_DAY), "Sunday");
    EXPECT_EQ(Text(view, IDC_REPORT_TIME), "10:05");
    EXPECT_FALSE(IsWindowEnabled(Item(view, IDC_REPORT_SELECT)));
    EXPECT_FALSE(IsWindowEnabled(Item(view, IDC_REPORT_PRINT_NOW)));
    RECT frame;
    GetWindowRect(view->GetParentFrame()->m_hWnd, &frame);
    // The client area's corner is turned into screen coordinates, in which GetWindowRect gives the
    // frame: the editor must open exactly in the top left corner.
    POINT origin{0, 0};
    ClientToScreen(desktop->Frame().m_hWndMDIClient, &origin);
    EXPECT_EQ(frame.left, origin.x);
    EXPECT_EQ(frame.top, origin.y);

    // A trace lasts to the end of its scope, here the whole test, so a late failure lists the
    // earlier traces too; the newest one names the stage.
    SCOPED_TRACE("Item enables Select, whose dialog moves a device to the excluded list");
    PressBySpace(Item(view, IDC_REPORT_ITEMS));
    EXPECT_EQ(SendMessage(Item(view, IDC_REPORT_ITEMS), BM_GETCHECK, 0, 0), BST_CHECKED);
    ASSERT_TRUE(IsWindowEnabled(Item(view, IDC_REPORT_SELECT)));
    auto& document = *static_cast<ReportDoc*>(view->GetDocument());
    // Taken before the dialog so that the result can be checked as one fewer. With at least two
    // subjects, the list is not empty after one is excluded.
    const std::size_t subjects = document.GetSubjectList().size();
    ASSERT_GE(subjects, 2u);
    // Queued before Select is pressed: the dialog's modal loop runs inside PressBySpace, which
    // returns only when the steps have closed the dialog.
    desktop->WhileIdle({Bounded([] {
                            const HWND dialog = InProcessDesktop::FindWindowByTitle(kSelectionTitle);
                            auto* list = dialog ? dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(
                                                      GetDlgItem(dialog, int(IDC_PRINT_SUBJECTS))))
                                                : nullptr;
                            // The dialog can be found before its list has rows, so the step also
                            // waits for the first row to click.
                            if (!list || list->GetItemCount() == 0) return false;
                            RECT row{};
                            list->GetItemRect(0, &row, LVIR_BOUNDS);
                            InProcessDesktop::Click(list->m_hWnd, POINT{row.left + 30, (row.top + row.bottom) / 2});
                            return true;
                        }),
                        Bounded(InProcessDesktop::Press(IDC_PRINT_EXCLUDE, kSelectionTitle)),
                        Bounded(InProcessDesktop::Press(IDOK, kSelectionTitle))});
    PressBySpace(Item(view, IDC_REPORT_SELECT));
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_EQ(document.GetSubjectList().size(), subjects - 1);
    EXPECT_EQ(document.GetExcludedList().size(), 1u);

    SCOPED_TRACE("Printer enables Print Now, which runs the report as stored once");
    PressBySpace(Item(view, IDC_REPORT_PRINT));
    ASSERT_TRUE(IsWindowEnabled(Item(view, IDC_REPORT_PRINT_NOW)));
    // The program's own report document, which does the running, not the one being edited. It must
    // be idle beforehand, so that any work seen later comes from Print Now.
    ReportDoc* runner = desktop->App().GetReportDoc();
    ASSERT_NE(runner, nullptr);
    EXPECT_FALSE(runner->IsBusy());
    PressBySpace(Item(view, IDC_REPORT_PRINT_NOW));
    desktop->Idle();
    // Under way, or already through its subjects when the monitor answered quickly.
    EXPECT_TRUE(runner->IsBusy() || !runner->GetReportText().empty());
    // Nothing waits behind the running report, so one press has not queued it twice.
    EXPECT_EQ(runner->GetWaitingCount(), 0u);

    SCOPED_TRACE("a new name and OK store one row under it");
    const HWND name = Item(view, IDC_REPORT_NAME);
    SetFocus(name);
    // Puts the caret behind the text, so that six Backspaces remove the six letters of "Weekly".
    Stroke(Qt::Key_End);
    for (int letter = 0; letter < 6; ++letter) Stroke(Qt::Key_Backspace, "\b");
    Type("Daily");
    EXPECT_EQ(Text(view, IDC_REPORT_NAME), "Daily");
    desktop->Idle();
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "report-editor.png"));
    // The form is drawn: dark text where the name's edit box is.
    const QImage shot(QString::fromStdString(TestOutputFile("report-editor.png")));
    RECT box;
    GetWindowRect(name, &box);
    // The picture begins at the main window's corner, so its position is taken off the edit box's
    // screen coordinates to find the pixel.
    RECT main;
    GetWindowRect(desktop->Frame().m_hWnd, &main);
    int dark = 0;
    // Two pixels are left out at the edges so that the box's border does not count as text; the
    // first 40 pixels are enough to meet the letters of "Daily".
    for (int y = box.top + 2; y < box.bottom - 2; ++y)
        for (int x = box.left + 2; x < box.left + 40; ++x)
            if (qGray(shot.pixel(x - main.left, y - main.top)) < 96) ++dark;
    EXPECT_GT(dark, 10);

    // Fetched before OK, which closes the editor; after that `view` must not be used, and only the
    // handle is asked whether its window still exists.
    const HWND frameWindow = view->GetParentFrame()->m_hWnd;
    PressBySpace(Item(view, IDOK));
    desktop->Idle();
    EXPECT_FALSE(IsWindow(frameWindow));
    // Exactly one row: the report was renamed, not stored a second time beside "Weekly".
    EXPECT_EQ(ReportNames(), std::vector<std::string>{"Daily"});
    const CCfgReport* stored = desktop->App().GetSystemDoc().FindReport("Daily");
    ASSERT_NE(stored, nullptr);
    // Content and print were 0 and unset in SetUp; both are 1 now through the Item and Printer
    // boxes pressed above.
    EXPECT_EQ(stored->GetContent(), 1);
    EXPECT_EQ(stored->GetPrint(), 1);
    EXPECT_EQ(desktop->Close(), 0);
}

// Cancel leaves the record as loaded; Delete of a report never stored closes the window and leaves
// no row.
TEST_F(ReportEditorTest, CancelKeepsTheRecordAndDeletingANewReportLeavesNoRow) {
    ASSERT_TRUE(StartReplaying());
    ConfigReportView* view = Open("Weekly");
    ASSERT_NE(view, nullptr);
    SetWindowText(Item(view, IDC_REPORT_NAME), "Renamed");
    PressBySpace(Item(view, IDCANCEL));
    desktop->Idle();
    // Looked up by the old name, which proves that the edit did not reach the record; an ASSERT,
    // because the next line reads through the pointer.
    ASSERT_NE(desktop->App().GetSystemDoc().FindReport("Weekly"), nullptr);
    EXPECT_EQ(desktop->App().GetSystemDoc().FindReport("Weekly")->GetName(), "Weekly");

    view = Open("Fresh");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_REPORT_NAME), "Fresh");
    const HWND frameWindow = view->GetParentFrame()->m_hWnd;
    PressBySpace(Item(view, IDC_REPORT_DELETE));
    desktop->Idle();
    EXPECT_FALSE(IsWindow(frameWindow));
    // The table and the program's own reports are both checked, so a leftover in either would
    // show.
    EXPECT_EQ(ReportNames(), std::vector<std::string>{"Weekly"});
    EXPECT_EQ(desktop->App().GetSystemDoc().FindReport("Fresh"), nullptr);
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
