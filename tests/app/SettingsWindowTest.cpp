// The system settings window, opened by the Configure menu's command and answered as a user does.
#include "config/CCfgOstrelix.h"
#include "config/CConfig.h"
#include "editors/CCfgOstrelixPSMonitor.h"
#include "editors/OstrelixConfigView.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/db/Database.h"
#include "platform/gui/ListViewTypes.h"
#include "platform/gui/OffscreenHarness.h"
#include "toolkit/lists/TkTabControl.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <strings.h>

namespace vq::test {
namespace {

// The tests here change the window's controls through their handles and read the result from two
// places: the program's root record in memory and the CFGOSTRELIX row in the database. The
// database side opens a connection of its own for each reading, so it shows what was really
// written and not what the program holds.
class SettingsWindowTest : public DesktopAppTest {
protected:
    // Every test starts from here. Callers must check the result for null, since the active view
    // may be another one when the command did not open the window.
    OstrelixConfigView* Open() {
        // The mode is set directly, which skips the password dialog. The menu bar test goes
        // through that dialog and ends up with the same mode, 1.
        desktop->App().SetConfigurationMode(1);
        // A posted message only waits in the queue. The Idle that follows lets the command run, so
        // the view must not be asked for before it.
        PostMessage(desktop->Frame().m_hWnd, WM_COMMAND, ID_CONFIGURE_SYSTEM, 0);
        desktop->Idle();
        return desktop->ActiveView<OstrelixConfigView>();
    }
    // Settings controls are children of their page's window, not of the view. "OK" and "Cancel"
    // are children of the view itself and can't be reached through this method.
    static HWND Field(OstrelixConfigView* view, OstrelixConfigView::Page page, UINT id) {
        return GetDlgItem(view->GetPage(page)->m_hWnd, int(id));
    }
    static void SetText(OstrelixConfigView* view, OstrelixConfigView::Page page, UINT id, const std::string& text) {
        SetWindowText(Field(view, page, id), text.c_str());
    }
    // BM_SETCHECK changes the mark without sending the click notice to the parent. Code that
    // reacts to a click on the box does not run, so a test about greying must click instead.
    static void Check(OstrelixConfigView* view, OstrelixConfigView::Page page, UINT id, bool on) {
        SendMessage(Field(view, page, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // The index starts at -1, which is no page, so a window without an active tab fails a
    // comparison with any page.
    static int ActiveTab(OstrelixConfigView* view) {
        int index = -1;
        view->GetTabs().GetActiveTab(index);
        return index;
    }
    // "Save this record" as the frame routes it.
    void SaveRecord(OstrelixConfigView* view) {
        // The command goes to the worksheet's own frame, which is the view's parent, and is
        // handled before SendMessage returns. Idle then runs what the command left in the queue.
        // After a save that succeeds the view is gone, so callers keep its window handle and ask
        // IsWindow instead of using the pointer.
        SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, IDOK, 0);
        desktop->Idle();
    }
    // Joins the columns of the first row with a bar after each: values 1, 0 and x give "1|0|x|".
    // Comparing two such strings finds a change in any column, without the tests having to name
    // the columns. Without a row the result is empty.
    std::string RootRow() {
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT * FROM CFGOSTRELIX");
        std::string row;
        if (statement.Step())
            for (int column = 0; column < statement.ColumnCount(); ++column) row += statement.GetText(column) + "|";
        return row;
    }
    // Returns -1 when there is no row, which none of the expected day numbers equals.
    double StoredResetTime() {
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT MonitorResetTime FROM CFGOSTRELIX");
        return statement.Step() ? statement.GetDouble(0) : -1;
    }
};

// Every page is read and checked before anything is stored: a bad field anywhere keeps the window
// open on that field's page, and so does taking back frequent CSV logging.
TEST_F(SettingsWindowTest, ARefusedFieldOrWarningStoresNothingAndShowsItsPage) {
    ASSERT_TRUE(StartReplaying());
    using P = OstrelixConfigView;
    // One bad entry and the box it must raise. A null text marks the case that is a warning about
    // a choice and not a refused field.
    struct Case {
        const char* name;
        P::Page page;
        UINT id;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"file size", P::kPacket, IDC_SETTINGS_FILE_SIZE, "99999", "Please enter an integer between 1 and 10000."},
        {"packet size", P::kPacket, IDC_SETTINGS_PACKET_SIZE, "0", "Please enter an integer between 1 and 1000."},
        {"hours", P::kMonitor, IDC_SETTINGS_HOURS, "x", "Please enter an integer."},
        {"hours above", P::kMonitor, IDC_SETTINGS_HOURS, "9", "Please enter an integer between 1 and 8."},
        {"entries", P::kLog, IDC_SETTINGS_ENTRIES, "1001", "Please enter an integer between 0 and 1000."},
        {"csv every minute", P::kLog, IDC_SETTINGS_CSV, nullptr, "CSV Logging frequncy may impact system performance!"},
    };
    // Taken once for all cases. As none of them may store anything, a write that slips through in
    // one case also fails the cases after it.
    const std::string before = RootRow();
    // Each case opens a new window and cancels it at the end, so the bad entry of one case can't
    // be what the next one is refused for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OstrelixConfigView* view = Open();
        ASSERT_NE(view, nullptr);
        // Kept so that the window can be asked for after it closes, when the view pointer must no
        // longer be used.
        const HWND viewWindow = view->m_hWnd;
        // An edit on another page must not be stored either.
        Check(view, P::kConfiguration, IDC_SETTINGS_NO_ACTIVE_TEST, true);
        // Both sizes first get good values under their two switches, so the case's own entry is
        // the only bad one. For "file size" the 10 is then replaced by 99999 while the packet size
        // stays at 100.
        if (c.page == P::kPacket) {
            Check(view, P::kPacket, IDC_SETTINGS_CAPTURE, true);
            Check(view, P::kPacket, IDC_SETTINGS_FIXED_LENGTH, true);
            SetText(view, P::kPacket, IDC_SETTINGS_FILE_SIZE, "10");
            SetText(view, P::kPacket, IDC_SETTINGS_PACKET_SIZE, "100");
        }
        if (c.text) {
            SetText(view, c.page, c.id, c.text);
        } else {
            Check(view, P::kLog, IDC_SETTINGS_CSV, true);
            // List positions count from 0, so 4 picks the fifth frequency. Logging has to be
            // switched on as well for the choice to matter.
            SendMessage(Field(view, P::kLog, IDC_SETTINGS_CSV_FREQUENCY), CB_SETCURSEL, 4, 0);
        }
        // Cleared after the window is set up, so the list holds only what the save says. Comparing
        // the whole list also shows that no second box followed.
        boxes.texts.clear();
        // The warning about frequent logging is taken back by this answer.
        boxes.answer = IDCANCEL;
        SaveRecord(view);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
        // An ASSERT, because the lines below go on using the view.
        ASSERT_TRUE(IsWindow(viewWindow));
        // The test activates no tab itself, so the refused save has to bring the page forward.
        EXPECT_EQ(ActiveTab(view), c.page);
        // Only a refused field has to receive the focus; for the warning the page alone is
        // checked.
        if (c.text) {
            EXPECT_EQ(GetFocus(), Field(view, c.page, c.id));
        }
        EXPECT_EQ(RootRow(), before);
        // The record in memory is checked as well as the database, since a save could change the
        // one and then stop before the other.
        EXPECT_FALSE(desktop->App().GetRootRecord()->GetDisableActiveTest());
        if (std::string(c.name) == "file size") {
            EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "settings-refused.png"));
        }
        SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, IDCANCEL, 0);
        desktop->Idle();
        EXPECT_FALSE(IsWindow(viewWindow));
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// Walks the packet page through three states: capture off, capture on, and capture with a fixed
// length. The sizes may be edited only in the third. It then saves the largest allowed sizes and
// reads them back from the root record.
TEST_F(SettingsWindowTest, TheCaptureSizesFollowCaptureAndFixedLength) {
    ASSERT_TRUE(StartReplaying());
    OstrelixConfigView* view = Open();
    ASSERT_NE(view, nullptr);
    const HWND viewWindow = view->m_hWnd;
    using P = OstrelixConfigView;
    const HWND page = view->GetPage(P::kPacket)->m_hWnd;
    // BM_CLICK toggles the box and notifies the page as a user's click does, which is what makes
    // the dependent fields change. Check would set only the mark.
    const auto click = [&](UINT id) {
        SendMessage(GetDlgItem(page, int(id)), BM_CLICK, 0, 0);
        desktop->Idle();
    };
    // Being read-only is a style bit of the edit and is separate from being disabled, so the edits
    // are asked for this and the boxes and spins for the other.
    const auto readOnly = [&](UINT id) { return (GetWindowLongPtr(GetDlgItem(page, int(id)), GWL_STYLE) & ES_READONLY) != 0; };
    const auto enabled = [&](UINT id) { return IsWindowEnabled(GetDlgItem(page, int(id))) != 0; };
    // Capture off as the template has it: nothing to set.
    EXPECT_FALSE(enabled(IDC_SETTINGS_FIXED_LENGTH) || enabled(IDC_SETTINGS_INTERFACES));
    EXPECT_TRUE(readOnly(IDC_SETTINGS_FILE_SIZE) && readOnly(IDC_SETTINGS_PACKET_SIZE));
    click(IDC_SETTINGS_CAPTURE);
    EXPECT_TRUE(enabled(IDC_SETTINGS_FIXED_LENGTH) && enabled(IDC_SETTINGS_INTERFACES));
    EXPECT_TRUE(readOnly(IDC_SETTINGS_FILE_SIZE) && readOnly(IDC_SETTINGS_PACKET_SIZE));
    EXPECT_FALSE(enabled(IDC_SETTINGS_FILE_SIZE_SPIN));
    click(IDC_SETTINGS_FIXED_LENGTH);
    EXPECT_FALSE(readOnly(IDC_SETTINGS_FILE_SIZE) || readOnly(IDC_SETTINGS_PACKET_SIZE));
    EXPECT_TRUE(enabled(IDC_SETTINGS_FILE_SIZE_SPIN) && enabled(IDC_SETTINGS_PACKET_SIZE_SPIN));
    // 10000 and 1000 are the upper ends of the ranges named in the refusal messages, so both must
    // still be accepted.
    SetText(view, P::kPacket, IDC_SETTINGS_FILE_SIZE, "10000");
    SetText(view, P::kPacket, IDC_SETTINGS_PACKET_SIZE, "1000");
    SaveRecord(view);
    EXPECT_FALSE(IsWindow(viewWindow));
    const CCfgOstrelix& root = *desktop->App().GetRootRecord();
    EXPECT_TRUE(root.GetCaptureEnabled() && root.GetCaptureFixedLength());
    // The record holds the entry multiplied by 102400. The largest entry gives 1,024,000,000,
    // which still fits a 32-bit signed integer.
    EXPECT_EQ(root.GetCaptureFileSize(), 10000 * 102400);
    EXPECT_EQ(root.GetCapturePacketSize(), 1000);
    EXPECT_EQ(desktop->Close(), 0);
}

// The database path is compared exactly; a new database is the file the store makes.
TEST_F(SettingsWindowTest, ANewOrChangedDatabaseIsTheFileTheStoreUses) {
    ASSERT_TRUE(StartReplaying());
    COstrelixSystemDoc& doc = desktop->App().GetSystemDoc();
    // Folder and name are copied because making a new database changes them in the document, and
    // they are put back further down.
    const std::string folder = doc.GetPath();
    const std::string name = doc.GetName();
    using P = OstrelixConfigView;

    OstrelixConfigView* view = Open();
    ASSERT_NE(view, nullptr);
    const std::string shown = InProcessDesktop::ControlText(view->GetPage(P::kConfiguration)->m_hWnd, IDC_SETTINGS_DB_PATH);
    EXPECT_EQ(shown, database->Path());
    // Types the path and sends the page the command of its "New" button. The box answer is set by
    // the caller beforehand.
    const auto newDatabase = [&](const std::string& path) {
        SetText(view, P::kConfiguration, IDC_SETTINGS_DB_PATH, path);
        SendMessage(view->GetPage(P::kConfiguration)->m_hWnd, WM_COMMAND, IDC_SETTINGS_NEW_DB, 0);
    };
    boxes.answer = IDOK;
    // A folder that is not there: the store refuses, nothing changes.
    newDatabase(folders.File("missing/cfg"));
    // The refused attempt must leave both parts of the document's path alone and must not create
    // the absent folder on the way.
    EXPECT_EQ(doc.GetName(), name);
    EXPECT_EQ(doc.GetPath(), folder);
    EXPECT_FALSE(std::filesystem::exists(folders.File("missing")));
    // A dot of its own does not make a configuration file name.
    boxes.texts.clear();
    newDatabase(folders.File("cfg.db"));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"System must stop to change configuration database."});
    // The extension is appended to the whole typed name, so "cfg.db" becomes "cfg.db.vqd" and no
    // file with the typed name alone may appear.
    EXPECT_TRUE(std::filesystem::is_regular_file(folders.File("cfg.db.vqd")));
    EXPECT_FALSE(std::filesystem::exists(folders.File("cfg.db")));
    // The document names the new file at once, before the program has stopped. That is why the
    // test has to restore it.
    EXPECT_EQ(doc.GetName(), "cfg.db.vqd");
    // The same name again is refused before anything is asked.
    boxes.texts.clear();
    newDatabase(folders.File("cfg.db"));
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Database already exists."});
    // Both parts go back before the window is used again, as the later comparison with the path
    // shown at first depends on them.
    doc.SetPath(folder);
    doc.SetName(name);
    // The program was asked to stop for the new database; the test keeps it.
    MSG pending;
    // Takes each waiting WM_CLOSE out of the main frame's queue and leaves other messages there.
    // It has to come before the next Idle, which would deliver the close and end the program in
    // the middle of the test.
    while (PeekMessage(&pending, desktop->Frame().m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
    }
    SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    desktop->Idle();

    // A path that differs only in case names another file: asked, and Cancel keeps the database.
    view = Open();
    ASSERT_NE(view, nullptr);
    std::string upper = shown;
    // Only the last character changes, for example a final "d" to "D". The cast is needed because
    // toupper is undefined for negative char values.
    upper.back() = char(std::toupper(static_cast<unsigned char>(upper.back())));
    SetText(view, P::kConfiguration, IDC_SETTINGS_DB_PATH, upper);
    boxes.texts.clear();
    boxes.answer = IDCANCEL;
    SaveRecord(view);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Changing configuration database will stop program."});
    EXPECT_EQ(doc.GetName(), name);
    EXPECT_EQ(desktop->Close(), 0);
}

// The reset schedule by keys on the Monitor page, and the page's help.
TEST_F(SettingsWindowTest, TheMonitorPageSetsTheResetScheduleByKeys) {
    ASSERT_TRUE(StartReplaying());
    // Collects the help pages in place of opening them. The opener holds a reference to this list,
    // so the list has to live as long as the program may call it.
    std::vector<std::string> opened;
    desktop->App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    using P = OstrelixConfigView;
    // The second case builds on what the first one saved. Neither sets the reset box outright:
    // "daily" relies on it being on already, and "off" clicks it once to turn it off.
    struct Case {
        const char* name;
        int kind;     // -1 leaves the kind list alone
        bool reset;
        // An OLE date counts days from 30 December 1899, with the time of day as the fraction. The
        // years 1900 to 1909 hold 3,650 days and the leap days of 1904 and 1908, so 1 January 1910
        // is 2 + 3,652 = 3654. A whole number means midnight.
        double stored;
    };
    // 1900-01-01 is day 2; 1910-01-01 day 3654.
    const Case cases[] = {
        {"daily", 1, true, 2.0},
        {"off", -1, false, 3654.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OstrelixConfigView* view = Open();
        ASSERT_NE(view, nullptr);
        const HWND viewWindow = view->m_hWnd;
        // The page has to be in front before its controls are given the focus, because the keys go
        // to the focused window.
        view->GetTabs().ActivateTab(P::kMonitor);
        desktop->Idle();
        auto* monitor = dynamic_cast<CCfgOstrelixPSMonitor*>(view->GetPage(P::kMonitor));
        ASSERT_NE(monitor, nullptr);
        const HWND page = monitor->m_hWnd;
        if (c.kind >= 0) {
            const HWND kinds = GetDlgItem(page, IDC_SETTINGS_RESET_KIND);
            SetFocus(kinds);
            // Each key is a press and a release, told apart by the last argument. One Down moves
            // the list by one entry.
            OffscreenHarness::Key(Qt::Key_Down, Qt::NoModifier, "", true);
            OffscreenHarness::Key(Qt::Key_Down, Qt::NoModifier, "", false);
            desktop->Idle();
            EXPECT_EQ(SendMessage(kinds, CB_GETCURSEL, 0, 0), c.kind);
            // Choosing a kind also changes what the time control shows. For the daily kind only
            // hour and minute remain, without a date.
            EXPECT_EQ(monitor->GetResetControl().GetFormat(), " hh:mm tt ");
        }
        if (!c.reset) {
            // BM_CLICK toggles, so this turns the schedule off only because the first case left it
            // on.
            SendMessage(GetDlgItem(page, IDC_SETTINGS_RESET), BM_CLICK, 0, 0);
            desktop->Idle();
        }
        // The hours spin stops at 8.
        const HWND hours = GetDlgItem(page, IDC_SETTINGS_HOURS);
        SetFocus(hours);
        // The first case saves 8, so the second starts from there, and three more presses without
        // a limit would reach 11.
        for (int press = 0; press < 3; ++press) {
            OffscreenHarness::Key(Qt::Key_Up, Qt::NoModifier, "", true);
            OffscreenHarness::Key(Qt::Key_Up, Qt::NoModifier, "", false);
        }
        desktop->Idle();
        EXPECT_EQ(InProcessDesktop::ControlText(page, IDC_SETTINGS_HOURS), "8");
        // Emptied right before F1, so the count below shows that one key press opens one page and
        // that its release opens none.
        opened.clear();
        OffscreenHarness::Key(Qt::Key_F1, Qt::NoModifier, "", true);
        OffscreenHarness::Key(Qt::Key_F1, Qt::NoModifier, "", false);
        desktop->Idle();
        ASSERT_EQ(opened.size(), 1u);
        // Either the topic of this page or the general index is accepted.
        EXPECT_TRUE(opened[0].ends_with("/help/topic-17.html") || opened[0].ends_with("/help/index.html")) << opened[0];
        SaveRecord(view);
        EXPECT_FALSE(IsWindow(viewWindow));
        EXPECT_DOUBLE_EQ(StoredResetTime(), c.stored);
    }
    EXPECT_EQ(desktop->App().GetMaxMonitorData(), 8);
    EXPECT_EQ(desktop->Close(), 0);
}

// Message boxes also say their text on the error stream, which outlives the process.
class SayingBoxes : public AnsweringBoxes {
public:
    // The death test below runs the save in a child process whose memory the parent can't see. The
    // boxes recorded by the base class are lost with the child, while its error stream is what the
    // expected text is matched against.
    int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        return AnsweringBoxes::Show(owner, text, caption, type);
    }
};

// The root record cannot be written while another connection holds the database: the program ends
// with its fatal error, and nothing of the save reaches the database.
TEST_F(SettingsWindowTest, ARefusedRootWriteEndsTheProgramWithItsFatalError) {
    // In this style the child starts the test program anew and runs this test up to the exit
    // statement, instead of going on from a fork that keeps only the calling thread. Everything
    // above that statement therefore runs in both processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SayingBoxes saying;
    // The provider is held as a plain pointer to a local object, so the previous one must be back
    // before the function ends.
    MessageBoxProvider* previous = SetMessageBoxProvider(&saying);
    ASSERT_TRUE(StartReplaying());
    // A short wait makes the locked write fail almost at once instead of holding up the test for
    // the store's usual time.
    desktop->App().GetSystemDoc().GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    OstrelixConfigView* view = Open();
    ASSERT_NE(view, nullptr);
    // Gives the save a change that would be visible in the row if it got through.
    Check(view, OstrelixConfigView::kConfiguration, IDC_SETTINGS_NO_ACTIVE_TEST, true);
    const std::string before = RootRow();
    auto writer = db::Database::Open(database->Path());
    // IMMEDIATE takes SQLite's write lock at once and not at the first write, so the program's own
    // write is certain to meet it.
    writer->Execute("BEGIN IMMEDIATE");
    // 801 leaves 33 of an exit status.
    EXPECT_EXIT(SaveRecord(view), testing::ExitedWithCode(801 & 0xFF), "box: Fatal Error 801 - ");
    // The lock is released before the row is compared and the program goes on to close.
    writer->Execute("ROLLBACK");
    EXPECT_EQ(RootRow(), before);
    SetMessageBoxProvider(previous);
    // The save ran only in the child, so in the parent the window is still open and has to be
    // cancelled.
    SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(desktop->Close(), 0);
}

// Presses and releases one key. The text belongs to the press alone: "\r" for Enter, "\x1b" for
// Escape, and nothing for keys that type no character.
void Stroke(int qtKey, const std::string& text) {
    OffscreenHarness::Key(qtKey, Qt::NoModifier, QString::fromStdString(text), true);
    OffscreenHarness::Key(qtKey, Qt::NoModifier, "", false);
}


// A field that means something only under a switch is greyed while the switch does not allow it.
TEST_F(SettingsWindowTest, SwitchedFieldsFollowTheirSwitches) {
    ASSERT_TRUE(StartReplaying());
    OstrelixConfigView* view = Open();
    ASSERT_NE(view, nullptr);
    using P = OstrelixConfigView;
    // A switch, the fields it governs, and the state of the switch in which they are enabled. The
    // default logon is the reverse of the others: its user and password are wanted only while it
    // is off.
    struct Case {
        P::Page page;
        UINT check;
        std::vector<UINT> governed;
        bool whileChecked;
    };
    const Case cases[] = {
        {P::kConfiguration, IDC_SETTINGS_PROTECT, {IDC_SETTINGS_PASSWORD}, true},
        {P::kMonitor, IDC_SETTINGS_ASSIGN_NEW, {IDC_SETTINGS_NEW_CLASS}, true},
        {P::kMonitor, IDC_SETTINGS_MAC_ONLY, {IDC_SETTINGS_MAC_REVERSE}, true},
        {P::kLog, IDC_SETTINGS_USE_LEVEL, {IDC_SETTINGS_LOG_LEVEL}, true},
        {P::kLog, IDC_SETTINGS_CSV, {IDC_SETTINGS_CSV_FREQUENCY}, true},
        {P::kLog, IDC_SETTINGS_DEFAULT_LOGON, {IDC_SETTINGS_MAIL_USER, IDC_SETTINGS_MAIL_PASSWORD}, false},
        {P::kPacket,
         IDC_SETTINGS_CAPTURE,
         {IDC_SETTINGS_FORMAT_FIRST, IDC_SETTINGS_FIXED_LENGTH, IDC_SETTINGS_INTERFACES},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        view->GetTabs().ActivateTab(c.page);
        desktop->Idle();
        const HWND box = Field(view, c.page, c.check);
        // What the governed boxes hold comes back with the switch.
        std::vector<std::string> held;
        // Puts a known text into the edits and notes what each governed control shows. Greying
        // must not lose any of it. The other kinds of control are left as they are, since a window
        // text means something else for them.
        for (UINT id : c.governed) {
            char kind[16] = {};
            GetClassName(Field(view, c.page, id), kind, int(sizeof kind));
            if (strcasecmp(kind, "Edit") == 0) SetWindowText(Field(view, c.page, id), "kept");
            held.push_back(InProcessDesktop::ControlText(view->GetPage(c.page)->m_hWnd, id));
        }
        // Two rounds, each checking the fields first and clicking afterwards, cover both states of
        // the switch whatever it starts in. The second click brings the switch back.
        for (int click = 0; click < 2; ++click) {
            // A field must be enabled exactly when the mark equals whileChecked. For the default
            // logon, off against false is a match, so its fields are enabled.
            const bool checked = SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
            for (UINT id : c.governed)
                EXPECT_EQ(IsWindowEnabled(Field(view, c.page, id)) != 0, checked == c.whileChecked) << id;
            InProcessDesktop::Click(box, {4, 4});
            desktop->Idle();
        }
        for (std::size_t i = 0; i < c.governed.size(); ++i)
            EXPECT_EQ(InProcessDesktop::ControlText(view->GetPage(c.page)->m_hWnd, c.governed[i]), held[i]);
    }
    // The sizes need capture and a fixed length both.
    view->GetTabs().ActivateTab(P::kPacket);
    desktop->Idle();
    // With capture off, a click on the fixed length box must not free the sizes, whatever it does
    // to that box's mark.
    Check(view, P::kPacket, IDC_SETTINGS_CAPTURE, false);
    InProcessDesktop::Click(Field(view, P::kPacket, IDC_SETTINGS_FIXED_LENGTH), {4, 4});
    desktop->Idle();
    EXPECT_FALSE(IsWindowEnabled(Field(view, P::kPacket, IDC_SETTINGS_FILE_SIZE)));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "settings-switched-off.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

// "OK" stores and "Cancel" keeps nothing, both without a question; the window's own close asks
// whether to keep what was changed, and only then.
TEST_F(SettingsWindowTest, ClosingWithChangesAsksWhetherToKeepThem) {
    ASSERT_TRUE(StartReplaying());
    // The buttons belong to the view and not to a page, so they are looked up there.
    const auto clickButton = [&](OstrelixConfigView* view, UINT id) {
        InProcessDesktop::Click(GetDlgItem(view->m_hWnd, int(id)), {6, 6});
        desktop->Idle();
    };
    // Toggles one box with the mouse and closes the worksheet by its frame. The answer is set
    // before the close because the question comes up while WM_CLOSE is being handled.
    const auto changeAndClose = [&](OstrelixConfigView* view, int answer) {
        InProcessDesktop::Click(Field(view, OstrelixConfigView::kConfiguration, IDC_SETTINGS_NO_ACTIVE_TEST), {4, 4});
        desktop->Idle();
        boxes.texts.clear();
        boxes.answer = answer;
        SendMessage(view->GetParentFrame()->m_hWnd, WM_CLOSE, 0, 0);
        desktop->Idle();
    };
    // Whether "Disable Active Testing" reached the database.
    const auto stored = [&] {
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT DisableActiveTest FROM CFGOSTRELIX");
        return statement.Step() ? statement.GetText(0) : std::string();
    };
    const std::string before = stored();
    // What is done to the window, the questions it must raise, whether it stays open, and whether
    // the stored flag then differs from its value at the start.
    struct Case {
        const char* name;
        std::function<void(OstrelixConfigView*)> act;
        std::vector<std::string> asked;
        bool open;
        bool stored;
    };
    const std::vector<std::string> question{"Save changes to Settings?"};
    // The order matters. Only the last case writes, so the earlier ones can all be compared with
    // the same starting value.
    const Case cases[] = {
        {"unchanged close",
         [&](OstrelixConfigView* view) { SendMessage(view->GetParentFrame()->m_hWnd, WM_CLOSE, 0, 0); }, {}, false,
         false},
        {"cancel",
         [&](OstrelixConfigView* view) {
             InProcessDesktop::Click(Field(view, OstrelixConfigView::kConfiguration, IDC_SETTINGS_NO_ACTIVE_TEST),
                                     {4, 4});
             clickButton(view, IDCANCEL);
         },
         {}, false, false},
        {"close, then cancel the question", [&](OstrelixConfigView* view) { changeAndClose(view, IDCANCEL); },
         question, true, false},
        {"close without keeping", [&](OstrelixConfigView* view) { changeAndClose(view, IDNO); }, question, false,
         false},
        {"close keeping", [&](OstrelixConfigView* view) { changeAndClose(view, IDYES); }, question, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OstrelixConfigView* view = Open();
        ASSERT_NE(view, nullptr);
        const HWND viewWindow = view->m_hWnd;
        boxes.texts.clear();
        c.act(view);
        desktop->Idle();
        EXPECT_EQ(boxes.texts, c.asked);
        EXPECT_EQ(IsWindow(viewWindow) != 0, c.open);
        EXPECT_EQ(stored() != before, c.stored);
        // Closes the window that the cancelled question kept open. The boxes still answer Cancel,
        // so a question raised here would hold the window open and fail the next line.
        if (c.open) clickButton(view, IDCANCEL);
        EXPECT_FALSE(IsWindow(viewWindow));
    }
    // "OK" stores what was changed and asks nothing.
    OstrelixConfigView* view = Open();
    ASSERT_NE(view, nullptr);
    // This second toggle undoes the one saved by the last case. If the flag was 0 at the start it
    // went to 1 there and returns to 0 here, so finding the starting value proves that "OK" did
    // store.
    InProcessDesktop::Click(Field(view, OstrelixConfigView::kConfiguration, IDC_SETTINGS_NO_ACTIVE_TEST), {4, 4});
    desktop->Idle();
    boxes.texts.clear();
    const HWND viewWindow = view->m_hWnd;
    clickButton(view, IDOK);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(IsWindow(viewWindow));
    EXPECT_EQ(stored(), before) << "the flag set by the case before is cleared again";
    EXPECT_EQ(desktop->Close(), 0);
}

// Escape typed in a page closes the whole window and stores nothing of what was changed.
TEST_F(SettingsWindowTest, EscapeInAPageClosesTheWindowWithoutStoring) {
    ASSERT_TRUE(StartReplaying());
    OstrelixConfigView* view = Open();
    ASSERT_NE(view, nullptr);
    const HWND viewWindow = view->m_hWnd;
    const std::string before = RootRow();
    const HWND box = Field(view, OstrelixConfigView::kConfiguration, IDC_SETTINGS_NO_ACTIVE_TEST);
    // Without a change that really took hold, an unchanged row would prove nothing, so the mark is
    // read before and after the click.
    const bool checked = SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // The click also leaves the focus in the page, where the Escape has to be typed.
    InProcessDesktop::Click(box, {4, 4});
    desktop->Idle();
    ASSERT_NE(SendMessage(box, BM_GETCHECK, 0, 0) == BST_CHECKED, checked);
    Stroke(Qt::Key_Escape, "\x1b");
    // The key has to pass through the program's message loop before Idle and the checks.
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_FALSE(IsWindow(viewWindow));
    EXPECT_EQ(RootRow(), before);
    EXPECT_EQ(desktop->Close(), 0);
}

// The whole road through the running program's menu bar, by mouse and by keys.
TEST_F(SettingsWindowTest, TheMenuBarOpensOneSettingsWindowWhoseSaveReachesDatabaseAndSettings) {
    ASSERT_TRUE(StartReplaying());
    const auto networkRows = [&] {
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT COUNT(*) FROM CFGNETWORK");
        return statement.Step() ? statement.GetText(0) : std::string();
    };
    // Configure > Enable, the phrase, Enter.
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_ENABLE, false, {[] {
                                        // Returning false means the dialog is not there yet and
                                        // the step has to be tried again; true marks it as done.
                                        // StepsDone below shows that it was reached.
                                        if (!InProcessDesktop::FindWindowByTitle("Configuration Password")) return false;
                                        InProcessDesktop::Type("Vorquel");
                                        Stroke(Qt::Key_Return, "\r");
                                        return true;
                                    }}));
    EXPECT_TRUE(desktop->StepsDone());
    ASSERT_EQ(desktop->App().GetConfigurationMode(), 1);

    // System Settings by mouse, then by keys: one worksheet.
    const int sheets = desktop->Frame().GetSheetCount();
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_SYSTEM, false));
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_SYSTEM, true));
    desktop->Idle();
    EXPECT_EQ(desktop->Frame().GetSheetCount(), sheets + 1);
    CMDIChildWnd* frame = desktop->Frame().MDIGetActive();
    ASSERT_NE(frame, nullptr);
    OstrelixConfigView* view = nullptr;
    // Walks the child windows of the active worksheet until one is a settings view. A handle
    // without a window object gives null, which the cast passes on, so the walk simply continues.
    for (HWND child = GetWindow(frame->m_hWnd, GW_CHILD); child && !view; child = GetWindow(child, GW_HWNDNEXT))
        view = dynamic_cast<OstrelixConfigView*>(CWnd::FromHandlePermanent(child));
    ASSERT_NE(view, nullptr);
    const HWND viewWindow = view->m_hWnd;

    // The worksheet shows its tab window across its width, "OK" and "Cancel" in the band below it
    // at the right, and nothing else.
    auto* strip = dynamic_cast<TkTabControl*>(view->GetTabs().GetTabControl());
    ASSERT_NE(strip, nullptr);
    RECT viewArea{};
    GetClientRect(viewWindow, &viewArea);
    RECT tabsArea{};
    GetWindowRect(view->GetTabs().m_hWnd, &tabsArea);
    // A client area starts at 0, so its right edge is its width. That can be compared with a width
    // taken from screen coordinates.
    EXPECT_EQ(tabsArea.right - tabsArea.left, viewArea.right) << "a band beside the tab window";
    RECT ok{};
    RECT cancel{};
    GetWindowRect(GetDlgItem(viewWindow, IDOK), &ok);
    GetWindowRect(GetDlgItem(viewWindow, IDCANCEL), &cancel);
    // The buttons are measured on the screen, so the view's lower right corner is converted to the
    // same coordinates before they are compared.
    POINT viewCorner{viewArea.right, viewArea.bottom};
    ClientToScreen(viewWindow, &viewCorner);
    EXPECT_GE(ok.top, tabsArea.bottom) << "OK lies on the tabs";
    EXPECT_LE(cancel.bottom, viewCorner.y);
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_LE(cancel.right, viewCorner.x);
    // The space under the buttons has to be smaller than a button's height, so a button 24 high
    // allows at most 23.
    EXPECT_LT(viewCorner.y - cancel.bottom, cancel.bottom - cancel.top) << "a band below the buttons";
    RECT frameArea{};
    GetClientRect(frame->m_hWnd, &frameArea);
    EXPECT_EQ(viewArea.right, frameArea.right) << "the view does not fill its frame";
    EXPECT_EQ(viewArea.bottom, frameArea.bottom) << "the view does not fill its frame";

    // Monitor by a click on its tab: "Daily at", 03:15, 4 hours.
    RECT stripArea{};
    GetClientRect(strip->m_hWnd, &stripArea);
    // An x of -1 means the tab is not found yet; y is the middle of the strip.
    POINT monitorTab{-1, stripArea.bottom / 2};
    // Asks the strip, pixel by pixel from the left, which tab lies there, and goes 4 pixels
    // further in from the first hit. If the tab begins at 60, the click lands at 64. No tab widths
    // have to be known.
    for (int x = 0; x < stripArea.right && monitorTab.x < 0; ++x)
        if (strip->TabFromPoint({x, monitorTab.y}) == OstrelixConfigView::kMonitor) monitorTab.x = x + 4;
    ASSERT_GE(monitorTab.x, 0);
    InProcessDesktop::Click(strip->m_hWnd, monitorTab);
    desktop->Idle();
    ASSERT_EQ(ActiveTab(view), OstrelixConfigView::kMonitor);
    auto* monitor = dynamic_cast<CCfgOstrelixPSMonitor*>(view->GetPage(OstrelixConfigView::kMonitor));
    ASSERT_NE(monitor, nullptr);
    const HWND page = monitor->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(page));
    SetFocus(GetDlgItem(page, IDC_SETTINGS_RESET_KIND));
    // One Down moves the kind to the daily entry, as in the key test above.
    Stroke(Qt::Key_Down, "");
    desktop->Idle();
    SetFocus(monitor->GetResetControl().m_hWnd);
    InProcessDesktop::Type("03");
    // Right moves from the hours to the minutes, so the 15 does not go into the hours.
    Stroke(Qt::Key_Right, "");
    InProcessDesktop::Type("15");
    desktop->Idle();
    EXPECT_EQ(monitor->GetResetControl().GetDateTime().GetHour(), 3);
    EXPECT_EQ(monitor->GetResetControl().GetDateTime().GetMinute(), 15);
    const HWND hours = GetDlgItem(page, IDC_SETTINGS_HOURS);
    InProcessDesktop::Click(hours, {4, 4});
    desktop->Idle();
    ASSERT_EQ(GetFocus(), hours);
    // Selects the whole text so that the 4 replaces the old number instead of being added to it.
    SendMessage(hours, EM_SETSEL, 0, -1);
    InProcessDesktop::Type("4");
    desktop->Idle();

    // A click on "View Adapters": the replay's one adapter, and nothing made.
    const std::string rowsBefore = networkRows();
    // Stays -1 if the dialog's list was never read, which differs from an empty list.
    int listed = -1;
    // The step is set up before the click, because the dialog runs a loop of its own until it is
    // closed and only a step run during that loop can close it.
    desktop->WhileIdle({[&] {
        const HWND dialog = InProcessDesktop::FindWindowByTitle("Network Interface Assignment");
        if (!dialog) return false;
        listed = int(SendMessage(GetDlgItem(dialog, IDC_ADAPTER_LIST), LVM_GETITEMCOUNT, 0, 0));
        Stroke(Qt::Key_Escape, "\x1b");
        return true;
    }});
    InProcessDesktop::Click(GetDlgItem(page, IDC_SETTINGS_VIEW_ADAPTERS), {6, 6});
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(networkRows(), rowsBefore);
    EXPECT_TRUE(IsWindow(viewWindow)) << "Escape in the assignment dialog reached the worksheet";

    // The worksheet with its five tab icons, each of its own colour, in the strip.
    for (int index = 0; index < OstrelixConfigView::kPageCount; ++index)
        EXPECT_NE(strip->GetTabIcon(index), nullptr) << index;
    // The picture is read back from disk below, so a failure to write it ends the test here.
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "settings-window.png"));
    const QImage shot(QString::fromStdString(TestOutputFile("settings-window.png")));
    ASSERT_FALSE(shot.isNull());
    RECT stripRect{};
    // The picture shows the main frame from its own corner, while both rectangles are in screen
    // coordinates. Subtracting the frame's corner gives the strip's place in the picture.
    GetWindowRect(strip->m_hWnd, &stripRect);
    RECT frameWindow{};
    GetWindowRect(desktop->Frame().m_hWnd, &frameWindow);
    // The icons' header colours: configuration, monitor, log, packet capture, history.
    const QRgb colours[] = {qRgb(0, 0, 0x80), qRgb(0, 0x80, 0x80), qRgb(0x80, 0x80, 0), qRgb(0x80, 0, 0x80),
                            qRgb(0, 0x80, 0)};
    // One pixel of exactly this colour within the strip is enough. The mask drops the alpha byte,
    // and points outside the picture are passed over.
    for (const QRgb colour : colours) {
        bool found = false;
        for (int y = stripRect.top - frameWindow.top; y < stripRect.bottom - frameWindow.top && !found; ++y)
            for (int x = stripRect.left - frameWindow.left; x < stripRect.right - frameWindow.left && !found; ++x)
                found = shot.valid(x, y) && (shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        EXPECT_TRUE(found) << std::hex << colour;
    }

    // "Save this record": Enter in the page's edit, through the program's own message loop.
    InProcessDesktop::Click(hours, {4, 4});
    Stroke(Qt::Key_Return, "\r");
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_FALSE(IsWindow(viewWindow));
    // Day 2 plus 03:15 is 2 + 195 / 1440 = 2.1354166..., and the tolerance of 1e-9 day is less
    // than a tenth of a millisecond.
    EXPECT_NEAR(StoredResetTime(), 2.13541666666667, 1e-9);
    EXPECT_EQ(desktop->App().GetMaxMonitorData(), 4);

    // Configure > Device, a new name, New.
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_DEVICE, true, {[] {
                                        // The name is filled in by the first step and "New" is
                                        // pressed by the second, so the order of the two steps
                                        // matters.
                                        const HWND dialog = InProcessDesktop::FindWindowByTitle("Configure Device");
                                        if (!dialog) return false;
                                        SetWindowText(GetDlgItem(dialog, IDC_CFG_DEVICE_NAME), "Router9");
                                        return true;
                                    },
                                    InProcessDesktop::Press(IDC_CFG_NEW, "Configure Device")}));
    desktop->Idle();
    // The count is read straight from the database, so the device has to be stored and not only
    // listed in the dialog.
    auto devices = db::Database::Open(database->Path())->Prepare("SELECT COUNT(*) FROM CFGDEVICE WHERE DEVName = 'Router9'");
    ASSERT_TRUE(devices.Step());
    EXPECT_EQ(devices.GetText(0), "1");

    EXPECT_EQ(desktop->Close(), 0);
    // The application's settings reach their file when the program ends.
    bool stored = false;
    // Searches every regular file below the configuration folder, so the test does not depend on
    // the file's name or place.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.ConfigHome())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        // Up to twelve characters that are not digits may stand between the name and the value,
        // and the 4 must stand alone: "MaxMonitorData=4" matches and "MaxMonitorData=40" does not.
        // Once found, later files can't undo it.
        stored = stored || std::regex_search(text.str(), std::regex("MaxMonitorData\\D{0,12}\\b4\\b"));
    }
    EXPECT_TRUE(stored);
}

} // namespace
} // namespace vq::test
