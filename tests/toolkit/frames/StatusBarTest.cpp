/*
 * Checks status bars by their pixels, rectangles and message answers in an offscreen window
 * system. The fixture installs a manual clock and a visible frame; MakeBar puts a bar of the
 * wanted class into that frame, gives it panes and lays the frame out. The tests then send
 * messages or change panes, and read the result back. Pixel and screenshot helpers run the message
 * queue until idle first, so a change is painted before it is judged. The fixture owns frame and
 * bar, and the bar has to go before the frame.
 */
#include "platform/classlib/FrameWnd.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/StandardControls.h"
#include "platform/gui/SystemColours.h"
#include "platform/thread/MonotonicClock.h"
#include "status.h"
#include "tests/support/TestPaths.h"
#include "toolkit/frames/TkCustomStatusBar.h"

#include <gtest/gtest.h>
#include <memory>

namespace vq::test {
namespace {

COLORREF Face() {
    return GetSysColor(COLOR_BTNFACE);
}

// A frame handing every WM_DRAWITEM of its status control back to the control's object.
class StatusTest : public ::testing::Test {
protected:
    // The clock is installed and the control classes are registered before a window exists. A
    // failed ASSERT here keeps the test body from running, so tests may use the frame without a
    // check.
    void SetUp() override {
        SetMonotonicClock(&clock);
        RegisterStandardControls();
        frame = std::make_unique<CFrameWnd>();
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE | WS_THICKFRAME,
                                    RECT{0, 0, 640, 120}, nullptr, 0));
    }
    // The order matters: the bar goes while its parent window still exists, and the queue is
    // drained once the frame is gone. The clock is taken out last because it is a member of this
    // fixture and the global pointer must not outlive it.
    void TearDown() override {
        bar.reset();
        frame->DestroyWindow();
        frame.reset();
        OffscreenHarness::RunUntilIdle();
        SetMonotonicClock(nullptr);
    }

    // Ids become panes in order, id 0 being the pane for free text. The reference stays good until
    // the next MakeBar or TearDown: a second call destroys the earlier bar when it assigns the
    // member.
    template <typename Bar> Bar& MakeBar(const std::vector<UINT>& ids) {
        auto made = std::make_unique<Bar>();
        Bar& result = *made;
        EXPECT_TRUE(made->Create(frame.get(), WS_CHILD | WS_VISIBLE | CBRS_BOTTOM));
        bar = std::move(made);
        EXPECT_TRUE(result.SetIndicators(ids.data(), int(ids.size())));
        // The frame's layout places the bar, so pane rectangles are read only after this.
        frame->RecalcLayout();
        OffscreenHarness::RunUntilIdle();
        return result;
    }

    COLORREF At(HWND window, std::int32_t x, std::int32_t y) {
        OffscreenHarness::RunUntilIdle();
        return OffscreenHarness::Pixel(window, x, y);
    }

    // Pixels of a colour inside a rectangle of a window.
    int Count(HWND window, const RECT& r, COLORREF colour) {
        // Right and bottom are exclusive, as in any RECT, and an empty rectangle counts 0. Each
        // comparison adds 1 or 0.
        OffscreenHarness::RunUntilIdle();
        int n = 0;
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            for (std::int32_t x = r.left; x < r.right; ++x)
                n += OffscreenHarness::Pixel(window, x, y) == colour;
        return n;
    }

    // The cast is unchecked, so this may be called only after MakeBar<TkCustomStatusBar>. The
    // answer of GetPaneRect is dropped; tests that care about failure call it themselves.
    RECT PaneRect(int index) {
        RECT r{};
        static_cast<TkCustomStatusBar*>(bar.get())->GetPaneRect(index, r);
        return r;
    }

    void Save(const char* name) {
        OffscreenHarness::RunUntilIdle();
        EXPECT_TRUE(
            OffscreenHarness::SaveScreenshot(frame->m_hWnd, TestPath("VQ_TEST_OUTPUT_DIR") + "/" + name));
    }

    // Declared first and so destroyed last: the windows below never outlive the clock they may
    // ask.
    ManualMonotonicClock clock{1'000'000'000};
    std::unique_ptr<CFrameWnd> frame;
    std::unique_ptr<TkStatusBar> bar;
};

// Works on the bare window control without a bar object, so the messages and drawing beneath
// TkStatusBar are checked by themselves.
TEST_F(StatusTest, StatusControlDrawsItsPartsEdgesAndGrip) {
    const HWND control =
        CreateWindowEx(0, STATUSCLASSNAME, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE, 0, 40,
                       400, 24, frame->m_hWnd, 5, nullptr);
    ASSERT_TRUE(control);
    // Right edges of the parts in client coordinates; -1 runs the last part to the control's right
    // end.
    const int edges[] = {120, 260, -1};
    SendMessage(control, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    SendMessage(control, SB_SETTEXT, 0 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("Ready"));
    SendMessage(control, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("Raised"));
    // For an owner-drawn part the last argument is a plain value, not a string pointer, and
    // SB_GETTEXT hands the same 77 back.
    SendMessage(control, SB_SETTEXT, 2 | SBT_OWNERDRAW, 77);
    EXPECT_EQ(SendMessage(control, SB_GETPARTS, 0, 0), 3);
    // The low word is the length, 6 for "Raised", and the high word the drawing flags. The next
    // query takes LOWORD for that reason.
    EXPECT_EQ(SendMessage(control, SB_GETTEXTLENGTH, 1, 0), MAKELPARAM(6, SBT_POPOUT));
    char text[16];
    EXPECT_EQ(LOWORD(SendMessage(control, SB_GETTEXT, 0, reinterpret_cast<LPARAM>(text))), 5);
    EXPECT_STREQ(text, "Ready");
    EXPECT_EQ(SendMessage(control, SB_GETTEXT, 2, 0), 77) << "an owner-drawn part answers its value";

    RECT parts[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(SendMessage(control, SB_GETRECT, WPARAM(i), reinterpret_cast<LPARAM>(&parts[i])));
    // Parts are 2 pixels apart, so the one after the edge at 120 starts at 122. The control is 24
    // high with 2 pixels free above and below, giving 2 to 22.
    EXPECT_EQ(parts[0].left, 0);
    EXPECT_EQ(parts[0].right, 120);
    EXPECT_EQ(parts[1].left, 122);
    EXPECT_EQ(parts[2].top, 2);
    EXPECT_EQ(parts[2].bottom, 22);
    // Three parts have the indexes 0 to 2, so 3 must be refused.
    EXPECT_FALSE(SendMessage(control, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&parts[0])));

    // Absent, raised and sunken edges: the top-left pixel of each part.
    EXPECT_EQ(At(control, parts[0].left, parts[0].top), Face());
    EXPECT_EQ(At(control, parts[1].left, parts[1].top), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(control, parts[2].left, parts[2].top), GetSysColor(COLOR_BTNSHADOW));
    // A sunken edge is dark at the top left and light at the bottom right. The last pixel is one
    // less than right and bottom.
    EXPECT_EQ(At(control, parts[2].right - 1, parts[2].bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_GT(Count(control, parts[0], GetSysColor(COLOR_BTNTEXT)), 0) << "the text";

    RECT window;
    GetWindowRect(control, &window);
    // The hit test takes screen coordinates, hence the window rectangle. Three pixels in from the
    // lower right corner lies on the grip; the same height at the left end must not.
    EXPECT_EQ(SendMessage(control, WM_NCHITTEST, 0, MAKELPARAM(window.right - 3, window.bottom - 3)),
              HTBOTTOMRIGHT);
    EXPECT_NE(SendMessage(control, WM_NCHITTEST, 0, MAKELPARAM(window.left + 3, window.bottom - 3)),
              HTBOTTOMRIGHT);
    Save("status-control.png");
    DestroyWindow(control);
}

TEST_F(StatusTest, IndicatorsStretchMeasureAndFallBackToTwoBlanks) {
    TkStatusBar& status = MakeBar<TkStatusBar>({0, IDS_STATUS_NET, ID_INDICATOR_NONE});
    // Id 0 makes a borderless pane that stretches, while the string id brings its text along as
    // the pane's first content.
    EXPECT_EQ(status.GetPaneStyle(0), UINT(SBPS_NOBORDERS | SBPS_STRETCH));
    EXPECT_EQ(status.GetPaneText(1), "Adapters: 3");
    EXPECT_EQ(status.GetPaneText(2), "  ");
    EXPECT_EQ(status.GetPane(1).width, status.TextExtent("Adapters: 3").cx);
    EXPECT_EQ(status.GetPane(2).width, status.TextExtent("  ").cx);
    RECT client;
    GetClientRect(status.m_hWnd, &client);
    RECT last, middle, first;
    status.GetItemRect(0, &first);
    status.GetItemRect(1, &middle);
    status.GetItemRect(2, &last);
    // The stored width covers the text alone; the rectangle on screen is 6 pixels wider.
    EXPECT_EQ(middle.Width(), status.GetPane(1).width + 6);
    EXPECT_EQ(last.Width(), status.GetPane(2).width + 6);
    EXPECT_GT(first.Width(), 150) << "pane 0 takes the free width";
    EXPECT_EQ(status.FindPaneById(IDS_STATUS_NET), 1);
    EXPECT_EQ(status.FindPaneById(999), -1);
}

TEST_F(StatusTest, TextMessagesAddressThePaneWithoutId) {
    TkStatusBar& status = MakeBar<TkStatusBar>({0, IDS_STATUS_NET});
    EXPECT_EQ(SendMessage(status.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready")), 0);
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    EXPECT_EQ(SendMessage(status.m_hWnd, WM_GETTEXTLENGTH, 0, 0), 5);
    char buffer[8] = "xxxxxxx";
    // The size of 4 counts the terminator, so three letters fit, and the answer counts it too:
    // "Rea" plus the null is 4. A size of 0 writes nothing and answers 0.
    EXPECT_EQ(SendMessage(status.m_hWnd, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "Rea");
    EXPECT_EQ(SendMessage(status.m_hWnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);

    // This replaces the first bar, so status must not be used from here on. With no pane of id 0
    // there is nowhere to put the text, and the message answers -1.
    TkStatusBar& without = MakeBar<TkStatusBar>({IDS_STATUS_NET});
    EXPECT_EQ(SendMessage(without.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready")), -1);
}

// A frame whose command handlers disable or check the adapters pane.
class UpdatingFrame : public CFrameWnd {
public:
    BOOL enable = TRUE;
    int check = 0;
    // Answers only the update query for the one pane, from fields the test changes between
    // updates. TRUE marks the query as handled; everything else goes on to the base class.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerInfo* info) override {
        if (id == IDS_STATUS_NET && code == CN_UPDATE_COMMAND_UI && extra) {
            auto* ui = static_cast<CCmdUI*>(extra);
            ui->Enable(enable);
            ui->SetCheck(check);
            return TRUE;
        }
        return CFrameWnd::OnCmdMsg(id, code, extra, info);
    }
};

TEST_F(StatusTest, CommandUpdatesHideAndPopOutAPane) {
    // The frame has to be swapped before MakeBar, which creates the bar as a child of the current
    // one. The raw pointer target stays good because the fixture keeps the object until TearDown.
    frame->DestroyWindow();
    auto updating = std::make_unique<UpdatingFrame>();
    ASSERT_TRUE(
        updating->CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 120}, nullptr, 0));
    UpdatingFrame* target = updating.get();
    frame = std::move(updating);
    TkStatusBar& status = MakeBar<TkStatusBar>({0, IDS_STATUS_NET});
    RECT pane;
    status.GetItemRect(1, &pane);
    // Two pixels in on each side, so the count sees the text and not the pane's edges.
    const RECT inside{pane.left + 2, pane.top + 2, pane.right - 2, pane.bottom - 2};
    EXPECT_GT(Count(status.m_hWnd, inside, GetSysColor(COLOR_BTNTEXT)), 0);

    target->enable = FALSE;
    // The update is called directly, so the test need not wait for idle processing to ask the
    // handlers.
    status.OnUpdateCmdUI(target, FALSE);
    EXPECT_TRUE(status.GetPaneStyle(1) & SBPS_DISABLED);
    EXPECT_EQ(Count(status.m_hWnd, inside, GetSysColor(COLOR_BTNTEXT)), 0) << "the text turned face";
    // Disabling changes only how the pane is drawn; its text is kept for when it is enabled again.
    EXPECT_EQ(status.GetPaneText(1), "Adapters: 3");

    target->enable = TRUE;
    target->check = 1;
    status.OnUpdateCmdUI(target, FALSE);
    EXPECT_GT(Count(status.m_hWnd, inside, GetSysColor(COLOR_BTNTEXT)), 0);
    EXPECT_TRUE(status.GetPaneStyle(1) & SBPS_POPOUT);
    EXPECT_EQ(At(status.m_hWnd, pane.left, pane.top), GetSysColor(COLOR_BTNHIGHLIGHT)) << "popped out";
}

TEST_F(StatusTest, CustomPanesDrawColoursAlignmentAndBitmaps) {
    TkCustomStatusBar& status =
        MakeBar<TkCustomStatusBar>({0, IDS_STATUS_NET, ID_INDICATOR_CAPS, ID_INDICATOR_NONE});
    SendMessage(status.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready"));
    TkStatusPaneInfo coloured;
    coloured.index = 1;
    coloured.width = 110;
    coloured.textColor = RGB(200, 0, 0);
    coloured.backColor = RGB(255, 255, 0);
    coloured.alignment = TA_RIGHT;
    // The mask names the fields that this call is to set. A field filled in without its bit would
    // not be asked for.
    coloured.mask = TkStatusPaneInfo::maskWidth | TkStatusPaneInfo::maskTextColor |
                    TkStatusPaneInfo::maskBackColor | TkStatusPaneInfo::maskAlignment;
    status.SetPaneInfoEx(coloured, FALSE);

    // The bitmap is made for the screen because one made for a fresh memory DC would be monochrome
    // and lose the green.
    HDC screen = GetDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 12, 10);
    ReleaseDC(0, screen);
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        const RECT all{0, 0, 12, 10};
        FillRect(dc, &all, green);
        DeleteObject(green);
        // The bitmap is selected out before the DC is deleted, so that it is free for the pane to
        // draw.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    TkStatusPaneInfo picture;
    picture.index = 2;
    picture.bitmap = bitmap;
    picture.mask = TkStatusPaneInfo::maskBitmap;
    status.SetPaneInfoEx(picture, TRUE);
    EXPECT_EQ(status.GetPane(2).width, 12) << "fitted to the bitmap";

    TkStatusPaneInfo centred;
    centred.index = 3;
    centred.text = "NUM";
    centred.width = 60;
    centred.alignment = TA_CENTER;
    centred.mask = TkStatusPaneInfo::maskText | TkStatusPaneInfo::maskWidth | TkStatusPaneInfo::maskAlignment;
    status.SetPaneInfoEx(centred, FALSE);
    // Pane widths have changed, so the rectangles are read only after a new layout.
    frame->RecalcLayout();

    const RECT colourPane = PaneRect(1);
    EXPECT_GT(Count(status.m_hWnd, colourPane, RGB(255, 255, 0)), 0) << "the background";
    // Right alignment is shown by three strips: no red in the first 8 pixels, some in the last 12,
    // none in the last 3.
    const int leftHalfRed =
        Count(status.m_hWnd, {colourPane.left, colourPane.top, colourPane.left + 8, colourPane.bottom},
              RGB(200, 0, 0));
    const int rightHalfRed =
        Count(status.m_hWnd, {colourPane.right - 12, colourPane.top, colourPane.right, colourPane.bottom},
              RGB(200, 0, 0));
    EXPECT_EQ(leftHalfRed, 0);
    EXPECT_GT(rightHalfRed, 0) << "right-aligned text";
    EXPECT_EQ(Count(status.m_hWnd, {colourPane.right - 3, colourPane.top, colourPane.right, colourPane.bottom},
                    RGB(200, 0, 0)),
              0)
        << "its last letter keeps off the pane's edge";

    const RECT bitmapPane = PaneRect(2);
    // The picture starts one pixel inside the pane, so offset (11, 9) is the last pixel of a 12 by
    // 10 bitmap. Row 11 is past its end and must not be green, which would mean it was stretched.
    EXPECT_EQ(At(status.m_hWnd, bitmapPane.left + 1 + 11, bitmapPane.top + 1 + 9), RGB(0, 160, 0));
    EXPECT_NE(At(status.m_hWnd, bitmapPane.left + 1 + 5, bitmapPane.top + 1 + 11), RGB(0, 160, 0))
        << "its own size";

    const RECT centrePane = PaneRect(3);
    const std::int32_t middle = (centrePane.left + centrePane.right) / 2;
    // Text centred in 60 pixels must touch the 12 around the middle and leave the left end empty.
    // The second strip starts inside the borders so that they are not counted.
    EXPECT_GT(Count(status.m_hWnd, {middle - 6, centrePane.top, middle + 6, centrePane.bottom},
                    GetSysColor(COLOR_BTNTEXT)),
              0);
    EXPECT_EQ(Count(status.m_hWnd,
                    {centrePane.left + 1, centrePane.top + 2, centrePane.left + 10, centrePane.bottom - 2},
                    GetSysColor(COLOR_BTNTEXT)),
              0);
    Save("status-custom.png");
    // The pane was given the bitmap's handle, so the window goes before the bitmap is deleted.
    status.DestroyWindow();
    DeleteObject(bitmap);
}

TEST_F(StatusTest, PaneWindowsStayInTheirPanesAndCursorsFollowPanes) {
    TkCustomStatusBar& status = MakeBar<TkCustomStatusBar>({0, IDS_STATUS_NET, ID_INDICATOR_CAPS});
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 30, 8}, &status, 9));
    // The child keeps its height of 8 but takes its width from the pane, less one pixel at either
    // side; its own 30 does not count.
    status.SetPaneWindow(1, &child, 0, TkCustomStatusBar::keepHeight | TkCustomStatusBar::insetWindow);
    // The child's rectangle comes in screen coordinates and is moved into the bar's, where pane
    // rectangles are given.
    auto placed = [&] {
        RECT r;
        GetWindowRect(child.m_hWnd, &r);
        POINT origin{r.left, r.top};
        ScreenToClient(status.m_hWnd, &origin);
        return RECT{origin.x, origin.y, origin.x + r.Width(), origin.y + r.Height()};
    };
    RECT pane = PaneRect(1);
    EXPECT_EQ(placed(), (RECT{pane.left + 1, pane.top, pane.right - 1, pane.top + 8}));

    // Widening the frame from 640 to 720 stretches pane 0 and pushes pane 1 to the right, so the
    // child must follow its pane.
    MoveWindow(frame->m_hWnd, 0, 0, 720, 120, TRUE);
    frame->RecalcLayout();
    OffscreenHarness::RunUntilIdle();
    pane = PaneRect(1);
    EXPECT_EQ(placed(), (RECT{pane.left + 1, pane.top, pane.right - 1, pane.top + 8})) << "after a resize";

    HCURSOR hand = LoadCursor(IDC_HAND);
    TkStatusPaneInfo pointer;
    pointer.index = 2;
    pointer.cursor = hand;
    pointer.mask = TkStatusPaneInfo::maskCursor;
    status.SetPaneInfoEx(pointer, FALSE);
    const RECT cursorPane = PaneRect(2);
    POINT inside{cursorPane.left + 3, cursorPane.top + 3};
    ClientToScreen(status.m_hWnd, &inside);
    OffscreenHarness::MouseMove(inside);
    OffscreenHarness::RunUntilIdle();
    EXPECT_EQ(GetCursor(), hand);
    // The child is a local object while the bar lives until TearDown, so its window is ended here.
    child.DestroyWindow();
}

TEST_F(StatusTest, EveryOneOfManyPanesHasARectangle) {
    std::vector<UINT> ids(33, ID_INDICATOR_NONE);
    ids[0] = 0;
    TkCustomStatusBar& status = MakeBar<TkCustomStatusBar>(ids);
    for (int i = 0; i < 33; ++i) {
        RECT r;
        // Names the pane index in a failure message.
        SCOPED_TRACE(i);
        EXPECT_TRUE(status.GetPaneRect(i, r));
    }
    EXPECT_EQ(status.PaneFromPoint({-5, -5}), -1);
}

TEST_F(StatusTest, ProgressTakesPaneZeroAndGivesItBack) {
    TkCustomStatusBar& status = MakeBar<TkCustomStatusBar>({0, IDS_STATUS_NET});
    SendMessage(status.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Ready"));
    // A copy, because the progress display overwrites the pane's text and width.
    const TkStatusPane before = status.GetPane(0);

    ASSERT_TRUE(status.ShowProgress("Loading", 0, 200, TRUE, 0x4100));
    EXPECT_EQ(status.GetPaneText(0), "Loading ");
    EXPECT_EQ(status.GetPane(0).width, status.TextExtent("Loading ").cx);
    TkProgressCtrl* progress = status.GetProgress();
    ASSERT_TRUE(progress);
    RECT placed;
    GetWindowRect(progress->m_hWnd, &placed);
    POINT origin{placed.left, placed.top};
    ScreenToClient(status.m_hWnd, &origin);
    // The progress window starts 5 pixels after the width of its label: 0 + 4 + 1.
    EXPECT_EQ(origin.x, status.TextExtent("Loading ").cx + 2 * 0 + 2 * 2 + 1);
    EXPECT_TRUE(IsWindowVisible(progress->m_hWnd));
    status.SetProgressPos(50);
    RECT client;
    GetClientRect(progress->m_hWnd, &client);
    // Position 50 in the range 0 to 200 is a quarter, so the colour must change at a quarter of
    // the client width. A COLORREF holds blue in its high byte, which makes 0x800000 dark blue.
    const std::int32_t quarter = client.Width() / 4;
    EXPECT_EQ(At(progress->m_hWnd, quarter - 1, 0), COLORREF(0x800000));
    EXPECT_EQ(At(progress->m_hWnd, quarter + 1, 0), COLORREF(0xFFFFFF));
    // The message answers 0 as if it had worked, yet the label stays. "Busy" is not kept for later
    // either: hiding the progress brings back "Ready".
    EXPECT_EQ(SendMessage(status.m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Busy")), 0);
    EXPECT_EQ(status.GetPaneText(0), "Loading ") << "ignored while the progress shows";
    Save("status-progress.png");

    status.HideProgress();
    EXPECT_FALSE(status.GetProgress());
    EXPECT_EQ(status.GetPaneText(0), "Ready");
    EXPECT_EQ(status.GetPane(0).width, before.width);
    EXPECT_EQ(status.GetPane(0).style, before.style);
}

} // namespace
} // namespace vq::test
