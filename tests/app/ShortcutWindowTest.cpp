// The shortcut panel in the running program: its bars and items, status texts, clicks and context
// menus through the message path.
#include "platform/classlib/DocTemplate.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/ShortcutSetup.h"
#include "shell/ShortcutWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/ShortcutListProbe.h"

#include <QtCore/Qt>

namespace vq::test {
namespace {

// Drives the shortcut panel of a running desktop program and checks what it shows, pixel by pixel
// where drawing matters. The fixture adds a router configuration, and short accessors reach the
// panel, its bars and the active list through the running frame, so a test must call
// StartReplaying before using them. Most checks act on the panel and compare labels and item
// texts. Context menus need more: a temporary window procedure catches the menu handle, and queued
// steps operate the menu while it is open.
constexpr COLORREF kMagenta = 0xFF00FF;
// The fill of a device's picture.
constexpr COLORREF kNavy = 0x800000;

class ShortcutWindowTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        // A failed ASSERT inside the helper returns only from the helper; this wrapper stops SetUp
        // as well.
        ASSERT_NO_FATAL_FAILURE(AddRouterConfiguration());
    }
    COstrelixApp& App() { return desktop->App(); }
    ShortcutWindow& Panel() { return *desktop->Frame().GetShortcutWindow(); }
    TkShortcutBar& Bars() { return Panel().GetShortcutBar(); }
    COstrelixSystemDoc& Model() { return App().GetSystemDoc(); }
    ExplorerInfo* Device(const std::string& name) { return Model().FindDevice(name); }
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (int index = 0; index < Bars().GetBarCount(); ++index)
            labels.push_back(Bars().GetBarAt(index)->GetLabel());
        return labels;
    }
    // Looked up anew on each call, so after a bar is opened or deleted it refers to the list of
    // the bar now active.
    TkListBar& ActiveList() { return *Panel().GetListBar(Bars().GetActiveIndex()); }
    // A bar without a list gives an empty vector, the same result as a bar with no items.
    std::vector<std::string> Texts(int bar) {
        std::vector<std::string> texts;
        TkListBar* list = Panel().GetListBar(bar);
        for (int item = 0; list && item < list->GetItemCount(); ++item)
            texts.push_back(list->GetItemText(item));
        return texts;
    }
    // The panel receives its own ShortcutInfo, made from the object. The pointer is dereferenced
    // at once, so a failed lookup must not be passed in.
    void Add(ExplorerInfo* object) { Panel().AddShortcut(std::make_unique<ShortcutInfo>(*object)); }
    void RemoveAllBars() {
        while (Bars().GetBarCount() > 0)
            Bars().RemoveBar(0);
    }
    RECT IconRect(int item) { return ShortcutIconRect(*ActiveList().GetListCtrl(), item); }
    POINT IconCentre(int item) { return ShortcutIconCentre(*ActiveList().GetListCtrl(), item); }
    // Right-clicks the active list at a client point; once the menu shows, notes its entries
    // ("-" for a separator) and chooses the command, or leaves with Escape for 0.
    std::vector<std::string> ContextMenu(POINT client, UINT command, std::vector<InProcessDesktop::Step> after = {});
};

HWND menuOwner = 0;
// A window procedure cannot carry captures, so the replaced procedure and the menu it notices live
// at file scope. This allows one watched list at a time.
WNDPROC ownerProc = nullptr;
HMENU shownMenu = nullptr;

// WM_INITMENUPOPUP carries the menu handle in wParam. Every message, this one included, still goes
// on to the list's own procedure, so the list behaves as usual.
LRESULT NotingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITMENUPOPUP) shownMenu = reinterpret_cast<HMENU>(wParam);
    return CallWindowProc(ownerProc, window, message, wParam, lParam);
}

// An id of 0 is taken for a separator. The buffer starts zeroed, so an entry whose text cannot be
// read comes back empty, and a text longer than 127 characters is cut.
std::string EntryText(HMENU menu, int position) {
    if (GetMenuItemID(menu, position) == 0) return "-";
    char text[128] = {};
    MENUITEMINFO item;
    item.fMask = MIIM_TYPE;
    item.dwTypeData = text;
    item.cch = sizeof text;
    GetMenuItemInfo(menu, UINT(position), TRUE, &item);
    return text;
}

std::vector<std::string> ShortcutWindowTest::ContextMenu(POINT client, UINT command,
                                                         std::vector<InProcessDesktop::Step> after) {
    const HWND list = ActiveList().GetListCtrl()->m_hWnd;
    menuOwner = list;
    shownMenu = nullptr;
    ownerProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(&NotingProc)));
    std::vector<std::string> entries;
    // The step writes into this function's locals by reference, so it has to run before the
    // function returns.
    std::vector<InProcessDesktop::Step> steps{[&] {
        RECT first;
        // The handle is noted before the menu is on screen, so the step also asks for the
        // rectangle of the first entry and reports false while there is none.
        if (!shownMenu || !GetMenuItemRect(list, shownMenu, 0, &first)) return false;
        // Stays -1 when no command is asked for or the menu lacks it; the menu is then left with
        // Escape.
        int chosen = -1;
        for (int position = 0; position < GetMenuItemCount(shownMenu); ++position) {
            entries.push_back(EntryText(shownMenu, position));
            if (command && GetMenuItemID(shownMenu, position) == command) chosen = position;
        }
        // The first entry is the default target, so that the point lies on the popup and its
        // window is found even when nothing is to be chosen.
        RECT target = first;
        if (chosen >= 0) GetMenuItemRect(list, shownMenu, UINT(chosen), &target);
        POINT at{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
        const HWND popup = WindowFromPoint(at);
        // Menu item rectangles are in screen coordinates, while button messages carry client
        // coordinates of the window that gets them.
        ScreenToClient(popup, &at);
        if (chosen >= 0) {
            PostMessage(popup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            PostMessage(popup, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        } else {
            PostMessage(popup, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        return true;
    }};
    // The caller's steps follow the menu choice, because what they work on, such as a name dialog,
    // opens only after the command.
    steps.insert(steps.end(), after.begin(), after.end());
    // Handed over before the click: an open popup menu runs its own message loop until it closes,
    // so a step queued afterwards could come too late.
    desktop->WhileIdle(steps);
    POINT screen = client;
    ClientToScreen(list, &screen);
    OffscreenHarness::MousePress(screen, Qt::RightButton);
    OffscreenHarness::MouseRelease(screen, Qt::RightButton);
    desktop->Idle();
    // The chosen command may have destroyed the list, hence the test. Without putting the old
    // procedure back, the next call would save NotingProc as ownerProc, and it would call itself
    // without end.
    if (IsWindow(list)) SetWindowLongPtr(list, GWLP_WNDPROC, reinterpret_cast<std::intptr_t>(ownerProc));
    return entries;
}

// The panel opens above the explorer tall enough to show a shortcut whole: its picture and its
// label.
TEST_F(ShortcutWindowTest, ThePanelOpensTallEnoughToShowAShortcutWhole) {
    ASSERT_TRUE(StartReplaying());
    Add(Device("Router1"));
    desktop->Idle();
    TkShortcutListCtrl& list = *ActiveList().GetListCtrl();
    RECT client, item;
    GetClientRect(list.m_hWnd, &client);
    // LVIR_BOUNDS covers the icon and the label together, so the two comparisons below fail if
    // either is cut off.
    ASSERT_TRUE(list.GetItemRect(0, &item, LVIR_BOUNDS));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "shortcut-panel-opened.png"));
    EXPECT_GE(item.top, client.top);
    EXPECT_LE(item.bottom, client.bottom) << "the shortcut's label is out of sight";
}

// A shortcut added to a panel already on screen is drawn at once: its picture is in the list's
// image before the pointer comes near it.
TEST_F(ShortcutWindowTest, AShortcutAddedIsDrawnAtOnce) {
    ASSERT_TRUE(StartReplaying());
    // Lets the panel finish its first drawing while still empty, so the picture counted below can
    // come only from the redraw that the added shortcut causes.
    desktop->Idle();
    Add(Device("Router1"));
    desktop->Idle();
    TkShortcutListCtrl& list = *ActiveList().GetListCtrl();
    const RECT icon = IconRect(0);
    // When the hit test never finds the icon, the rectangle keeps its starting values, with right
    // at -1, and this comparison fails.
    ASSERT_LT(icon.left, icon.right) << "the shortcut has no picture";
    int navy = 0;
    for (int y = icon.top; y < icon.bottom; ++y)
        for (int x = icon.left; x < icon.right; ++x)
            navy += OffscreenHarness::Pixel(list.m_hWnd, x, y) == kNavy;
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "shortcut-added.png"));
    EXPECT_GT(navy, 20) << "the shortcut's picture is not drawn";
}

TEST_F(ShortcutWindowTest, ItemsFollowTheirObjectsStatusAndTheBarsKeepTheirRules) {
    ASSERT_TRUE(StartReplaying());
    // The explorer hidden, the panel has the column to itself.
    ASSERT_TRUE(desktop->ChooseMenu("&Window", ID_WINDOW_EXPLORER, false));
    EXPECT_EQ(Labels(), std::vector<std::string>{"Shortcuts"});
    ExplorerInfo* router = Device("Router1");
    Add(router);
    // The rows build on one another: the second clears the level 3 that the first raised, which
    // brings back the plain name before level 1 is raised.
    const struct {
        void (ExplorerInfo::*change)(int);
        int level;
        const char* text;
    } statuses[] = {{&ExplorerInfo::RaiseStatus, 3, "Router1(Warning)"},
                    {&ExplorerInfo::ClearStatus, 3, "Router1"},
                    {&ExplorerInfo::RaiseStatus, 1, "Router1????"}};
    for (const auto& status : statuses) {
        (router->*status.change)(status.level);
        desktop->Idle();
        EXPECT_EQ(Texts(0), std::vector<std::string>{status.text});
    }
    RECT header = Bars().GetBarAt(0)->GetHeaderRect();
    // This rectangle is in the list's client area and the header's in the bar window's, so the
    // pixel loops below read from two different windows.
    const RECT iconRect = IconRect(0);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-shortcut-panel.png"));
    // The header shows its label in dark letters; the icon is drawn, its magenta corner not.
    int dark = 0;
    for (int y = header.top; y < header.bottom; ++y)
        for (int x = header.left; x < header.right; ++x)
            dark += OffscreenHarness::Pixel(Bars().m_hWnd, x, y) == 0 ? 1 : 0;
    EXPECT_GT(dark, 10);
    const HWND list = ActiveList().GetListCtrl()->m_hWnd;
    int navy = 0;
    bool magenta = false;
    for (int y = iconRect.top; y < iconRect.bottom; ++y)
        for (int x = iconRect.left; x < iconRect.right; ++x) {
            const COLORREF pixel = OffscreenHarness::Pixel(list, x, y);
            navy += pixel == kNavy ? 1 : 0;
            magenta = magenta || pixel == kMagenta;
        }
    // Magenta is the mask colour, so a count of navy pixels without a single magenta one means the
    // picture was drawn through its mask.
    EXPECT_GT(navy, 100);
    EXPECT_FALSE(magenta);

    // A saved set-up: a shortcut whose object is gone is dropped; its active bar opens.
    RemoveAllBars();
    auto setup = std::make_unique<ShortcutSetupMain>();
    setup->activeBar = 1;
    // "Gone" names no object, so bar A keeps only Router1. Bar B is empty and, with index 1, the
    // one that opens.
    setup->bars = {{"A", {{"Router1", 0}, {"Gone", 0}}}, {"B", {}}, {"C", {{"Lan", 1}}}};
    App().SetShortcutSetup(std::move(setup));
    Panel().BuildBars();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Bars().GetActiveIndex(), 1);
    EXPECT_EQ(Texts(0), std::vector<std::string>{"Router1"});
    EXPECT_EQ(Texts(2), std::vector<std::string>{"Lan"});
    // The set-up is used up by building the bars: the application no longer holds it afterwards.
    EXPECT_EQ(App().GetShortcutSetup(), nullptr);

    // Replacing re-points the shortcuts of every bar; removing takes neighbours alike.
    Panel().OpenBar(2);
    // New shortcuts go to the open bar, so C now holds Lan, Router1 and Router1, the last two side
    // by side.
    Add(router);
    Add(router);
    ExplorerInfo* copy = App().GetObjectList().Create();
    copy->CopyFrom(*router);
    // Three shortcuts change: the one in bar A and the two in bar C, although only C is open.
    EXPECT_EQ(Panel().ReplaceObject(router, copy), 3);
    EXPECT_EQ(Panel().GetInfo(0, 0)->m_Object, copy);
    EXPECT_EQ(Panel().GetInfo(2, 1)->m_Object, copy);
    EXPECT_EQ(Panel().GetInfo(2, 2)->m_Object, copy);
    // The two copies sit at 1 and 2. Once the first is taken out the second moves to 1, so a scan
    // that stepped on regardless would miss it.
    Panel().RemoveObject(copy);
    EXPECT_TRUE(Texts(0).empty());
    EXPECT_EQ(Texts(2), std::vector<std::string>{"Lan"});
    copy->DeleteRecords();

    // Deleting the last bar opens the new last one; the first, the one that moved up; the only
    // one stays.
    EXPECT_TRUE(Panel().DeleteBar());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Bars().GetActiveIndex(), 1);
    Panel().OpenBar(0);
    EXPECT_TRUE(Panel().DeleteBar());
    EXPECT_EQ(Labels(), std::vector<std::string>{"B"});
    EXPECT_EQ(Bars().GetActiveIndex(), 0);
    EXPECT_FALSE(Panel().DeleteBar());
    // An empty name is refused; the rename after it shows that a proper name is still accepted.
    EXPECT_FALSE(Panel().RenameBar(""));
    EXPECT_TRUE(Panel().RenameBar("Core"));
    EXPECT_EQ(Labels(), std::vector<std::string>{"Core"});

    // A panel left without bars takes a shortcut into a new default bar.
    RemoveAllBars();
    Add(router);
    EXPECT_EQ(Labels(), std::vector<std::string>{"Shortcuts"});
    EXPECT_EQ(Texts(0), std::vector<std::string>{"Router1"});
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ShortcutWindowTest, ClicksOpenDisplaysAndContextMenusManageBarsAndShortcuts) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_TRUE(desktop->ChooseMenu("&Window", ID_WINDOW_EXPLORER, false));
    Add(Device("Router1"));
    // The second shortcut stands for a log group, so clicking item 1 must open a document of the
    // log template instead of the device template.
    Add(Model().FindLogGroup("G"));
    desktop->Idle();
    const HWND list = ActiveList().GetListCtrl()->m_hWnd;

    InProcessDesktop::Click(list, IconCentre(0));
    desktop->Idle();
    ASSERT_EQ(App().GetDeviceTemplate()->GetDocuments().size(), 1u);
    InProcessDesktop::Click(list, IconCentre(1));
    desktop->Idle();
    ASSERT_EQ(App().GetLogTemplate()->GetDocuments().size(), 1u);
    EXPECT_EQ(desktop->Frame().MDIGetActive()->GetWindowText(), "Log View: G");

    // Empty space offers the bars' entries after the list's own.
    RECT client;
    GetClientRect(list, &client);
    // The middle of the list, 5 pixels above its lower edge, lies below the two items at the top.
    const POINT empty{(client.left + client.right) / 2, client.bottom - 5};
    std::vector<std::string> offered = ContextMenu(empty, 0);
    // Only the last three entries are compared, since the list's own come before them. Stepping
    // back three from the end needs at least that many.
    ASSERT_GE(offered.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(offered.end() - 3, offered.end()),
              (std::vector<std::string>{"&Add Bar", "&Delete Bar", "&Rename Bar"}));

    // Add Bar, with a name typed and Enter; an empty name adds nothing.
    for (const std::string& typed : {std::string("Servers"), std::string()}) {
        std::vector<InProcessDesktop::Step> steps{[&] {
            const HWND dialog = InProcessDesktop::FindWindowByTitle("Shortcut Bar");
            if (!dialog) return false;
            for (char letter : typed) {
                const QString text(QChar::fromLatin1(letter));
                // Qt's letter keys have consecutive codes, so 'S' becomes Key_A + 18. This holds
                // for the letters A to Z only; the text passed along keeps the case as typed.
                OffscreenHarness::Key(Qt::Key_A + (std::toupper(letter) - 'A'), Qt::NoModifier, text, true);
                OffscreenHarness::Key(Qt::Key_A + (std::toupper(letter) - 'A'), Qt::NoModifier, "", false);
            }
            OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "\r", true);
            OffscreenHarness::Key(Qt::Key_Return, Qt::NoModifier, "", false);
            return true;
        }};
        ContextMenu(empty, ID_SHORTCUT_ADD_BAR, steps);
    }
    // Of the two passes only "Servers" left a bar, and that new bar became the active one.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Shortcuts", "Servers"}));
    EXPECT_EQ(Bars().GetActiveIndex(), 1);

    // A device's own entries; "Delete Shortcut" takes its item.
    Panel().OpenBar(0);
    // The shortcuts are in the first bar, so it is opened again and given time to settle before
    // the icon is searched for by hit test.
    desktop->Idle();
    offered = ContextMenu(IconCentre(0), ID_SHORTCUT_DELETE);
    ASSERT_GE(offered.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(offered.end() - 6, offered.end()),
              (std::vector<std::string>{"&View", "&Active Test", "&Trace", "-", "&Modify", "Delete &Shortcut"}));
    // The right-click was on item 0, so the router's shortcut goes and the log group's stays.
    EXPECT_EQ(Texts(0), std::vector<std::string>{"G"});
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
