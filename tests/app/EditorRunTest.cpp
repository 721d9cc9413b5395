// The device, event and log group editors in the running program, reached and filled in as a user
// does: the menu, the explorer's right click, mouse clicks on the controls and typed keys.
#include "config/CCfgOstrelix.h"
#include "config/CCfgDeviceEvent.h"
#include "config/Schedule.h"
#include "editors/ConfigDeviceView.h"
#include "editors/ConfigEventView.h"
#include "editors/EventPage.h"
#include "editors/ConfigLogGroupView.h"
#include "editors/ConfigLogPSNotify.h"
#include "editors/ConfigReportView.h"
#include "platform/classlib/ListCtrl.h"
#include "events/LogDoc.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/res/EventEditorIds.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/ExplorerDesktopTest.h"
#include "toolkit/lists/TkTabControl.h"

#include <QImage>
#include <QtCore/Qt>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace vq::test {
namespace {

// The explorer's popups by their place in the context menu.
constexpr int kDevicePopup = 0;
constexpr int kLogGroupPopup = 6;

void Stroke(int qtKey, const char* text) {
    OffscreenHarness::Key(qtKey, Qt::NoModifier, text, true);
    OffscreenHarness::Key(qtKey, Qt::NoModifier, "", false);
}

void Strokes(int qtKey, int times) {
    for (int stroke = 0; stroke < times; ++stroke)
        Stroke(qtKey, "");
}

class EditorRunTest : public ExplorerDesktopTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->EditRoot([](CCfgOstrelix& root) { root.SetCsvLogging(true); }));
        ASSERT_TRUE(database->AddClass("Servers"));
        ASSERT_TRUE(database->AddDevice("Router1", "Servers", "10.77.0.1"));
        ASSERT_TRUE(database->AddLogGroup("Ops"));
        auto db = db::Database::Open(database->Path());
        db->Execute("DELETE FROM CFGLOGGROUP_LEVEL");
        db->Execute("INSERT INTO CFGLOGGROUP_LEVEL (LOGGROUPNAME, LevelName, Description, DialogType, "
                    "AutoAckMinutes, ResetMinutes) VALUES ('Ops', 'Alarm', '', 0, 0, 0)");
    }
    std::string Value(const std::string& sql) {
        auto statement = db::Database::Open(database->Path())->Prepare(sql);
        return statement.Step() ? statement.GetText(0) : std::string("(no row)");
    }
    void ClickControl(HWND control) {
        RECT r;
        GetClientRect(control, &r);
        InProcessDesktop::Click(control, {r.right / 2, r.bottom / 2});
        desktop->Idle();
    }
    // F1 with the focus in that control: the help page the program asked to open.
    std::string HelpFrom(HWND control) {
        std::string opened;
        desktop->App().SetHelpOpener([&](const std::string& page) { opened = page; });
        SetFocus(control);
        Stroke(Qt::Key_F1, "");
        desktop->Idle();
        desktop->App().SetHelpOpener({});
        return opened;
    }
    // Any file of the log folder whose name starts so.
    bool LogFileStarting(const std::string& prefix) {
        const COstrelixSystemDoc& model = Model();
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(LogDoc::LogFolder(model.GetPath(), model.GetName()), error))
            if (entry.path().filename().string().starts_with(prefix)) return true;
        return false;
    }
    // The keys typed so far reach the window that has the focus before it moves.
    void Settle() {
        desktop->PumpInput();
        desktop->Idle();
    }
    // Moves a time control's focus to its field (0 the first) and steps it by the arrow keys.
    void StepTimeField(HWND control, int field, int steps) {
        Settle();
        SetFocus(control);
        Strokes(Qt::Key_Left, 4);
        Strokes(Qt::Key_Right, field);
        Strokes(steps < 0 ? Qt::Key_Down : Qt::Key_Up, steps < 0 ? -steps : steps);
        Settle();
    }
    // Pixels of the rectangle (screen coordinates) in the shot of the main window that pass.
    int Count(const QImage& shot, const RECT& screen, const std::function<bool(QRgb)>& pass) {
        RECT main;
        GetWindowRect(desktop->Frame().m_hWnd, &main);
        int counted = 0;
        for (int y = screen.top; y < screen.bottom; ++y)
            for (int x = screen.left; x < screen.right; ++x)
                if (pass(shot.pixel(x - main.left, y - main.top))) ++counted;
        return counted;
    }
};

// Configure > Enable; "Router1"'s "&Modify": a description, CSV logging, a "High Volume" event
// from the "New" button with its threshold typed; both editors' OK reach the database, and the
// device's CSV log starts. Then "Ops"'s "&Modify": a "Confirm" dialog stored for its level. F1 in
// each editor asks for that editor's page.
TEST_F(EditorRunTest, DeviceEventAndLogGroupEditedByMouseAndKeys) {
    std::filesystem::create_directories(folders.File("program/help"));
    for (const char* topic : {"topic-3.html", "topic-16.html"})
        std::ofstream(folders.File(std::string("program/help/") + topic)) << "<html></html>";
    ASSERT_TRUE(StartReplaying());
    desktop->App().SetProgramFolder(folders.File("program"));

    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_ENABLE, false, {[] {
                                        if (!InProcessDesktop::FindWindowByTitle("Configuration Password"))
                                            return false;
                                        InProcessDesktop::Type("Vorquel");
                                        Stroke(Qt::Key_Return, "\r");
                                        return true;
                                    }}));
    ASSERT_EQ(desktop->App().GetConfigurationMode(), 1);

    Popup(Node(Model().FindDevice("Router1")), kDevicePopup, ID_DEVICE_MODIFY);
    auto* device = desktop->ActiveView<ConfigDeviceView>();
    ASSERT_NE(device, nullptr);
    const HWND description = GetDlgItem(device->m_hWnd, IDC_DEVICE_DESCRIPTION);
    EXPECT_TRUE(HelpFrom(description).ends_with("/help/topic-3.html"));
    ClickControl(description);
    InProcessDesktop::Type("Edge router");
    ClickControl(GetDlgItem(device->m_hWnd, IDC_DEVICE_CSV_LOGGING));
    EXPECT_EQ(SendMessage(GetDlgItem(device->m_hWnd, IDC_DEVICE_CSV_LOGGING), BM_GETCHECK, 0, 0), BST_CHECKED);

    // "New" drops the "Device Events" popup: "&Traffic" by its letter opens on "High Volume".
    const HMENU events = GetSubMenu(desktop->App().GetContextMenu(), 1);
    desktop->WhileIdle({[&] {
        RECT first;
        if (!GetMenuItemRect(device->m_hWnd, events, 0, &first)) return false;
        Stroke(Qt::Key_T, "t");
        Stroke(Qt::Key_Return, "\r");
        return true;
    }});
    ClickControl(GetDlgItem(device->m_hWnd, IDC_DEVICE_EVENT_NEW));
    ASSERT_TRUE(desktop->StepsDone());
    auto* editor = desktop->ActiveView<ConfigEventView>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParentFrame()->GetWindowText(), "Router1:Configure High Traffic Volume");
    const HWND threshold = GetDlgItem(editor->GetPage(ConfigEventView::kMain)->m_hWnd, IDC_EVENT_VOLUME_THRESHOLD);
    ClickControl(threshold);
    Stroke(Qt::Key_End, "");
    for (std::size_t typed = InProcessDesktop::ControlText(GetParent(threshold), IDC_EVENT_VOLUME_THRESHOLD).size();
         typed > 0; --typed)
        Stroke(Qt::Key_Backspace, "\b");
    InProcessDesktop::Type("500");
    Settle();
    // A sample of a second and a check every minute: a new event's empty ones would be refused.
    const HWND mainPage = editor->GetPage(ConfigEventView::kMain)->m_hWnd;
    StepTimeField(GetDlgItem(mainPage, IDC_EVENT_SAMPLE), 2, 1);
    StepTimeField(GetDlgItem(mainPage, IDC_EVENT_FREQUENCY), 1, 1);
    desktop->Idle();

    // Both editors in the main window: the type's picture in colour, the event's tabs lettered.
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "editor-run-device-and-event.png"));
    const QImage shot(QString::fromStdString(TestOutputFile("editor-run-device-and-event.png")));
    RECT picture;
    GetWindowRect(GetDlgItem(device->m_hWnd, IDC_DEVICE_PICTURE), &picture);
    picture = {picture.left + 2, picture.top + 2, picture.right - 2, picture.bottom - 2};
    EXPECT_GT(Count(shot, picture, [](QRgb p) { return !(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)); }), 10);
    RECT strip;
    GetWindowRect(editor->GetTabs().GetTabControl()->m_hWnd, &strip);
    EXPECT_GT(Count(shot, strip, [](QRgb p) { return qGray(p) < 80; }), 30) << "the event tabs' names";

    ClickControl(GetDlgItem(editor->m_hWnd, IDOK));
    EXPECT_TRUE(desktop->App().GetEventTemplate()->GetDocuments().empty());
    const HWND deviceFrame = device->GetParentFrame()->m_hWnd;
    // The device editor comes back to the front as the event editor goes.
    EXPECT_EQ(desktop->ActiveView<ConfigDeviceView>(), device);
    ClickControl(GetDlgItem(device->m_hWnd, IDOK));
    EXPECT_FALSE(IsWindow(deviceFrame));
    EXPECT_EQ(Value("SELECT Description FROM CFGDEVICE WHERE DEVName = 'Router1'"), "Edge router");
    EXPECT_EQ(Value("SELECT CsvLogging FROM CFGDEVICE WHERE DEVName = 'Router1'"), "-1");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router1'"), "1");
    EXPECT_EQ(Value("SELECT Type || '/' || Threshold FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router1'"),
              "1/500");
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!LogFileStarting("DevSum_Router1_") && std::chrono::steady_clock::now() < deadline) {
        desktop->AdvanceSeconds(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        desktop->PumpInput();
    }
    EXPECT_TRUE(LogFileStarting("DevSum_Router1_"));

    Popup(Node(Model().FindLogGroup("Ops")), kLogGroupPopup, ID_LOG_GROUP_MODIFY);
    auto* group = desktop->ActiveView<ConfigLogGroupView>();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(HelpFrom(GetDlgItem(group->m_hWnd, IDC_LOG_LEVEL_DESCRIPTION)).ends_with("/help/topic-16.html"));
    auto* tabs = dynamic_cast<TkTabControl*>(group->GetTabs().GetTabControl());
    ASSERT_NE(tabs, nullptr);
    RECT stripArea;
    GetClientRect(tabs->m_hWnd, &stripArea);
    POINT dialogTab{-1, stripArea.bottom / 2};
    for (int x = 0; x < stripArea.right && dialogTab.x < 0; ++x)
        if (tabs->TabFromPoint({x, dialogTab.y}) == ConfigLogGroupView::kDialog) dialogTab.x = x + 4;
    ASSERT_GE(dialogTab.x, 0);
    InProcessDesktop::Click(tabs->m_hWnd, dialogTab);
    desktop->Idle();
    ClickControl(GetDlgItem(group->GetPage(ConfigLogGroupView::kDialog)->m_hWnd, IDC_LOG_DIALOG_CONFIRM));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "editor-run-log-group.png"));
    const HWND groupFrame = group->GetParentFrame()->m_hWnd;
    ClickControl(GetDlgItem(group->m_hWnd, IDOK));
    EXPECT_FALSE(IsWindow(groupFrame));
    EXPECT_EQ(Value("SELECT DialogType FROM CFGLOGGROUP_LEVEL WHERE LOGGROUPNAME = 'Ops' AND LevelName = 'Alarm'"),
              "2");
    EXPECT_EQ(desktop->Close(), 0);
}

// A stored event changed by keys to a threshold of 0, a sample of 00:00:00 or "Every 00:00", and a
// new report left without a name: each OK is refused with a message naming the field, the editor
// stays, and the database keeps its rows as they were.
TEST_F(EditorRunTest, ValuesThatMakeNoSenseToMonitorAreRefusedAndTheRowsKept) {
    CCfgDeviceEvent stored;
    stored.SetOwnerName("Router1");
    stored.SetType(1);
    stored.SetThreshold(500);
    stored.SetSampleTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 0, 10));
    stored.SetFrequency(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 5, 0));
    ASSERT_TRUE(database->Store().SaveDeviceEvent(stored));
    const std::string row = "SELECT Threshold || '/' || SampleTime || '/' || Frequency FROM CFGDEVICEEVENT";
    const std::string before = Value(row);
    ASSERT_TRUE(StartReplaying());
    desktop->App().SetConfigurationMode(1);

    Popup(Node(Model().FindDevice("Router1")), kDevicePopup, ID_DEVICE_MODIFY);
    auto* device = desktop->ActiveView<ConfigDeviceView>();
    ASSERT_NE(device, nullptr);
    auto* events = static_cast<CListCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(device->m_hWnd, IDC_DEVICE_EVENTS)));
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->GetItemCount(), 1);
    const HWND edit = GetDlgItem(device->m_hWnd, IDC_DEVICE_EVENT_EDIT);

    struct Case {
        const char* name;
        std::function<void(HWND page)> enter;
        const char* told;
        UINT field;
    };
    const Case cases[] = {
        {"threshold 0",
         [&](HWND page) {
             SetFocus(GetDlgItem(page, IDC_EVENT_VOLUME_THRESHOLD));
             Strokes(Qt::Key_End, 1);
             for (int typed = 0; typed < 3; ++typed)
                 Stroke(Qt::Key_Backspace, "\b");
             InProcessDesktop::Type("0");
             Settle();
         },
         "Enter a threshold between 1 and 100000.", IDC_EVENT_VOLUME_THRESHOLD},
        {"sample 00:00:00", [&](HWND page) { StepTimeField(GetDlgItem(page, IDC_EVENT_SAMPLE), 2, -10); },
         "Enter a sample time longer than 00:00:00.", IDC_EVENT_SAMPLE},
        {"every 00:00", [&](HWND page) { StepTimeField(GetDlgItem(page, IDC_EVENT_FREQUENCY), 1, -5); },
         "Enter a frequency longer than Every 00:00.", IDC_EVENT_FREQUENCY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "Edit" waits for a chosen event.
        events->SetItemState(0, 0, LVIS_SELECTED);
        desktop->Idle();
        EXPECT_FALSE(IsWindowEnabled(edit));
        RECT first{};
        events->GetItemRect(0, &first, LVIR_BOUNDS);
        InProcessDesktop::Click(events->m_hWnd, {first.left + 8, (first.top + first.bottom) / 2});
        desktop->Idle();
        ASSERT_TRUE(IsWindowEnabled(edit));
        ClickControl(edit);
        auto* editor = desktop->ActiveView<ConfigEventView>();
        ASSERT_NE(editor, nullptr);
        const HWND page = editor->GetPage(ConfigEventView::kMain)->m_hWnd;
        Settle();
        c.enter(page);
        boxes.texts.clear();
        Stroke(Qt::Key_Return, "\r");
        desktop->PumpInput();
        desktop->Idle();
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.told});
        ASSERT_EQ(desktop->ActiveView<ConfigEventView>(), editor) << "the editor stays";
        EXPECT_EQ(GetFocus(), GetDlgItem(page, int(c.field)));
        if (std::string(c.name) == "every 00:00") {
            EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "editor-refused-frequency.png"));
        }
        Stroke(Qt::Key_Escape, "");
        desktop->PumpInput();
        desktop->Idle();
        ASSERT_EQ(desktop->ActiveView<ConfigEventView>(), nullptr);
    }
    // The device stored with its event as it was.
    ClickControl(GetDlgItem(device->m_hWnd, IDOK));
    EXPECT_EQ(desktop->ActiveView<ConfigDeviceView>(), nullptr);
    EXPECT_EQ(Value(row), before);

    // Configure > Report, "New": the report editor of a report yet to be named; Enter with no name.
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_REPORT, true,
                                    {InProcessDesktop::Press(IDC_CFG_NEW, "Configure Report")}));
    desktop->Idle();
    auto* report = desktop->ActiveView<ConfigReportView>();
    ASSERT_NE(report, nullptr);
    Settle();
    SetFocus(GetDlgItem(report->m_hWnd, IDC_REPORT_NAME));
    boxes.texts.clear();
    Stroke(Qt::Key_Return, "\r");
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Enter a name for the report."});
    ASSERT_EQ(desktop->ActiveView<ConfigReportView>(), report) << "the editor stays";
    EXPECT_EQ(GetFocus(), GetDlgItem(report->m_hWnd, IDC_REPORT_NAME));
    EXPECT_EQ(Value("SELECT COUNT(*) FROM CFGREPORT"), "0");
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "editor-refused-report.png"));
    // Named, it is stored.
    InProcessDesktop::Type("Weekly");
    Stroke(Qt::Key_Return, "\r");
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_EQ(Value("SELECT REPORTNAME FROM CFGREPORT"), "Weekly");
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
