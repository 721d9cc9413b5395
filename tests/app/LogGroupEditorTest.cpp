// The log group editor on a template-made database: its levels, its pages, and its save.
#include "editors/ConfigLogGroupView.h"
#include "editors/ConfigLogPSNotify.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/db/Database.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <string>
#include <vector>

namespace vq::test {
namespace {

// Edits a log group's levels in the real editor and compares what the controls show with the rows
// in the database. SetUp stores three known levels before the program starts; a test then opens
// the editor, changes controls through window messages and leaves it by OK or Cancel. Edits stay
// in the editor until OK writes them. The helpers read through connections of their own, so they
// see only what the program has committed.
class LogGroupEditorTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddLogGroup("Ops"));
        auto db = db::Database::Open(database->Path());
        // Without a WHERE the levels of every group go, so the three rows below are the whole
        // table and the helpers need no group filter.
        db->Execute("DELETE FROM CFGLOGGROUP_LEVEL");
        // Deliberately not in name order, so that the sorted list in the editor cannot come from
        // the insertion order.
        for (const char* level : {"Warning", "Alarm", "Info"})
            db->Execute(std::string("INSERT INTO CFGLOGGROUP_LEVEL (LOGGROUPNAME, LevelName, Description, DialogType, "
                                    "AutoAckMinutes, ResetMinutes) VALUES ('Ops', '") +
                        level + "', '" + level + " as stored', 0, 0, 0)");
    }
    // One string for the whole table in name order, beginning "Alarm|Alarm as stored|0|", so that
    // two snapshots compare with a single equality.
    std::string Levels() {
        auto statement = db::Database::Open(database->Path())
                             ->Prepare("SELECT LevelName, Description, DialogType, ProgramParameters FROM "
                                       "CFGLOGGROUP_LEVEL ORDER BY LevelName");
        std::string rows;
        while (statement.Step())
            for (int column = 0; column < 4; ++column) rows += statement.GetText(column) + "|";
        return rows;
    }
    std::string Level(const std::string& name, const std::string& column) {
        auto statement = db::Database::Open(database->Path())
                             ->Prepare("SELECT " + column + " FROM CFGLOGGROUP_LEVEL WHERE LevelName = '" + name + "'");
        // The marker keeps a missing row apart from a column that is merely empty.
        return statement.Step() ? statement.GetText(0) : std::string("(no row)");
    }
    // Null when the model has no such group or the active worksheet holds no editor view. Idle
    // lets the new window settle before it is looked up.
    ConfigLogGroupView* Open() {
        ExplorerInfo* group = desktop->App().GetSystemDoc().FindLogGroup("Ops");
        if (!group) return nullptr;
        desktop->App().GetViewAdmin().OpenLogGroupConfig(group->GetLogGroup());
        desktop->Idle();
        return desktop->ActiveView<ConfigLogGroupView>();
    }
    static HWND Item(CWnd* window, UINT id) { return GetDlgItem(window->m_hWnd, int(id)); }
    static std::string Text(CWnd* window, UINT id) { return InProcessDesktop::ControlText(window->m_hWnd, id); }
    static void SetText(CWnd* window, UINT id, const std::string& text) { SetWindowText(Item(window, id), text.c_str()); }
    static void ChooseLevel(ConfigLogGroupView* view, int entry) {
        const HWND list = Item(view, IDC_LOG_GROUP_LEVEL);
        SendMessage(list, CB_SETCURSEL, WPARAM(entry), 0);
        // CB_SETCURSEL does not notify the parent, so the message a user's choice would cause is
        // sent by hand: control id in the low word, CBN_SELCHANGE in the high word. It is sent,
        // not posted, so the switch or its refusal is over on return.
        SendMessage(view->m_hWnd, WM_COMMAND, WPARAM(MAKELPARAM(IDC_LOG_GROUP_LEVEL, CBN_SELCHANGE)), LPARAM(list));
    }
    // The command goes to the editor's frame, not the view. OK or Cancel may close the editor,
    // after which the view pointer must not be used.
    void Press(ConfigLogGroupView* view, UINT id) {
        SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, id, 0);
        desktop->Idle();
    }
};

// Levels are listed by name and the editor opens on the first; edits survive a switch of level,
// a field out of range refuses the switch, and Cancel reverts everything.
TEST_F(LogGroupEditorTest, LevelsKeepTheirEditsUntilCancelRevertsThem) {
    ASSERT_TRUE(StartReplaying());
    const std::string before = Levels();
    ConfigLogGroupView* view = Open();
    ASSERT_NE(view, nullptr);
    const HWND list = Item(view, IDC_LOG_GROUP_LEVEL);
    ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 3);
    std::vector<std::string> names;
    for (int entry = 0; entry < 3; ++entry) {
        std::string text(64, '\0');
        // CB_GETLBTEXT returns the length without the closing null, so the 64 character buffer is
        // cut to the text: 5 for "Alarm".
        text.resize(std::size_t(SendMessage(list, CB_GETLBTEXT, WPARAM(entry), LPARAM(text.data()))));
        names.push_back(text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Alarm", "Info", "Warning"}));
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_DESCRIPTION), "Alarm as stored");

    SetText(view, IDC_LOG_LEVEL_DESCRIPTION, "alarm edited");
    // The address box sits on a page with a window of its own, so it is looked up there and not in
    // the view. It belongs to the level as the description does, and is blank once Info is shown.
    SetText(view->GetPage(ConfigLogGroupView::kEmail), IDC_LOG_EMAIL_ADDRESS, "ops@example.org");
    ChooseLevel(view, 1);
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_DESCRIPTION), "Info as stored");
    EXPECT_EQ(Text(view->GetPage(ConfigLogGroupView::kEmail), IDC_LOG_EMAIL_ADDRESS), "");
    SetText(view, IDC_LOG_LEVEL_DESCRIPTION, "info edited");

    // 99 minutes is out of range: the switch is refused and Info stays shown.
    SetText(view, IDC_LOG_LEVEL_AUTO_ACK, "99");
    boxes.texts.clear();
    ChooseLevel(view, 0);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Please enter an integer between 0 and 60."});
    // ChooseLevel had already moved the list to entry 0, so the editor itself must set it back to
    // 1 when it refuses.
    EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_DESCRIPTION), "info edited");
    // A value within 0 to 60 is needed before the editor lets go of this level.
    SetText(view, IDC_LOG_LEVEL_AUTO_ACK, "5");

    ChooseLevel(view, 0);
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_DESCRIPTION), "alarm edited");
    EXPECT_EQ(Text(view->GetPage(ConfigLogGroupView::kEmail), IDC_LOG_EMAIL_ADDRESS), "ops@example.org");
    ChooseLevel(view, 1);
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_DESCRIPTION), "info edited");
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_AUTO_ACK), "5");

    Press(view, IDCANCEL);
    // Neither the switches between levels nor Cancel may have written anything.
    EXPECT_EQ(Levels(), before);
    // The model was reverted too: a new editor shows the stored texts.
    view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_DESCRIPTION), "Alarm as stored");
    Press(view, IDCANCEL);
    EXPECT_EQ(desktop->Close(), 0);
}

// The pages: the program's placeholders, the dialog type, and a screenshot of each.
TEST_F(LogGroupEditorTest, PagesStoreIntoTheLevelShown) {
    ASSERT_TRUE(StartReplaying());
    ConfigLogGroupView* view = Open();
    ASSERT_NE(view, nullptr);
    ConfigLogPSNotify* program = view->GetPage(ConfigLogGroupView::kProgram);
    ConfigLogPSNotify* dialog = view->GetPage(ConfigLogGroupView::kDialog);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(dialog, nullptr);
    // A stored 0 shows "Info".
    EXPECT_EQ(SendMessage(Item(dialog, IDC_LOG_DIALOG_INFO), BM_GETCHECK, 0, 0), BST_CHECKED);

    // Indexed by page number, so the names must follow the order of the pages and there must be
    // one for each.
    const char* shots[] = {"log-group-email.png", "log-group-program.png", "log-group-dialog.png",
                           "log-group-multimedia.png"};
    for (int page = 0; page < ConfigLogGroupView::kPageCount; ++page) {
        view->GetTabs().ActivateTab(page);
        desktop->Idle();
        EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, shots[page]));
    }

    for (UINT command : {UINT(ID_LOG_PARAMETER_EVENT_TYPE), UINT(ID_LOG_PARAMETER_OBJECT_NAME)})
        SendMessage(program->m_hWnd, WM_COMMAND, command, 0);
    // Each command adds its placeholder and a blank, in the order sent, which leaves the blank at
    // the end.
    EXPECT_EQ(Text(program, IDC_LOG_PROGRAM_PARAMETERS), "[ET] [NM] ");
    // BM_SETCHECK changes only the button it is sent to, so Info is cleared by hand before Confirm
    // is set.
    SendMessage(Item(dialog, IDC_LOG_DIALOG_INFO), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessage(Item(dialog, IDC_LOG_DIALOG_CONFIRM), BM_SETCHECK, BST_CHECKED, 0);
    Press(view, IDOK);
    EXPECT_EQ(Level("Alarm", "DialogType"), "2");
    EXPECT_EQ(Level("Alarm", "ProgramParameters"), "[ET] [NM] ");
    // Info was not shown, so the save must leave its stored type at 0 while Alarm takes Confirm's
    // 2.
    EXPECT_EQ(Level("Info", "DialogType"), "0");
    EXPECT_EQ(desktop->Close(), 0);
}

// A box that lets the database go before it answers Retry.
class ReleasingBoxes : public MessageBoxProvider {
public:
    // Runs in the middle of the failed save. Rolling back and closing the writer frees the
    // database before Retry is answered, so the next attempt can succeed; a further box finds no
    // writer and just answers.
    int Show(HWND, const std::string& text, const std::string&, UINT type) override {
        texts.push_back(text);
        types.push_back(type);
        if (writer) writer->Execute("ROLLBACK");
        writer.reset();
        return IDRETRY;
    }
    // Owns the connection that holds the lock until the first box is shown; null from then on.
    std::unique_ptr<db::Database> writer;
    std::vector<std::string> texts;
    std::vector<UINT> types;
};

// A save the database refuses asks Retry or Cancel: Cancel keeps the editor and its edits with no
// row changed, Retry once the database is free saves and closes.
TEST_F(LogGroupEditorTest, ARefusedSaveOffersRetry) {
    ASSERT_TRUE(StartReplaying());
    // A short wait makes the save give up on the locked database soon.
    desktop->App().GetSystemDoc().GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    const std::string before = Levels();
    ConfigLogGroupView* view = Open();
    ASSERT_NE(view, nullptr);
    SetText(view, IDC_LOG_LEVEL_DESCRIPTION, "after the lock");
    auto writer = db::Database::Open(database->Path());
    // Takes SQLite's write lock at once without changing a row. Others can still read, so Levels
    // works while the save is refused.
    writer->Execute("BEGIN IMMEDIATE");
    boxes.answer = IDCANCEL;
    boxes.texts.clear();
    Press(view, IDOK);
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Cannot save Log Group to database");
    EXPECT_EQ(Levels(), before);
    ASSERT_TRUE(IsWindow(view->m_hWnd));
    EXPECT_EQ(Text(view, IDC_LOG_LEVEL_DESCRIPTION), "after the lock");

    ReleasingBoxes releasing;
    // Moving the pointer keeps the transaction open, so the next OK is refused first as well and
    // has to go through the box.
    releasing.writer = std::move(writer);
    MessageBoxProvider* previous = SetMessageBoxProvider(&releasing);
    // Taken before the save, because a successful one closes the editor and the view can no longer
    // be asked for its frame.
    const HWND frame = view->GetParentFrame()->m_hWnd;
    Press(view, IDOK);
    SetMessageBoxProvider(previous);
    ASSERT_FALSE(releasing.texts.empty());
    EXPECT_EQ(releasing.texts.back(), "Cannot save Log Group to database");
    // The type also carries icon and default button flags; the mask leaves just the set of
    // buttons.
    EXPECT_EQ(releasing.types.back() & MB_TYPEMASK, UINT(MB_RETRYCANCEL));
    EXPECT_FALSE(IsWindow(frame));
    // The text typed before the refused save is what gets stored, without being entered again.
    EXPECT_EQ(Level("Alarm", "Description"), "after the lock");
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
