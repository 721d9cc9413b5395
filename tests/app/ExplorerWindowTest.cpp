// The explorer in the running program: its tree and images, status updates, double clicks, node
// popups, and cut, copy, paste and delete of objects through the message path.
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgOstrelix.h"
#include "config/CfgName.h"
#include "editors/ConfigLogGroupView.h"
#include "capture/AdapterInfo.h"
#include "monitor/MonitorStateMessage.h"
#include "events/LogDoc.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/db/Database.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/ViewAdmin.h"
#include "shell/ExplorerClipboard.h"
#include "shell/ExplorerWindow.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/ExplorerDesktopTest.h"
#include "toolkit/frames/TkWorkbook.h"

#include <QtCore/Qt>
#include <algorithm>
#include <functional>

namespace vq::test {
namespace {

// The 02 in the first octet marks a locally administered address, so it belongs to no vendor's
// range.
constexpr const char* kWanMac = "02:00:00:00:00:02";
// State image index 3, held in bits 12 to 15 of an item's state: 3 shifted by 12 is 0x3000.
// Compare it only with a state read through TVIS_STATEIMAGEMASK, as other bits would spoil the
// match.
constexpr UINT kFaultState = 3u << 12;

// The application with the event handler's arming and disarming noted by owner name.
class ArmingSpy : public COstrelixApp {
public:
    // Adds one entry per call, so a device with two events appears twice. An event without an
    // owner is noted as an empty string, which keeps the count equal to the number of calls. The
    // base call then does the real work.
    void ArmEvent(EventInfo& event) override {
        armed.push_back(event.m_Owner ? event.m_Owner->m_Name : "");
        COstrelixApp::ArmEvent(event);
    }
    // The name is copied before the base call, so the list keeps what the owner was called at that
    // moment even if a cut renames or removes it later.
    void DisarmEvent(EventInfo& event) override {
        disarmed.push_back(event.m_Owner ? event.m_Owner->m_Name : "");
        COstrelixApp::DisarmEvent(event);
    }
    // Both lists are in call order and grow for as long as the program object lives, so a test
    // clears one just before the action whose calls it wants to count.
    std::vector<std::string> armed;
    std::vector<std::string> disarmed;
};

// Two interfaces, two classes holding three devices, a class-less device and a log group.
// The explorer with the event handler's arming watched.
class SpiedExplorerTest : public ExplorerDesktopTest {
protected:
    // Records that the program is to find at start-up must be saved before this call, because it
    // closes the fixture's database first. The idle steps are queued ahead of the start, so that
    // they are there when the program begins to run.
    bool Start() {
        database->Close();
        desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
        auto spy = std::make_unique<ArmingSpy>();
        // The plain pointer has to be taken before the move; afterwards spy is empty and the
        // desktop owns the object.
        m_Spy = spy.get();
        return desktop->Start(Replay(), std::move(spy));
    }

    // Not owned, and null until Start has run. Each Start replaces it, so it refers to the program
    // started last.
    ArmingSpy* m_Spy = nullptr;
};

// SetUp only writes the configuration and leaves Start to each test, which can therefore add
// records of its own first.
class ExplorerWindowTest : public SpiedExplorerTest {
protected:
    // Neither interface has the replay's adapter, the only one: start-up made one for it, named
    // after the adapter.
    std::string ReplayInterface() {
        // Needs the started program, as the name comes from the adapter report it keeps. The
        // service name is cut to 32 characters and passed through CfgObjectName, so that it can be
        // compared with the node's text. With no report or no adapter the result is an empty
        // string.
        const MonitorStateAdaptersMessage* report = desktop->App().GetKeptAdapterReport();
        const AdapterInfo* adapter = report ? report->GetAdapters().GetAt(0) : nullptr;
        return adapter ? CfgObjectName(adapter->GetServiceName().substr(0, 32)) : std::string();
    }
    // The order of these calls matters: the tests expect the tree to list Lan before Wan, Servers
    // before Routers and Web before Mail.
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddNetwork("Wan", kWanMac));
        ASSERT_TRUE(database->AddClass("Servers"));
        ASSERT_TRUE(database->AddClass("Routers"));
        ASSERT_TRUE(database->AddDevice("Web", "Servers", "10.0.0.2"));
        ASSERT_TRUE(database->AddDevice("Mail", "Servers", "10.0.0.3"));
        ASSERT_TRUE(database->AddDevice("Router1", "Routers", "10.0.0.1"));
        // The empty class name places this device directly under the device root. Its address is a
        // MAC address where the other three have IP addresses, and the delete test relies on that
        // value.
        ASSERT_TRUE(database->AddDevice("Solo", "", "02:00:00:00:00:99", 1));
        ASSERT_TRUE(database->AddLogGroup("G"));
        // Two events give Router1 records that depend on it, so a copy or a cut has to carry along
        // two rows and cause two calls to arm or disarm.
        for (int type : {3, 5}) {
            CCfgDeviceEvent event;
            event.SetOwnerName("Router1");
            event.SetType(type);
            ASSERT_TRUE(database->Store().SaveDeviceEvent(event));
        }
    }
};


// A position beyond the end of the list counts as not greyed, so an empty list gives false for
// every position. A popup that never showed is reported by Popup itself, through its check that
// the steps are done.
bool Greyed(const std::vector<UINT>& states, int position) {
    return position < int(states.size()) && (states[std::size_t(position)] & MF_GRAYED) != 0;
}

TEST_F(ExplorerWindowTest, TheTreeShowsTheConfigurationAndFollowsEachObjectsStatus) {
    ASSERT_TRUE(Start());
    std::vector<std::string> roots;
    for (HTREEITEM item = Tree().GetRootItem(); item; item = Tree().GetNextSiblingItem(item))
        roots.push_back(Tree().GetItemText(item));
    EXPECT_EQ(roots, (std::vector<std::string>{"Network", "Device", "Log"}));
    EXPECT_EQ(Children(Node(Model().GetNetworkRoot())), (std::vector<std::string>{"Lan", "Wan", ReplayInterface()}));
    // The device root lists the classes and then the device without a class. Web, Mail and Router1
    // are missing here because they hang under their classes.
    EXPECT_EQ(Children(DeviceRoot()), (std::vector<std::string>{"Servers", "Routers", "Solo"}));
    ExplorerInfo* servers = Model().FindClass("Servers");
    EXPECT_EQ(Children(Node(servers)), (std::vector<std::string>{"Web", "Mail"}));
    EXPECT_EQ(Children(Node(Model().GetLogRoot())), std::vector<std::string>{"G"});
    // Only a root's direct children are found by name.
    EXPECT_EQ(Explorer().FindObject(ExplorerInfo::kDevice, "Solo"), Model().FindDevice("Solo"));
    EXPECT_EQ(Explorer().FindObject(ExplorerInfo::kDevice, "Web"), nullptr);
    EXPECT_EQ(Explorer().FindObject(ExplorerInfo::kClass, "Servers"), servers);
    int image = -1;
    int selected = -1;
    ASSERT_TRUE(Tree().GetItemImage(Node(servers), image, selected));
    EXPECT_EQ(image, servers->m_Image);

    // A raised fault shows once the posted status message is dispatched.
    ExplorerInfo* solo = Model().FindDevice("Solo");
    // The old state is kept so that the next check proves nothing has changed yet, which is
    // stronger than finding no fault state.
    const UINT before = Tree().GetItemState(Node(solo), TVIS_STATEIMAGEMASK);
    // The status value and the state image are different numbers: status 4 is shown with state
    // image 3.
    solo->RaiseStatus(4);
    EXPECT_EQ(Tree().GetItemState(Node(solo), TVIS_STATEIMAGEMASK), before);
    desktop->Idle();
    EXPECT_EQ(Tree().GetItemState(Node(solo), TVIS_STATEIMAGEMASK), kFaultState);
    // The tree fills the bar inside its gripper and margins.
    RECT bar;
    RECT tree;
    GetWindowRect(Explorer().m_hWnd, &bar);
    GetWindowRect(Tree().m_hWnd, &tree);
    EXPECT_GE(tree.left, bar.left);
    EXPECT_LE(tree.right, bar.right);
    EXPECT_LE(tree.bottom, bar.bottom);
    // The tree must take more than nine tenths of the bar's width: in a bar 200 pixels wide, 180
    // is too little and 181 is enough.
    EXPECT_GT(tree.right - tree.left, (bar.right - bar.left) * 9 / 10);

    // The class row has a rectangle only while its parent is open, so the root is expanded before
    // the icon of Servers is measured further down.
    Tree().ExpandAll(DeviceRoot(), TRUE);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-explorer.png"));
    // Root labels are written in dark letters; the class row shows its picture, not blank.
    for (const ExplorerInfo* root : {Model().GetNetworkRoot(), Model().GetDeviceRoot(), Model().GetLogRoot()}) {
        RECT label;
        ASSERT_TRUE(Tree().GetItemRect(Node(root), &label, LVIR_LABEL));
        // Only exact black, colour value 0, counts as writing. Asking for more than 8 such pixels
        // keeps a few stray dots from passing as a label.
        int dark = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                dark += OffscreenHarness::Pixel(Tree().m_hWnd, x, y) == 0 ? 1 : 0;
        EXPECT_GT(dark, 8) << root->m_Name;
    }
    RECT icon;
    ASSERT_TRUE(Tree().GetItemRect(Node(servers), &icon, LVIR_ICON));
    int coloured = 0;
    for (int y = icon.top; y < icon.bottom; ++y)
        for (int x = icon.left; x < icon.right; ++x) {
            const COLORREF pixel = OffscreenHarness::Pixel(Tree().m_hWnd, x, y);
            // White background and black outlines are both left out, so a blank icon area gives 0
            // and only a picture with colours gets past the limit of 20.
            coloured += pixel != 0xFFFFFF && pixel != 0 ? 1 : 0;
        }
    EXPECT_GT(coloured, 20);
}

TEST_F(ExplorerWindowTest, DoubleClicksOpenDisplaysAndPopupsFollowConfigurationMode) {
    ASSERT_TRUE(Start());
    // Document counts are compared with the number before the action, so displays that are already
    // open do not disturb the result.
    const std::size_t devices = Documents(App().GetDeviceTemplate());
    DoubleClick(Node(Model().FindDevice("Solo")));
    EXPECT_EQ(Documents(App().GetDeviceTemplate()), devices + 1);
    const std::size_t logs = Documents(App().GetLogTemplate());
    DoubleClick(Node(Model().GetLogRoot()));
    EXPECT_EQ(Documents(App().GetLogTemplate()), logs + 1);
    // Unlike the log root, which opens a display, the device root only folds or unfolds. The
    // second double click proves that it toggles, and leaves the tree as it was.
    const BOOL expanded = Tree().IsExpanded(DeviceRoot());
    DoubleClick(DeviceRoot());
    EXPECT_NE(Tree().IsExpanded(DeviceRoot()), expanded);
    DoubleClick(DeviceRoot());
    EXPECT_EQ(Tree().IsExpanded(DeviceRoot()), expanded);

    // The class popup: "Modify" (position 3) only in configuration mode.
    HTREEITEM servers = Node(Model().FindClass("Servers"));
    ConfigurationMode(false);
    // The second argument is the popup's index in the context menu and must fit the node: 0 for a
    // device, 5 an interface, 6 a log group, 8 a class, 9 the device root and 10 the network root.
    // With the wrong index Popup would wait for a menu that does not show.
    EXPECT_TRUE(Greyed(Popup(servers, 8, 0), 3));
    // The right click makes the node the current object and Escape leaves it so. Commands sent
    // straight to the explorer afterwards act on this object.
    EXPECT_EQ(Explorer().GetCurrentObject(), Model().FindClass("Servers"));
    ConfigurationMode(true);
    const std::vector<UINT> states = Popup(servers, 8, 0);
    EXPECT_FALSE(Greyed(states, 3));
    EXPECT_FALSE(Greyed(states, 6)) << "Cut";
    EXPECT_FALSE(Greyed(states, 7)) << "Copy";
    EXPECT_TRUE(Greyed(states, 8)) << "Paste, with no device on the clipboard";

    // The context-menu key shows the popup of the node at the bar's client origin, there.
    const HMENU rootPopup = GetSubMenu(App().GetContextMenu(), 10);
    RECT first{};
    // Queued before the message is sent, so that there is something to close the popup once it is
    // up. The step also keeps the rectangle of the first entry, which can no longer be measured
    // when the menu is gone.
    desktop->WhileIdle({[&] {
        if (!GetMenuItemRect(Explorer().m_hWnd, rootPopup, 0, &first)) return false;
        PostMessage(WindowFromPoint(POINT{first.left + 2, first.top + 2}), WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    }});
    POINT corner{0, 0};
    ClientToScreen(Tree().m_hWnd, &corner);
    // Network is the first root, so scrolling it into view puts its row at the tree's client
    // origin, the point whose node the key is expected to pick.
    Tree().EnsureVisible(Node(Model().GetNetworkRoot()));
    desktop->Idle();
    // Coordinates of -1 are how Windows reports that the menu was asked for from the keyboard and
    // that there is no mouse position.
    SendMessage(Explorer().m_hWnd, WM_CONTEXTMENU, WPARAM(Explorer().m_hWnd), MAKELPARAM(-1, -1));
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    // The four pixels of play leave room for the popup's border around its first entry.
    EXPECT_LE(std::abs(first.left - corner.x), 4);
    EXPECT_LE(std::abs(first.top - corner.y), 4);
    EXPECT_EQ(Explorer().GetCurrentObject(), Model().GetNetworkRoot());

    // Disable > Trends closes the device's display before the switch flips; again sets it.
    ExplorerInfo* solo = Model().FindDevice("Solo");
    // The display opened at the start of the test must still be there, or its closing below would
    // prove nothing.
    ASSERT_EQ(Documents(App().GetDeviceTemplate()), devices + 1);
    // This popup only makes Solo the current object. The command is then sent directly because its
    // entry sits in a nested menu, and Popup searches only the entries on the popup's own level.
    Popup(Node(solo), 0, 0);
    SendMessage(Explorer().m_hWnd, WM_COMMAND, ID_DEVICE_DISABLE_TRENDS, 0);
    desktop->Idle();
    EXPECT_EQ(Documents(App().GetDeviceTemplate()), devices);
    EXPECT_FALSE(solo->IsTrendViewEnabled());
    // The entry shows checked while the view is off; choosing it again turns the view on.
    Popup(Node(solo), 0, 0);
    // The states set when the popup was shown can still be read from the menu after it has closed.
    // Entry 8 of the device popup is the nested menu.
    const HMENU disable = GetSubMenu(GetSubMenu(App().GetContextMenu(), 0), 8);
    EXPECT_TRUE(GetMenuState(disable, ID_DEVICE_DISABLE_TRENDS, MF_BYCOMMAND) & MF_CHECKED);
    SendMessage(Explorer().m_hWnd, WM_COMMAND, ID_DEVICE_DISABLE_TRENDS, 0);
    EXPECT_TRUE(solo->IsTrendViewEnabled());
}

TEST_F(ExplorerWindowTest, ACopiedDevicePastesIntoAClassWithItsEventsArmed) {
    ASSERT_TRUE(Start());
    ConfigurationMode(true);
    Popup(Node(Model().FindDevice("Router1")), 0, ID_EDIT_COPY);
    HTREEITEM servers = Node(Model().FindClass("Servers"));
    // Forgets whatever was armed so far, so that the list read below holds the calls of this paste
    // alone.
    m_Spy->armed.clear();
    EXPECT_FALSE(Greyed(Popup(servers, 8, 0), 8)) << "the class takes the copied device";
    Popup(servers, 8, ID_EDIT_PASTE, AnswerPaste("Router2", IDOK));
    ASSERT_TRUE(desktop->StepsDone());
    ExplorerInfo* pasted = Model().FindDevice("Router2");
    ASSERT_NE(pasted, nullptr);
    // Router1 belongs to Routers, so this shows that the class comes from the node pasted on and
    // not from the copied device.
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Router2'"), std::vector<std::string>{"Servers"});
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router2' ORDER BY Type"),
              (std::vector<std::string>{"3", "5"}));
    EXPECT_EQ(Children(servers), (std::vector<std::string>{"Web", "Mail", "Router2"}));
    // One call for each of the two copied events, both under the new device's name rather than the
    // source's.
    EXPECT_EQ(m_Spy->armed, std::vector<std::string>(2, "Router2"));

    // On the device root the copy has no class.
    Popup(DeviceRoot(), 9, ID_EDIT_PASTE, AnswerPaste("Router3", IDOK));
    // The single copy has now served two pastes, so pasting does not use up the clipboard. A
    // device without a class has an empty text in this column.
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Router3'"), std::vector<std::string>{""});
    EXPECT_EQ(Children(DeviceRoot()).back(), "Router3");

    // A device node never takes a paste, even through the command itself.
    HTREEITEM solo = Node(Model().FindDevice("Solo"));
    // Besides reading the states, this makes Solo the current object for the command sent below.
    const std::vector<UINT> onDevice = Popup(solo, 0, 0);
    EXPECT_FALSE(Greyed(onDevice, 10)) << "Cut";
    EXPECT_FALSE(Greyed(onDevice, 11)) << "Copy";
    bool asked = false;
    // This step is meant to remain unfinished, which is why StepsDone is not checked here. Should
    // the dialog open after all, the step notes it and cancels it, so the test fails on the flag
    // instead of being held up by an open dialog.
    desktop->WhileIdle({[&] {
        if (!InProcessDesktop::FindWindowByTitle("Paste")) return false;
        asked = true;
        // Press returns a step rather than pressing at once; calling it here lets its result
        // decide whether this step is finished.
        return InProcessDesktop::Press(IDCANCEL, "Paste")();
    }});
    SendMessage(Explorer().m_hWnd, WM_COMMAND, ID_EDIT_PASTE, 0);
    desktop->Idle();
    EXPECT_FALSE(asked);

    // "OK - Edit" pastes and opens the new device's editor.
    const std::size_t editors = Documents(App().GetDeviceConfigTemplate());
    Popup(DeviceRoot(), 9, ID_EDIT_PASTE, AnswerPaste("Router4", IDC_OK_EDIT));
    ASSERT_NE(Model().FindDevice("Router4"), nullptr);
    EXPECT_EQ(Documents(App().GetDeviceConfigTemplate()), editors + 1);

    // A pasted interface is shown under "Network", not in use, its row written.
    Popup(Node(Model().FindNetwork("Wan")), 5, ID_EDIT_COPY);
    Popup(Node(Model().GetNetworkRoot()), 10, ID_EDIT_PASTE, AnswerPaste("Wan2", IDOK));
    ExplorerInfo* wan2 = Model().FindNetwork("Wan2");
    ASSERT_NE(wan2, nullptr);
    // The new interface is appended behind the existing ones, the one start-up made included.
    EXPECT_EQ(Children(Node(Model().GetNetworkRoot())).back(), "Wan2");
    int image = -1;
    int selected = -1;
    Tree().GetItemImage(Node(wan2), image, selected);
    EXPECT_EQ(image, 10);
    EXPECT_EQ(Rows("SELECT NETWORKNAME FROM CFGNETWORK WHERE NETWORKNAME = 'Wan2'").size(), 1u);
}

// The steps for all the names are put together before the popup opens, since one dialog has to
// take every answer in turn.
TEST_F(ExplorerWindowTest, ThePasteDialogEndsOnlyOnANameNoObjectOfTheKindHolds) {
    ASSERT_TRUE(Start());
    ConfigurationMode(true);
    Popup(Node(Model().FindDevice("Router1")), 0, ID_EDIT_COPY);
    Popup(DeviceRoot(), 9, ID_EDIT_PASTE, AnswerPaste("Lab-1", IDOK));
    ASSERT_NE(Model().FindDevice("Lab-1"), nullptr);
    // The same text is expected for each refusal, even for the empty name, which no object holds.
    const std::string inUse = "Name is already in use. Enter a new name.";
    std::string caption;
    // Each refused name leaves the dialog up; the last one is taken.
    std::vector<InProcessDesktop::Step> steps;
    // A slash in the name becomes a dash before it is compared. Lab/1 turns into Lab-1, which the
    // paste above has stored, and is refused; Lab/2 turns into Lab-2, which is free, and is taken
    // at the end.
    for (const char* name : {"", "Web", "Lab/1"}) {
        std::vector<InProcessDesktop::Step> answer = AnswerPaste(name, IDOK);
        // Each answer is a pair of steps, one to fill in the name and one to press the button.
        // Three names give six steps, the caption adds one and the accepted name two, so nine run
        // behind Popup's own.
        steps.insert(steps.end(), answer.begin(), answer.end());
    }
    steps.push_back([&] {
        const HWND dialog = InProcessDesktop::FindWindowByTitle("Paste");
        // Returning true without a dialog lets the run go on instead of waiting; caption then
        // stays empty and the comparison below fails with a clear reason.
        if (!dialog) return true;
        caption = InProcessDesktop::ControlText(dialog, IDC_NEW_NAME_CAPTION);
        EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "paste-name.png"));
        return true;
    });
    std::vector<InProcessDesktop::Step> fresh = AnswerPaste("Lab/2", IDOK);
    steps.insert(steps.end(), fresh.begin(), fresh.end());
    // Emptied just before the paste so that exactly three messages, one for each refused name, can
    // be asked for.
    boxes.texts.clear();
    Popup(DeviceRoot(), 9, ID_EDIT_PASTE, steps);
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(InProcessDesktop::FindWindowByTitle("Paste"));
    EXPECT_EQ(boxes.texts, std::vector<std::string>(3, inUse));
    EXPECT_EQ(caption, "Pasting a new device");
    EXPECT_EQ(Rows("SELECT DEVName FROM CFGDEVICE WHERE DEVName LIKE 'Lab%' ORDER BY DEVName"),
              (std::vector<std::string>{"Lab-1", "Lab-2"}));
    // A single row shows that the refused name did not write a second Web.
    EXPECT_EQ(Rows("SELECT DEVName FROM CFGDEVICE WHERE DEVName = 'Web'").size(), 1u);

    // An interface's paste says so; a class name does not bar a device's.
    Popup(Node(Model().FindNetwork("Wan")), 5, ID_EDIT_COPY);
    // The caption has to be read before OK is pressed, because the dialog is gone afterwards. From
    // AnswerPaste only the step that fills in the name is used, and the button press is added
    // separately.
    Popup(Node(Model().GetNetworkRoot()), 10, ID_EDIT_PASTE,
          {[&] {
               const HWND dialog = InProcessDesktop::FindWindowByTitle("Paste");
               if (!dialog) return false;
               caption = InProcessDesktop::ControlText(dialog, IDC_NEW_NAME_CAPTION);
               return true;
           },
           AnswerPaste("Servers", IDOK)[0], InProcessDesktop::Press(IDOK, "Paste")});
    EXPECT_EQ(caption, "Pasting a new network I/F");
    // Servers is already a class, so this shows that a name has to be unique only among objects of
    // its own kind.
    EXPECT_NE(Model().FindNetwork("Servers"), nullptr);
}

// Follows one device through cut and paste, then tries clipboard contents that must not produce an
// object.
TEST_F(ExplorerWindowTest, ACutDeviceLeavesAtOnceAndOnlyThisRunsLiveTokensPaste) {
    ASSERT_TRUE(Start());
    ConfigurationMode(true);
    ExplorerInfo* router = Model().FindDevice("Router1");
    // Fetched before the cut, since the device can no longer be found by its name afterwards. The
    // record itself must outlive the cut, as its new name is read below and the paste brings the
    // device back.
    CCfgDevice* record = router->GetDevice();
    // Gives the device a shortcut, so that the cut has one more place to remove it from.
    App().GetShortcutWindow()->AddShortcut(std::make_unique<ShortcutInfo>(*router));
    Popup(Node(router), 0, ID_EDIT_CUT);
    EXPECT_TRUE(Rows("SELECT DEVName FROM CFGDEVICE WHERE DEVName = 'Router1'").empty());
    EXPECT_TRUE(Rows("SELECT DEVICENAME FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router1'").empty());
    // The prefix is what frees the name: the record stays in memory as DELxxyyzzDELRouter1, so
    // looking up Router1 finds nothing and the paste below may use Router1 again.
    EXPECT_EQ(record->GetName(), "DELxxyyzzDELRouter1");
    EXPECT_EQ(Model().FindDevice("Router1"), nullptr);
    EXPECT_EQ(Children(Node(Model().FindClass("Routers"))), std::vector<std::string>{});
    EXPECT_EQ(App().GetShortcutWindow()->GetInfo(0, 0), nullptr);
    // This list has not been cleared since the start, so the exact match also shows that nothing
    // was disarmed before the cut.
    EXPECT_EQ(m_Spy->disarmed, std::vector<std::string>(2, "Router1"));

    m_Spy->armed.clear();
    HTREEITEM servers = Node(Model().FindClass("Servers"));
    // The device returns under its old name but in another class, and its event rows, deleted by
    // the cut, have to be written again.
    Popup(servers, 8, ID_EDIT_PASTE, AnswerPaste("Router1", IDOK));
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Router1'"), std::vector<std::string>{"Servers"});
    EXPECT_EQ(Rows("SELECT Type FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Router1' ORDER BY Type"),
              (std::vector<std::string>{"3", "5"}));
    EXPECT_EQ(m_Spy->armed, std::vector<std::string>(2, "Router1"));

    // Copied, then deleted: the token names an object no longer configured.
    ExplorerInfo* web = Model().FindDevice("Web");
    Popup(Node(web), 0, ID_EDIT_COPY);
    Popup(Node(web), 0, ID_OBJECT_DELETE);
    // Popup demands that its steps are finished, so the dialog still opens and takes the name; it
    // is the paste after OK that must come to nothing.
    Popup(DeviceRoot(), 9, ID_EDIT_PASTE, AnswerPaste("Web2", IDOK));
    EXPECT_EQ(Model().FindDevice("Web2"), nullptr);

    // Another run's token and stray bytes under the format paste nothing.
    ExplorerInfo* mail = Model().FindDevice("Mail");
    // The token is made from a device that still exists, so each altered form below can fail only
    // because of what was changed in it.
    const std::string token = ExplorerClipboard::MakeToken(*mail, App().GetObjectList());
    std::string foreign = token;
    // The character behind the first space belongs to the part of the token that tells one run of
    // the program from another.
    const std::size_t instance = foreign.find(' ') + 1;
    // A 1 becomes a 2 and anything else becomes a 1, so the altered token differs from the real
    // one whatever the character was.
    foreign[instance] = foreign[instance] == '1' ? '2' : '1';
    // Three cases: a token with another run's mark, nine bytes that are no token, and a real token
    // one character short. In the second, the escape ends before the g, which is no hex digit,
    // leaving two control bytes and seven letters.
    for (const std::string& bytes : {foreign, std::string("\x01\x02garbage", 9), token.substr(0, token.size() - 1)}) {
        // Win32 wants the clipboard opened and emptied before data is set. It is closed again
        // before the popup because the program has to open it itself to paste.
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        SetClipboardData(App().GetClipboardFormat(0), bytes);
        CloseClipboard();
        Popup(DeviceRoot(), 9, ID_EDIT_PASTE, AnswerPaste("Mail2", IDOK));
        EXPECT_EQ(Model().FindDevice("Mail2"), nullptr);
    }

    // A clipboard another window holds open cannot take the copy.
    ASSERT_TRUE(OpenClipboard(0));
    boxes.texts.clear();
    Popup(Node(mail), 0, ID_EDIT_COPY);
    // Kept open for the whole copy, so that the program's own attempt fails, and released only
    // now.
    CloseClipboard();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Cannot open the clipboard."});
}

TEST_F(ExplorerWindowTest, DeleteClosesWhatUsesTheObjectBeforeItsRecordGoes) {
    // Solo gets no event from SetUp. This one has to be saved before Start so that the program
    // loads it along with the device.
    CCfgDeviceEvent fault;
    fault.SetOwnerName("Solo");
    fault.SetType(3);
    ASSERT_TRUE(database->Store().SaveDeviceEvent(fault));
    ASSERT_TRUE(database->EditRoot([](CCfgOstrelix& root) { root.SetCsvLogging(true); }));
    ASSERT_TRUE(Start());
    ConfigurationMode(true);
    // The address SetUp gave to Solo; deleting the device is expected to take the filter entry for
    // it away too.
    const std::string mac = "02:00:00:00:00:99";
    App().SetMacOnlyReporting(true);
    App().AddMacFilterEntry(mac);

    // A device with a display, a logging document and a raised event.
    ExplorerInfo* solo = Model().FindDevice("Solo");
    const std::size_t displays = Documents(App().GetDeviceTemplate());
    DoubleClick(Node(solo));
    // Each use of the device is asserted before the delete, so that the counts afterwards show the
    // delete removed something that was there.
    ASSERT_EQ(Documents(App().GetDeviceTemplate()), displays + 1);
    ASSERT_TRUE(App().GetViewAdmin().StartDeviceLogging(solo));
    ASSERT_EQ(Documents(App().GetDeviceLoggingTemplate()), 1u);
    ASSERT_EQ(solo->GetEventCount(), 1);
    App().GetLogDoc()->RaiseEvent(*solo->GetEventAt(0), OleDateTime::GetCurrentTime());
    ASSERT_EQ(App().GetLogDoc()->CountObjectEvents(*solo), 1);
    Popup(Node(solo), 0, ID_OBJECT_DELETE);
    EXPECT_EQ(Documents(App().GetDeviceTemplate()), displays);
    EXPECT_EQ(Documents(App().GetDeviceLoggingTemplate()), 0u);
    // The log is asked about the deleted object by reference, so this check relies on the object
    // staying alive after the delete command has run.
    EXPECT_EQ(App().GetLogDoc()->CountObjectEvents(*solo), 0);
    EXPECT_FALSE(App().HasMacFilterEntry(mac));
    EXPECT_TRUE(Rows("SELECT DEVName FROM CFGDEVICE WHERE DEVName = 'Solo'").empty());
    EXPECT_TRUE(Rows("SELECT DEVICENAME FROM CFGDEVICEEVENT WHERE DEVICENAME = 'Solo'").empty());
    EXPECT_EQ(Model().FindDevice("Solo"), nullptr);
    desktop->Idle();

    // An interface.
    Popup(Node(Model().FindNetwork("Wan")), 5, ID_OBJECT_DELETE);
    EXPECT_EQ(Model().FindNetwork("Wan"), nullptr);
    EXPECT_EQ(Children(Node(Model().GetNetworkRoot())), (std::vector<std::string>{"Lan", ReplayInterface()}));
    EXPECT_TRUE(Rows("SELECT NETWORKNAME FROM CFGNETWORK WHERE NETWORKNAME = 'Wan'").empty());

    // A class: its devices stay, under the device root, and their status still shows.
    Popup(Node(Model().FindClass("Servers")), 8, ID_OBJECT_DELETE);
    // Solo was deleted above, so Routers is the only old entry left, and the two devices from
    // Servers are added behind it.
    EXPECT_EQ(Children(DeviceRoot()), (std::vector<std::string>{"Routers", "Web", "Mail"}));
    // Only the tree changes for these devices: the stored row still names the class that has been
    // deleted.
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Web'"), std::vector<std::string>{"Servers"});
    ExplorerInfo* web = Model().FindDevice("Web");
    // The status has to reach the node that Web has now, under the device root, so its place in
    // the tree must have been updated when the class went.
    web->RaiseStatus(4);
    desktop->Idle();
    EXPECT_EQ(Tree().GetItemState(Node(web), TVIS_STATEIMAGEMASK), kFaultState);

    // A log group: its views close.
    const std::size_t logs = Documents(App().GetLogTemplate());
    // Opens a display that depends on the group, so that the delete has something to close.
    DoubleClick(Node(Model().FindLogGroup("G")));
    ASSERT_EQ(Documents(App().GetLogTemplate()), logs + 1);
    Popup(Node(Model().FindLogGroup("G")), 6, ID_OBJECT_DELETE);
    desktop->Idle();
    EXPECT_EQ(Documents(App().GetLogTemplate()), logs);
    EXPECT_EQ(Model().FindLogGroup("G"), nullptr);
    EXPECT_TRUE(Children(Node(Model().GetLogRoot())).empty());
}

// Whether the pixel at a point of the window's client area is as dark as letters are.
bool DarkAt(HWND window, int x, int y) {
    // Pixel counts from the window's outer corner, borders included, so the client point goes by
    // way of the screen. With the window at 100,50 and its client area at 102,52, client point 5,5
    // is screen point 107,57 and pixel 7,7.
    POINT at{x, y};
    ClientToScreen(window, &at);
    RECT frame;
    GetWindowRect(window, &frame);
    const COLORREF pixel = OffscreenHarness::Pixel(window, at.x - frame.left, at.y - frame.top);
    // Each of the three colour bytes must be below 0x60 on its own, so a pure red is not dark
    // although its other two bytes are 0. The shift binds before the mask, which is why no inner
    // brackets are needed.
    return (pixel & 0xFF) < 0x60 && (pixel >> 8 & 0xFF) < 0x60 && (pixel >> 16 & 0xFF) < 0x60;
}

// Configure > Log Group, a new name, "New": no message, the group under the explorer's Log node
// where the user sees it, and its editor inside the program's client, above the log output.
TEST_F(ExplorerWindowTest, ANewLogGroupIsShownUnderTheLogNodeWithItsEditorInView) {
    ASSERT_TRUE(Start());
    ConfigurationMode(true);
    const HTREEITEM logRoot = Node(Model().GetLogRoot());
    // The dark pixels left of a root's picture: its box with the plus, drawn when it has children.
    const auto buttonInk = [&](HTREEITEM item) {
        // Starts as zeros, so a node without a rectangle has no rows to scan and gives a count of
        // 0.
        RECT label{};
        Tree().GetItemRect(item, &label, LVIR_LABEL);
        int dark = 0;
        // The 20 pixels before the label are left out because the picture stands there. For a
        // label that begins at 60, columns 0 to 39 are scanned.
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = 0; x < label.left - 20; ++x)
                dark += DarkAt(Tree().m_hWnd, x, y);
        return dark;
    };
    // The Log node starts without groups.
    Popup(Node(Model().FindLogGroup("G")), 6, ID_OBJECT_DELETE);
    desktop->Idle();
    ASSERT_TRUE(Children(logRoot).empty());
    // Taken as the baseline, because other dark pixels may lie in the same strip; only the
    // increase after the group is added is put down to the plus.
    const int bare = buttonInk(logRoot);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "explorer-log-node-bare.png"));
    boxes.texts.clear();
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_LOG_GROUP, true,
                                    {[] {
                                         const HWND dialog = InProcessDesktop::FindWindowByTitle("Configure Log Group");
                                         if (!dialog) return false;
                                         // The name must be in the field before the next step
                                         // presses the button.
                                         SetWindowText(GetDlgItem(dialog, IDC_LOG_GROUP_NAME), "Ops");
                                         return true;
                                     },
                                     InProcessDesktop::Press(IDC_CFG_NEW, "Configure Log Group")}));
    desktop->Idle();
    // The streamed text is evaluated only when the check fails, so front is not called on an empty
    // list.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(Children(logRoot), std::vector<std::string>{"Ops"});
    EXPECT_GT(buttonInk(logRoot), bare) << "the Log node's plus";

    auto* editor = desktop->ActiveView<ConfigLogGroupView>();
    ASSERT_NE(editor, nullptr);
    RECT frame{};
    GetWindowRect(editor->GetParentFrame()->m_hWnd, &frame);
    RECT client{};
    GetClientRect(desktop->Frame().m_hWndMDIClient, &client);
    // A client rectangle starts at 0,0, so its right and bottom are the far corner. That corner is
    // turned into screen coordinates to be comparable with the frame's rectangle.
    POINT corner{client.right, client.bottom};
    ClientToScreen(desktop->Frame().m_hWndMDIClient, &corner);
    EXPECT_LE(frame.bottom, corner.y) << "the editor reaches under the log output";
    EXPECT_LE(frame.right, corner.x);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(editor->m_hWnd, IDC_LOG_LEVEL_DELETE))) << "its level";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "explorer-new-log-group.png"));
    // Ends the editor through its OK command before the tree is examined again.
    SendMessage(editor->GetParentFrame()->m_hWnd, WM_COMMAND, IDOK, 0);
    desktop->Idle();

    // The Log node opened shows the group's row in writing.
    Tree().Expand(logRoot, TVE_EXPAND);
    desktop->Idle();
    // Looked up only now, because OK in an editor replaces the object's node and an earlier handle
    // might no longer be valid. The handle of the root can be kept.
    const HTREEITEM ops = Node(Model().FindLogGroup("Ops"));
    RECT row{};
    // The row has a rectangle only because its parent has just been opened.
    ASSERT_TRUE(Tree().GetItemRect(ops, &row, LVIR_LABEL));
    int dark = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = row.left; x < row.right; ++x)
            dark += DarkAt(Tree().m_hWnd, x, y);
    EXPECT_GT(dark, 10) << "the group's name under the Log node";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "explorer-log-node-open.png"));

    // "History" has no window to show: greyed in every node's menu that offers it.
    struct Case {
        HTREEITEM node;
        // Index of the node's popup in the context menu, as passed to Popup.
        int popup;
        // Index of the entry within that popup: 4 for a device, 2 for an interface or a log group.
        int history;
    };
    for (const Case& c : {Case{Node(Model().FindDevice("Router1")), 0, 4}, Case{Node(Model().FindNetwork("Lan")), 5, 2},
                          Case{ops, 6, 2}}) {
        // Command 0 only looks and leaves with Escape, so the node handles in the list stay usable
        // from one case to the next.
        const std::vector<UINT> states = Popup(c.node, c.popup, 0);
        EXPECT_TRUE(Greyed(states, c.history)) << c.popup;
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// Takes a rectangle in client coordinates, with the right and bottom edges excluded as usual in
// Win32: one from 0,0 to 10,5 covers 50 pixels, and an empty one gives 0.
int DarkIn(HWND window, const RECT& rect) {
    int dark = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            dark += DarkAt(window, x, y) ? 1 : 0;
    return dark;
}

// The interface on the replay's adapter, one class and one device.
class ExplorerRunTest : public SpiedExplorerTest {
protected:
    // Router1 is left without a class and Servers without devices, so whatever appears under
    // Servers later must come from a paste.
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddClass("Servers"));
        ASSERT_TRUE(database->AddDevice("Router1", "", "10.0.0.1"));
    }
};

TEST_F(ExplorerRunTest, ACopyPastedInTheRunningProgramIsStoredAndComesBackAtTheNextStart) {
    ASSERT_TRUE(Start());
    ConfigurationMode(true);
    const std::size_t displays = Documents(App().GetNetworkTemplate());
    // Opens a display of the interface, which supplies the tab that is examined after the paste.
    DoubleClick(Node(Model().FindNetwork("Lan")));
    ASSERT_EQ(Documents(App().GetNetworkTemplate()), displays + 1);

    Popup(Node(Model().FindDevice("Router1")), 0, ID_EDIT_COPY);
    HTREEITEM servers = Node(Model().FindClass("Servers"));
    Popup(servers, 8, ID_EDIT_PASTE, AnswerPaste("Router2", IDOK));
    EXPECT_EQ(Children(servers), std::vector<std::string>{"Router2"});
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGDEVICE WHERE DEVName = 'Router2'"), std::vector<std::string>{"Servers"});

    desktop->Frame().SendMessage(WM_COMMAND, ID_SHOW_TABS, 0);
    // Servers had no children until the paste; it has to be opened before the new row can be
    // measured and its writing counted.
    Tree().Expand(servers, TVE_EXPAND);
    desktop->Idle();
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-explorer-paste.png"));
    // The new node's label and the display's tab are drawn.
    RECT label;
    ASSERT_TRUE(Tree().GetItemRect(Node(Model().FindDevice("Router2")), &label, LVIR_LABEL));
    EXPECT_GT(DarkIn(Tree().m_hWnd, label), 8);
    // The tab functions need the active child as a TkWorksheet; the cast gives null for any other
    // kind of window, and the next check stops the test there.
    auto* sheet = dynamic_cast<TkWorksheet*>(desktop->Frame().MDIGetActive());
    ASSERT_NE(sheet, nullptr);
    const RECT tab = desktop->Frame().GetTabTextRect(desktop->Frame().GetTabPolygon(sheet), 16);
    EXPECT_GT(DarkIn(desktop->Frame().m_hWnd, tab), 10);
    // The first program has to end before the restart, so that the second one can know Router2
    // only from the database.
    EXPECT_EQ(desktop->Close(), 0);

    Restart();
    // Objects and nodes of the first run are not used from here on; everything is looked up again
    // in the new program.
    ASSERT_TRUE(Start());
    ExplorerInfo* pasted = Model().FindDevice("Router2");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(Children(Node(Model().FindClass("Servers"))), std::vector<std::string>{"Router2"});
    EXPECT_EQ(desktop->Close(), 0);
}

// An editor's OK replaces the object's node: the nodes the user had open stay open, and a node
// with children keeps its expand box.
TEST_F(ExplorerRunTest, AnEditorsOkKeepsTheExplorersNodesOpen) {
    // A device is pasted into Servers first, as only a node with children has something to open
    // and an expand box to lose.
    ASSERT_TRUE(Start());
    ConfigurationMode(true);
    Popup(Node(Model().FindDevice("Router1")), 0, ID_EDIT_COPY);
    Popup(Node(Model().FindClass("Servers")), 8, ID_EDIT_PASTE, AnswerPaste("Web", IDOK));
    const auto expanded = [&](HTREEITEM item) { return (Tree().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; };
    Tree().Expand(DeviceRoot(), TVE_EXPAND);
    Tree().Expand(Node(Model().FindClass("Servers")), TVE_EXPAND);
    Tree().Expand(Node(Model().GetNetworkRoot()), TVE_EXPAND);
    desktop->Idle();

    struct Edit {
        const char* what;
        // Called in its own round, so it looks the object up by name then and not when the list is
        // built, after earlier rounds may have changed the tree.
        std::function<void()> open;
    };
    for (const Edit& edit :
         {Edit{"Web", [&] { App().GetViewAdmin().OpenDeviceConfig(Model().FindDevice("Web")); }},
          Edit{"Router1", [&] { App().GetViewAdmin().OpenDeviceConfig(Model().FindDevice("Router1")); }},
          Edit{"Servers", [&] { App().GetViewAdmin().OpenClassConfig(Model().FindClass("Servers")); }},
          Edit{"Lan", [&] { App().GetViewAdmin().OpenNetworkConfig(Model().FindNetwork("Lan")); }}}) {
        // Adds the object's name to each failure message, since all the rounds share the same
        // checks.
        SCOPED_TRACE(edit.what);
        edit.open();
        desktop->Idle();
        CMDIChildWnd* editor = desktop->Frame().MDIGetActive();
        ASSERT_TRUE(editor);
        SendMessage(editor->m_hWnd, WM_COMMAND, IDOK, 0);
        desktop->Idle();
        // Fetched anew in each round, because OK in the editor of Servers gives the class a new
        // node. The open state must then have been carried over to that node, and its child along
        // with it.
        const HTREEITEM servers = Node(Model().FindClass("Servers"));
        EXPECT_EQ(Children(servers), std::vector<std::string>{"Web"});
        EXPECT_TRUE(Tree().ItemHasChildren(servers));
        EXPECT_TRUE(expanded(DeviceRoot()));
        EXPECT_TRUE(expanded(servers));
        EXPECT_TRUE(expanded(Node(Model().GetNetworkRoot())));
    }
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "explorer-after-editors.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
