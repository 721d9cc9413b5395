// The network interface editor on a template-made database: what it shows of the binding, how OK
// stores the form and starts CSV logging, and how an event editor it opened is settled.
#include "config/CCfgOstrelix.h"
#include "editors/ConfigEventView.h"
#include "editors/ConfigNetworkView.h"
#include "editors/EventEditorLink.h"
#include "editors/EventPSThreshold.h"
#include "config/Schedule.h"
#include "shell/res/EventEditorIds.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/db/Database.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/CDisplayDoc.h"
#include "shell/CMainFrame.h"
#include "shell/ExplorerWindow.h"
#include "shell/ViewAdmin.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <QImage>
#include <string>

namespace vq::test {
namespace {

class NetworkEditorTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddClass("Zulu"));
        ASSERT_TRUE(database->AddClass("Hosts"));
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddNetwork("Spare", ""));
        ASSERT_TRUE(database->EditRoot([](CCfgOstrelix& root) { root.SetCsvLogging(true); }));
    }
    ExplorerInfo* Network(const std::string& name) {
        return desktop->Frame().GetExplorerWindow()->FindObject(ExplorerInfo::kNetwork, name);
    }
    ConfigNetworkView* Open(const std::string& name) {
        desktop->App().GetViewAdmin().OpenNetworkConfig(Network(name));
        desktop->Idle();
        return desktop->ActiveView<ConfigNetworkView>();
    }
    // The interface's row, its columns joined by "|".
    std::string Row(const std::string& name) {
        auto statement = db::Database::Open(database->Path())
                             ->Prepare("SELECT * FROM CFGNETWORK WHERE NETWORKNAME = '" + name + "'");
        std::string row;
        while (statement.Step())
            for (int column = 0; column < statement.ColumnCount(); ++column) row += statement.GetText(column) + "|";
        return row;
    }
    int Rows(const std::string& table) {
        auto statement = db::Database::Open(database->Path())->Prepare("SELECT COUNT(*) FROM " + table);
        return statement.Step() ? std::stoi(statement.GetText(0)) : -1;
    }
    bool Logging(const std::string& name) {
        for (CDocument* document : desktop->App().GetNetworkLoggingTemplate()->GetDocuments())
            if (auto* display = dynamic_cast<CDisplayDoc*>(document))
                if (display->GetExplorerInfo() && display->GetExplorerInfo()->m_Name == name) return true;
        return false;
    }
    static HWND Item(ConfigNetworkView* view, UINT id) { return GetDlgItem(view->m_hWnd, int(id)); }
    static std::string Text(ConfigNetworkView* view, UINT id) {
        return InProcessDesktop::ControlText(view->m_hWnd, id);
    }
    static void Choose(ConfigNetworkView* view, UINT id, int entry) {
        SendMessage(Item(view, id), CB_SETCURSEL, WPARAM(entry), 0);
    }
    static void Check(ConfigNetworkView* view, UINT id) {
        SendMessage(Item(view, id), BM_SETCHECK, BST_CHECKED, 0);
    }
    // OK and Cancel as the frame routes them.
    void Press(ConfigNetworkView* view, UINT id) {
        SendMessage(view->GetParentFrame()->m_hWnd, WM_COMMAND, id, 0);
        desktop->Idle();
    }
};

// Bound and unbound interfaces as stored; the form reaches the row on OK, CSV logging starts, and
// another interface's name is not refused.
TEST_F(NetworkEditorTest, ShowsTheBindingAndStoresTheFormOnOk) {
    ASSERT_TRUE(StartReplaying());
    ConfigNetworkView* view = Open("Spare");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_NETWORK_IN_USE), "This record is not in use");
    EXPECT_EQ(Text(view, IDC_NETWORK_ADAPTER_MAC), "");
    Press(view, IDCANCEL);

    view = Open("Lan");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Text(view, IDC_NETWORK_NAME), "Lan");
    EXPECT_EQ(Text(view, IDC_NETWORK_IN_USE), "This record is in use");
    EXPECT_EQ(Text(view, IDC_NETWORK_ADAPTER_MAC), kLanMac);
    const HWND classes = Item(view, IDC_NETWORK_ASSIGN_CLASS);
    ASSERT_EQ(SendMessage(classes, CB_GETCOUNT, 0, 0), 3);
    // An empty entry first, then the classes in the configuration's order.
    EXPECT_EQ(Text(view, IDC_NETWORK_ASSIGN_CLASS), "");
    SetWindowText(Item(view, IDC_NETWORK_DESCRIPTION), "Edge LAN");
    Check(view, IDC_NETWORK_ASSIGN);
    Check(view, IDC_NETWORK_CSV_LOGGING);
    Choose(view, IDC_NETWORK_ASSIGN_CLASS, 2);
    const std::string chosen = Text(view, IDC_NETWORK_ASSIGN_CLASS);
    EXPECT_FALSE(chosen.empty());
    desktop->Idle();
    ASSERT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "network-editor.png"));
    const QImage shot(QString::fromStdString(TestOutputFile("network-editor.png")));
    RECT box;
    GetWindowRect(Item(view, IDC_NETWORK_ADAPTER_MAC), &box);
    RECT main;
    GetWindowRect(desktop->Frame().m_hWnd, &main);
    int dark = 0;
    for (int y = box.top + 2; y < box.bottom - 2; ++y)
        for (int x = box.left + 2; x < box.right - 2; ++x)
            if (qGray(shot.pixel(x - main.left, y - main.top)) < 96) ++dark;
    EXPECT_GT(dark, 20);

    EXPECT_FALSE(Logging("Lan"));
    const HWND frame = view->GetParentFrame()->m_hWnd;
    Press(view, IDOK);
    EXPECT_FALSE(IsWindow(frame));
    const std::string row = Row("Lan");
    EXPECT_NE(row.find("|Edge LAN|"), std::string::npos) << row;
    EXPECT_NE(row.find("|" + chosen + "|"), std::string::npos) << row;
    EXPECT_TRUE(Logging("Lan"));

    view = Open("Spare");
    ASSERT_NE(view, nullptr);
    SetWindowText(Item(view, IDC_NETWORK_NAME), "Lan/2");
    Press(view, IDOK);
    EXPECT_NE(Row("Lan-2"), "");
    EXPECT_EQ(Row("Spare"), "");

    // Interfaces are stored under their names: another interface's name, or none, is refused
    // with the editor left open and both rows as they were.
    view = Open("Lan-2");
    ASSERT_NE(view, nullptr);
    const HWND renamed = view->GetParentFrame()->m_hWnd;
    const std::string lan = Row("Lan");
    for (const char* name : {"Lan", ""}) {
        SetWindowText(Item(view, IDC_NETWORK_NAME), name);
        Press(view, IDOK);
        EXPECT_TRUE(IsWindow(renamed)) << name;
    }
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Name Lan is already in use.",
                                                     "Please enter or select a name"}));
    EXPECT_NE(Row("Lan-2"), "");
    EXPECT_EQ(Row("Lan"), lan);
    EXPECT_EQ(desktop->Close(), 0);
}

// A new event opens the real event editor and reloads the form from the record; OK has the event
// editor store first. Cancel and closing the frame close it unstored.
TEST_F(NetworkEditorTest, EventsAndAnOpenEventEditor) {
    ASSERT_TRUE(StartReplaying());
    ConfigNetworkView* view = Open("Lan");
    ASSERT_NE(view, nullptr);
    SetWindowText(Item(view, IDC_NETWORK_DESCRIPTION), "typed, not stored");
    SendMessage(view->m_hWnd, WM_COMMAND, ID_EVENT_VOLUME_HIGH, 0);
    desktop->Idle();
    EXPECT_EQ(Text(view, IDC_NETWORK_DESCRIPTION), "");
    auto* editor = dynamic_cast<ConfigEventView*>(FindEventEditor(view));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->GetEditedEvent(), nullptr);
    EXPECT_EQ(editor->GetEditedEvent()->m_Type, 1001);
    EXPECT_EQ(SendMessage(Item(view, IDC_NETWORK_EVENTS), LVM_GETITEMCOUNT, 0, 0), 1);
    // "Errors" and "Discovery" make nothing.
    SendMessage(view->m_hWnd, WM_COMMAND, ID_EVENT_ERRORS, 0);
    SendMessage(view->m_hWnd, WM_COMMAND, ID_EVENT_DISCOVERY, 0);
    EXPECT_EQ(SendMessage(Item(view, IDC_NETWORK_EVENTS), LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "network-and-event-editor.png"));
    // A new event's threshold, sample and frequency are empty until the user gives them.
    auto* volume = dynamic_cast<EventPSThreshold*>(editor->GetPage(ConfigEventView::kMain));
    ASSERT_NE(volume, nullptr);
    SetWindowText(GetDlgItem(volume->m_hWnd, IDC_EVENT_VOLUME_THRESHOLD), "500");
    volume->GetSampleControl().SetDateTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 0, 10));
    volume->GetFrequencyControl().SetDateTime(ScheduleStart(kSchedulePeriod) + OleDateTimeSpan(0, 0, 5, 0));
    Press(view, IDOK);
    EXPECT_TRUE(desktop->App().GetEventTemplate()->GetDocuments().empty());
    EXPECT_EQ(Rows("CFGNETWORKEVENT"), 1);

    for (const char* how : {"cancel", "close"}) {
        SCOPED_TRACE(how);
        view = Open("Lan");
        ASSERT_NE(view, nullptr);
        SendMessage(view->m_hWnd, WM_COMMAND, ID_EVENT_VOLUME_LOW, 0);
        desktop->Idle();
        ASSERT_NE(FindEventEditor(view), nullptr);
        if (std::string(how) == "cancel")
            Press(view, IDCANCEL);
        else
            SendMessage(view->GetParentFrame()->m_hWnd, WM_CLOSE, 0, 0);
        desktop->Idle();
        EXPECT_EQ(FindEventEditor(nullptr), nullptr);
        EXPECT_TRUE(desktop->App().GetEventTemplate()->GetDocuments().empty());
    }
    EXPECT_EQ(Rows("CFGNETWORKEVENT"), 1);
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
