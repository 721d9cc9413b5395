// The device editor on a template-made database: what it shows, the rules of its fields, the
// maximum bandwidth, and how its OK and Cancel settle an event editor it opened.
#include "editors/ConfigDeviceView.h"
#include "editors/ConfigEventView.h"
#include "editors/EventPage.h"
#include "editors/EventPSThreshold.h"
#include "config/Schedule.h"
#include "editors/EventEditorLink.h"
#include "config/CCfgDevice.h"
#include "config/CCfgOstrelix.h"
#include "shell/CDisplayDoc.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/db/Database.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ListViewTypes.h"
#include "shell/ViewAdmin.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/EventEditorIds.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// Drives the device editor's window as a user would and checks what its controls show, which
// message boxes come up and what reaches the CFGDEVICE and CFGDEVICEEVENT rows. A test prepares
// rows with plain SQL, starts the replay, opens the editor on a device found in the running
// program's model, changes controls through window messages, and then sends OK or Cancel to the
// parent frame. Stored rows are read through connections separate from the program's, so an edit
// still held in the form does not count as stored. Rows are prepared before the start; a test that
// changes one later has to set the model too.
class DeviceEditorTest : public DesktopAppTest {
protected:
    // Each device has its part: Router1 belongs to a class and takes the event tests, Other has no
    // class, and a-b is there so that a typed "a/b" runs into a name already taken.
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddClass("Servers"));
        ASSERT_TRUE(database->AddDevice("Router1", "Servers", "10.0.0.1"));
        ASSERT_TRUE(database->AddDevice("Other", "", "10.0.0.2"));
        ASSERT_TRUE(database->AddDevice("a-b", "", "10.0.0.3"));
    }
    // The connection lives for this one statement only, so it holds no lock while the program
    // under test writes.
    void Sql(const std::string& statement) { db::Database::Open(database->Path())->Execute(statement); }
    // The value comes back as text, so numbers are compared as strings such as "10000000". A
    // device that is not there answers "(no row)", which keeps it apart from a column that is
    // empty. The device name goes into the SQL as it is and must hold no quote.
    std::string Column(const std::string& column, const std::string& device = "Router1") {
        auto statement = db::Database::Open(database->Path())
                             ->Prepare("SELECT " + column + " FROM CFGDEVICE WHERE DEVName = '" + device + "'");
        return statement.Step() ? statement.GetText(0) : std::string("(no row)");
    }
    // Flattens the whole table into one string, so that two calls can be compared to show that
    // nothing changed in any device. Ordering by ID keeps the string stable, and the bar after
    // each value keeps "1","23" apart from "12","3".
    std::string Rows() {
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT * FROM CFGDEVICE ORDER BY ID");
        std::string rows;
        while (statement.Step())
            for (int column = 0; column < statement.ColumnCount(); ++column) rows += statement.GetText(column) + "|";
        return rows;
    }
    // Looks the name up in the program's model, not in the database. Null means that the model has
    // no such device or that the active view is not a device editor, so callers assert on the
    // result before using it.
    ConfigDeviceView* Open(const std::string& name = "Router1") {
        ExplorerInfo* device = desktop->App().GetSystemDoc().FindDevice(name);
        if (!device) return nullptr;
        desktop->App().GetViewAdmin().OpenDeviceConfig(device);
        desktop->Idle();
        return desktop->ActiveView<ConfigDeviceView>();
    }
    static HWND Item(ConfigDeviceView* view, UINT id) { return GetDlgItem(view->m_hWnd, int(id)); }
    static std::string Text(ConfigDeviceView* view, UINT id) { return InProcessDesktop::ControlText(view->m_hWnd, id); }
    static void SetText(ConfigDeviceView* view, UINT id, const std::string& text) {
        SetWindowText(Item(view, id), text.c_str());
    }
    // CB_SETCURSEL does not notify the parent, so the selection change a user would cause is sent
    // by hand. Without it the list would show the new entry while the form's rules never ran. The
    // id goes in the low word and the notification code in the high word.
    static void Choose(ConfigDeviceView* view, UINT id, int entry) {
        SendMessage(Item(view, id), CB_SETCURSEL, WPARAM(entry), 0);
        SendMessage(view->m_hWnd, WM_COMMAND, WPARAM(MAKELPARAM(id, CBN_SELCHANGE)), LPARAM(Item(view, id)));
    }
    // A mouse click in the middle of the control, so that the button itself handles it and toggles
    // its check. The client area starts at 0,0: one of 80 by 20 is clicked at 40,10.
    static void Click(ConfigDeviceView* view, UINT id) {
        RECT r;
        GetClientRect(Item(view, id), &r);
        InProcessDesktop::Click(Item(view, id), {r.right / 2, r.bottom / 2});
    }
    static bool Checked(ConfigDeviceView* view, UINT id) {
        return SendMessage(Item(view, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // OK and Cancel as the frame routes them.
    void Press(ConfigDeviceView* view, UINT id) {
        // An OK that succeeds closes the window, so a caller that wants to check this takes the
        // frame's handle beforehand.
        SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, id, 0);
        desktop->Idle();
    }
    // A device is being logged when a display document of the logging template belongs to it.
    // Documents of another type, or without a device, are passed over.
    bool LoggingDevice(const std::string& name) {
        for (CDocument* document : desktop->App().GetDeviceLoggingTemplate()->GetDocuments())
            if (auto* display = dynamic_cast<CDisplayDoc*>(document))
                if (display->GetExplorerInfo() && display->GetExplorerInfo()->m_Name == name) return true;
        return false;
    }
};

// The device as stored is shown: its type with its picture, class, address type and speed; the
// changes typed reach the row on OK, the window closes and CSV logging starts inside the class.
TEST_F(DeviceEditorTest, ShowsTheStoredDeviceAndStoresTheFormOnOk) {
    Sql("UPDATE CFGDEVICE SET Bitmap = 'Router', MaxBandwidth = 10000000 WHERE DEVName = 'Router1'");
    // Both switches are set in this test: the root's here, and the device's own box in the form
    // before OK.
    ASSERT_TRUE(database->EditRoot([](CCfgOstrelix& root) { root.SetCsvLogging(true); }));
    ASSERT_TRUE(StartReplaying());
    ConfigDeviceView* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_DEVICE_TYPE), "Router");
    EXPECT_EQ(Text(view, IDC_DEVICE_CLASS), "Servers");
    EXPECT_EQ(Text(view, IDC_DEVICE_ADDRESS_TYPE), "IP");
    EXPECT_EQ(Text(view, IDC_DEVICE_ADDRESS), "10.0.0.1");
    EXPECT_EQ(Text(view, IDC_DEVICE_BANDWIDTH), "10 MB (Ethernet)");
    EXPECT_NE(view->GetTypePicture(), nullptr);

    const HWND main = desktop->Frame().m_hWnd;
    desktop->Idle();
    ASSERT_TRUE(InProcessDesktop::Screenshot(main, "device-editor.png"));
    // The picture's middle is drawn from the type's bitmap, not the button face around it.
    const QImage shot(QString::fromStdString(TestOutputFile("device-editor.png")));
    // Window rectangles are in screen coordinates while the screenshot starts at the main window's
    // corner, so that corner is subtracted: a picture at x 300 in a window at x 100 is read from
    // pixel 200. Two pixels at each edge are left out to keep the border from counting.
    RECT picture;
    GetWindowRect(Item(view, IDC_DEVICE_PICTURE), &picture);
    RECT mainRect;
    GetWindowRect(main, &mainRect);
    int coloured = 0;
    int magenta = 0;
    for (int y = picture.top + 2; y < picture.bottom - 2; ++y)
        for (int x = picture.left + 2; x < picture.right - 2; ++x) {
            const QRgb pixel = shot.pixel(x - mainRect.left, y - mainRect.top);
            // A grey has three equal channels, so the button face adds nothing here, and only
            // pixels drawn from the bitmap's colours do.
            if (!(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))) ++coloured;
            if (qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 255) ++magenta;
        }
    EXPECT_GT(coloured, 10);
    EXPECT_EQ(magenta, 0) << "the picture's transparent colour is drawn";

    SetText(view, IDC_DEVICE_DESCRIPTION, "Edge router");
    // Entry 1 is "Server", as the Bitmap column shows after OK.
    Choose(view, IDC_DEVICE_TYPE, 1);
    SendMessage(Item(view, IDC_DEVICE_CSV_LOGGING), BM_SETCHECK, BST_CHECKED, 0);
    // Taken now because the view cannot be asked for its frame once OK has closed the window.
    const HWND frame = view->GetParentFrame()->m_hWnd;
    EXPECT_FALSE(LoggingDevice("Router1"));
    Press(view, IDOK);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(Column("Description"), "Edge router");
    EXPECT_EQ(Column("Bitmap"), "Server");
    EXPECT_EQ(Column("ClassName"), "Servers");
    // The speed was shown as "10 MB (Ethernet)" and not touched, so the same number has to come
    // back.
    EXPECT_EQ(Column("MaxBandwidth"), "10000000");
    EXPECT_NE(Column("CsvLogging"), "0");
    EXPECT_TRUE(LoggingDevice("Router1"));
    EXPECT_EQ(desktop->Close(), 0);
}

// Cancel stores nothing; a commit the database refuses keeps the window and what was typed.
TEST_F(DeviceEditorTest, CancelAndARefusedCommitLeaveTheRowsAsTheyWere) {
    ASSERT_TRUE(StartReplaying());
    // The commit below meets a lock held by this same thread, which cannot be released while OK is
    // waiting. A short timeout makes the commit fail quickly.
    desktop->App().GetSystemDoc().GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    const std::string before = Rows();
    ConfigDeviceView* view = Open();
    ASSERT_NE(view, nullptr);
    SetText(view, IDC_DEVICE_DESCRIPTION, "never stored");
    Press(view, IDCANCEL);
    EXPECT_EQ(Rows(), before);

    view = Open();
    ASSERT_NE(view, nullptr);
    SetText(view, IDC_DEVICE_DESCRIPTION, "held back");
    auto writer = db::Database::Open(database->Path());
    // BEGIN IMMEDIATE takes the write lock at once, without writing anything. OK has to be pressed
    // between this and the ROLLBACK for its commit to be refused.
    writer->Execute("BEGIN IMMEDIATE");
    Press(view, IDOK);
    writer->Execute("ROLLBACK");
    EXPECT_EQ(Rows(), before);
    ASSERT_TRUE(IsWindow(view->m_hWnd));
    EXPECT_EQ(Text(view, IDC_DEVICE_DESCRIPTION), "held back");
    // With the lock gone, a second OK in the same window succeeds, which shows that the refused
    // commit left the edit usable.
    Press(view, IDOK);
    EXPECT_EQ(Column("Description"), "held back");
    EXPECT_EQ(desktop->Close(), 0);
}

// The form opens with the focus in the name, the speed shown whole, and the controls a switch makes
// moot greyed: the test's interval while the device is not tested, "Edit" and "Delete" while no
// event is chosen.
TEST_F(DeviceEditorTest, TheFormOpensOnTheNameAndGreysWhatDoesNotApply) {
    ASSERT_TRUE(StartReplaying());
    ConfigDeviceView* view = Open("Other");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetFocus(), Item(view, IDC_DEVICE_NAME));

    // "Use network settings" and the box's button fit in the box.
    const HWND speed = Item(view, IDC_DEVICE_BANDWIDTH);
    EXPECT_EQ(Text(view, IDC_DEVICE_BANDWIDTH), "Use network settings");
    HDC dc = GetDC(speed);
    // A fresh device context carries the default font, so the control's own font is selected
    // before measuring. The old one is put back before the context is released.
    const HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessage(speed, WM_GETFONT, 0, 0)));
    SIZE text{};
    GetTextExtentPoint32(dc, "Use network settings", 20, &text);
    SelectObject(dc, old);
    ReleaseDC(speed, dc);
    RECT box{};
    GetClientRect(speed, &box);
    // The drop-down button is taken to be as wide as a vertical scroll bar, with 6 pixels for the
    // edges. A text of 110 and a button of 17 would need a client width of at least 134.
    EXPECT_LT(text.cx + GetSystemMetrics(SM_CXVSCROLL) + 6, box.right) << "the speed is cut";

    struct Case {
        const char* step;
        std::function<void()> act;
        bool testEnabled;
        bool timeEnabled;
    };
    // The steps build on each other, so their order matters. The check set in "tested" survives
    // the change to a MAC address, which is why the interval is enabled again as soon as the
    // address type is IP. The last click takes the check away.
    const Case cases[] = {
        {"as stored", [] {}, true, false},
        {"tested", [&] { Click(view, IDC_DEVICE_ACTIVE_TEST); }, true, true},
        {"a MAC address", [&] { Choose(view, IDC_DEVICE_ADDRESS_TYPE, 1); }, false, false},
        {"an IP address again", [&] { Choose(view, IDC_DEVICE_ADDRESS_TYPE, 2); }, true, true},
        {"not tested", [&] { Click(view, IDC_DEVICE_ACTIVE_TEST); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.act();
        desktop->Idle();
        EXPECT_EQ(IsWindowEnabled(Item(view, IDC_DEVICE_ACTIVE_TEST)) != 0, c.testEnabled);
        EXPECT_EQ(IsWindowEnabled(Item(view, IDC_DEVICE_TEST_TIME)) != 0, c.timeEnabled);
    }
    for (UINT button : {IDC_DEVICE_EVENT_EDIT, IDC_DEVICE_EVENT_DELETE})
        EXPECT_FALSE(IsWindowEnabled(Item(view, button))) << "no event to act on";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "device-editor-opened.png"));
    Press(view, IDCANCEL);
    EXPECT_EQ(desktop->Close(), 0);
}

// The rules of the fields, each as the user meets it.
TEST_F(DeviceEditorTest, FieldRules) {
    // Neither the type nor the class is one the editor knows, so the form has to fall back to
    // "Default" and "- none -". The row keeps the old values until an OK succeeds.
    Sql("UPDATE CFGDEVICE SET Bitmap = 'Toaster', ClassName = 'Gone' WHERE DEVName = 'Other'");
    ASSERT_TRUE(StartReplaying());

    SCOPED_TRACE("unknown type and class");
    ConfigDeviceView* view = Open("Other");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_DEVICE_TYPE), "Default");
    EXPECT_EQ(Text(view, IDC_DEVICE_CLASS), "- none -");

    SCOPED_TRACE("address types and the active test");
    // Of the six entries only 2 and 3 allow the active test. The entry's index is also the number
    // stored: entry 1, chosen at the end of this test, arrives in the row as AddressType 1.
    for (int type = 0; type <= 5; ++type) {
        Choose(view, IDC_DEVICE_ADDRESS_TYPE, type);
        EXPECT_EQ(IsWindowEnabled(Item(view, IDC_DEVICE_ACTIVE_TEST)) != 0, type == 2 || type == 3) << type;
    }
    Choose(view, IDC_DEVICE_ADDRESS_TYPE, 2);

    SCOPED_TRACE("dial-up");
    Click(view, IDC_DEVICE_DIAL_UP);
    desktop->Idle();
    ASSERT_TRUE(Checked(view, IDC_DEVICE_DIAL_UP));
    EXPECT_EQ(Text(view, IDC_DEVICE_ADDRESS_TYPE), "MAC");
    EXPECT_EQ(Text(view, IDC_DEVICE_ADDRESS), "53:45:4e:44:00:00");
    EXPECT_FALSE(IsWindowEnabled(Item(view, IDC_DEVICE_ADDRESS)));
    EXPECT_FALSE(IsWindowEnabled(Item(view, IDC_DEVICE_ADDRESS_TYPE)));
    // Clearing dial-up gives the fields back to the user but does not bring back 10.0.0.2.
    Click(view, IDC_DEVICE_DIAL_UP);
    desktop->Idle();
    EXPECT_TRUE(IsWindowEnabled(Item(view, IDC_DEVICE_ADDRESS)));
    EXPECT_EQ(Text(view, IDC_DEVICE_ADDRESS), "53:45:4e:44:00:00");

    SCOPED_TRACE("names");
    struct NameCase {
        const char* typed;
        const char* message;
    };
    // The slash in "a/b" is turned into a dash before the name is looked up, so the message speaks
    // of a-b, the device made in SetUp.
    const NameCase names[] = {
        {"Router1", "Name Router1 is already in use."},
        {"a/b", "Name a-b is already in use."},
        {"", "Please enter or select a name"},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.typed);
        SetText(view, IDC_DEVICE_NAME, c.typed);
        boxes.texts.clear();
        // Any command from another control would serve: choosing the type makes the form check the
        // name just typed. A refused name is replaced by the stored one.
        Choose(view, IDC_DEVICE_ADDRESS_TYPE, 2);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
        EXPECT_EQ(Text(view, IDC_DEVICE_NAME), "Other");
    }
    // An empty name stops OK: nothing is stored, the window stays.
    SetText(view, IDC_DEVICE_NAME, "");
    boxes.texts.clear();
    Press(view, IDOK);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Please enter or select a name"});
    ASSERT_TRUE(IsWindow(view->m_hWnd));
    // Still the unknown class, although the form shows "- none -": the refused OK wrote none of
    // the form's fields.
    EXPECT_EQ(Column("ClassName", "Other"), "Gone");

    // The dial-up address kept is a MAC address: as an IP address it would be refused.
    Choose(view, IDC_DEVICE_ADDRESS_TYPE, 1);
    Press(view, IDOK);
    EXPECT_EQ(Column("Bitmap", "Other"), "Default");
    EXPECT_EQ(Column("ClassName", "Other"), "");
    EXPECT_EQ(Column("AddressType", "Other"), "1");
    EXPECT_EQ(Column("Address", "Other"), "53:45:4e:44:00:00");
    EXPECT_EQ(desktop->Close(), 0);
}

// A rename gives the device's events the new owner name; a class with events offers its events
// to a device without any.
TEST_F(DeviceEditorTest, RenameMovesEventOwnersAndAClassOffersItsEvents) {
    // The class event has type 2 and Router1's own has type 1, so the stored rows tell the copied
    // event from the one that was there.
    Sql("INSERT INTO CFGCLASSEVENT (CLASSNAME, Type) VALUES ('Servers', 2)");
    Sql("INSERT INTO CFGDEVICEEVENT (DEVICENAME, Type) VALUES ('Router1', 1)");
    ASSERT_TRUE(StartReplaying());
    ConfigDeviceView* view = Open("Other");
    ASSERT_NE(view, nullptr);
    // Set before the class is chosen, because the question is answered while the choice is being
    // handled.
    boxes.answer = IDYES;
    boxes.texts.clear();
    Choose(view, IDC_DEVICE_CLASS, 1);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Copy events from class Servers to this device?"});
    EXPECT_EQ(SendMessage(Item(view, IDC_DEVICE_EVENTS), LVM_GETITEMCOUNT, 0, 0), 1);
    SetText(view, IDC_DEVICE_NAME, "Renamed");
    Press(view, IDOK);
    // Ordered by ID, Router1's event comes first. The copy carries "Renamed", not "Other", though
    // it was made before the name was changed.
    auto statement = db::Database::Open(database->Path())->Prepare("SELECT DEVICENAME, Type FROM CFGDEVICEEVENT ORDER BY ID");
    std::vector<std::string> events;
    while (statement.Step()) events.push_back(statement.GetText(0) + ":" + statement.GetText(1));
    EXPECT_EQ(events, (std::vector<std::string>{"Router1:1", "Renamed:2"}));
    EXPECT_EQ(Column("ClassName", "Renamed"), "Servers");

    // Router1 has an event: it is never asked.
    view = Open("Router1");
    ASSERT_NE(view, nullptr);
    boxes.texts.clear();
    Choose(view, IDC_DEVICE_CLASS, 1);
    Choose(view, IDC_DEVICE_CLASS, 2);
    EXPECT_TRUE(boxes.texts.empty());
    Press(view, IDCANCEL);
    EXPECT_EQ(desktop->Close(), 0);
}

// The maximum bandwidth: list speeds, speeds the list lacks, typed text, and text that names none.
TEST_F(DeviceEditorTest, BandwidthShowsAndStoresItsSpeed) {
    ASSERT_TRUE(StartReplaying());
    desktop->App().GetSystemDoc().GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    struct Case {
        const char* stored;
        const char* typed; // null: the text shown is kept
        const char* shown;
        const char* kept;  // null: the window stays and the row is unchanged
    };
    // Text left as shown keeps the exact number: 1234567 appears as "1.2 MB" and stays 1234567.
    // The same text with a space added counts as typed and is read again as 1200000. Units are
    // decimal and their case does not matter, so "3 kb" is 3000, and a description in brackets is
    // ignored. 5 GB is refused just like text that names no speed. The stored 2500000000 does not
    // fit a signed 32-bit number.
    const Case cases[] = {
        {"0", nullptr, "Use network settings", "0"},
        {"40000000", nullptr, "40 MB (DS3)", "40000000"},
        {"2500000000", nullptr, "2.5 GB (SONET)", "2500000000"},
        {"64000", nullptr, "64.0 KB", "64000"},
        {"1234567", nullptr, "1.2 MB", "1234567"},
        {"1234567", "1.2 MB ", "1.2 MB", "1200000"},
        {"0", "37 MB (Frame Relay)", "Use network settings", "37000000"},
        {"0", "3 kb", "Use network settings", "3000"},
        {"0", "5 GB", "Use network settings", nullptr},
        {"0", "fast", "Use network settings", nullptr},
        {"0", "10 MBit", "Use network settings", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + (c.typed ? c.typed : "-"));
        Sql(std::string("UPDATE CFGDEVICE SET MaxBandwidth = ") + c.stored + " WHERE DEVName = 'Other'");
        // The model reads the row when the device is stored by an earlier case; start from it.
        desktop->App().GetSystemDoc().FindDevice("Other")->GetDevice()->SetMaxBandwidth(std::stoll(c.stored));
        ConfigDeviceView* view = Open("Other");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Text(view, IDC_DEVICE_BANDWIDTH), c.shown);
        if (c.typed) SetText(view, IDC_DEVICE_BANDWIDTH, c.typed);
        boxes.texts.clear();
        Press(view, IDOK);
        if (c.kept) {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_EQ(Column("MaxBandwidth", "Other"), c.kept);
        } else {
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_NE(boxes.texts[0].find("KB, MB or GB"), std::string::npos);
            ASSERT_TRUE(IsWindow(view->m_hWnd));
            EXPECT_EQ(Column("MaxBandwidth", "Other"), c.stored);
            // The refused window is still open and has to go before the next case opens the device
            // afresh.
            Press(view, IDCANCEL);
        }
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// Reads the value the list keeps with a row. The item starts zeroed, so a row that does not exist
// answers 0.
LPARAM GetListItemData(HWND list, int row) {
    LV_ITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    SendMessage(list, LVM_GETITEM, 0, LPARAM(&item));
    return item.lParam;
}

// An event editor of the test's own, entered as the real one enters itself, records what the
// device editor asks of it.
class RecordingEventEditor : public EventEditorLink {
public:
    // Null unless a test sets it. The "delete" case gives it the event being deleted, so that the
    // device editor finds this editor open on that event.
    EventInfo* GetEditedEvent() const override { return event; }
    bool CheckPages() override {
        calls.push_back("check");
        return pagesPass;
    }
    // Leaves the register itself, as CloseUnstored does. The object is a test's local variable
    // registered by reference, so an entry left behind would outlive it.
    void StoreAndClose() override {
        calls.push_back("store");
        UnregisterEventEditor(*this);
    }
    void CloseUnstored() override {
        calls.push_back("close");
        UnregisterEventEditor(*this);
    }
    EventInfo* event = nullptr;
    bool pagesPass = true;
    std::vector<std::string> calls;
};

// OK checks the event editor's pages before anything is stored and has it store before the
// commit; Cancel, deleting its event and closing the frame close it unstored.
TEST_F(DeviceEditorTest, AnOpenEventEditorIsSettledBeforeTheEditCopy) {
    // Stored before the start, so that the model has the event and the editor's list has a row to
    // delete.
    Sql("INSERT INTO CFGDEVICEEVENT (DEVICENAME, Type) VALUES ('Router1', 1)");
    ASSERT_TRUE(StartReplaying());
    {
        RecordingEventEditor editor;
        ConfigDeviceView* view = Open();
        ASSERT_NE(view, nullptr);
        RegisterEventEditor(editor, view);
        editor.pagesPass = false;
        SetText(view, IDC_DEVICE_DESCRIPTION, "not yet");
        // A failed page check ends the OK: no store is asked for, the description stays out of the
        // row, and the same view takes the next OK.
        Press(view, IDOK);
        EXPECT_EQ(editor.calls, std::vector<std::string>{"check"});
        EXPECT_EQ(Column("Description"), "");
        editor.pagesPass = true;
        Press(view, IDOK);
        // The list is not cleared between the two presses: the first "check" is the refused OK,
        // and the second OK adds "check" and then "store".
        EXPECT_EQ(editor.calls, (std::vector<std::string>{"check", "check", "store"}));
        EXPECT_EQ(Column("Description"), "not yet");
        EXPECT_EQ(FindEventEditor(view), nullptr);
    }
    for (const char* how : {"cancel", "delete", "close"}) {
        SCOPED_TRACE(how);
        RecordingEventEditor editor;
        ConfigDeviceView* view = Open();
        ASSERT_NE(view, nullptr);
        const HWND list = Item(view, IDC_DEVICE_EVENTS);
        // One event in every round. The "delete" round ends with Cancel, so its deletion never
        // reaches the database or the model, and "close" finds the event again.
        ASSERT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 1);
        ExplorerInfo* device = desktop->App().GetSystemDoc().FindDevice("Router1");
        ASSERT_NE(device, nullptr);
        RegisterEventEditor(editor, view);
        if (std::string(how) == "cancel") {
            Press(view, IDCANCEL);
        } else if (std::string(how) == "delete") {
            LVITEM item{};
            item.stateMask = item.state = LVIS_SELECTED;
            SendMessage(list, LVM_SETITEMSTATE, 0, LPARAM(&item));
            // The row's data is the event itself. It has to be read before the delete command,
            // which takes the row away.
            editor.event = reinterpret_cast<EventInfo*>(GetListItemData(list, 0));
            SendMessage(view->m_hWnd, WM_COMMAND, WPARAM(MAKELPARAM(IDC_DEVICE_EVENT_DELETE, BN_CLICKED)),
                        LPARAM(Item(view, IDC_DEVICE_EVENT_DELETE)));
            EXPECT_EQ(SendMessage(list, LVM_GETITEMCOUNT, 0, 0), 0);
            Press(view, IDCANCEL);
        } else {
            SendMessage(view->GetParentFrame()->m_hWnd, WM_CLOSE, 0, 0);
            desktop->Idle();
        }
        // Only the first call is compared, since "delete" goes on to a Cancel after the editor has
        // been closed.
        EXPECT_EQ(editor.calls.front(), "close");
        EXPECT_EQ(FindEventEditor(nullptr), nullptr);
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// An event chosen from the device editor's commands opens the real event editor on the edit copy;
// the device editor's OK has it store first, and the event reaches the database with the device.
TEST_F(DeviceEditorTest, AnEventMadeInItsEditorIsStoredWithTheDevice) {
    ASSERT_TRUE(StartReplaying());
    ConfigDeviceView* view = Open();
    ASSERT_NE(view, nullptr);
    SendMessage(view->m_hWnd, WM_COMMAND, ID_EVENT_VOLUME_HIGH, 0);
    desktop->Idle();
    // The register gives back the general link; the cast shows that the real event editor entered
    // itself for this view.
    auto* editor = dynamic_cast<ConfigEventView*>(FindEventEditor(view));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParentFrame()->GetWindowText(), "Router1:Configure High Traffic Volume");
    SetWindowText(GetDlgItem(editor->GetPage(ConfigEventView::kMain)->m_hWnd, int(IDC_EVENT_VOLUME_THRESHOLD)),
                  "500");
    // A new event's sample and frequency are empty until the user gives them.
    auto* volume = dynamic_cast<EventPSThreshold*>(editor->GetPage(ConfigEventView::kMain));
    ASSERT_NE(volume, nullptr);
    // Both controls hold a time of day counted from the schedule's start: ten seconds for the
    // sample and five minutes for the frequency.
    volume->GetSampleControl().SetDateTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 0, 10));
    volume->GetFrequencyControl().SetDateTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 5, 0));
    SetText(view, IDC_DEVICE_DESCRIPTION, "watched");
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "device-and-event-editor.png"));
    // Only the device editor's OK is pressed. The event editor's values have to be stored through
    // it, and its document has to be gone afterwards.
    Press(view, IDOK);
    EXPECT_TRUE(desktop->App().GetEventTemplate()->GetDocuments().empty());
    EXPECT_EQ(Column("Description"), "watched");
    auto events = db::Database::Open(database->Path())
                      ->Prepare("SELECT * FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router1'");
    ASSERT_TRUE(events.Step());
    // Columns are taken by their place in SELECT *, counted from 0, so a change in the table's
    // column order changes what these two lines read.
    EXPECT_EQ(events.GetText(2), "1");
    EXPECT_EQ(events.GetText(10), "500");
    // No second row: the event editor's store and the device's commit together write the event
    // once.
    EXPECT_FALSE(events.Step());
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
