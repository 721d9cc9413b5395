/*
 * Checks a single-document frame window: the menu it loads, its work with a menu bar, a tool bar
 * manager and docking bars, its gradient title bar, and whether a bar layout survives being saved
 * and loaded. The fixture extends the MDI one and owns the menu bar, the manager and the test
 * bars, while a frame deletes itself along with its window. Tests make the frame first, then its
 * bars, and lay it out and pump messages before they read window state or pixels. Teardown follows
 * the reverse path, so that the frame never outlives what it points to.
 */
#include "menubar.h"
#include "platform/gui/SystemColours.h"
#include "platform/registry/Registry.h"
#include "tests/support/TempDir.h"
#include "tests/toolkit/frames/MdiFrameFixture.h"
#include "toolkit/frames/TkBmpMenuPlugIn.h"
#include "toolkit/frames/TkFrameWnd.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkToolBarManager.h"

#include <algorithm>

namespace vq::test {
namespace {

// A sizing bar that remembers the layout modes it was laid out with.
class ModeBar : public SpyBar {
public:
    // Kept in call order, so the first entry after a clear is the first layout of the step under
    // test.
    std::vector<DWORD> modes;
    SIZE CalcDynamicLayout(int length, DWORD mode) override {
        modes.push_back(mode);
        return SpyBar::CalcDynamicLayout(length, mode);
    }
};

} // namespace

// A single-document frame beside the fixture's application and MDI frame.
class SdiFrameTest : public MdiFrameTest {
protected:
    TkMenuBar bar;
    std::unique_ptr<TkToolBarManager> manager;
    // Not owned: the frame is deleted when its window is destroyed. A test that destroys it must
    // store a live frame here before teardown, which reads through this pointer.
    TkFrameWnd* sdi = nullptr;
    std::vector<std::unique_ptr<ModeBar>> modeBars;

    void TearDown() override {
        if (sdi && IsWindow(sdi->m_hWnd)) {
            // The frame lets go of the manager before the manager is deleted, and the manager goes
            // while the frame it was built on still exists. DestroyWindow then deletes the frame.
            sdi->SetControlBarManager(nullptr);
            manager.reset();
            sdi->DestroyWindow();
        }
        // Covers a test that ends with no live frame in sdi. The bars are freed only after the
        // frame that may have docked them is gone.
        manager.reset();
        modeBars.clear();
        MdiFrameTest::TearDown();
    }
    // A frame of its own, owned by its window.
    TkFrameWnd* MakeSdi(UINT resourceId, TkMenuBarLink* link, CWnd* parent = nullptr,
                        DWORD style = WS_OVERLAPPEDWINDOW) {
        auto* made = new TkFrameWnd;
        made->m_bAutoDelete = TRUE;
        // The menu bar link has to be set before LoadFrame, because the load decides by it where
        // the menu goes: with a link the window itself ends up with no menu.
        made->m_pMenuBar = link;
        if (!made->LoadFrame(resourceId, style, parent)) return nullptr;
        // A fixed place and size keep layouts and screenshots the same from run to run.
        SetWindowPos(made->m_hWnd, 0, 120, 120, 640, 420, SWP_NOZORDER);
        ShowWindow(made->m_hWnd, SW_SHOW);
        // Docking is enabled on the frame before any bar is made, as a bar can dock only where its
        // frame allows it.
        made->EnableDocking(CBRS_ALIGN_ANY);
        made->RecalcLayout();
        OffscreenHarness::RunUntilIdle();
        return made;
    }
    // Needs sdi to be set, since the frame is the bar's parent. The returned pointer stays good
    // while modeBars holds the bar, even when the vector grows, because only the owning pointers
    // move.
    ModeBar* MakeModeBar(UINT id) {
        auto made = std::make_unique<ModeBar>();
        EXPECT_TRUE(made->Create(sdi, ("Bar " + std::to_string(id)).c_str(),
                                 WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, 0x0F50, id));
        made->EnableDocking(CBRS_ALIGN_ANY);
        modeBars.push_back(std::move(made));
        return modeBars.back().get();
    }
    // The single-document frame with the menu bar, the manager and its default bars.
    void MakeMenuBarSdi() {
        sdi = MakeSdi(IDR_MAIN, &bar);
        ASSERT_TRUE(sdi);
        app.m_pMainWnd = sdi;
        // The manager is built on the finished frame and attached to it before it makes any bars.
        // The menu is selected last, once the manager knows both menus and the menu bar exists.
        manager = std::make_unique<TkToolBarManager>(sdi, sdi);
        sdi->SetControlBarManager(manager.get());
        manager->SetCoolLook(TRUE, kCoolLookBits);
        ASSERT_TRUE(manager->SetMenuBarMenus({IDR_MAIN, IDR_DOC}));
        ASSERT_TRUE(manager->CreateDefaultBars());
        bar.SelectMenu(IDR_MAIN);
        sdi->RecalcLayout();
        OffscreenHarness::RunUntilIdle();
    }
};

TEST_F(SdiFrameTest, LoadFrameUsesTheMenuResourceOnlyWhenThereIsOne) {
    TkFrameWnd* plain = MakeSdi(IDR_MB_NOMENU, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(GetMenu(plain->m_hWnd), nullptr);
    EXPECT_EQ(plain->GetWindowText(), "Plain Frame");
    // Teardown knows only the frame in sdi, so a second frame is destroyed by the test itself.
    plain->DestroyWindow();

    sdi = MakeSdi(IDR_MAIN, nullptr);
    ASSERT_NE(sdi, nullptr);
    EXPECT_NE(GetMenu(sdi->m_hWnd), nullptr);
    // With no menu bar linked, the frame's current menu is the one attached to its window.
    EXPECT_EQ(sdi->GetCurrentMenu(), GetMenu(sdi->m_hWnd));
}

// Given its tool bar manager before it is made, the frame's menu-bar feature draws the tool bars'
// images; a frame without a bitmap-menu plug-in answers its pass-throughs with FALSE.
TEST_F(SdiFrameTest, ItsMenusShareTheToolBarsImagesWhenTheManagerComesFirst) {
    // Built by hand because MakeSdi loads the frame at once, and here the bitmap menus and the
    // manager must be in place before LoadFrame.
    auto* made = new TkFrameWnd;
    made->m_bAutoDelete = TRUE;
    made->m_pMenuBar = &bar;
    made->EnableBitmapMenus(TRUE);
    manager = std::make_unique<TkToolBarManager>(made, made);
    made->SetControlBarManager(manager.get());
    ASSERT_TRUE(made->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW));
    sdi = made;
    TkBmpMenuPlugIn* plugIn = sdi->GetBitmapMenuPlugIn();
    ASSERT_NE(plugIn, nullptr);
    EXPECT_EQ(plugIn->GetBitmapManager(), manager->GetBmpMgr());
    EXPECT_TRUE(sdi->ExcludeCommand(ID_CMD_APP));
    EXPECT_TRUE(plugIn->IsExcluded(ID_CMD_APP));

    TkFrameWnd* plain = MakeSdi(IDR_MB_NOMENU, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetBitmapMenuPlugIn(), nullptr);
    EXPECT_FALSE(plain->ExcludeCommand(ID_CMD_APP));
    EXPECT_FALSE(plain->SetBitmapManager(manager->GetBmpMgr()));
    plain->DestroyWindow();
}

TEST_F(SdiFrameTest, WithoutItsOwnWorkspaceManagerCommandsGoToTheTopLevelFramesOne) {
    MakeFrame(false);
    ASSERT_NE(frame->CreateWorkspaceManager("Workspaces", 0, &MdiWorkspace::Class(), TRUE), nullptr);
    // This frame is a child of the MDI frame and gets no workspace manager, so the command has to
    // travel up to the one made above.
    sdi = MakeSdi(IDR_MB_NOMENU, nullptr, frame, WS_CHILD | WS_VISIBLE | WS_CAPTION);
    ASSERT_NE(sdi, nullptr);
    Log().clear();
    sdi->SendMessage(WM_COMMAND, ID_CMD_WORKSPACE, 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"workspace"}));
    // The routing frame set while a command is passed on must not remain set afterwards.
    EXPECT_EQ(AfxGetRoutingFrame(), nullptr);
}

TEST_F(SdiFrameTest, PlacedDockingLaysOutByTheBarsOwnStyle) {
    sdi = MakeSdi(IDR_MB_NOMENU, nullptr);
    ASSERT_NE(sdi, nullptr);
    struct Case { UINT dockBar; bool floating; DWORD mode; };
    // The expected mode follows where the bar is, not where it is going. A floating bar gives the
    // same mode for the left, the top and 0, and a bar docked at the top gives LM_HORZDOCK though
    // it is headed for the left.
    const DWORD floatingMode = LM_HORZ | LM_MRUWIDTH | LM_LENGTHY | LM_COMMIT;
    for (const Case& c : {Case{AFX_IDW_DOCKBAR_LEFT, true, floatingMode}, Case{AFX_IDW_DOCKBAR_TOP, true, floatingMode},
                          Case{0, true, floatingMode},
                          Case{AFX_IDW_DOCKBAR_LEFT, false, LM_HORZ | LM_HORZDOCK | LM_LENGTHY | LM_COMMIT}}) {
        SCOPED_TRACE(c.dockBar);
        // The ids run 200, 201 and so on as modeBars grows, so each case has a bar of its own.
        ModeBar* made = MakeModeBar(UINT(200 + modeBars.size()));
        if (c.floating) {
            sdi->FloatControlBar(made, POINT{300, 300}, CBRS_ALIGN_TOP);
            ASSERT_TRUE(made->m_dwStyle & CBRS_FLOATING);
        } else {
            sdi->DockControlBar(made, AFX_IDW_DOCKBAR_TOP);
            ASSERT_FALSE(made->m_dwStyle & CBRS_FLOATING);
        }
        // Drops the modes recorded while the bar was created and first placed.
        made->modes.clear();
        sdi->DockControlBarPlaced(made, TkDockPosition{}, c.dockBar, 1.0f, 150);
        ASSERT_FALSE(made->modes.empty());
        EXPECT_EQ(made->modes.front(), c.mode);
        EXPECT_FALSE(made->IsFloating());
    }
}

TEST_F(SdiFrameTest, TheMenuBarDocksFirstAndSetMenuIdSwitchesItAndTheFrameMenu) {
    MakeMenuBarSdi();
    // The menu is shown by the menu bar, so the window has none, while GetCurrentMenu still
    // answers.
    EXPECT_EQ(GetMenu(sdi->m_hWnd), nullptr);
    ASSERT_TRUE(bar.m_hWnd);
    EXPECT_EQ(bar.GetDlgCtrlID(), int(kMenuBarId));
    EXPECT_EQ(bar.GetParentFrame(), sdi);
    EXPECT_EQ(dynamic_cast<TkDockBar*>(sdi->GetControlBar(AFX_IDW_DOCKBAR_TOP)), bar.m_pDockBar);
    const int mainItems = GetMenuItemCount(sdi->GetCurrentMenu());
    EXPECT_GT(mainItems, 0);

    sdi->SetMenuId(IDR_DOC);
    EXPECT_EQ(bar.GetMenuId(), UINT(IDR_DOC));
    ASSERT_NE(sdi->GetCurrentMenu(), nullptr);
    EXPECT_EQ(sdi->GetCurrentMenu(), sdi->GetMenuById(IDR_DOC));
    // After the switch the frame no longer answers for the menu it left.
    EXPECT_EQ(sdi->GetMenuById(IDR_MAIN), nullptr);
    int shown = 0;
    // The bar can also hold hidden buttons, so only visible ones are matched against the menu's
    // items.
    for (int i = 0; i < bar.GetButtonCount(); ++i)
        shown += !(bar.GetButtonStyle(i) & TKBS_HIDDEN);
    EXPECT_EQ(shown, GetMenuItemCount(sdi->GetCurrentMenu()));
    // The frame's request for a popup of its current menu answers from the reloaded menu.
    const auto popup = reinterpret_cast<HMENU>(
        sdi->SendMessage(TkMDIFrameWnd::GetMenuMessage(), IDR_DOC, 0));
    EXPECT_EQ(popup, GetSubMenu(sdi->GetCurrentMenu(), 0));
}

TEST_F(SdiFrameTest, GradientCaptionPaintsTheTitleBar) {
    MakeMenuBarSdi();
    ModeBar* docked = MakeModeBar(210);
    sdi->DockControlBar(docked, AFX_IDW_DOCKBAR_LEFT);
    sdi->RecalcLayout();
    HWND window = sdi->m_hWnd;
    SetWindowText(window, "Single - Document");
    // The call returns the earlier setting, which was off.
    EXPECT_EQ(sdi->EnableGradientCaption(TRUE), FALSE);
    OffscreenHarness::RunUntilIdle();
    // Has the caption drawn as that of an active window, whatever has the focus, so the active
    // caption colour is the right one to compare with.
    sdi->SendMessage(WM_NCACTIVATE, TRUE);
    OffscreenHarness::RunUntilIdle();
    const RECT caption = TkGradientCaption::CaptionRect(window);
    // The three samples share one row, so they differ only by their place along the gradient.
    const int y = caption.bottom - 2;
    // Black after the icon square, fading into the active caption colour at the right.
    const COLORREF left = OffscreenHarness::Pixel(window, caption.left + GetSystemMetrics(SM_CXSIZE) + 1, y);
    EXPECT_EQ(left, RGB(0, 0, 0));
    const COLORREF active = GetSysColor(COLOR_ACTIVECAPTION);
    const COLORREF middle = OffscreenHarness::Pixel(window, (caption.left + caption.right) / 2, y);
    const COLORREF right = OffscreenHarness::Pixel(window, caption.right - 2, y);
    EXPECT_GT(GetBValue(middle), 0);
    EXPECT_LT(GetBValue(middle), GetBValue(right));
    // The sample lies two pixels short of the end, so it may differ by up to 12 levels.
    EXPECT_NEAR(GetBValue(right), GetBValue(active), 12);
    EXPECT_NEAR(GetRValue(right), GetRValue(active), 12);
    // The menu bar docked at the top shows its gripper at its left end in the frame's picture: two
    // raised lines, each lit at the left and shaded at the right.
    const QImage picture = OffscreenHarness::Composite(window);
    RECT frameRect, barRect;
    GetWindowRect(window, &frameRect);
    GetWindowRect(bar.m_hWnd, &barRect);
    std::vector<COLORREF> row;
    for (int x = barRect.left; x < barRect.left + 20; ++x) {
        // The window rectangles are in screen coordinates and the picture starts at the frame's
        // corner, so the frame's origin is subtracted.
        const QRgb p = picture.pixel(x - frameRect.left, (barRect.top + barRect.bottom) / 2 - frameRect.top);
        // Runs of one colour are stored once, so the pattern below holds however wide each stripe
        // is.
        if (const COLORREF c = RGB(qRed(p), qGreen(p), qBlue(p)); row.empty() || row.back() != c)
            row.push_back(c);
    }
    const COLORREF lit = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE),
                   shade = GetSysColor(COLOR_BTNSHADOW);
    const std::vector<COLORREF> gripper{lit, face, shade, face, lit, face, shade};
    // The search lets the gripper begin anywhere within the 20 pixels read.
    EXPECT_NE(std::search(row.begin(), row.end(), gripper.begin(), gripper.end()), row.end());
    SaveShot(window, "sdi_frame_gradient.png");
}

// The application's profile in a folder of the test's own.
class SdiBarStateTest : public SdiFrameTest {
protected:
    TempDir dir;

    void SetUp() override {
        // The folder is chosen before the application gets its key and before the base fixture
        // starts, so the profile is kept out of the user's own.
        SetUserRegistryFolder(dir.File("registry"));
        app.SetRegistryKey("Test Maker");
        SdiFrameTest::SetUp();
    }
    void TearDown() override {
        // The windows close while the test folder is still in force; only then is the default
        // restored.
        SdiFrameTest::TearDown();
        SetUserRegistryFolder(std::nullopt);
    }
};

TEST_F(SdiBarStateTest, SavedBarStateBringsFloatedAndRedockedBarsBack) {
    struct Place {
        UINT dockBar;
        bool floating;
        // Filled in only for a floating bar; a docked one keeps zeros, so its comparison rests on
        // the dock bar and the floating flag.
        RECT window;
    };
    auto makeBars = [&] {
        std::vector<ModeBar*> made;
        // Both frames get bars with the same ids, which is how the saved state finds its bars
        // again.
        for (UINT id = 220; id < 223; ++id) {
            made.push_back(MakeModeBar(id));
            sdi->DockControlBar(made.back(), AFX_IDW_DOCKBAR_TOP);
        }
        return made;
    };
    auto places = [](const std::vector<ModeBar*>& made) {
        std::vector<Place> all;
        for (ModeBar* each : made) {
            Place p{each->m_pDockBar ? UINT(each->m_pDockBar->GetDlgCtrlID()) : 0u, each->IsFloating() != FALSE, {}};
            // A floating bar's parent frame is the small window around it, so this is the place on
            // screen where it floats.
            if (p.floating) GetWindowRect(each->GetParentFrame()->m_hWnd, &p.window);
            all.push_back(p);
        }
        return all;
    };
    sdi = MakeSdi(IDR_MB_NOMENU, nullptr);
    ASSERT_NE(sdi, nullptr);
    std::vector<ModeBar*> made = makeBars();
    // The three bars end up in different states: docked at the left, floating, and docked again
    // after floating.
    sdi->DockControlBar(made[0], AFX_IDW_DOCKBAR_LEFT);
    sdi->FloatControlBar(made[1], 400, 300, CBRS_ALIGN_TOP);
    // Dragged out to float and back again.
    sdi->FloatControlBar(made[2], 350, 350, CBRS_ALIGN_TOP);
    // With no dock bar or rectangle given, the bar returns to a docked place it had before.
    sdi->ReDockControlBar(made[2], nullptr, nullptr);
    sdi->RecalcLayout();
    OffscreenHarness::RunUntilIdle();
    const std::vector<Place> before = places(made);
    ASSERT_TRUE(before[1].floating);
    ASSERT_FALSE(before[2].floating);
    sdi->SaveBarState("Single");
    // The frame goes first and its bars after it. From here until they are assigned again, sdi and
    // made point to deleted objects.
    sdi->DestroyWindow();
    modeBars.clear();
    OffscreenHarness::RunUntilIdle();

    sdi = MakeSdi(IDR_MB_NOMENU, nullptr);
    ASSERT_NE(sdi, nullptr);
    // The bars must exist before the state is loaded, because loading moves bars and does not
    // create them.
    made = makeBars();
    sdi->LoadBarState("Single");
    sdi->RecalcLayout();
    OffscreenHarness::RunUntilIdle();
    const std::vector<Place> after = places(made);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i].dockBar, before[i].dockBar);
        EXPECT_EQ(after[i].floating, before[i].floating);
        EXPECT_EQ(after[i].window.left, before[i].window.left);
        EXPECT_EQ(after[i].window.top, before[i].window.top);
    }
    SaveShot(sdi->m_hWnd, "sdi_frame_bar_state_loaded.png");
}

} // namespace vq::test
