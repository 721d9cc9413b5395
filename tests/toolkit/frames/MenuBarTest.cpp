/*
 * Checks the toolkit's menu bar, first as a plain table of buttons and then live inside an MDI
 * frame. The table tests build bars without a window and look at menu bits, hidden flags,
 * mnemonics and the reading of menu templates. The frame tests share a fixture that owns the bar
 * and the manager; they feed it synthetic keys and mouse input and then pump the queue. An open
 * popup runs a loop of its own, so what must happen during it is queued beforehand as timer-driven
 * steps. The manager points at the frame, so it has to be dropped before the frame goes.
 */
#include "menubar.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Menu.h"
#include "platform/gui/NonClientMetrics.h"
#include "platform/gui/SystemColours.h"
#include "tests/toolkit/frames/MdiFrameFixture.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkCustomToolBarInfoEx.h"
#include "toolkit/frames/TkMenuBar.h"
#include "toolkit/frames/TkMenuBarFeature.h"
#include "toolkit/frames/TkToolBarManager.h"

#include <QTimer>
#include <algorithm>
#include <functional>
#include <set>

namespace vq::test {
namespace {

// Collects the menu bits in button order. Buttons that are not menu buttons are skipped, so the
// result can be shorter than the bar and its indexes need not be button indexes.
std::vector<DWORD> BitsOf(const TkMenuBar& bar) {
    std::vector<DWORD> bits;
    for (int i = 0; i < bar.GetButtonCount(); ++i)
        if (const auto* button = dynamic_cast<const TkTBMenuBtn*>(bar.GetButtonAt(i)); button && button->m_nKind == TKBK_MENU)
            bits.push_back(button->m_dwMenuBit);
    return bits;
}

// Gives one entry per button, special ones included, so that position i in the result is button i
// on the bar.
std::vector<bool> ShownOf(const TkMenuBar& bar) {
    std::vector<bool> shown;
    for (int i = 0; i < bar.GetButtonCount(); ++i)
        shown.push_back(!(bar.GetButtonStyle(i) & TKBS_HIDDEN));
    return shown;
}

// A menu template of the given top-level items (flags, UTF-16 text), each popup holding one item.
std::vector<unsigned char> Template(const std::vector<std::pair<std::uint16_t, std::u16string>>& items) {
    // The template header: two 16-bit words, both zero. The items follow directly behind it.
    std::vector<unsigned char> bytes{0, 0, 0, 0};
    // Appends a 16-bit value low byte first, whatever the byte order of the host: 0x0110 becomes
    // 10 01.
    auto word = [&](std::uint16_t w) {
        bytes.push_back(std::uint8_t(w & 0xFF));
        bytes.push_back(std::uint8_t(w >> 8));
    };
    auto text = [&](const std::u16string& t) {
        for (char16_t c : t)
            word(std::uint16_t(c));
        // The terminating zero word. An empty title would consist of this word alone.
        word(0);
    };
    // The flags come from the caller, so the last top-level item must carry MF_END itself or the
    // list has no end. What follows the title is always written as a popup's content, whether or
    // not MF_POPUP is set.
    for (const auto& [flags, title] : items) {
        word(flags);
        text(title);
        // The popup's single item: MF_END closes the popup's own list, not the top-level one, then
        // come the command id 1 and the text.
        word(MF_END);
        word(1);
        text(u"x");
    }
    return bytes;
}

} // namespace

// Two menus of five and four popups share one table of nine buttons. A button's bit tells which
// menu it came from, and selecting a menu hides the buttons whose bit is not in the mask: with
// mask 2 the five buttons of bit 1 go and the four of bit 2 stay.
TEST(MenuBarTable, MenusGiveButtonsTheirBitsAndSelectingAMenuShowsOnlyItsButtons) {
    TkMenuBar bar;
    ASSERT_TRUE(bar.SetMenus({IDR_MB_FIVE, IDR_MB_FOUR}));
    ASSERT_EQ(bar.GetButtonCount(), 9);
    EXPECT_EQ(BitsOf(bar), (std::vector<DWORD>{1, 1, 1, 1, 1, 2, 2, 2, 2}));
    // Commands count on across the menus, so the second menu's first button has command 5, not 0.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(bar.GetButtonCommand(i), UINT(i));
    // The text keeps its doubled ampersand. Only the single one marks a mnemonic, which is why 'q'
    // finds this button below.
    EXPECT_EQ(dynamic_cast<TkTBMenuBtn*>(bar.GetButtonAt(1))->m_strText, "Save && &Quit");
    EXPECT_EQ(bar.GetButtonStyle(0) & 0x30000000u, 0x30000000u);
    EXPECT_EQ(bar.FindMnemonic(U'q'), 1);
    EXPECT_EQ(bar.FindMnemonic(U'w'), 8);

    ASSERT_TRUE(bar.SelectMenuById(IDR_MB_FOUR));
    EXPECT_EQ(ShownOf(bar), (std::vector<bool>{false, false, false, false, false, true, true, true, true}));
    // A hidden button has no mnemonic.
    EXPECT_EQ(bar.FindMnemonic(U'v'), -1);
    // An id outside the set is refused and changes nothing: mask and id still belong to the menu
    // selected before.
    EXPECT_FALSE(bar.SelectMenuById(4711));
    EXPECT_EQ(bar.GetMenuMask(), 2u);
    EXPECT_EQ(bar.GetMenuId(), UINT(IDR_MB_FOUR));
}

TEST(MenuBarTable, LoadMenuButtonsPutsOneButtonPerPopupInPlaceOfTheBarsButtons) {
    TkCustomToolBar bar;
    // The first load gives four buttons; the second must replace them, so two are expected
    // afterwards and not six.
    ASSERT_TRUE(bar.LoadMenuButtons(IDR_MB_FOUR));
    ASSERT_EQ(bar.GetButtonCount(), 4);
    // The command between the two popups gets no button, and the popups keep their places.
    ASSERT_TRUE(bar.LoadMenuButtons(IDR_MB_MIXED));
    struct Expected {
        UINT id;
        const char* text;
        int index;
        char mnemonic;
    };
    // The position in the menu counts the skipped command too: "&Help" is the second button but
    // has index 2, and its id ends in 2 as well. Mnemonics are held in lower case though the
    // titles have capitals.
    const Expected expected[] = {{0x80000000, "&File", 0, 'f'}, {0x80000002, "&Help", 2, 'h'}};
    ASSERT_EQ(bar.GetButtonCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto* button = dynamic_cast<const TkTBMenuBtn*>(bar.GetButtonAt(i));
        // Stops here if the button is of another type, as the lines below go through the pointer.
        ASSERT_TRUE(button);
        EXPECT_EQ(button->m_nID, expected[i].id);
        EXPECT_EQ(button->m_strText, expected[i].text);
        EXPECT_EQ(button->m_nMenuID, UINT(IDR_MB_MIXED));
        EXPECT_EQ(button->m_nMenuIndex, expected[i].index);
        EXPECT_EQ(button->m_cMnemonic, expected[i].mnemonic);
        EXPECT_EQ(button->GetStyleWord() & 0x30000000u, 0x30000000u);
        // The width is already measured although this bar was never given a window.
        EXPECT_GT(button->m_cx, 0);
    }
    // A menu that cannot be read leaves the buttons as they were.
    EXPECT_FALSE(bar.LoadMenuButtons(IDR_MB_MISSING));
    EXPECT_EQ(bar.GetButtonCount(), 2);
}

TEST(MenuBarTable, UnreadableMenusAndMenusPastTheThirtySecondGetNoBit) {
    TkMenuBar missingFirst;
    ASSERT_TRUE(missingFirst.SetMenus({IDR_MB_MISSING, IDR_MB_FOUR}));
    // The unreadable menu uses up no bit: the four buttons of the second menu in the list get bit
    // 1, not 2.
    EXPECT_EQ(BitsOf(missingFirst), (std::vector<DWORD>{1, 1, 1, 1}));
    EXPECT_FALSE(missingFirst.SelectMenuById(IDR_MB_MISSING));

    TkMenuBar none;
    // With no readable menu at all the call fails and the table stays empty.
    EXPECT_FALSE(none.SetMenus({IDR_MB_MISSING}));
    EXPECT_EQ(none.GetButtonCount(), 0);

    std::vector<UINT> many;
    // 33 ids in a row, one more than a DWORD has bits. The expected 32 buttons show that each
    // readable menu here brings one popup and that the last menu gets none.
    for (UINT id = IDR_MB_MANY_FIRST; id < IDR_MB_MANY_FIRST + 33; ++id)
        many.push_back(id);
    TkMenuBar bar;
    ASSERT_TRUE(bar.SetMenus(many));
    ASSERT_EQ(bar.GetButtonCount(), 32);
    // The 32nd menu has the top bit, 1 shifted left by 31.
    EXPECT_EQ(BitsOf(bar).back(), 0x80000000u);
    // Offset 32 is the 33rd menu, which got no bit and so cannot be selected; offset 31 is the
    // last one that can.
    EXPECT_FALSE(bar.SelectMenuById(IDR_MB_MANY_FIRST + 32));
    ASSERT_TRUE(bar.SelectMenuById(IDR_MB_MANY_FIRST + 31));
    const std::vector<bool> shown = ShownOf(bar);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 1);
}

TEST(MenuBarTable, TemplatesAreReadInUtf8AndNeverPastTheirEnd) {
    std::vector<std::string> texts;
    const auto good = Template({{MF_POPUP, u"&Fichier"}, {MF_POPUP | MF_END, u"\u00C9&dition \u00DCber"}});
    ASSERT_TRUE(TkMenuBar::ReadTopLevelItems(good, texts));
    // The capital E with acute accent becomes the two bytes C3 89, the U with diaeresis C3 9C. The
    // literal is split before "ber" because b and e are hex digits and would otherwise be read as
    // part of the escape.
    EXPECT_EQ(texts, (std::vector<std::string>{"&Fichier", "\xC3\x89&dition \xC3\x9C" "ber"}));
    // No item says it is the last: the walk stops at the template's end and fails.
    const auto endless = Template({{MF_POPUP, u"&A"}, {MF_POPUP, u"&B"}});
    EXPECT_FALSE(TkMenuBar::ReadTopLevelItems(endless, texts));
    auto cut = good;
    // The template ends with the text "x", the bytes 78 00 00 00. Without the last three, half a
    // character is left and no terminator, so the reader must notice the end in the middle of a
    // word.
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(TkMenuBar::ReadTopLevelItems(cut, texts));
}

// A frame with the toolkit's menu bar, made by the tool bar manager from the frame's menu and the
// document menu, and the toolkit's own plug-in factory.
class MenuBarFrameTest : public MdiFrameTest {
protected:
    // Owned by the fixture; the frame only gets its address in MakeMenuBarFrame. Declared before
    // the manager, so it is destroyed after it.
    TkMDIMenuBar bar;
    std::unique_ptr<TkToolBarManager> manager;
    // Steps run one after the other while a menu's loop waits for input.
    std::vector<std::function<bool()>> steps;
    // Index of the step to try next. It equals steps.size() once all have run.
    std::size_t nextStep = 0;
    QTimer stepTimer;

    void SetUp() override {
        MdiFrameTest::SetUp();
        stepTimer.setInterval(5);
        // One tick runs at most one step, so input a step has queued can be handled before the
        // next step looks at the result. A step whose condition is not met yet is repeated about 5
        // ms later. The timer stops itself after the last one.
        QObject::connect(&stepTimer, &QTimer::timeout, [this] {
            if (nextStep < steps.size() && steps[nextStep]()) ++nextStep;
            if (nextStep >= steps.size()) stepTimer.stop();
        });
    }
    void TearDown() override {
        // Stopped first: the steps hold references to locals of the test body, which no longer
        // exist by now.
        stepTimer.stop();
        DropManager();
        MdiFrameTest::TearDown();
    }
    // The manager keeps a pointer to the frame: it goes first.
    void DropManager() {
        // Tests that close the frame set the pointer to null, so nothing is read through it here.
        // A second call, as from TearDown after a test has dropped the manager itself, finds
        // nothing left to do.
        if (frame && IsWindow(frame->m_hWnd)) frame->SetControlBarManager(nullptr);
        manager.reset();
    }
    // Call this before the input that opens a popup: the call that tracks the popup does not come
    // back until it is closed, and only the timer gets a turn meanwhile. Any earlier list is
    // replaced and the new one starts from its first step.
    void WhileTracking(std::vector<std::function<bool()>> s) {
        steps = std::move(s);
        nextStep = 0;
        stepTimer.start();
    }
    // Builds the shown frame with the bar docked. The bar's address is set before LoadFrame, and
    // the manager gets the menu list before it creates the bars.
    void MakeMenuBarFrame() {
        frame = new MdiTestFrame;
        frame->m_bAutoDelete = TRUE;
        frame->m_pMenuBar = &bar;
        app.m_pMainWnd = frame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAIN, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        SetWindowPos(frame->m_hWnd, 0, 100, 100, 800, 600, SWP_NOZORDER);
        ShowWindow(frame->m_hWnd, SW_SHOW);
        frame->EnableDocking(CBRS_ALIGN_ANY);
        manager = std::make_unique<TkToolBarManager>(frame, frame);
        frame->SetControlBarManager(manager.get());
        manager->SetCoolLook(TRUE, kCoolLookBits);
        // IDR_MAIN is first in the list, so its three buttons have bit 1 and stand at 1 to 3,
        // behind the system menu button at 0. The three of IDR_DOC follow at 4 to 6 and the
        // caption buttons close the row at 7.
        ASSERT_TRUE(manager->SetMenuBarMenus({IDR_MAIN, IDR_DOC}));
        ASSERT_TRUE(manager->CreateDefaultBars());
        frame->SwitchMenu(UINT(-1));
        frame->RecalcLayout();
        SetActiveWindow(frame->m_hWnd);
        Pump();
    }
    // Null when the frame's plug-in is of another type, so callers check it before use.
    TkMenuBarFeature* Feature() const { return dynamic_cast<TkMenuBarFeature*>(frame->m_pFramePlugIn.get()); }
    // In screen coordinates, as the harness expects for mouse input; the button's rectangle is
    // relative to the bar.
    POINT ButtonCentre(int index) const {
        const RECT r = bar.GetButtonRect(index);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(bar.m_hWnd, &p);
        return p;
    }
    int FirstMenuButton() const { return bar.GetFirstMenuButton(); }
    // As the program's loop runs messages: its frames see them before they are dispatched.
    void Pump() {
        // Ends when the queue is empty or a quit message arrives. The limit keeps messages that
        // post further ones from holding the test forever.
        for (int count = 0; count < 10000; ++count) {
            OffscreenHarness::RunUntilIdle(0);
            MSG msg;
            if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) break;
            if (msg.message == WM_QUIT) break;
            // A message taken here is not dispatched. This is how menu keys reach the frame's
            // plug-in before the focused window sees them.
            if (app.PreTranslateMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    static void Key(int qtKey, Qt::KeyboardModifiers held, const QString& text, bool press) {
        OffscreenHarness::Key(qtKey, held, text, press);
    }
    // Alt goes down and up with nothing between, which is what toggles keyboard menu mode. The
    // release carries no modifier because Alt is no longer held.
    void AltAlone() {
        Key(Qt::Key_Alt, Qt::AltModifier, "", true);
        Key(Qt::Key_Alt, Qt::NoModifier, "", false);
        Pump();
    }
    // The letter falls between Alt's press and release, so Alt does not count as pressed alone.
    // Only the press carries text. Nothing is pumped here; callers do that once their steps are
    // set up.
    void AltLetter(int qtKey, const char* text) {
        Key(Qt::Key_Alt, Qt::AltModifier, "", true);
        Key(qtKey, Qt::AltModifier, text, true);
        Key(qtKey, Qt::AltModifier, "", false);
        Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    }
    // Queues press and release only; the caller pumps.
    void Press(int qtKey) {
        Key(qtKey, Qt::NoModifier, "", true);
        Key(qtKey, Qt::NoModifier, "", false);
    }
    // The item of the open popup that is selected, -1 for none.
    static int SelectedItem(HMENU menu) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_HILITE) return i;
        return -1;
    }
    // Counts within the frame's current menu, not on the bar. With the frame's own menu shown,
    // PopupOf(0) belongs to button 1, as the system menu button stands at 0.
    HMENU PopupOf(int menuIndex) const { return GetSubMenu(frame->GetCurrentMenu(), menuIndex); }
};

// Checks what the manager made of the bar: its id, type, title and styles, which menu it shows,
// and that a reset goes back to the manager's buttons.
TEST_F(MenuBarFrameTest, ManagerDocksTheMenuBarFirstAndItSavesAsItsOwnType) {
    MakeMenuBarFrame();
    ASSERT_TRUE(bar.m_hWnd);
    EXPECT_EQ(bar.GetDlgCtrlID(), int(kMenuBarId));
    EXPECT_EQ(bar.GetWindowText(), "Menu bar");
    EXPECT_EQ(manager->GetBarTypeId(&bar), UINT(kMenuBarType));
    EXPECT_TRUE(bar.m_dwStyle & CBRS_BORDER_3D);
    EXPECT_TRUE(bar.m_dwExStyle & CBX_DARKLINES);
    // The frame's own menu is the one shown, the document's buttons wait hidden.
    EXPECT_EQ(ShownOf(bar), (std::vector<bool>{false, true, true, true, false, false, false, false}));
    EXPECT_EQ(GetMenu(frame->m_hWnd), nullptr);
    // The frames of bars floated in the main window show the main window's menu.
    ASSERT_TRUE(bar.SelectMenuById(IDR_DOC));
    ASSERT_TRUE(bar.SelectMenuById(IDR_TK_CHILDFLOAT));
    EXPECT_EQ(bar.GetMenuMask(), 1u);

    // The manager's table keeps its texts when the bar builds a table of its own.
    auto texts = [&] {
        std::vector<std::string> all;
        for (int i = 0; i < bar.GetButtonCount(); ++i)
            if (const auto* button = dynamic_cast<const TkTBMenuBtn*>(bar.GetButtonAt(i)))
                all.push_back(button->m_strText);
        return all;
    };
    const std::vector<std::string> before = texts();
    ASSERT_FALSE(before.empty());
    // The menus go in the other way round, so the bar's own table is not simply a repeat of the
    // manager's. After the reset the texts must be those of the manager's order again.
    ASSERT_TRUE(bar.SetMenus({IDR_DOC, IDR_MAIN}));
    bar.ResetButtons(TRUE);
    EXPECT_EQ(texts(), before);
}

// Follows a maximised child through the bar: its buttons appear at both ends, are drawn, answer to
// the mouse, and hide again when the child closes.
TEST_F(MenuBarFrameTest, MaximisedChildPutsItsIconAndCaptionButtonsOnTheBar) {
    MakeMenuBarFrame();
    MdiChild* child = ChildOf(NewDocument());
    ASSERT_TRUE(child);
    ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(child->m_hWnd), 0);
    Pump();
    TkCapMenuBtn* icon = bar.GetSystemMenuButton();
    TkBtnCaption* caption = bar.GetCaptionButtons();
    ASSERT_EQ(bar.IndexOfButton(icon), 0);
    ASSERT_EQ(bar.IndexOfButton(caption), bar.GetButtonCount() - 1);
    EXPECT_FALSE(icon->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_FALSE(caption->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_TRUE(icon->m_hIcon);
    // Three parts, each two pixels narrower than SM_CXSIZE, plus two pixels: with a size of 18
    // that makes 3 * 16 + 2 = 50.
    EXPECT_EQ(caption->m_cx, 3 * (GetSystemMetrics(SM_CXSIZE) - 2) + 2);
    // The document's menu is on the bar now.
    EXPECT_EQ(bar.GetMenuId(), UINT(IDR_DOC));
    SaveShot(frame->m_hWnd, "menubar_maximised_child.png");
    // Parts are numbered from the left: 0 minimise, 1 restore, 2 close.
    const RECT close = caption->PartRect(2);
    const RECT minimise = caption->PartRect(0);
    // The close glyph's dark cross at its centre, the face beside the glyph's box.
    const COLORREF face = tkSysMetrics.m_crButtonFace;
    // Reads a pixel of the bar from the frame's picture, which starts at the window's corner and
    // not at the client area. So the point goes from bar to screen to frame client, and then the
    // border is added: with the window at 100,100 and its client origin at 104,123, client point
    // 10,5 is read at 14,28.
    auto barPixel = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(bar.m_hWnd, &p);
        ScreenToClient(frame->m_hWnd, &p);
        RECT w, c;
        GetWindowRect(frame->m_hWnd, &w);
        POINT origin{0, 0};
        ClientToScreen(frame->m_hWnd, &origin);
        return OffscreenHarness::Pixel(frame->m_hWnd, p.x + origin.x - w.left, p.y + origin.y - w.top);
    };
    EXPECT_NE(barPixel((close.left + close.right) / 2, (close.top + close.bottom) / 2), face);
    EXPECT_NE(barPixel((minimise.left + minimise.right) / 2, minimise.bottom - 4), face);
    const RECT iconRect = icon->GetBounds();
    // One pixel that differs from the face is enough, so the test does not depend on what the icon
    // looks like.
    bool iconDrawn = false;
    for (int x = iconRect.left; x < iconRect.right && !iconDrawn; ++x)
        for (int y = iconRect.top; y < iconRect.bottom && !iconDrawn; ++y)
            iconDrawn = barPixel(x, y) != face;
    EXPECT_TRUE(iconDrawn);

    // A press moved off the part unpresses it; pressed again and released there, it closes.
    const POINT closeAt{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
    POINT screen = closeAt;
    ClientToScreen(bar.m_hWnd, &screen);
    OffscreenHarness::MousePress(screen);
    Pump();
    EXPECT_TRUE(caption->GetStyleWord() & TKBS_PRESSED);
    // The left button is reported as still held, so this is a drag from the close part, two part
    // widths to the left. Releasing there must leave the child open.
    OffscreenHarness::MouseMove(POINT{screen.x - 2 * caption->m_nPartWidth, screen.y}, Qt::LeftButton);
    Pump();
    EXPECT_FALSE(caption->GetStyleWord() & TKBS_PRESSED);
    OffscreenHarness::MouseRelease(POINT{screen.x - 2 * caption->m_nPartWidth, screen.y});
    Pump();
    EXPECT_TRUE(IsWindow(child->m_hWnd));
    // The handle is copied because the child object may not be used once its window is closed.
    const HWND childWindow = child->m_hWnd;
    OffscreenHarness::MousePress(screen);
    OffscreenHarness::MouseRelease(screen);
    Pump();
    EXPECT_FALSE(IsWindow(childWindow));
    // Both buttons are hidden and not removed, so the pointers fetched at the start still hold.
    EXPECT_TRUE(caption->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_TRUE(icon->GetStyleWord() & TKBS_HIDDEN);
}

// A part whose box is missing from the captured style must look different and ignore hits. The
// style is set directly on the button here, so no special child window is needed.
TEST_F(MenuBarFrameTest, ChildWithoutMinimiseBoxDrawsTwoPartsInactiveAndRestoringHidesTheButtons) {
    MakeMenuBarFrame();
    MdiChild* child = ChildOf(NewDocument());
    ASSERT_TRUE(child);
    ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(child->m_hWnd), 0);
    Pump();
    TkBtnCaption* caption = bar.GetCaptionButtons();
    const RECT minimise = caption->PartRect(0);
    const POINT glyph{(minimise.left + minimise.right) / 2 - 2, minimise.bottom - 5};
    // Gathers the colours of seven neighbouring pixels across the minimise glyph. The button is
    // redrawn and the queue pumped first, as otherwise the pixels would still show the previous
    // state.
    auto glyphColours = [&] {
        std::set<COLORREF> colours;
        caption->RedrawButton(FALSE);
        Pump();
        for (int dx = -3; dx <= 3; ++dx)
            colours.insert(OffscreenHarness::Pixel(bar.m_hWnd, glyph.x + dx, glyph.y));
        return colours;
    };
    const std::set<COLORREF> active = glyphColours();
    // As a child without a minimise box leaves them: both left parts inactive, close working.
    caption->m_dwCapturedStyle = WS_SYSMENU | WS_MAXIMIZEBOX;
    EXPECT_NE(glyphColours(), active);
    // HitTest gives -1 for an inactive part and the part's number for a working one, such as 2 for
    // close.
    EXPECT_EQ(caption->HitTest((minimise.left + minimise.right) / 2, minimise.top + 2), -1);
    const RECT restore = caption->PartRect(1);
    EXPECT_EQ(caption->HitTest((restore.left + restore.right) / 2, restore.top + 2), -1);
    const RECT close = caption->PartRect(2);
    EXPECT_EQ(caption->HitTest((close.left + close.right) / 2, close.top + 2), 2);
    SaveShot(frame->m_hWnd, "menubar_no_minimise_box.png");

    ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDIRESTORE, WPARAM(child->m_hWnd), 0);
    Pump();
    EXPECT_TRUE(caption->GetStyleWord() & TKBS_HIDDEN);
    EXPECT_TRUE(bar.GetSystemMenuButton()->GetStyleWord() & TKBS_HIDDEN);
}

// The system menu and caption buttons belong to the bar and not to its saved layout. They are left
// out when saving and put back at positions 0 and count - 1 when loading.
TEST_F(MenuBarFrameTest, SavedStateHoldsNoSpecialButtonAndLoadingPutsThemBackAtTheEnds) {
    MakeMenuBarFrame();
    MdiChild* child = ChildOf(NewDocument());
    ::vq::SendMessage(frame->m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(child->m_hWnd), 0);
    Pump();
    const int count = bar.GetButtonCount();
    TkControlBarInfo info;
    bar.OnGetBarInfoEx(&info);
    const auto* saved = dynamic_cast<const TkCustomToolBarInfoEx*>(info.m_pBarInfoEx.get());
    ASSERT_TRUE(saved);
    // Two less than on the bar, for the two special buttons; saving leaves the bar itself
    // untouched.
    ASSERT_EQ(int(saved->m_arrButtons.size()), count - 2);
    for (const auto& button : saved->m_arrButtons)
        EXPECT_NE(button->m_nID, kCaptionButtonId);
    // The first menu button is saved as 0 and comes back as itself, not as a separator.
    EXPECT_EQ(saved->m_arrButtons.front()->m_nID, 0u);
    EXPECT_EQ(bar.GetButtonCount(), count);

    bar.OnSetBarInfoEx(&info, frame);
    ASSERT_EQ(bar.GetButtonCount(), count);
    EXPECT_EQ(bar.IndexOfButton(bar.GetSystemMenuButton()), 0);
    EXPECT_EQ(bar.IndexOfButton(bar.GetCaptionButtons()), count - 1);
    // The saved id 0 is the command of the first menu button, which stands at index 1 on the bar
    // because the system menu button is back in front of it.
    EXPECT_FALSE(bar.GetButtonAt(1)->IsSeparator());
    // Moved about by a drop, they go back to the ends.
    std::swap(bar.m_buttons.front(), bar.m_buttons[3]);
    std::swap(bar.m_buttons.back(), bar.m_buttons[2]);
    bar.RestoreSpecialButtons(FALSE);
    EXPECT_EQ(bar.IndexOfButton(bar.GetSystemMenuButton()), 0);
    EXPECT_EQ(bar.IndexOfButton(bar.GetCaptionButtons()), count - 1);

    // Restored from a record, the menu bar is the frame's own one.
    TkControlBarInfo record;
    record.m_nBarID = kMenuBarId;
    record.m_nTypeID = kMenuBarType;
    EXPECT_EQ(manager->CreateBarFromInfo(&record), &bar);
}

// Once floated, the bar's parent frame is the small frame around it. That one is laid out
// separately, and its style must lack WS_SYSMENU, which a close box depends on.
TEST_F(MenuBarFrameTest, FloatingMenuBarHasNoCloseBox) {
    MakeMenuBarFrame();
    frame->FloatControlBar(&bar, POINT{300, 300}, CBRS_ALIGN_TOP);
    frame->RecalcLayout();
    Pump();
    ASSERT_TRUE(bar.IsFloating());
    CFrameWnd* mini = bar.GetParentFrame();
    ASSERT_TRUE(mini);
    mini->RecalcLayout();
    Pump();
    EXPECT_EQ(mini->GetStyle() & WS_SYSMENU, 0u);
    EXPECT_FALSE(bar.m_bFloatFixup);
}

// Goes in and out of keyboard menu mode by Alt and by Escape, and checks each time that the hooks
// are there during the mode and gone after it.
TEST_F(MenuBarFrameTest, AltAloneTogglesKeyboardMenuModeAndHooksLiveExactlyAsLong) {
    MakeMenuBarFrame();
    AltAlone();
    ASSERT_TRUE(bar.IsMenuMode());
    EXPECT_EQ(bar.m_nMenuSel, FirstMenuButton());
    EXPECT_TRUE(bar.GetButtonStyle(FirstMenuButton()) & TKBS_HOT);
    EXPECT_TRUE(TkMenuBarMessages::AreKeyboardAndMouseHooked());
    SaveShot(frame->m_hWnd, "menubar_keyboard_mode.png");
    // The hot button stands raised: its corner is no longer the face.
    const RECT hot = bar.GetButtonRect(FirstMenuButton());
    EXPECT_NE(OffscreenHarness::Pixel(bar.m_hWnd, hot.left, hot.top), tkSysMetrics.m_crButtonFace);
    // Right moves the hot button along the bar.
    Press(Qt::Key_Right);
    Pump();
    EXPECT_EQ(bar.m_nMenuSel, FirstMenuButton() + 1);
    AltAlone();
    EXPECT_FALSE(bar.IsMenuMode());
    EXPECT_FALSE(TkMenuBarMessages::AreKeyboardAndMouseHooked());
    EXPECT_EQ(OffscreenHarness::Pixel(bar.m_hWnd, hot.left, hot.top), tkSysMetrics.m_crButtonFace);
    // Escape leaves the mode as well.
    AltAlone();
    ASSERT_TRUE(bar.IsMenuMode());
    Press(Qt::Key_Escape);
    Pump();
    EXPECT_FALSE(bar.IsMenuMode());
    EXPECT_FALSE(TkMenuBarMessages::AreKeyboardAndMouseHooked());
}

TEST_F(MenuBarFrameTest, AltAndAMnemonicOpenThatPopupWithItsFirstItemSelected) {
    MakeMenuBarFrame();
    // A value SelectedItem never returns, so a step that did not run cannot be mistaken for "no
    // selection" (-1) or the first item (0).
    int selected = -2;
    bool open = false;
    WhileTracking({[&] {
        // Waits for both the popup and its selection, as the popup may be open a moment before an
        // item is selected.
        if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(PopupOf(0)) < 0) return false;
        open = true;
        selected = SelectedItem(PopupOf(0));
        SaveShot(frame->m_hWnd, "menubar_file_popup.png");
        // Posted and not sent, so the step returns first and the popup's own loop then picks up
        // the key. The other steps end or steer their popups in the same way.
        PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    }});
    AltLetter(Qt::Key_F, "f");
    Pump();
    EXPECT_TRUE(open);
    EXPECT_EQ(selected, 0);
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    EXPECT_FALSE(TkMenuBarMessages::IsMessageFilterHooked());
    EXPECT_EQ(bar.m_nMenuSel, -1);
    EXPECT_FALSE(bar.GetButtonStyle(1) & TKBS_PRESSED);

    // A letter no button has goes on from the key press, and is absorbed as a menu key.
    TkMenuBarFeature* feature = Feature();
    ASSERT_TRUE(feature);
    // Handed to the feature directly to see its answer: false passes the key press on, true
    // swallows the menu key that follows. The key press carries the key code 'Q', the menu key the
    // character 'q'.
    MSG down{frame->m_hWnd, WM_SYSKEYDOWN, 'Q', 0};
    Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    Pump();
    EXPECT_FALSE(feature->PreTranslateKey(down));
    MSG menuKey{frame->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 'q'};
    EXPECT_TRUE(feature->PreTranslateKey(menuKey));
    Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    Pump();
    // Alt served a letter: its release leaves the mode off.
    EXPECT_FALSE(bar.IsMenuMode());
}

// The same case through the real queue: the frame must see the key press itself, while no popup
// opens and no mode or hook is left behind.
TEST_F(MenuBarFrameTest, AltAndALetterNoButtonHasPassesTheKeyOnAndAbsorbsItsMenuKey) {
    MakeMenuBarFrame();
    // Emptied so that it holds only what this test causes; the same is done again before the
    // posted menu key.
    frame->systemMessages.clear();
    bool opened = false;
    // A popup would hold the test in its loop: close it and remember.
    WhileTracking({[&] {
        if (!TkMenuBarMessages::IsPopupOpen()) return false;
        opened = true;
        PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        return true;
    }});
    AltLetter(Qt::Key_Q, "q");
    Pump();
    const auto& seen = frame->systemMessages;
    EXPECT_NE(std::find_if(seen.begin(), seen.end(),
                           [](const auto& m) { return std::get<0>(m) == WM_SYSKEYDOWN && std::get<1>(m) == 'Q'; }),
              seen.end());
    EXPECT_FALSE(opened);
    EXPECT_FALSE(bar.IsMenuMode());
    EXPECT_FALSE(TkMenuBarMessages::AreKeyboardAndMouseHooked());

    // The menu key a dock bar posts for such a letter never reaches the frame.
    frame->systemMessages.clear();
    PostMessage(frame->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 'q');
    Pump();
    EXPECT_TRUE(frame->systemMessages.empty());
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
}

TEST_F(MenuBarFrameTest, RightInAPopupOpensTheNextPopupOrTheSubmenuAndLeftFromTheFirstOpensTheSystemMenu) {
    MakeMenuBarFrame();
    ASSERT_TRUE(bar.SelectMenuById(IDR_MAIN));
    std::vector<HMENU> opened;
    bool systemMenu = false;
    // The path is popup 0, Right to popup 1, Left back to popup 0, Left again to the system menu,
    // Escape. Each step waits for a selection in the popup it expects before sending the next
    // arrow. The third step records nothing, so the list ends as popups 0 and 1.
    WhileTracking({
        [&] {
            if (SelectedItem(PopupOf(0)) != 0) return false;
            opened.push_back(PopupOf(0));
            PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
            return true;
        },
        [&] {
            if (SelectedItem(PopupOf(1)) != 0) return false;
            opened.push_back(PopupOf(1));
            PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_LEFT, 0);
            return true;
        },
        [&] {
            if (SelectedItem(PopupOf(0)) != 0) return false;
            PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_LEFT, 0);
            return true;
        },
        [&] {
            HMENU system = GetSystemMenu(frame->m_hWnd, FALSE);
            if (SelectedItem(system) < 0) return false;
            systemMenu = true;
            PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    AltLetter(Qt::Key_F, "f");
    Pump();
    EXPECT_EQ(opened, (std::vector<HMENU>{PopupOf(0), PopupOf(1)}));
    EXPECT_TRUE(systemMenu);
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
}

// A click opens the popup of button 1, sliding to button 2 switches to its popup, and a click in
// the frame's area closes everything. The recorded selections are therefore 1, 2, 2.
TEST_F(MenuBarFrameTest, MouseSlidingOverAnotherButtonSwitchesPopupsAndAClickOutsideClosesAll) {
    MakeMenuBarFrame();
    ASSERT_TRUE(bar.SelectMenuById(IDR_MAIN));
    std::vector<int> sequence;
    WhileTracking({
        [&] {
            if (!TkMenuBarMessages::IsPopupOpen()) return false;
            sequence.push_back(bar.m_nMenuSel);
            OffscreenHarness::MouseMove(ButtonCentre(2));
            return true;
        },
        [&] {
            if (bar.m_nMenuSel != 2 || !TkMenuBarMessages::IsPopupOpen()) return false;
            sequence.push_back(bar.m_nMenuSel);
            // The same place again changes nothing.
            OffscreenHarness::MouseMove(ButtonCentre(2));
            return true;
        },
        [&] {
            // Runs one tick after the repeated move without waiting for a condition, so a wrong
            // change of selection would show up in the list.
            sequence.push_back(bar.m_nMenuSel);
            RECT client;
            GetWindowRect(frame->m_hWnd, &client);
            // The rectangle is that of the whole frame window, 800 by 600, so 400 to the right and
            // 400 down lies inside the frame, well away from the bar.
            OffscreenHarness::MousePress(POINT{client.left + 400, client.top + 400});
            OffscreenHarness::MouseRelease(POINT{client.left + 400, client.top + 400});
            return true;
        },
    });
    OffscreenHarness::MousePress(ButtonCentre(1));
    OffscreenHarness::MouseRelease(ButtonCentre(1));
    Pump();
    EXPECT_EQ(sequence, (std::vector<int>{1, 2, 2}));
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    EXPECT_EQ(bar.m_nMenuSel, -1);
    EXPECT_EQ(bar.m_nHot, -1);
}

TEST_F(MenuBarFrameTest, RequestsWhileAPopupIsOpenAreTrackedOneAfterTheOther) {
    MakeMenuBarFrame();
    ASSERT_TRUE(bar.SelectMenuById(IDR_MAIN));
    std::vector<int> tracked;
    // Sends the frame the notification for a dropped menu button. Button indexes are one higher
    // than popup indexes because of the system menu button at 0: request(3) asks for PopupOf(2).
    // The structure may live on the stack since SendMessage returns only after it has been
    // handled.
    auto request = [this](int index) {
        TkToolBarNotify notify;
        notify.hdr.hwndFrom = bar.m_hWnd;
        notify.hdr.idFrom = kMenuBarId;
        notify.hdr.code = TKN_DROPMENU;
        notify.nIndex = index;
        notify.lParam1 = IDR_MAIN;
        notify.lParam2 = index - 1;
        return frame->SendMessage(WM_NOTIFY, kMenuBarId, reinterpret_cast<LPARAM>(&notify));
    };
    WhileTracking({
        [&] {
            RECT item;
            // An item rectangle can be had only while the popup is on screen, so this serves as
            // the sign that this very popup is open.
            if (!GetMenuItemRect(frame->m_hWnd, PopupOf(0), 0, &item)) return false;
            tracked.push_back(1);
            // Two requests while the first popup is open: the later one wins.
            EXPECT_TRUE(request(2));
            EXPECT_TRUE(request(3));
            return true;
        },
        [&] {
            RECT item;
            if (!GetMenuItemRect(frame->m_hWnd, PopupOf(2), 0, &item)) return false;
            tracked.push_back(3);
            PostMessage(frame->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
            return true;
        },
    });
    EXPECT_TRUE(request(1));
    Pump();
    EXPECT_EQ(tracked, (std::vector<int>{1, 3}));
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());
    EXPECT_EQ(bar.m_nMenuSel, -1);
}

TEST_F(MenuBarFrameTest, AltSpaceOpensTheSystemMenuAtTheIconAndADoubleClickThereClosesTheFrame) {
    MakeMenuBarFrame();
    // This test destroys the frame, and the manager must not outlive it with a pointer to it.
    DropManager();
    const HWND window = frame->m_hWnd;
    HWND belowIcon = 0;
    WhileTracking({[&] {
        HMENU system = GetSystemMenu(window, FALSE);
        if (!TkMenuBarMessages::IsPopupOpen() || SelectedItem(system) < 0) return false;
        RECT w;
        GetWindowRect(window, &w);
        // A point a few pixels inside the frame's border, on the caption icon. The point tested
        // next lies six pixels below the caption, where the popup should cover the frame.
        const POINT icon{w.left + GetSystemMetrics(SM_CXFRAME) + 4, w.top + GetSystemMetrics(SM_CYFRAME) + 4};
        belowIcon = WindowFromPoint(POINT{icon.x, w.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYSIZE) + 6});
        // Non-client mouse messages carry screen coordinates, so the point needs no conversion.
        PostMessage(window, WM_NCLBUTTONDBLCLK, HTSYSMENU, MAKELPARAM(icon.x, icon.y));
        return true;
    }});
    Key(Qt::Key_Alt, Qt::AltModifier, "", true);
    Key(Qt::Key_Space, Qt::AltModifier, " ", true);
    Key(Qt::Key_Space, Qt::AltModifier, "", false);
    Key(Qt::Key_Alt, Qt::NoModifier, "", false);
    Pump();
    // The popup stood right below the icon.
    EXPECT_TRUE(belowIcon && belowIcon != window && !IsChild(window, belowIcon));
    EXPECT_FALSE(IsWindow(window));
    // The object went with its window; null keeps TearDown from going through the old pointer.
    frame = nullptr;
}

TEST_F(MenuBarFrameTest, DeactivationClosesEverythingAndClosingInKeyboardModeLeavesNoHook) {
    MakeMenuBarFrame();
    bool closedByDeactivation = false;
    WhileTracking({[&] {
        if (!TkMenuBarMessages::IsPopupOpen()) return false;
        // Tells the frame that it is no longer active. It is sent, so it has been handled when the
        // step ends; the popup's closing is then checked after the pump.
        frame->SendMessage(WM_NCACTIVATE, FALSE, 0);
        closedByDeactivation = true;
        return true;
    }});
    AltLetter(Qt::Key_F, "f");
    Pump();
    EXPECT_TRUE(closedByDeactivation);
    EXPECT_FALSE(TkMenuBarMessages::IsPopupOpen());

    AltAlone();
    ASSERT_TRUE(bar.IsMenuMode());
    frame->SendMessage(WM_NCACTIVATE, FALSE, 0);
    EXPECT_FALSE(bar.IsMenuMode());
    EXPECT_FALSE(TkMenuBarMessages::AreKeyboardAndMouseHooked());

    // The frame goes while the bar is in keyboard menu mode: its feature gives up the hooks.
    SetActiveWindow(frame->m_hWnd);
    AltAlone();
    ASSERT_TRUE(TkMenuBarMessages::AreKeyboardAndMouseHooked());
    DropManager();
    frame->SendMessage(WM_CLOSE, 0, 0);
    frame = nullptr;
    EXPECT_FALSE(TkMenuBarMessages::AreKeyboardAndMouseHooked());
    EXPECT_EQ(TkMenuBarMessages::GetActiveObject(), nullptr);
    // Input after the frame is gone: a hook left behind would now run for objects that no longer
    // exist.
    Press(Qt::Key_Right);
    OffscreenHarness::MouseMove(POINT{10, 10});
    Pump();
}

// Doubles the system's menu font and sends the change round, then checks that the buttons widen,
// the frame is laid out again, and both go back once the old font is restored.
TEST_F(MenuBarFrameTest, LargerMenuFontWidensTheButtons) {
    MakeMenuBarFrame();
    const int before = bar.GetButtonAt(1)->m_cx;
    auto clientTop = [&] {
        RECT r;
        GetWindowRect(frame->m_hWndMDIClient, &r);
        return r.top;
    };
    const int clientTopBefore = clientTop();
    NONCLIENTMETRICS metrics;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    // Kept to put the setting back, as it holds beyond this bar.
    const NONCLIENTMETRICS original = metrics;
    // A negative height gives the character height and is doubled with its sign, -11 to -22. Zero
    // or a positive height becomes at least 24: 0 gives 24 and 15 gives 30.
    metrics.lfMenuFont.lfHeight = metrics.lfMenuFont.lfHeight < 0 ? metrics.lfMenuFont.lfHeight * 2
                                                                  : std::max(24, metrics.lfMenuFont.lfHeight * 2);
    ASSERT_TRUE(SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, SPIF_SENDCHANGE));
    Pump();
    // Width, bar rectangle and client position are taken while the large font is in force, before
    // the old one is restored below.
    const int after = bar.GetButtonAt(1)->m_cx;
    RECT barRect;
    GetWindowRect(bar.m_hWnd, &barRect);
    const int clientTopAfter = clientTop();
    NONCLIENTMETRICS restore = original;
    SystemParametersInfo(SPI_SETNONCLIENTMETRICS, sizeof restore, &restore, SPIF_SENDCHANGE);
    Pump();
    EXPECT_GT(after, before + 8);
    EXPECT_GE(barRect.bottom - barRect.top, bar.GetButtonAt(1)->m_cy);
    // The frame was laid out again: the client starts below the taller bar.
    EXPECT_GT(clientTopAfter, clientTopBefore);
    EXPECT_GE(clientTopAfter, barRect.bottom);
    // Read anew after the restore, so these last two checks prove that width and layout return to
    // their first values.
    EXPECT_EQ(bar.GetButtonAt(1)->m_cx, before);
    EXPECT_EQ(clientTop(), clientTopBefore);
}

} // namespace vq::test
