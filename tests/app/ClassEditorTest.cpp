// The device class editor on a template-made database, driven by keys and clicks: the schedule of
// the access test, the type typed, the class's events and their editor, the names it refuses, and
// the editor reached from the explorer of the running program.
#include "config/CCfgClass.h"
#include "config/CCfgClassEvent.h"
#include "editors/ConfigClassView.h"
#include "editors/ConfigEventView.h"
#include "editors/EventEditorLink.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/ViewAdmin.h"
#include "model/EventInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/ExplorerDesktopTest.h"
#include "toolkit/controls/TkDateTimeCtrl.h"

#include <QImage>
#include <QtCore/Qt>
#include <string>

namespace vq::test {
namespace {

// The explorer's popup of a class by its place in the context menu.
constexpr int kClassPopup = 8;

void Stroke(int qtKey, const char* text = "") {
    OffscreenHarness::Key(qtKey, Qt::NoModifier, text, true);
    OffscreenHarness::Key(qtKey, Qt::NoModifier, "", false);
}

class ClassEditorTest : public ExplorerDesktopTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        // A weekly access test on Wednesdays at 14:30, and one event of the type "High Utilization".
        CCfgClass hosts;
        hosts.SetName("Hosts");
        hosts.SetBitmap("Server");
        hosts.SetPerformTest(true);
        hosts.SetTestTime(OleDateTime(1901, 1, 9, 14, 30, 0));
        ASSERT_TRUE(database->Store().SaveClass(hosts));
        CCfgClassEvent event;
        event.SetType(5);
        event.SetOwnerName("Hosts");
        ASSERT_TRUE(database->Store().SaveClassEvent(event));
        ASSERT_TRUE(database->AddClass("Servers"));
        ASSERT_TRUE(database->AddDevice("Gateway", "Hosts", "10.77.0.1"));
    }
    ConfigClassView* Open(const std::string& name) {
        App().GetViewAdmin().OpenClassConfig(Model().FindClass(name));
        desktop->Idle();
        return desktop->ActiveView<ConfigClassView>();
    }
    std::string Value(const std::string& sql) {
        const std::vector<std::string> rows = Rows(sql);
        return rows.empty() ? std::string("(no row)") : rows.front();
    }
    static HWND Item(CView* view, UINT id) { return GetDlgItem(view->m_hWnd, int(id)); }
    static std::string Text(CView* view, UINT id) { return InProcessDesktop::ControlText(view->m_hWnd, id); }
    static TkDateTimeCtrl& TestTime(ConfigClassView* view) {
        return *dynamic_cast<TkDateTimeCtrl*>(CWnd::FromHandlePermanent(Item(view, IDC_CLASS_TEST_TIME)));
    }
    // The control gets the focus as by the Tab key, then the space bar presses it.
    void PressBySpace(HWND control) {
        SetFocus(control);
        Stroke(Qt::Key_Space, " ");
        desktop->Idle();
    }
    // Replaces the field's text by typing.
    void Retype(HWND field, const std::string& text) {
        SetFocus(field);
        Stroke(Qt::Key_End);
        for (int length = GetWindowTextLength(field); length > 0; --length) Stroke(Qt::Key_Backspace, "\b");
        InProcessDesktop::Type(text);
        desktop->Idle();
    }
    void ClickControl(HWND control) {
        RECT r;
        GetClientRect(control, &r);
        InProcessDesktop::Click(control, {r.right / 2, r.bottom / 2});
        desktop->Idle();
    }
};

// The stored weekly schedule shows its kind and picture; "Edit" opens the selected event, whose
// editor's close keeps what was typed. "Daily at" by the arrow key moves the time to its year;
// a type typed that is no entry's is stored as "Default"; OK writes the renamed class, its event
// and its device under the new name.
TEST_F(ClassEditorTest, ScheduleTypeAndEventsByKeys) {
    ASSERT_TRUE(StartReplaying());
    ConfigClassView* view = Open("Hosts");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_CLASS_NAME), "Hosts");
    EXPECT_EQ(Text(view, IDC_CLASS_TYPE), "Server");
    EXPECT_EQ(Text(view, IDC_CLASS_SCHEDULE_KIND), "Weekly on");
    EXPECT_EQ(TestTime(view).GetFormat(), " ddd HH:mm");
    EXPECT_EQ(TestTime(view).GetDateTime(), OleDateTime(1901, 1, 9, 14, 30, 0));
    EXPECT_TRUE(IsWindowEnabled(Item(view, IDC_CLASS_TIME_LABEL)));

    SCOPED_TRACE("Edit opens the selected event; its editor's close keeps the typed name");
    Retype(Item(view, IDC_CLASS_NAME), "Clients");
    auto* events = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(Item(view, IDC_CLASS_EVENTS)));
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->GetItemCount(), 1);
    PressBySpace(Item(view, IDC_CLASS_EVENT_EDIT));
    EXPECT_EQ(FindEventEditor(view), nullptr) << "no row is selected";
    RECT row{};
    events->GetItemRect(0, &row, LVIR_BOUNDS);
    InProcessDesktop::Click(events->m_hWnd, POINT{row.left + 20, (row.top + row.bottom) / 2});
    desktop->Idle();
    ASSERT_EQ(events->GetNextItem(-1, LVNI_SELECTED), 0);
    PressBySpace(Item(view, IDC_CLASS_EVENT_EDIT));
    EventEditorLink* link = FindEventEditor(view);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->GetEditedEvent(), nullptr);
    EXPECT_EQ(link->GetEditedEvent()->m_Type, 5);
    auto* editor = desktop->ActiveView<ConfigEventView>();
    ASSERT_NE(editor, nullptr);
    ClickControl(Item(editor, IDCANCEL));
    EXPECT_EQ(FindEventEditor(view), nullptr);
    ASSERT_EQ(desktop->ActiveView<ConfigClassView>(), view);
    EXPECT_EQ(Text(view, IDC_CLASS_NAME), "Clients");
    EXPECT_EQ(events->GetItemCount(), 1);

    SCOPED_TRACE("Daily at moves the time to 1900-01-01 00:00");
    SetFocus(Item(view, IDC_CLASS_SCHEDULE_KIND));
    Stroke(Qt::Key_Up);
    desktop->Idle();
    EXPECT_EQ(Text(view, IDC_CLASS_SCHEDULE_KIND), "Daily at");
    EXPECT_EQ(TestTime(view).GetFormat(), " hh:mm tt ");
    EXPECT_EQ(TestTime(view).GetDateTime(), OleDateTime(1900, 1, 1, 0, 0, 0));

    SCOPED_TRACE("the access test off disables the schedule's labels");
    PressBySpace(Item(view, IDC_CLASS_ACTIVE_TEST));
    EXPECT_FALSE(IsWindowEnabled(Item(view, IDC_CLASS_TEST_LABEL)));
    EXPECT_FALSE(IsWindowEnabled(Item(view, IDC_CLASS_TIME_LABEL)));
    EXPECT_EQ(Text(view, IDC_CLASS_SCHEDULE_KIND), "Daily at");

    Retype(Item(view, IDC_CLASS_TYPE), "Toaster");
    EXPECT_EQ(Text(view, IDC_CLASS_TYPE), "Toaster");
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "class-editor.png"));

    const HWND frame = view->GetParentFrame()->m_hWnd;
    PressBySpace(Item(view, IDOK));
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(Rows("SELECT CLASSNAME || '/' || Bitmap || '/' || PerformTest FROM CFGCLASS ORDER BY 1"),
              (std::vector<std::string>{"Clients/Default/0", "Servers//0"}));
    ASSERT_NE(Model().FindClass("Clients"), nullptr);
    EXPECT_EQ(Model().FindClass("Clients")->GetClass()->GetTestTime(), OleDateTime(1900, 1, 1, 0, 0, 0));
    EXPECT_EQ(Rows("SELECT CLASSNAME || '/' || Type FROM CFGCLASSEVENT"), std::vector<std::string>{"Clients/5"});
    EXPECT_EQ(Value("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Gateway'"), "Clients");
    EXPECT_EQ(desktop->Close(), 0);
}

// OK refuses an empty name and another class's, storing nothing. A popup command makes an event
// and opens its editor, which deleting that event or closing the class editor's frame closes
// unstored with the copy.
TEST_F(ClassEditorTest, RefusedNamesAndClosingWithTheEventEditorOpen) {
    ASSERT_TRUE(StartReplaying());
    ConfigClassView* view = Open("Hosts");
    ASSERT_NE(view, nullptr);
    const HWND frame = view->GetParentFrame()->m_hWnd;
    for (const char* name : {"Servers", ""}) {
        SCOPED_TRACE(name);
        boxes.texts.clear();
        SetWindowText(Item(view, IDC_CLASS_NAME), name);
        PressBySpace(Item(view, IDOK));
        EXPECT_TRUE(IsWindow(frame));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts.front(), std::string(name) == "Servers" ? "Name Servers is already in use."
                                                                      : "Please enter or select a name");
    }
    EXPECT_EQ(Rows("SELECT CLASSNAME FROM CFGCLASS ORDER BY 1"), (std::vector<std::string>{"Hosts", "Servers"}));

    SCOPED_TRACE("Delete of the event being edited closes its editor first");
    SendMessage(view->m_hWnd, WM_COMMAND, ID_EVENT_VOLUME_LOW, 0);
    desktop->Idle();
    ASSERT_NE(FindEventEditor(view), nullptr);
    const HWND events = Item(view, IDC_CLASS_EVENTS);
    ASSERT_EQ(SendMessage(events, LVM_GETITEMCOUNT, 0, 0), 2);
    // The newest event is the top row.
    auto* list = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(events));
    ASSERT_NE(list, nullptr);
    // The event editor's window covers the list, so the row is selected as a click would.
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(reinterpret_cast<EventInfo*>(list->GetItemData(0)), FindEventEditor(view)->GetEditedEvent());
    PressBySpace(Item(view, IDC_CLASS_EVENT_DELETE));
    EXPECT_EQ(FindEventEditor(view), nullptr);
    EXPECT_EQ(SendMessage(events, LVM_GETITEMCOUNT, 0, 0), 1);

    SendMessage(view->m_hWnd, WM_COMMAND, ID_EVENT_VOLUME_HIGH, 0);
    desktop->Idle();
    EventEditorLink* link = FindEventEditor(view);
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->GetEditedEvent(), nullptr);
    EXPECT_EQ(link->GetEditedEvent()->m_Type, 1);
    EXPECT_EQ(link->GetEditedEvent()->m_Kind, EventInfo::kClass);
    EXPECT_EQ(SendMessage(Item(view, IDC_CLASS_EVENTS), LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "class-and-event-editor.png"));
    SendMessage(frame, WM_CLOSE, 0, 0);
    desktop->Idle();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(FindEventEditor(nullptr), nullptr);
    EXPECT_TRUE(App().GetEventTemplate()->GetDocuments().empty());
    EXPECT_EQ(Rows("SELECT CLASSNAME || '/' || Type FROM CFGCLASSEVENT"), std::vector<std::string>{"Hosts/5"});
    EXPECT_EQ(desktop->Close(), 0);
}

// In the running program: Configure > Enable, the explorer's "&Modify" on "Hosts", a description
// typed; the form is drawn in the main window, and OK leaves the description in the database.
TEST_F(ClassEditorTest, ModifiedFromTheExplorer) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_ENABLE, false, {[] {
                                        if (!InProcessDesktop::FindWindowByTitle("Configuration Password"))
                                            return false;
                                        InProcessDesktop::Type("Vorquel");
                                        Stroke(Qt::Key_Return, "\r");
                                        return true;
                                    }}));
    ASSERT_EQ(App().GetConfigurationMode(), 1);

    Popup(Node(Model().FindClass("Hosts")), kClassPopup, ID_CLASS_MODIFY);
    auto* view = desktop->ActiveView<ConfigClassView>();
    ASSERT_NE(view, nullptr);
    const HWND description = Item(view, IDC_CLASS_DESCRIPTION);
    ClickControl(description);
    InProcessDesktop::Type("Edge hosts");
    desktop->Idle();
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "class-editor-run.png"));
    const QImage shot(QString::fromStdString(TestOutputFile("class-editor-run.png")));
    RECT main;
    GetWindowRect(desktop->Frame().m_hWnd, &main);
    const auto dark = [&](HWND control) {
        RECT box;
        GetWindowRect(control, &box);
        int counted = 0;
        for (int y = box.top + 2; y < box.bottom - 2; ++y)
            for (int x = box.left + 2; x < box.right - 2; ++x)
                if (qGray(shot.pixel(x - main.left, y - main.top)) < 96) ++counted;
        return counted;
    };
    EXPECT_GT(dark(description), 20) << "the typed description";
    EXPECT_GT(dark(Item(view, IDC_CLASS_EVENTS)), 20) << "the event row and the column headings";

    const HWND frame = view->GetParentFrame()->m_hWnd;
    ClickControl(Item(view, IDOK));
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(Value("SELECT Description FROM CFGCLASS WHERE CLASSNAME = 'Hosts'"), "Edge hosts");
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
