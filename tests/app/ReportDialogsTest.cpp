// The report list (Configure > Report) and the subject selection of a report, driven by the
// mouse through the real message path.
#include "config/CCfgReport.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/CDlg_PrintSelection.h"
#include "shell/ReportDoc.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <QPainter>
#include <memory>

namespace vq::test {
namespace {

constexpr const char* kReportListTitle = "Configure Report";
constexpr const char* kSelectionTitle = "Print Selection";
// The colours that tell the two row images apart. ImagePixels compares for equality, so a shade
// next to these does not count.
constexpr COLORREF kDeviceColour = RGB(0, 0, 0x80);
constexpr COLORREF kInterfaceColour = RGB(0, 0x80, 0);

// Null when the dialog has no such control or its window object is not a CListCtrl, so a step can
// take null as "not ready" and try again.
CListCtrl* ListOf(HWND dialog, UINT id) {
    return dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, int(id))));
}

// Each row as its texts joined by "|".
std::vector<std::string> Rows(const CListCtrl& list, int columns) {
    // An empty cell still gets its bar: a report without a frequency reads "C|Saturday 00:00|".
    std::vector<std::string> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::string text = list.GetItemText(row, 0);
        for (int column = 1; column < columns; ++column) text += "|" + list.GetItemText(row, column);
        rows.push_back(text);
    }
    return rows;
}

// Clicks at half the row's height, 30 pixels in from its left edge, then lets the messages run so
// that the selection has changed on return. A missing row fails the test, but the ASSERT leaves
// only this function.
void ClickRow(const CListCtrl& list, int row) {
    RECT rect{};
    ASSERT_TRUE(list.GetItemRect(row, &rect, LVIR_BOUNDS));
    InProcessDesktop::Click(list.m_hWnd, POINT{rect.left + 30, (rect.top + rect.bottom) / 2});
    OffscreenHarness::RunUntilIdle();
}

// Window coordinates of a point of the window's client area.
POINT InWindow(HWND window, POINT client) {
    // Goes by way of the screen, since GetWindowRect includes the borders and the client area does
    // not. With borders 2 pixels wide, the client point (10, 10) becomes (12, 12).
    ClientToScreen(window, &client);
    RECT frame;
    GetWindowRect(window, &frame);
    return POINT{client.x - frame.left, client.y - frame.top};
}

// How many pixels of that colour the row's image shows.
int ImagePixels(const CListCtrl& list, int row, COLORREF colour) {
    // Only the icon's rectangle is searched, so the row's text cannot add to the count. A row
    // without one counts 0, which fails a check for the image's own colour.
    RECT icon{};
    if (!list.GetItemRect(row, &icon, LVIR_ICON)) return 0;
    int count = 0;
    for (int y = icon.top; y < icon.bottom; ++y)
        for (int x = icon.left; x < icon.right; ++x) {
            const POINT at = InWindow(list.m_hWnd, POINT{x, y});
            count += OffscreenHarness::Pixel(list.m_hWnd, at.x, at.y) == colour;
        }
    return count;
}

// Whether some pixel of the row's text is as dark as letters are.
bool DarkTextIn(const CListCtrl& list, int row) {
    RECT rect{};
    if (!list.GetItemRect(row, &rect, LVIR_LABEL)) return false;
    // Looks no further than 60 pixels into the label, enough to meet the first letters, and stops
    // at the first dark pixel.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < std::min<LONG>(rect.right, rect.left + 60); ++x) {
            const POINT at = InWindow(list.m_hWnd, POINT{x, y});
            const COLORREF pixel = OffscreenHarness::Pixel(list.m_hWnd, at.x, at.y);
            // All three colour bytes must be below 0x60. The dark blue of the device image, RGB(0,
            // 0, 0x80), fails on its blue byte and is not taken for a letter.
            if ((pixel & 0xFF) < 0x60 && (pixel >> 8 & 0xFF) < 0x60 && (pixel >> 16 & 0xFF) < 0x60) return true;
        }
    return false;
}

// The main window as the user sees it with the dialog over it, as a PNG of the test output.
bool ScreenshotWithDialog(HWND frame, HWND dialog, const std::string& name) {
    OffscreenHarness::RunUntilIdle();
    // The frame's image does not include the dialog, so the dialog is composed separately and
    // painted at its offset: a dialog at (300, 200) over a frame at (100, 50) goes to (200, 150).
    QImage whole = OffscreenHarness::Composite(frame);
    RECT frameRect, dialogRect;
    GetWindowRect(frame, &frameRect);
    GetWindowRect(dialog, &dialogRect);
    {
        // The inner scope ends the painter before the image is saved; a painter must be finished
        // with its image first.
        QPainter painter(&whole);
        painter.drawImage(dialogRect.left - frameRect.left, dialogRect.top - frameRect.top,
                          OffscreenHarness::Composite(dialog));
    }
    return whole.save(QString::fromStdString(TestOutputFile(name)), "PNG");
}

class ReportDialogsTest : public DesktopAppTest {
protected:
    // Stores a report directly in the database, so it is called before StartReplaying, for the
    // program to find the record. Days count from Sunday as 0; unit 0 is shown as hours and unit 1
    // as days.
    void AddReport(const std::string& name, int day, int hour, int minute, int frequency, int unit) {
        CCfgReport report;
        report.SetName(name);
        report.SetDay(day);
        // 30 December 1899 is day zero of OLE dates, which leaves the time of day as the whole
        // value.
        report.SetTime(OleDateTime(1899, 12, 30, hour, minute, 0));
        report.SetFrequency(frequency);
        report.SetFrequencyUnit(unit);
        ASSERT_TRUE(database->Store().SaveReport(report)) << database->Store().TakeLastError();
    }
    // The names of the report editors open now.
    std::vector<std::string> OpenEditors() {
        std::vector<std::string> names;
        // Documents that are not a ReportDoc are passed over. A report just begun has no name yet
        // and shows up as an empty string.
        for (CDocument* document : desktop->App().GetReportTemplate()->GetDocuments())
            if (const auto* report = dynamic_cast<const ReportDoc*>(document)) names.push_back(report->GetReportName());
        return names;
    }
};

TEST_F(ReportDialogsTest, TheReportListShowsTheLastReportFirstAndEditsTheChosenOne) {
    // The three cover both units and a frequency of 0, for which the list shows no interval
    // although C has a unit. The list is expected in the reverse order of storing: C, B, A.
    AddReport("A", 0, 8, 30, 2, 1);
    AddReport("B", 3, 17, 5, 6, 0);
    AddReport("C", 6, 0, 0, 0, 1);
    ASSERT_TRUE(StartReplaying());
    const HWND frame = desktop->Frame().m_hWnd;

    // The cases build on each other: editors stay open, so `editors` names those of the earlier
    // cases too. Moving a case changes what the later ones must expect.
    struct Case {
        const char* name;
        int clickRow; // -1: the row selected at the start
        UINT button;
        std::vector<std::string> editors;
    };
    const Case cases[] = {
        {"cancel", -1, IDCANCEL, {}},
        {"edit the first", -1, IDOK, {"C"}},
        {"edit a clicked row", 2, IDOK, {"C", "A"}},
        {"new", -1, IDC_CFG_NEW, {"C", "A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> shown;
        // Neither a row nor the -1 that GetNextItem returns for no selection, so a step that never
        // ran cannot pass for either.
        int selected = -2;
        const bool first = &c == &cases[0];
        // The steps run while the dialog's modal loop holds ChooseMenu, the first to read the list
        // and click, the second to press the button. What the first one finds is kept in locals
        // and checked after the dialog has closed.
        ASSERT_TRUE(desktop->ChooseMenu(
            "&Configure", ID_CONFIGURE_REPORT, false,
            {InProcessDesktop::Bounded([&] {
                 const HWND dialog = InProcessDesktop::FindWindowByTitle(kReportListTitle);
                 const CListCtrl* list = dialog ? ListOf(dialog, IDC_REPORT_LIST) : nullptr;
                 if (!list) return false;
                 // Rows and selection are read before the click, so each case expects row 0
                 // selected, even the one that then clicks row 2.
                 shown = Rows(*list, 3);
                 selected = list->GetNextItem(-1, LVNI_SELECTED);
                 if (first) {
                     // The rows below the selected one, in dark letters.
                     EXPECT_TRUE(DarkTextIn(*list, 1));
                     EXPECT_TRUE(DarkTextIn(*list, 2));
                     EXPECT_TRUE(ScreenshotWithDialog(frame, dialog, "report-list.png"));
                 }
                 if (c.clickRow >= 0) ClickRow(*list, c.clickRow);
                 return true;
             }),
             InProcessDesktop::Bounded(InProcessDesktop::Press(c.button, kReportListTitle))}));
        // Lets the program finish what the button began before the open editors are counted.
        desktop->Idle();
        EXPECT_TRUE(desktop->StepsDone());
        EXPECT_FALSE(InProcessDesktop::FindWindowByTitle(kReportListTitle));
        EXPECT_EQ(shown, (std::vector<std::string>{"C|Saturday 00:00|", "B|Wednesday 17:05|6 Hour(s)",
                                                   "A|Sunday 08:30|2 Day(s)"}));
        EXPECT_EQ(selected, 0);
        EXPECT_EQ(OpenEditors(), c.editors);
    }
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ReportDialogsTest, TheSelectionMovesRowsWithTheirImagesBothWays) {
    ASSERT_TRUE(database->AddDevice("Gateway", "", "10.77.0.1"));
    ASSERT_TRUE(database->AddDevice("Server", "", "10.77.0.2"));
    ASSERT_TRUE(StartReplaying());
    COstrelixSystemDoc& system = desktop->App().GetSystemDoc();
    ExplorerInfo* gateway = system.FindDevice("Gateway");
    ExplorerInfo* server = system.FindDevice("Server");
    // The first network of the map serves as the one interface among the subjects; its name is
    // read from the object for the expected lists.
    ExplorerInfo* lan = system.GetNetworkMap().begin()->second;
    ASSERT_TRUE(gateway && server && lan);
    const std::string lanName = lan->m_Name;
    // The steps compare these two vectors while the dialog is still open, so a move must reach
    // them at once and not only on OK.
    std::vector<ExplorerInfo*> subjects{gateway, server, lan};
    std::vector<ExplorerInfo*> excluded;

    using Names = std::vector<std::string>;
    // Each move starts from the lists the one before it left, and `row` counts in that state.
    struct Move {
        const char* name;
        UINT list; // the list whose row is clicked first, 0 for none
        int row;
        UINT button;
        Names subjects;
        Names excluded;
    };
    // From Gateway, Server, LAN, row 1 takes Server out. Disable All appends Gateway and LAN
    // behind it, so row 2 of the excluded list is the LAN, which goes back alone. Enable All then
    // appends Server and Gateway behind it: moved rows go to the end and keep their order.
    const Move moves[] = {
        {">>>", IDC_PRINT_SUBJECTS, 1, IDC_PRINT_EXCLUDE, {"Gateway", lanName}, {"Server"}},
        {"Disable All", 0, 0, IDC_PRINT_EXCLUDE_ALL, {}, {"Server", "Gateway", lanName}},
        {"<<<", IDC_PRINT_EXCLUDED, 2, IDC_PRINT_INCLUDE, {lanName}, {"Server", "Gateway"}},
        {"Enable All", 0, 0, IDC_PRINT_INCLUDE_ALL, {lanName, "Server", "Gateway"}, {}},
    };
    const auto names = [](const std::vector<ExplorerInfo*>& objects) {
        Names shown;
        for (const ExplorerInfo* object : objects) shown.push_back(object->m_Name);
        return shown;
    };

    // Three steps for each move: click a row if one is needed, press the button, check the result.
    // They are only collected here, when no dialog exists yet, so each looks up its window when it
    // runs.
    std::vector<InProcessDesktop::Step> steps;
    const auto dialog = [] { return InProcessDesktop::FindWindowByTitle(kSelectionTitle); };
    for (const Move& move : moves) {
        steps.push_back(InProcessDesktop::Bounded([&, dialog] {
            const HWND window = dialog();
            const CListCtrl* from = window && move.list ? ListOf(window, move.list) : nullptr;
            if (!window || (move.list && !from)) return false;
            if (from) ClickRow(*from, move.row);
            return true;
        }));
        steps.push_back(InProcessDesktop::Bounded(InProcessDesktop::Press(move.button, kSelectionTitle)));
        steps.push_back([&, dialog] {
            SCOPED_TRACE(move.name);
            // The moved rows must be drawn before their pixels are read.
            OffscreenHarness::RunUntilIdle();
            const HWND window = dialog();
            const CListCtrl* shownSubjects = ListOf(window, IDC_PRINT_SUBJECTS);
            const CListCtrl* shownExcluded = ListOf(window, IDC_PRINT_EXCLUDED);
            // Checked twice over, in the vectors handed to the dialog and in the rows it shows, so
            // that neither can change without the other.
            EXPECT_EQ(names(subjects), move.subjects);
            EXPECT_EQ(names(excluded), move.excluded);
            EXPECT_EQ(Rows(*shownSubjects, 1), move.subjects);
            EXPECT_EQ(Rows(*shownExcluded, 1), move.excluded);
            // Devices show the device image, interfaces the interface's.
            for (const CListCtrl* list : {shownSubjects, shownExcluded})
                for (int row = 0; row < list->GetItemCount(); ++row) {
                    // The LAN is the only subject that is not a device, so its name is enough to
                    // tell which image is due.
                    const bool device = list->GetItemText(row, 0) != lanName;
                    EXPECT_GT(ImagePixels(*list, row, device ? kDeviceColour : kInterfaceColour), 10) << row;
                    EXPECT_EQ(ImagePixels(*list, row, device ? kInterfaceColour : kDeviceColour), 0) << row;
                }
            // Only after the first move, when both lists hold rows: there is a first row to
            // measure, and the picture shows both sides filled.
            if (move.button == IDC_PRINT_EXCLUDE) {
                // The lists have no headings: the first row starts at the top.
                RECT first{};
                EXPECT_TRUE(shownSubjects->GetItemRect(0, &first, LVIR_BOUNDS));
                EXPECT_LT(first.top, 4);
                EXPECT_TRUE(ScreenshotWithDialog(desktop->Frame().m_hWnd, window, "report-print-selection.png"));
            }
            return true;
        });
    }
    steps.push_back(InProcessDesktop::Bounded(InProcessDesktop::Press(IDOK, kSelectionTitle)));

    CDlg_PrintSelection selection(&desktop->Frame());
    selection.SetLists(subjects, excluded);
    // Handed over before DoModal, which does not return until the last step has pressed OK.
    desktop->WhileIdle(std::move(steps));
    EXPECT_EQ(selection.DoModal(), IDOK);
    // Without this, a dialog that closed early would pass with its remaining checks never run.
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
