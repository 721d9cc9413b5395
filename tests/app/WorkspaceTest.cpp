// The program's workspaces in temporary XDG folders: the configuration's identity and the shortcut
// panel saved with the toolkit's frames, restored for the same database only; and the whole road
// of a user who works with "Use Workspace" on.
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/View.h"
#include "platform/db/Database.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/ShortcutSetup.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/ShortcutListProbe.h"
#include "toolkit/frames/TkPTNStrategy.h"
#include "toolkit/frames/TkPersistentTreeNode.h"
#include "toolkit/frames/TkWorkspaceManagerEx.h"

#include <QtCore/Qt>

namespace vq::test {
namespace {

// Tests on a running desktop whose database already holds the router configuration. The accessors
// go through `desktop` on each call instead of keeping pointers, so a test can use them again
// after Close and Restart. The usual path is to arrange the panel, save a workspace, look at or
// alter the saved tree with EditSaved, then load it through Reopen or a new start and compare
// Panels() with the expected rows.
class WorkspaceTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        // A fatal failure inside a helper only leaves that helper. The wrapper makes it end SetUp
        // too, and GoogleTest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(AddRouterConfiguration());
    }
    COstrelixApp& App() { return desktop->App(); }
    ShortcutWindow& Panel() { return *desktop->Frame().GetShortcutWindow(); }
    TkShortcutBar& Bars() { return Panel().GetShortcutBar(); }
    TkWorkspaceManagerEx& Manager() { return *desktop->Frame().GetWorkspaceManager(); }
    COstrelixSystemDoc& Model() { return App().GetSystemDoc(); }
    // Takes the front bar each time until the count reaches zero, so no index has to follow the
    // shrinking list.
    void RemoveAllBars() {
        while (Bars().GetBarCount() > 0)
            Bars().RemoveBar(0);
    }
    // Kinds other than device and network are looked up as log groups. The object found is
    // dereferenced at once, so the name must exist in the model. No bar is named either: the tests
    // call this right after AddBar and expect the item in that new bar.
    void Add(const std::string& name, int kind) {
        ExplorerInfo* object = kind == ExplorerInfo::kDevice    ? Model().FindDevice(name)
                               : kind == ExplorerInfo::kNetwork ? Model().FindNetwork(name)
                                                                : Model().FindLogGroup(name);
        Panel().AddShortcut(std::make_unique<ShortcutInfo>(*object));
    }
    // Each bar as its label and its items' texts.
    std::vector<std::vector<std::string>> Panels() {
        std::vector<std::vector<std::string>> bars;
        for (int bar = 0; bar < Bars().GetBarCount(); ++bar) {
            // The label takes index 0, so Panels()[0][1] is the first item of the first bar, and a
            // bar without items gives a row of one string.
            std::vector<std::string> shown{Bars().GetBarAt(bar)->GetLabel()};
            TkListBar* list = Panel().GetListBar(bar);
            for (int item = 0; item < list->GetItemCount(); ++item)
                shown.push_back(list->GetItemText(item));
            bars.push_back(shown);
        }
        return bars;
    }
    // The saved tree of a workspace, changed by `edit` and saved again when given.
    void EditSaved(const std::string& name, const std::function<void(TkPersistentTreeNode&, TkPTNFactory&)>& edit) {
        // The tree is a copy in memory: it is loaded through the workspace's strategy, handed to
        // `edit` and written back through the same strategy. The write also happens when `edit`
        // only reads. A failed ASSERT in here leaves this helper, not the calling test.
        TkPersistentTreeNode root;
        ASSERT_EQ(root.Create(kWorkspaceRootName, nullptr), 0);
        std::unique_ptr<TkPTNStrategy> strategy = Manager().CreateStrategy(name);
        ASSERT_EQ(root.Load(strategy.get()), 1);
        TkPTNFactory factory;
        edit(root, factory);
        ASSERT_EQ(root.Save(strategy.get()), 1);
    }
    static std::string Value(TkPersistentTreeNode* node, const std::string& key) {
        std::string value = "<none>";
        if (node && node->FindPair(key)) node->GetValue(key, value, "");
        return value;
    }
    // Opens the saved workspace and rebuilds the panel from what it restored.
    void Reopen(const std::string& name) {
        ASSERT_TRUE(Manager().OpenWorkspace(name, TRUE));
        // Emptying the panel first ensures that the bars compared afterwards come from BuildBars
        // and are not left over from before.
        RemoveAllBars();
        Panel().BuildBars();
        desktop->Idle();
    }
};

TEST_F(WorkspaceTest, TheShortcutPanelAndTheDatabaseGoIntoTheWorkspaceAndComeBack) {
    ASSERT_TRUE(StartReplaying());
    // With no windows left from the start, the one document counted later can only be the device
    // display opened below.
    Manager().CloseDocumentFrames();
    desktop->Idle();
    RemoveAllBars();
    Panel().AddBar("One");
    Add("Router1", ExplorerInfo::kDevice);
    Add("Lan", ExplorerInfo::kNetwork);
    Panel().AddBar("Two");
    Panel().AddBar("Three");
    Add("G", ExplorerInfo::kLogGroup);
    // Bar 1, "Two", is neither the first nor the last added, so a saved and restored index of 1
    // cannot be mistaken for a default. It is also the empty bar, which covers an item count of 0.
    Panel().OpenBar(1);
    // The raised status changes the item's text to "Router1(Warning)". The saved TITLE is still
    // expected to be plain "Router1", so the decoration must not reach the workspace.
    Model().FindDevice("Router1")->RaiseStatus(3);
    App().GetViewAdmin().OpenDeviceView(Model().FindDevice("Router1"));
    desktop->Idle();
    ASSERT_EQ(Panels()[0][1], "Router1(Warning)");
    // Rebuilt, the items show the objects' plain names until their status changes again.
    const std::vector<std::vector<std::string>> shown{{"One", "Router1", "Lan"}, {"Two"}, {"Three", "G"}};
    ASSERT_TRUE(Manager().SaveWorkspace("Desk"));

    EditSaved("Desk", [&](TkPersistentTreeNode& root, TkPTNFactory&) {
        EXPECT_EQ(Value(&root, "Path"), Model().GetPath());
        EXPECT_EQ(Value(&root, "Name"), Model().GetName());
        EXPECT_NE(root.FindChild("Configuration"), nullptr);
        TkPersistentTreeNode* shortcuts = root.FindChild("SHORTCUT");
        ASSERT_NE(shortcuts, nullptr);
        EXPECT_EQ(Value(shortcuts, "BARCOUNT"), "3");
        EXPECT_EQ(Value(shortcuts, "ACTIVEBAR"), "1");
        EXPECT_EQ(shortcuts->GetChildNames(), (std::vector<std::string>{"0000", "0001", "0002"}));
        // Indexed by bar: "One" holds two items, "Two" none and "Three" one. The child names are
        // four digits wide, so prefixing "000" works for these single-digit indexes only.
        const char* counts[] = {"2", "0", "1"};
        for (int bar = 0; bar < 3; ++bar)
            EXPECT_EQ(Value(shortcuts->FindChild("000" + std::to_string(bar)), "ITEMCOUNT"), counts[bar]);
        TkPersistentTreeNode* first = shortcuts->FindChild("0000");
        // The saved title and type of each item in bar "One": a device is stored as type 1 and a
        // network as 2. The log group in bar "Three" is checked below as type 4.
        const std::pair<const char*, const char*> items[] = {{"Router1", "1"}, {"Lan", "2"}};
        for (int item = 0; item < 2; ++item) {
            TkPersistentTreeNode* node = first->FindChild("000" + std::to_string(item));
            EXPECT_EQ(Value(node, "TITLE"), items[item].first);
            EXPECT_EQ(Value(node, "TYPE"), items[item].second);
        }
        EXPECT_EQ(Value(shortcuts->FindChild("0002")->FindChild("0000"), "TYPE"), "4");
    });

    Reopen("Desk");
    EXPECT_EQ(Panels(), shown);
    EXPECT_EQ(Bars().GetActiveIndex(), 1);
    EXPECT_EQ(App().GetDeviceTemplate()->GetDocuments().size(), 1u);

    // Saved with a database in another folder: the shortcuts come back, the windows do not.
    EditSaved("Desk", [](TkPersistentTreeNode& root, TkPTNFactory&) { root.SetValue("Path", "/elsewhere", true); });
    Reopen("Desk");
    EXPECT_EQ(Panels(), shown);
    // The device window from the previous Reopen was still open, so an empty list also shows that
    // opening this workspace closed it.
    EXPECT_TRUE(App().GetDeviceTemplate()->GetDocuments().empty());

    // Damaged by hand: a huge bar count, an item without a title and one of type 0.
    EditSaved("Desk", [](TkPersistentTreeNode& root, TkPTNFactory& factory) {
        TkPersistentTreeNode* shortcuts = root.FindChild("SHORTCUT");
        // The largest signed 32-bit value. The panel must still come out with just the bars that
        // have a node, not one for each number counted.
        shortcuts->SetValue("BARCOUNT", "2147483647", true);
        TkPersistentTreeNode* first = shortcuts->FindChild("0000");
        first->FindChild("0000")->SetIntValue("TYPE", 0, true);
        first->FindChild("0001")->RemoveValue("TITLE");
        // The number leaves a gap after "0002", and the node gets a title but no items.
        factory.CreateNode("0007", shortcuts)->SetValue("TITLE", "Seventh", true);
    });
    Reopen("Desk");
    // "One" loses both items, Router1 for its type 0 and Lan for its missing title, but the bar
    // itself stays. "Three" is untouched, and node "0007" appears as an empty fourth bar although
    // 0003 to 0006 do not exist.
    EXPECT_EQ(Panels(), (std::vector<std::vector<std::string>>{{"One"}, {"Two"}, {"Three", "G"}, {"Seventh"}}));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(WorkspaceTest, AUserWithUseWorkspaceFindsThePanelAndTheDisplaysAgain) {
    // The first run leaves a workspace with a bar "Servers" and no windows, and the setting on.
    ASSERT_TRUE(StartReplaying());
    Manager().CloseDocumentFrames();
    desktop->Idle();
    RemoveAllBars();
    Panel().AddBar("Servers");
    Add("Router1", ExplorerInfo::kDevice);
    Add("Lan", ExplorerInfo::kNetwork);
    ASSERT_TRUE(Manager().SaveWorkspace("Desk"));
    App().m_UseWorkspace = true;
    App().m_WorkspaceName = "Desk";
    EXPECT_EQ(desktop->Close(), 0);

    Restart();
    ASSERT_TRUE(StartReplaying());
    // Reopen is not called here: the start itself has to read the setting and the workspace name
    // left by the first run and build the panel from them.
    ASSERT_EQ(Panels(), (std::vector<std::vector<std::string>>{{"Servers", "Router1", "Lan"}}));
    const RECT panel = [&] {
        RECT r;
        GetWindowRect(Panel().m_hWnd, &r);
        return r;
    }();
    RECT main;
    GetWindowRect(desktop->Frame().m_hWnd, &main);
    // The panel's right edge lies left of the frame's middle, so it stands in the left half.
    EXPECT_LT(panel.right, (main.left + main.right) / 2);
    EXPECT_EQ(desktop->Frame().GetSheetCount(), 0);

    // The explorer hidden, the panel has the column to itself.
    ASSERT_TRUE(desktop->ChooseMenu("&Window", ID_WINDOW_EXPLORER, false));
    TkShortcutListCtrl* list = Panel().GetListBar(0)->GetListCtrl();
    InProcessDesktop::Click(list->m_hWnd, ShortcutIconCentre(*list, 0));
    desktop->Idle();
    // "&View" of the interface's context menu, by the keyboard: the menu's last entries are the
    // interface's, so Up from the top wraps to "Delete Shortcut", then "Modify", then "View".
    POINT at = ShortcutIconCentre(*list, 1);
    // The icon's centre is in the list's client coordinates, while the mouse calls below take
    // screen coordinates.
    ClientToScreen(list->m_hWnd, &at);
    // Registered before the right click, because an open menu holds control and keys sent by later
    // statements would come too late.
    desktop->WhileIdle({[] {
        for (int up = 0; up < 3; ++up) {
            OffscreenHarness::Key(Qt::Key_Up, Qt::NoModifier, "", true);
            OffscreenHarness::Key(Qt::Key_Up, Qt::NoModifier, "", false);
        }
        OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "\r", true);
        OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "", false);
        return true;
    }});
    OffscreenHarness::MousePress(at, Qt::RightButton);
    OffscreenHarness::MouseRelease(at, Qt::RightButton);
    desktop->Idle();
    // One window comes from the click on Router1, the other from the menu on Lan. These checks are
    // fatal because front() below needs a document in each template.
    ASSERT_EQ(desktop->Frame().GetSheetCount(), 2);
    ASSERT_EQ(App().GetDeviceTemplate()->GetDocuments().size(), 1u);
    ASSERT_EQ(App().GetNetworkTemplate()->GetDocuments().size(), 1u);
    const std::vector<std::string> titles{App().GetDeviceTemplate()->GetDocuments().front()->GetTitle(),
                                          App().GetNetworkTemplate()->GetDocuments().front()->GetTitle()};
    EXPECT_EQ(titles[0], Model().FindDevice("Router1")->GetDisplayName());
    EXPECT_EQ(titles[1], Model().FindNetwork("Lan")->GetDisplayName());
    // The tabs show their titles, the panel its items.
    desktop->Frame().SendMessage(WM_COMMAND, ID_SHOW_TABS, 0);
    desktop->Idle();
    for (CMultiDocTemplate* docTemplate : {App().GetDeviceTemplate(), App().GetNetworkTemplate()}) {
        auto* sheet =
            dynamic_cast<TkWorksheet*>(docTemplate->GetDocuments().front()->GetViews().front()->GetParentFrame());
        ASSERT_NE(sheet, nullptr);
        const RECT text = desktop->Frame().GetTabTextRect(desktop->Frame().GetTabPolygon(sheet), 16);
        int dark = 0;
        for (int y = text.top; y < text.bottom; ++y)
            for (int x = text.left; x < text.right; ++x) {
                POINT p{x, y};
                ClientToScreen(desktop->Frame().m_hWnd, &p);
                // The point goes from client to screen coordinates and then becomes relative to
                // the frame's outer corner. With the frame at (100, 100) and its client area
                // starting at (104, 130), client point (10, 5) is read at (14, 35). `main` was
                // measured earlier, so the frame must not have moved since.
                dark += OffscreenHarness::Pixel(desktop->Frame().m_hWnd, p.x - main.left, p.y - main.top) == 0 ? 1 : 0;
            }
        EXPECT_GT(dark, 10);
    }
    // Below each icon, its label in light letters on the panel's grey.
    const RECT icon = ShortcutIconRect(*list, 0);
    // Pure white pixels are counted in a strip 16 high that reaches 20 beyond the icon on both
    // sides. The rectangle is already in the list's own coordinates, so nothing is converted.
    int letters = 0;
    for (int y = icon.bottom; y < icon.bottom + 16; ++y)
        for (int x = icon.left - 20; x < icon.right + 20; ++x)
            letters += OffscreenHarness::Pixel(list->m_hWnd, x, y) == 0xFFFFFF ? 1 : 0;
    EXPECT_GT(letters, 10);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-workspace-displays.png"));
    EXPECT_EQ(desktop->Close(), 0);

    Restart();
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(Panels(), (std::vector<std::vector<std::string>>{{"Servers", "Router1", "Lan"}}));
    // "Desk" was saved by hand without windows, and the second run never called SaveWorkspace.
    // Finding two sheets now means that closing with the setting on stored them.
    ASSERT_EQ(desktop->Frame().GetSheetCount(), 2);
    std::vector<std::string> restored;
    // Same order as in `titles`, device before network, so the two vectors can be compared
    // directly.
    for (CMultiDocTemplate* docTemplate : {App().GetDeviceTemplate(), App().GetNetworkTemplate()})
        for (CDocument* document : docTemplate->GetDocuments())
            restored.push_back(document->GetTitle());
    EXPECT_EQ(restored, titles);
    App().m_UseWorkspace = false;
    EXPECT_EQ(desktop->Close(), 0);
}

// A workspace saved with a device's, a class's and an interface's display, the device then deleted:
// at the next start the program says "Device not found" once and opens the two other windows.
TEST_F(WorkspaceTest, AWorkspaceNamingADeletedDeviceOpensItsOtherWindows) {
    ASSERT_TRUE(StartReplaying());
    Manager().CloseDocumentFrames();
    desktop->Idle();
    ASSERT_TRUE(App().GetViewAdmin().OpenDeviceView(Model().FindDevice("Router1")));
    ASSERT_TRUE(App().GetViewAdmin().OpenClassView(Model().FindClass("Routers")));
    ASSERT_TRUE(App().GetViewAdmin().OpenNetworkView(Model().FindNetwork("Lan")));
    desktop->Idle();
    ASSERT_EQ(desktop->Frame().GetSheetCount(), 3);
    ASSERT_TRUE(Manager().SaveWorkspace("Desk"));
    App().m_UseWorkspace = true;
    App().m_WorkspaceName = "Desk";
    EXPECT_EQ(desktop->Close(), 0);
    // Done between the runs: the workspace already names Router1, and the next start reads a table
    // without it.
    db::Database::Open(database->Path())->Execute("DELETE FROM CFGDEVICE WHERE DEVName = 'Router1'");

    Restart();
    // Drops messages recorded so far, so that the comparison below covers this start alone and
    // fails if the message appears twice.
    boxes.texts.clear();
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Device not found"});
    EXPECT_EQ(Model().FindDevice("Router1"), nullptr);
    EXPECT_TRUE(App().GetDeviceTemplate()->GetDocuments().empty());
    ASSERT_EQ(App().GetClassTemplate()->GetDocuments().size(), 1u);
    ASSERT_EQ(App().GetNetworkTemplate()->GetDocuments().size(), 1u);
    EXPECT_EQ(App().GetNetworkTemplate()->GetDocuments().front()->GetTitle(),
              Model().FindNetwork("Lan")->GetDisplayName());
    // Three windows were saved and the device's is left out, which leaves the class and the
    // network.
    EXPECT_EQ(desktop->Frame().GetSheetCount(), 2);
    EXPECT_TRUE(
        InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-workspace-device-deleted.png"));
    App().m_UseWorkspace = false;
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
