// What the editors' fields take from the keyboard: a value that cannot be right is refused on OK
// with a message that names the field, the window stays open on it and the rows stay as they were;
// a text box takes no more than its record's width, so nothing typed is cut on the way to the row.
#include "config/CCfgReport.h"
#include "editors/ConfigClassView.h"
#include "editors/ConfigDeviceView.h"
#include "editors/ConfigNetworkView.h"
#include "editors/ConfigReportView.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/db/Database.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/CMainFrame.h"
#include "shell/ExplorerWindow.h"
#include "shell/ViewAdmin.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace vq::test {
namespace {

// Drives the device, class, network and report editors of the running desktop with simulated keys
// and command messages, then compares the message boxes, the windows and the stored rows with what
// is expected. The fixture stores one record of each kind before a test calls StartReplaying, and
// the Open helpers find those records by their fixed names. A test opens an editor, fills a box
// with TypeInto, sends OK or Cancel with Press and reads the outcome from the database through
// Rows or Column. An OK that is accepted destroys the view, so a view pointer is good only until
// then.
constexpr const char* kIpRefusal =
    "Enter the IP address as four numbers from 0 to 255 separated by dots, such as 192.168.0.1.";
constexpr const char* kMailRefusal =
    "Enter the Email address of the report's recipient in the form name@domain, such as admin@example.com.";
constexpr const char* kFrequencyRefusal = "Enter a frequency between 0 and 31.";

class EditorFieldsTest : public DesktopAppTest {
public:
    // The base SetUp comes first because the lines after it already use the database. A failed
    // ASSERT here keeps the test body from running, so no test works on half the records.
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddClass("Servers"));
        ASSERT_TRUE(database->AddDevice("Router1", "", "10.0.0.1"));
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        CCfgReport report;
        report.SetName("Weekly");
        // A valid frequency, so in the mail cases the address is the only thing OK can object to.
        report.SetFrequency(2);
        ASSERT_TRUE(database->Store().SaveReport(report)) << database->Store().TakeLastError();
    }
    // Dumps the whole table as text, with a bar after each cell and a line break after each row.
    // The order by ID makes two dumps of unchanged rows equal, so one string comparison covers
    // every column; an empty table gives an empty string.
    std::string Rows(const std::string& table) {
        auto statement =
            db::Database::Open(database->Path())->Prepare("SELECT * FROM " + table + " ORDER BY ID");
        std::string rows;
        while (statement.Step()) {
            for (int column = 0; column < statement.ColumnCount(); ++column)
                rows += statement.GetText(column) + "|";
            rows += "\n";
        }
        return rows;
    }
    // Reads the first row with no order given, so it relies on the table holding a single record.
    // The "(no row)" text keeps a missing record apart from a column that is stored empty.
    std::string Column(const std::string& table, const std::string& column) {
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT " + column + " FROM " + table);
        return statement.Step() ? statement.GetText(0) : std::string("(no row)");
    }
    CView* OpenDevice() {
        desktop->App().GetViewAdmin().OpenDeviceConfig(desktop->App().GetSystemDoc().FindDevice("Router1"));
        desktop->Idle();
        // Gives null when the active view is not a device editor, which is why callers assert on
        // the result before using it.
        return desktop->ActiveView<ConfigDeviceView>();
    }
    CView* OpenClass() {
        desktop->App().GetViewAdmin().OpenClassConfig(desktop->App().GetSystemDoc().FindClass("Servers"));
        desktop->Idle();
        return desktop->ActiveView<ConfigClassView>();
    }
    CView* OpenNetwork() {
        // The network is looked up by kind and name in the explorer window, while the device and
        // the class come from the system document.
        desktop->App().GetViewAdmin().OpenNetworkConfig(
            desktop->Frame().GetExplorerWindow()->FindObject(ExplorerInfo::kNetwork, "Lan"));
        desktop->Idle();
        return desktop->ActiveView<ConfigNetworkView>();
    }
    CView* OpenReport() {
        desktop->App().GetViewAdmin().OpenReportConfig("Weekly");
        desktop->Idle();
        return desktop->ActiveView<ConfigReportView>();
    }
    // The box's text replaced by keys: everything selected, then typed over.
    static void TypeInto(CView* view, UINT id, const std::string& text) {
        const HWND box = GetDlgItem(view->m_hWnd, int(id));
        // Typed keys go to the window with the focus, so the box must have it before the first
        // key.
        SetFocus(box);
        SendMessage(box, EM_SETSEL, 0, -1);
        // Typing over the selection would be enough for most values, but an empty text sends no
        // keys at all. This Delete is what empties the box for the "no frequency" and "no address
        // at all" cases.
        OffscreenHarness::Key(Qt::Key_Delete, Qt::NoModifier, "", true);
        OffscreenHarness::Key(Qt::Key_Delete, Qt::NoModifier, "", false);
        InProcessDesktop::Type(text);
        OffscreenHarness::RunUntilIdle();
    }
    // Sends the command to the view's frame without a mouse click on the button. After an accepted
    // OK or a Cancel the view may be gone when this returns, so take any handle still needed
    // beforehand.
    void Press(CView* view, UINT id) {
        SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, id, 0);
        desktop->Idle();
    }
};

TEST_F(EditorFieldsTest, AValueThatCannotBeRightIsRefusedByNameAndNothingIsStored) {
    ASSERT_TRUE(StartReplaying());
    using Opener = CView* (EditorFieldsTest::*)();
    struct Case {
        const char* what;
        // A pointer to one of the Open helpers, called on the running test, so one loop can serve
        // different editors.
        Opener open;
        const char* table;
        // Set up before the value is typed, such as the switch that makes the field count.
        std::function<void(CView*)> before;
        // Also the control that must hold the focus after the refusal.
        UINT field;
        const char* typed;
        const char* refusal;
    };
    const auto tickMail = [](CView* view) {
        SendMessage(GetDlgItem(view->m_hWnd, IDC_REPORT_SEND_EMAIL), BM_SETCHECK, BST_CHECKED, 0);
        // BM_SETCHECK changes the tick without notifying the parent, so the notification is sent
        // by hand. The high word of its parameter is 0, which is BN_CLICKED.
        SendMessage(view->m_hWnd, WM_COMMAND, IDC_REPORT_SEND_EMAIL, 0);
    };
    const auto nothing = [](CView*) {};
    // Each row breaks one rule. 32 is the first frequency past the top of the range, and the 17
    // digit count is far above 2147483647, so it must be refused and not wrapped into range. An
    // empty frequency is refused too and not read as 0, which is a valid value stored further
    // down.
    const Case cases[] = {
        {"a part above 255", &EditorFieldsTest::OpenDevice, "CFGDEVICE", nothing, IDC_DEVICE_ADDRESS,
         "999.1.1.1", kIpRefusal},
        {"three parts", &EditorFieldsTest::OpenDevice, "CFGDEVICE", nothing, IDC_DEVICE_ADDRESS, "10.0.0",
         kIpRefusal},
        {"five parts", &EditorFieldsTest::OpenDevice, "CFGDEVICE", nothing, IDC_DEVICE_ADDRESS, "10.0.0.1.5",
         kIpRefusal},
        {"an empty part", &EditorFieldsTest::OpenDevice, "CFGDEVICE", nothing, IDC_DEVICE_ADDRESS, "10..0.1",
         kIpRefusal},
        {"a name", &EditorFieldsTest::OpenDevice, "CFGDEVICE", nothing, IDC_DEVICE_ADDRESS, "router",
         kIpRefusal},
        {"a leading zero", &EditorFieldsTest::OpenDevice, "CFGDEVICE", nothing, IDC_DEVICE_ADDRESS,
         "10.0.0.01", kIpRefusal},
        {"a frequency above 31", &EditorFieldsTest::OpenReport, "CFGREPORT", nothing, IDC_REPORT_FREQUENCY,
         "32", kFrequencyRefusal},
        {"a count past any int", &EditorFieldsTest::OpenReport, "CFGREPORT", nothing, IDC_REPORT_FREQUENCY,
         "99999999999999999", kFrequencyRefusal},
        {"no frequency", &EditorFieldsTest::OpenReport, "CFGREPORT", nothing, IDC_REPORT_FREQUENCY, "",
         kFrequencyRefusal},
        {"words for an address", &EditorFieldsTest::OpenReport, "CFGREPORT", tickMail,
         IDC_REPORT_EMAIL_ADDRESS, "not an email", kMailRefusal},
        {"no domain", &EditorFieldsTest::OpenReport, "CFGREPORT", tickMail, IDC_REPORT_EMAIL_ADDRESS,
         "admin@", kMailRefusal},
        {"no address at all", &EditorFieldsTest::OpenReport, "CFGREPORT", tickMail, IDC_REPORT_EMAIL_ADDRESS,
         "", kMailRefusal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the editor opens, so a change made by merely opening it would show up as
        // well.
        const std::string before = Rows(c.table);
        CView* view = (this->*c.open)();
        ASSERT_NE(view, nullptr);
        c.before(view);
        TypeInto(view, c.field, c.typed);
        // Proves the box kept the whole text; a shortened value could be refused for another
        // reason, or be valid.
        ASSERT_EQ(InProcessDesktop::ControlText(view->m_hWnd, c.field), c.typed);
        // Drops earlier messages, so the comparison after OK demands exactly one box with this
        // text.
        boxes.texts.clear();
        Press(view, IDOK);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.refusal});
        ASSERT_TRUE(IsWindow(view->m_hWnd)) << "the editor closed on a refused value";
        EXPECT_EQ(GetFocus(), GetDlgItem(view->m_hWnd, int(c.field)));
        EXPECT_EQ(Rows(c.table), before);
        // Cancel discards the refused text, and the next case opens its editor on the stored row
        // again.
        Press(view, IDCANCEL);
    }

    SCOPED_TRACE("the values that can be right are stored");
    boxes.texts.clear();
    CView* device = OpenDevice();
    ASSERT_NE(device, nullptr);
    // 255 is the highest part allowed and 0 the lowest, so this address touches both limits.
    TypeInto(device, IDC_DEVICE_ADDRESS, "192.168.0.255");
    Press(device, IDOK);
    EXPECT_EQ(Column("CFGDEVICE", "Address"), "192.168.0.255");
    CView* report = OpenReport();
    ASSERT_NE(report, nullptr);
    // The address is checked only while mail is ticked, so without this the valid address would
    // pass unexamined.
    tickMail(report);
    TypeInto(report, IDC_REPORT_EMAIL_ADDRESS, "admin@example.com");
    // 0 runs the report at its day and time alone.
    TypeInto(report, IDC_REPORT_FREQUENCY, "0");
    Press(report, IDOK);
    EXPECT_EQ(Column("CFGREPORT", "EmailAddress"), "admin@example.com");
    EXPECT_EQ(Column("CFGREPORT", "Frequency"), "0");
    // The list was cleared before the first of the two OKs, so this covers both.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
    EXPECT_EQ(desktop->Close(), 0);
}

// The report's recipient counts only while the report is mailed: greyed without the tick, back with
// what it held once ticked again, and stored as it stands either way.
TEST_F(EditorFieldsTest, TheRecipientIsGreyedWhileMailIsOffAndKeepsItsAddress) {
    ASSERT_TRUE(StartReplaying());
    CView* view = OpenReport();
    ASSERT_NE(view, nullptr);
    const HWND tick = GetDlgItem(view->m_hWnd, IDC_REPORT_SEND_EMAIL);
    const HWND address = GetDlgItem(view->m_hWnd, IDC_REPORT_EMAIL_ADDRESS);
    EXPECT_FALSE(IsWindowEnabled(address)) << "mail is off as stored";
    // A real mouse click near the left end of the control, halfway down: a client height of 20
    // gives the point 4, 10. Each call flips the tick, so the test's four calls go on, off, on,
    // off.
    const auto click = [&] {
        RECT r;
        GetClientRect(tick, &r);
        InProcessDesktop::Click(tick, {4, r.bottom / 2});
        desktop->Idle();
    };
    click();
    ASSERT_TRUE(IsWindowEnabled(address));
    TypeInto(view, IDC_REPORT_EMAIL_ADDRESS, "ops@example.org");
    click();
    EXPECT_FALSE(IsWindowEnabled(address));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "report-mail-off.png"));
    click();
    EXPECT_TRUE(IsWindowEnabled(address));
    EXPECT_EQ(InProcessDesktop::ControlText(view->m_hWnd, IDC_REPORT_EMAIL_ADDRESS), "ops@example.org");
    // The fourth click leaves mail off, so OK runs with an address in a greyed box.
    click();
    // Unticked, the address is neither checked nor lost.
    Press(view, IDOK);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{});
    EXPECT_EQ(Column("CFGREPORT", "SendEmail"), "0");
    EXPECT_EQ(Column("CFGREPORT", "EmailAddress"), "ops@example.org");
    EXPECT_EQ(desktop->Close(), 0);
}

// Names and descriptions of the record editors: typing 300 letters leaves the width in the box,
// and OK stores exactly what the box shows.
TEST_F(EditorFieldsTest, ATextBoxTakesNoMoreThanItsRecordHolds) {
    ASSERT_TRUE(StartReplaying());
    using Opener = CView* (EditorFieldsTest::*)();
    struct Case {
        const char* what;
        Opener open;
        UINT field;
        // The most characters the box may take: 60 for the descriptions and 32 for the names.
        std::size_t width;
        const char* table;
        const char* column;
    };
    // The order matters within each editor. The name case renames the record to 32 letters, after
    // which its Open helper no longer finds it by the fixture's name, so the description case has
    // to come first. Put any further case for the same record before its name case.
    const Case cases[] = {
        {"device description", &EditorFieldsTest::OpenDevice, IDC_DEVICE_DESCRIPTION, 60, "CFGDEVICE",
         "Description"},
        {"device name", &EditorFieldsTest::OpenDevice, IDC_DEVICE_NAME, 32, "CFGDEVICE", "DEVName"},
        {"class description", &EditorFieldsTest::OpenClass, IDC_CLASS_DESCRIPTION, 60, "CFGCLASS",
         "Description"},
        {"class name", &EditorFieldsTest::OpenClass, IDC_CLASS_NAME, 32, "CFGCLASS", "CLASSNAME"},
        {"interface description", &EditorFieldsTest::OpenNetwork, IDC_NETWORK_DESCRIPTION, 60, "CFGNETWORK",
         "Description"},
        {"interface name", &EditorFieldsTest::OpenNetwork, IDC_NETWORK_NAME, 32, "CFGNETWORK", "NETWORKNAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CView* view = (this->*c.open)();
        ASSERT_NE(view, nullptr);
        // 300 is well past both widths, so the box has to stop the typing itself.
        TypeInto(view, c.field, std::string(300, 'w'));
        const std::string shown = InProcessDesktop::ControlText(view->m_hWnd, c.field);
        EXPECT_EQ(shown, std::string(c.width, 'w'));
        boxes.texts.clear();
        // OK closes the editor, which deletes its view.
        const HWND window = view->m_hWnd;
        Press(view, IDOK);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{});
        EXPECT_FALSE(IsWindow(window));
        // The rename changes the one existing record, so the first row is still the right one to
        // read.
        EXPECT_EQ(Column(c.table, c.column), shown);
    }
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
