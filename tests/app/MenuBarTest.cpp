// The main window's menu bar as a user works it: keys, the mouse, a maximised display.
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/SystemColours.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkBmpMgr.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkMenuBarFeature.h"
#include "toolkit/frames/TkPTNStrategy.h"
#include "toolkit/frames/TkPersistentTreeNode.h"
#include "toolkit/frames/TkToolBarManager.h"
#include "toolkit/frames/TkWorkspaceManagerEx.h"

#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vq::test {
namespace {

int SelectedItem(HMENU menu) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_HILITE) return i;
    return -1;
}

void Key(int qtKey, Qt::KeyboardModifiers held, const QString& text, bool press) {
    OffscreenHarness::Key(qtKey, held, text, press);
}

// The main window as the user sees it, with its children and an open popup, which is a window of
// its own, drawn where it stands.
QImage WindowWithPopup(HWND window, HWND popup) {
    QImage picture = OffscreenHarness::Composite(window);
    RECT w, p;
    GetWindowRect(window, &w);
    GetWindowRect(popup, &p);
    QPainter painter(&picture);
    painter.drawImage(QPoint(p.left - w.left, p.top - w.top), OffscreenHarness::Composite(popup));
    return picture;
}

// The colour of a picture of the window at a screen point.
COLORREF PixelAt(const QImage& picture, HWND window, POINT screen) {
    RECT w;
    GetWindowRect(window, &w);
    const QRgb pixel = picture.pixel(screen.x - w.left, screen.y - w.top);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

TEST_F(DesktopAppTest, TheMenuBarStandsFirstAtTheTopAndTheKeysWorkItLikeAMenu) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    TkMDIMenuBar& bar = frame.GetMenuBarWindow();
    EXPECT_EQ(GetMenu(frame.m_hWnd), nullptr);
    ASSERT_TRUE(bar.m_hWnd);
    EXPECT_EQ(bar.GetDlgCtrlID(), int(kMenuBarId));
    EXPECT_EQ(bar.GetWindowText(), "Menu bar");
    // Docked first: above or before every tool bar.
    RECT menuRect;
    GetWindowRect(bar.m_hWnd, &menuRect);
    for (UINT id = ID_BAR_USER_INTERFACE; id <= ID_BAR_PROTOCOL_LEVELS; ++id) {
        RECT r;
        GetWindowRect(frame.GetToolBarManager()->BarFromId(id)->m_hWnd, &r);
        EXPECT_TRUE(menuRect.top < r.top || (menuRect.top == r.top && menuRect.left < r.left)) << id;
    }
    // The maximised display puts its icon in front and its caption buttons at the end.
    ASSERT_TRUE(IsZoomed(frame.MDIGetActive()->m_hWnd));
    EXPECT_EQ(bar.IndexOfButton(bar.GetSystemMenuButton()), 0);
    EXPECT_FALSE(bar.GetSystemMenuButton()->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_FALSE(bar.GetCaptionButtons()->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_EQ(bar.IndexOfButton(bar.GetCaptionButtons()), bar.GetButtonCount() - 1);

    const HMENU menu = frame.GetCurrentMenu();
    ASSERT_TRUE(menu);
    int fileSelected = -2, nextSelected = -2;
    COLORREF buttonEdge = 0, itemColour = 0;
    std::vector<COLORREF> gripperRow;
    desktop->WhileIdle({
        [&] {
            if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(GetSubMenu(menu, 0)) < 0) return false;
            fileSelected = SelectedItem(GetSubMenu(menu, 0));
            RECT onBar, item;
            desktop->MenuButtonRect(0, &onBar);
            GetMenuItemRect(frame.m_hWnd, GetSubMenu(menu, 0), 0, &item);
            OffscreenHarness::RunUntilIdle();
            const POINT inItem{item.left + 4, item.top + 4};
            const QImage shot = WindowWithPopup(frame.m_hWnd, WindowFromPoint(inItem));
            EXPECT_TRUE(shot.save(QString::fromStdString(TestOutputFile("desktop-menu-bar-file-popup.png"))));
            buttonEdge = PixelAt(shot, frame.m_hWnd, POINT{onBar.left, onBar.top});
            itemColour = PixelAt(shot, frame.m_hWnd, inItem);
            RECT barRect;
            GetWindowRect(bar.m_hWnd, &barRect);
            for (int x = barRect.left; x < barRect.left + 20; ++x)
                if (const COLORREF c =
                        PixelAt(shot, frame.m_hWnd, POINT{x, (barRect.top + barRect.bottom) / 2});
                    gripperRow.empty() || gripperRow.back() != c)
                    gripperRow.push_back(c);
            PostMessage(frame.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
            return true;
        },
        [&] {
            if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(GetSubMenu(menu, 1)) < 0) return false;
            nextSelected = SelectedItem(GetSubMenu(menu, 1));
            PostMessage(frame.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    Key(Qt::Key_F, Qt::AltModifier, "f", true);
    Key(Qt::Key_F, Qt::AltModifier, "", false);
    Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_EQ(fileSelected, 0);
    EXPECT_EQ(nextSelected, 0);
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    // In the picture, the pressed button shows its sunken edge, the selected item the highlight and
    // the bar's gripper at its left end two raised lines, each lit at the left and shaded at the right.
    const COLORREF lit = tkSysMetrics.m_crButtonHighlight, face = tkSysMetrics.m_crButtonFace,
                   shade = tkSysMetrics.m_crButtonShadow;
    EXPECT_EQ(buttonEdge, shade);
    EXPECT_EQ(itemColour, GetSysColor(COLOR_HIGHLIGHT));
    const std::vector<COLORREF> gripper{lit, face, shade, face, lit, face, shade};
    EXPECT_NE(std::search(gripperRow.begin(), gripperRow.end(), gripper.begin(), gripper.end()),
              gripperRow.end());
    EXPECT_EQ(desktop->Close(), 0);
}

// The pixels of a command's image as the tool bars' image store holds it, row by row; empty when
// the store has none.
std::vector<COLORREF> StoredImage(const TkBmpMgr& store, UINT command) {
    HBITMAP strip = nullptr;
    std::int32_t index = -1;
    if (!store.GetImage(command, strip, index, TRUE) || !strip || index < 0) return {};
    const SIZE size = store.GetNormalImageSize();
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, strip);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            pixels.push_back(GetPixel(dc, index * size.cx + x, y));
    SelectObject(dc, old);
    DeleteDC(dc);
    return pixels;
}

// The pixels of a picture of the main window where an open popup's item shows its image: past the
// column's one-pixel edge and one more, in the middle of the item's height.
std::vector<COLORREF> ShownImage(const QImage& picture, HWND window, const RECT& item, SIZE size) {
    const int top = item.top + (item.Height() - (size.cy + 4)) / 2 + 2;
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            pixels.push_back(PixelAt(picture, window, POINT{item.left + 2 + x, top + y}));
    return pixels;
}

int PositionOf(HMENU menu, UINT command) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (GetMenuItemID(menu, i) == command) return i;
    return -1;
}

// The File, View and Tool popups show each command's tool bar image beside it, exactly as the bars
// draw it, also for a command the user moved to another bar; a command without a button has an
// empty image column.
TEST_F(DesktopAppTest, ThePopupsShowTheToolBarImagesOfTheirCommandsWhereverTheButtonsWent) {
    ASSERT_TRUE(StartReplaying());
    CMainFrame& frame = desktop->Frame();
    TkToolBarManager& manager = *frame.GetToolBarManager();
    TkCustomToolBar* printBar = manager.BarFromId(ID_BAR_PRINT);
    TkCustomToolBar* userBar = manager.BarFromId(ID_BAR_USER_INTERFACE);
    ASSERT_TRUE(printBar && userBar);
    userBar->InsertButton(0, ID_FILE_PRINT, FALSE, FALSE);
    ASSERT_TRUE(printBar->RemoveButton(printBar->IndexOfCommand(ID_FILE_PRINT), FALSE));
    ASSERT_EQ(printBar->IndexOfCommand(ID_FILE_PRINT), -1);
    desktop->Idle();
    const TkBmpMgr& store = *manager.GetBmpMgr();
    const SIZE size = store.GetNormalImageSize();
    const COLORREF menuColour = GetSysColor(COLOR_MENU);

    struct Case {
        int popup;
        std::vector<UINT> imaged;
        UINT plain;
        const char* shot;
    };
    const Case cases[] = {
        {0, {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}, ID_FILE_PRINT_SETUP, "desktop-menu-images-file.png"},
        {1, {ID_VIEW_NETWORK, ID_VIEW_DEVICE, ID_VIEW_CLASS, ID_VIEW_LOG}, 0, "desktop-menu-images-view.png"},
        {4, {ID_TOOL_MODIFY_TOOLBAR}, ID_TOOL_AUTO_DISCOVERY, "desktop-menu-images-tool.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const HMENU popup = GetSubMenu(frame.GetCurrentMenu(), c.popup);
        ASSERT_TRUE(popup);
        // What the popup shows: each command's image as the store holds it, an empty column
        // for the command without one.
        const auto check = [&](const QImage& shot) {
            for (UINT command : c.imaged) {
                SCOPED_TRACE(command);
                RECT item;
                ASSERT_TRUE(GetMenuItemRect(frame.m_hWnd, popup, UINT(PositionOf(popup, command)), &item));
                EXPECT_FALSE(GetMenuState(popup, command, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED));
                const std::vector<COLORREF> stored = StoredImage(store, command);
                ASSERT_EQ(stored.size(), std::size_t(size.cx * size.cy));
                EXPECT_EQ(ShownImage(shot, frame.m_hWnd, item, size), stored);
            }
            if (!c.plain) return;
            RECT item;
            ASSERT_TRUE(GetMenuItemRect(frame.m_hWnd, popup, UINT(PositionOf(popup, c.plain)), &item));
            EXPECT_TRUE(StoredImage(store, c.plain).empty());
            const std::vector<COLORREF> column = ShownImage(shot, frame.m_hWnd, item, size);
            EXPECT_EQ(std::count(column.begin(), column.end(), menuColour), std::ptrdiff_t(column.size()));
        };
        bool looked = false;
        desktop->WhileIdle({InProcessDesktop::Bounded([&] {
            RECT first;
            if (!TkMenuBarMessages::IsPopupOpen() || !GetMenuItemRect(frame.m_hWnd, popup, 0, &first))
                return false;
            OffscreenHarness::RunUntilIdle();
            const QImage shot =
                WindowWithPopup(frame.m_hWnd, WindowFromPoint(POINT{first.left + 4, first.top + 4}));
            EXPECT_TRUE(shot.save(QString::fromStdString(TestOutputFile(c.shot))));
            check(shot);
            looked = true;
            PostMessage(frame.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        })});
        RECT onBar;
        ASSERT_TRUE(desktop->MenuButtonRect(c.popup, &onBar));
        const POINT press{(onBar.left + onBar.right) / 2, (onBar.top + onBar.bottom) / 2};
        desktop->TimerClock().AdvanceMilliseconds(1000);
        OffscreenHarness::MousePress(press);
        OffscreenHarness::MouseRelease(press);
        desktop->Idle();
        EXPECT_TRUE(looked);
        EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// F1 on the item the keys or the mouse rest on opens the help page of its command, and the menu
// closes.
TEST_F(DesktopAppTest, F1OnAMenuItemOpensItsCommandsHelpPage) {
    ASSERT_TRUE(StartReplaying());
    std::vector<std::string> opened;
    desktop->App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    std::filesystem::create_directories(folders.File("program/help"));
    for (const char* page : {"index.html", "topic-1.html", "topic-2.html"})
        std::ofstream(folders.File(std::string("program/help/") + page)) << "<html></html>";
    desktop->App().SetProgramFolder(folders.File("program"));
    CMainFrame& frame = desktop->Frame();
    const HMENU view = GetSubMenu(frame.GetCurrentMenu(), 1);
    ASSERT_TRUE(view);
    const auto f1 = [] {
        Key(Qt::Key_F1, Qt::NoModifier, "", true);
        Key(Qt::Key_F1, Qt::NoModifier, "", false);
    };
    // A menu that stays open fails the test instead of holding it up.
    const auto closed = [] {
        return InProcessDesktop::Bounded([] { return !TkMenuBarMessages::IsPopupOpen(); });
    };

    // By keys: Alt+V opens the View popup on its first item, Network (its help page is topic 2).
    desktop->WhileIdle({InProcessDesktop::Bounded([&] {
                            if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(view) != 0) return false;
                            f1();
                            return true;
                        }),
                        closed()});
    Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    Key(Qt::Key_V, Qt::AltModifier, "v", true);
    Key(Qt::Key_V, Qt::AltModifier, "", false);
    Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    desktop->PumpInput();
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].ends_with("/help/topic-2.html")) << opened[0];

    // By the mouse: the pointer rests on Device (topic 1).
    desktop->WhileIdle(
        {InProcessDesktop::Bounded([&] {
             RECT item;
             if (!TkMenuBarMessages::IsPopupOpen() ||
                 !GetMenuItemRect(frame.m_hWnd, view, UINT(PositionOf(view, ID_VIEW_DEVICE)), &item))
                 return false;
             OffscreenHarness::MouseMove(POINT{item.left + 10, (item.top + item.bottom) / 2});
             return true;
         }),
         InProcessDesktop::Bounded([&] {
             if (SelectedItem(view) != PositionOf(view, ID_VIEW_DEVICE)) return false;
             f1();
             return true;
         }),
         closed()});
    RECT onBar;
    ASSERT_TRUE(desktop->MenuButtonRect(1, &onBar));
    desktop->TimerClock().AdvanceMilliseconds(1000);
    OffscreenHarness::MousePress(POINT{(onBar.left + onBar.right) / 2, (onBar.top + onBar.bottom) / 2});
    OffscreenHarness::MouseRelease(POINT{(onBar.left + onBar.right) / 2, (onBar.top + onBar.bottom) / 2});
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(opened[1].ends_with("/help/topic-1.html")) << opened[1];
    EXPECT_EQ(desktop->Close(), 0);
}

// A user with "Use Workspace" on drags the menu bar by its gripper to the bottom of the main window;
// closed and started again, the program puts it back there from the workspace, which keeps it as a
// menu bar, with the display's icon and caption buttons at its ends.
TEST_F(DesktopAppTest, WithUseWorkspaceTheMenuBarComesBackWhereTheUserDraggedIt) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_TRUE(desktop->Frame().GetWorkspaceManager()->SaveWorkspace("Desk"));
    desktop->App().m_UseWorkspace = true;
    desktop->App().m_WorkspaceName = "Desk";
    CMainFrame& frame = desktop->Frame();
    TkMDIMenuBar& bar = frame.GetMenuBarWindow();
    RECT barRect, bottomDock;
    GetWindowRect(bar.m_hWnd, &barRect);
    GetWindowRect(frame.GetControlBar(AFX_IDW_DOCKBAR_BOTTOM)->m_hWnd, &bottomDock);
    const POINT gripper{barRect.left + 4, (barRect.top + barRect.bottom) / 2};
    const POINT drop{gripper.x + 40, bottomDock.top - 4};
    // Long after any earlier click, so the press is no double click.
    desktop->TimerClock().AdvanceMilliseconds(1000);
    OffscreenHarness::MousePress(gripper);
    OffscreenHarness::MouseMove(POINT{drop.x, gripper.y + 100}, Qt::LeftButton);
    OffscreenHarness::MouseMove(drop, Qt::LeftButton);
    OffscreenHarness::MouseRelease(drop);
    desktop->Idle();
    ASSERT_NE(bar.m_pDockBar, nullptr);
    ASSERT_EQ(bar.m_pDockBar->GetDlgCtrlID(), int(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame.m_hWnd, "desktop-menu-bar-dragged.png"));
    EXPECT_EQ(desktop->Close(), 0);

    Restart();
    ASSERT_TRUE(StartReplaying());
    TkMDIMenuBar& again = desktop->Frame().GetMenuBarWindow();
    ASSERT_NE(again.m_pDockBar, nullptr);
    EXPECT_EQ(again.m_pDockBar->GetDlgCtrlID(), int(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_EQ(again.IndexOfButton(again.GetSystemMenuButton()), 0);
    EXPECT_EQ(again.IndexOfButton(again.GetCaptionButtons()), again.GetButtonCount() - 1);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-menu-bar-restored.png"));

    TkPersistentTreeNode root;
    ASSERT_EQ(root.Create(kWorkspaceRootName, nullptr), 0);
    const std::unique_ptr<TkPTNStrategy> strategy =
        desktop->Frame().GetWorkspaceManager()->CreateStrategy("Desk");
    ASSERT_EQ(root.Load(strategy.get()), 1);
    const TkPersistentTreeNode* dockState = root.FindChild("DockState");
    ASSERT_NE(dockState, nullptr);
    std::vector<std::string> menuBarTypes;
    for (const std::string& name : dockState->GetChildNames()) {
        TkPersistentTreeNode* record = dockState->FindChild(name);
        std::string id, type;
        record->GetValue("BarID", id, "");
        record->GetValue("TypeID", type, "");
        if (id == std::to_string(kMenuBarId)) menuBarTypes.push_back(type);
    }
    EXPECT_EQ(menuBarTypes, std::vector<std::string>{"14947"});
    desktop->App().m_UseWorkspace = false;
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
