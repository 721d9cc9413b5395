// The dialogs that pick a log group to configure and a log window to open, and the one that asks
// for a level name, answered by keys and clicks as a user answers them.
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgOstrelix.h"
#include "events/CDlg_LogActivity.h"
#include "events/LogDoc.h"
#include "events/LogGroupDoc.h"
#include "events/LogTemplateDoc.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/gui/MemorySpoolerPort.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/CDlg_CfgSelect.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/ScriptedPrinterDialog.h"

#include <QImage>
#include <algorithm>

namespace vq::test {
namespace {

// Answers the modal log dialogs and the modeless log activity window inside the running desktop. A
// command that opens a modal dialog does not come back until the dialog ends, so the tests queue
// their answers with WhileIdle first and only then give the command; the steps run while the
// dialog waits. A step finds its dialog by title and answers false to be run again later. Database
// changes are made before StartReplaying, and message boxes are read back from the fixture's list
// of texts.
constexpr const char* kGroupTitle = "Configure Log Group";
constexpr const char* kViewTitle = "Select Log View";

// A system transaction's event text: the system event's, a blank and the message.
std::string Text(const std::string& message) {
    return "The event log folder or file could not be made or written " + message;
}

class LogDialogsTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        // The order counts: the Select Log View test picks Alpha by its place in the list, behind
        // Ops.
        ASSERT_TRUE(database->AddLogGroup("Ops"));
        ASSERT_TRUE(database->AddLogGroup("Alpha"));
    }
    // The command is posted, so its handler runs inside Idle. If it opens a modal dialog, Idle
    // returns only once that dialog has ended.
    void Command(UINT id) {
        PostMessage(desktop->Frame().m_hWnd, WM_COMMAND, id, 0);
        desktop->Idle();
    }
    // Puts the text into the dialog's name box, then presses the button.
    static InProcessDesktop::Step Answer(const char* title, const std::string& name, UINT button) {
        // Captured by value because the step runs after Answer has returned; the title is kept as
        // a bare pointer and must outlive the step, as the constants above do.
        return [title, name, button] {
            const HWND dialog = InProcessDesktop::FindWindowByTitle(title);
            if (!dialog) return false;
            SetWindowText(GetDlgItem(dialog, IDC_LOG_GROUP_NAME), name.c_str());
            // Press only builds a step, so it is called at once. If it answers false, this whole
            // step runs again and sets the same text again.
            return InProcessDesktop::Press(button, title)();
        };
    }
    std::vector<std::string> LogWindows() {
        std::vector<std::string> names;
        // The names come in the template's document order; an empty name is the window that lists
        // every event.
        for (CDocument* document : desktop->App().GetLogTemplate()->GetDocuments())
            names.push_back(static_cast<LogTemplateDoc*>(document)->m_ViewName);
        return names;
    }
};

TEST_F(LogDialogsTest, ConfigureLogGroupRefusesMissingAndTakenNamesAndMakesNewOnes) {
    ASSERT_TRUE(StartReplaying());
    desktop->App().SetConfigurationMode(1);
    // Looks the dialog up afresh on each call, so no handle of a destroyed window is kept.
    const auto closed = [] { return !InProcessDesktop::FindWindowByTitle(kGroupTitle); };

    // Edit without a name says so and closes all the same.
    desktop->WhileIdle({Answer(kGroupTitle, "", IDOK)});
    Command(ID_CONFIGURE_LOG_GROUP);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Please enter or select a name"});
    EXPECT_TRUE(closed());

    // New stays open after each refusal.
    boxes.texts.clear();
    // All three steps answer one and the same dialog, since a refusal leaves it open. Cancel has
    // to come last: without it the command below would not return.
    desktop->WhileIdle({Answer(kGroupTitle, "", CDlg_CfgSelect::kNew), Answer(kGroupTitle, "Ops", CDlg_CfgSelect::kNew),
                        [&] {
                            EXPECT_FALSE(closed());
                            return InProcessDesktop::Press(IDCANCEL, kGroupTitle)();
                        }});
    Command(ID_CONFIGURE_LOG_GROUP);
    ASSERT_TRUE(desktop->StepsDone());
    // The whole list is compared, so an extra box or another order fails as well.
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Please enter or select a name", "Name Ops is already in use."}));

    // A new name makes the group and opens its editor, whose document holds its level.
    desktop->WhileIdle({Answer(kGroupTitle, "Fresh", CDlg_CfgSelect::kNew)});
    Command(ID_CONFIGURE_LOG_GROUP);
    EXPECT_TRUE(closed());
    ASSERT_NE(desktop->App().GetSystemDoc().FindLogGroup("Fresh"), nullptr);
    const auto& editors = desktop->App().GetLogGroupTemplate()->GetDocuments();
    ASSERT_EQ(editors.size(), 1u);
    const auto* editor = dynamic_cast<LogGroupDoc*>(editors.front());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetGroupName(), "Fresh");
    // The test adds no level itself: a group made by New comes with one, named "default".
    ASSERT_EQ(editor->GetLevels().size(), 1u);
    EXPECT_EQ(editor->GetLevels().front()->GetName(), "default");
    EXPECT_TRUE(desktop->App().IsLogGroupEditorOpen());
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(LogDialogsTest, SelectLogViewAppliesAndStaysOrOpensAndCloses) {
    ASSERT_TRUE(StartReplaying());
    // Apply opens a window for the untouched selection and leaves the dialog up, which is why the
    // second step can still find it.
    desktop->WhileIdle({InProcessDesktop::Press(IDC_SELECT_APPLY, kViewTitle),
                        [&] {
                            EXPECT_EQ(LogWindows(), std::vector<std::string>{""});
                            const HWND dialog = InProcessDesktop::FindWindowByTitle(kViewTitle);
                            if (!dialog) return false;
                            // Entry 2 is Alpha: the entry for every event comes first, then Ops,
                            // then Alpha. CB_SETCURSEL sends no CBN_SELCHANGE, so the choice takes
                            // effect only when OK reads the list.
                            SendMessage(GetDlgItem(dialog, IDC_LOG_SELECT_GROUP), CB_SETCURSEL, 2, 0);
                            return InProcessDesktop::Press(IDOK, kViewTitle)();
                        }});
    Command(ID_VIEW_LOG);
    ASSERT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(InProcessDesktop::FindWindowByTitle(kViewTitle));
    EXPECT_EQ(LogWindows(), (std::vector<std::string>{"", "Alpha"}));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(LogDialogsTest, TheLevelNameKeepsThirtyTwoCharacters) {
    ASSERT_TRUE(StartReplaying());
    // A start value that shares nothing with the expected name, so a result that was not written
    // back shows up.
    std::string name = "unchanged";
    desktop->WhileIdle({[&] {
        if (!InProcessDesktop::FindWindowByTitle("Log Group  Level Name")) return false;
        // Types 33 letters, one more than fits: a to z are 26, a to f bring it to 32, and the last
        // one, g, must be dropped.
        for (int typed = 0; typed < 33; ++typed) {
            OffscreenHarness::Key(Qt::Key_A + typed % 26, Qt::NoModifier, QString(QChar('a' + typed % 26)), true);
            OffscreenHarness::Key(Qt::Key_A + typed % 26, Qt::NoModifier, "", false);
        }
        return InProcessDesktop::Press(IDOK, "Log Group  Level Name")();
    }});
    // DoModal blocks right here, so the step queued above is what types the name and presses OK.
    EXPECT_EQ(CDlg_LogGroupLevelName(name, &desktop->Frame()).DoModal(), IDOK);
    EXPECT_EQ(name, "abcdefghijklmnopqrstuvwxyzabcdef");
    EXPECT_EQ(desktop->Close(), 0);
}


TEST_F(LogDialogsTest, LogActivityFollowsTheLogsTransactionsSortsPrintsAndReopens) {
    // The limit is stored before start-up and equals the number of entries posted below, so the
    // log is exactly full.
    ASSERT_TRUE(database->EditRoot([](CCfgOstrelix& root) { root.SetEventEntries(100); }));
    ASSERT_TRUE(StartReplaying());
    LogDoc& log = *desktop->App().GetLogDoc();
    for (int entry = 1; entry <= 100; ++entry) {
        // The clock moves on before each entry to give the later sort by time distinct times to
        // work with.
        desktop->WallClock().Advance(10'000'000);
        log.PostSystemEvent(281, "entry " + std::to_string(entry));
        desktop->Idle();
    }
    desktop->Idle();
    // A hundred posts fill the log to its limit, so whatever start-up logged has been pushed out
    // and "entry 1" is the oldest.
    ASSERT_EQ(log.GetTransactions().size(), 100u);

    Command(ID_TOOL_LOG_ACTIVITY);
    CDlg_LogActivity* dialog = desktop->App().GetViewAdmin().GetLogActivity();
    ASSERT_NE(dialog, nullptr);
    CListCtrl& list = dialog->GetList();
    ASSERT_EQ(list.GetItemCount(), 100);
    EXPECT_EQ(list.GetItemText(0, 1), Text("entry 1")) << "the oldest comes first";
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, IDC_LOG_ENTRY_COUNT), "100");
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, IDC_LOG_MAX_ENTRIES), "100");

    // A new transaction goes in at the top and the oldest goes.
    log.PostSystemEvent(281, "newest");
    desktop->Idle();
    EXPECT_EQ(list.GetItemCount(), 100);
    EXPECT_EQ(list.GetItemText(0, 1), Text("newest"));
    // The list was filled oldest first, yet a new row goes in at the top. With "entry 1" dropped
    // the rows now run "newest", "entry 2", "entry 3", and the count stays 100.
    EXPECT_EQ(list.GetItemText(1, 1), Text("entry 2"));
    EXPECT_EQ(InProcessDesktop::ControlText(dialog->m_hWnd, IDC_LOG_ENTRY_COUNT), "100");
    EXPECT_EQ(list.GetItemText(0, 3), "Active");

    // A click on "Time" sorts latest first.
    CDlg_LogActivity::ResetSortDirection();
    // The third column starts where the first two end; the click lands 10 pixels into it, at the
    // height of the headings.
    const int left = list.GetColumnWidth(0) + list.GetColumnWidth(1);
    POINT at{left + 10, 6};
    ClientToScreen(list.m_hWnd, &at);
    OffscreenHarness::MousePress(at);
    OffscreenHarness::MouseRelease(at);
    desktop->Idle();
    EXPECT_EQ(list.GetItemText(0, 1), Text("newest"));
    // This row proves the sort: "newest" was on top before the click, but row 1 held "entry 2".
    EXPECT_EQ(list.GetItemText(1, 1), Text("entry 100"));

    // Both numbers are drawn, and the caption shows the window's own icon: its dark red heading.
    EXPECT_TRUE(InProcessDesktop::Screenshot(dialog->m_hWnd, "log-activity.png"));
    EXPECT_NE(SendMessage(dialog->m_hWnd, WM_GETICON, ICON_SMALL, 0), 0);
    const QImage shot(QString::fromStdString(TestOutputFile("log-activity.png")));
    ASSERT_FALSE(shot.isNull());
    bool iconShown = false;
    // Only the top left corner of at most 30 by 30 pixels is searched; the mask drops the alpha
    // byte before the colour is compared.
    for (int y = 0; y < std::min(shot.height(), 30) && !iconShown; ++y)
        for (int x = 0; x < std::min(shot.width(), 30) && !iconShown; ++x)
            iconShown = (shot.pixel(x, y) & 0xFFFFFF) == 0x800000;
    EXPECT_TRUE(iconShown) << "no icon at the caption's left end";
    for (UINT id : {IDC_LOG_ENTRY_COUNT, IDC_LOG_MAX_ENTRIES}) {
        const HWND field = GetDlgItem(dialog->m_hWnd, int(id));
        RECT box{};
        GetClientRect(field, &box);
        int dark = 0;
        // ControlText gives only the stored text; counting dark pixels shows that the digits were
        // really painted.
        for (int x = 0; x < box.right; ++x)
            for (int y = 0; y < box.bottom; ++y)
                dark += GetRValue(OffscreenHarness::Pixel(field, x, y)) < 100;
        EXPECT_GT(dark, 10) << id;
    }

    // Print: the headings, an empty line and the rows, on the printer the user picks.
    MemorySpoolerPort spooler;
    spooler.AddPrinter("Office");
    // The port is shared by the whole program, so the previous one is put back before the local
    // spooler goes out of scope.
    SpoolerPort* previous = SetSpoolerPort(&spooler);
    {
        ScriptedPrinterDialog picker;
        picker.answer = PrinterChoice{"Office", {}};
        // Run at once and not queued: this window is modeless and already open. The picker's
        // answer must be set by then, because printing asks for it.
        InProcessDesktop::Press(IDC_LOG_PRINT, "Log Activity")();
        desktop->Idle();
    }
    SetSpoolerPort(previous);
    ASSERT_EQ(spooler.Jobs().size(), 1u);
    const std::string& printed = spooler.Jobs()[0].bytes;
    const auto headings = printed.find("Object Name");
    ASSERT_NE(headings, std::string::npos) << printed;
    for (const char* heading : {"Event", "Time", "Action"})
        EXPECT_NE(printed.find(heading, headings), std::string::npos) << heading;
    // The end of the headings' line. Searching from here makes sure that "System" and "Active" are
    // found in the rows below it.
    const auto blank = printed.find_first_of("\r\n", headings);
    ASSERT_NE(blank, std::string::npos);
    EXPECT_NE(printed.find("System", blank), std::string::npos) << "the rows follow";
    EXPECT_NE(printed.find("Active", blank), std::string::npos);

    // Closed and opened again, it lists the log anew.
    SendMessage(dialog->m_hWnd, WM_CLOSE, 0, 0);
    desktop->Idle();
    EXPECT_EQ(desktop->App().GetViewAdmin().GetLogActivity(), nullptr);
    log.PostSystemEvent(281, "while closed");
    desktop->Idle();
    Command(ID_TOOL_LOG_ACTIVITY);
    // The old dialog pointer and the list reference taken from it belong to the closed window, so
    // both have to be fetched anew.
    dialog = desktop->App().GetViewAdmin().GetLogActivity();
    ASSERT_NE(dialog, nullptr);
    // A fresh fill is oldest first again, so the latest of the 100 entries is in row 99, not at
    // the top.
    EXPECT_EQ(dialog->GetList().GetItemText(99, 1), Text("while closed"));
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
