/*
 * Sets up and takes down the world the tool bar tests run in: a manual clock, a visible frame with
 * docking, a pane and a tool bar manager with its images loaded. The frame also logs the commands,
 * status texts and notifications it receives before handling them as usual.
 */
#include "ToolBarFixture.h"

namespace vq::test {

VQ_BEGIN_MESSAGE_MAP(ToolBarFrame, DockingFrame)
VQ_ON_COMMAND_RANGE(ID_TB_BLACK, ID_TB_NOIMAGE, OnToolCommand)
VQ_ON_UPDATE_COMMAND_UI(ID_TB_LINE, OnUpdateLine)
VQ_END_MESSAGE_MAP()

BOOL ToolBarFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND || message == WM_SETMESSAGESTRING || message == WM_NOTIFY) {
        Seen s{message, wParam, TkCustomToolBar::IsCommandInProgress()};
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            s.code = header->code;
            // Only a tool bar's notifications carry the tool bar's record (a rebar's do not).
            if (dynamic_cast<TkCustomToolBar*>(CWnd::FromHandlePermanent(header->hwndFrom))) {
                const auto* notify = reinterpret_cast<const TkToolBarNotify*>(lParam);
                s.item = notify->iItem;
                s.index = notify->nIndex;
            }
        }
        // Recording comes before the base class sees the message, so messages nobody handles are
        // logged too.
        seen.push_back(s);
    }
    return DockingFrame::OnWndMsg(message, wParam, lParam, result);
}

std::vector<ToolBarFrame::Seen> ToolBarFrame::Of(UINT message) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
        if (s.message == message) out.push_back(s);
    return out;
}

void ToolBarTest::SetUp() {
    // The clock is replaced before a window exists, so nothing in the test starts on real time.
    SetMonotonicClock(&clock);
    frame = std::make_unique<ToolBarFrame>();
    ASSERT_TRUE(
        frame->CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}, nullptr, 0));
    frame->m_pFloatingFrameClass = &TkMiniDockFrameWnd::Class();
    frame->EnableDocking(CBRS_ALIGN_ANY, &TkDockBar::Class());
    // EnableDocking has to come first: it makes the four dock bars that Dock looks up, and the
    // result is used without a null check.
    for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
        Dock(id)->SetHost(frame.get());
    CreateWindowEx(0, CWnd::WindowClassName(), "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame->m_hWnd,
                   AFX_IDW_PANE_FIRST, nullptr);
    manager = std::make_unique<TkToolBarManager>(frame.get(), nullptr);
    ASSERT_TRUE(manager->LoadButtonImages(IDR_MAINBAR, 0));
}

void ToolBarTest::TearDown() {
    // The manager was given the frame's pointer and so goes first. Pending work is run off before
    // the clock, a member of the fixture, is detached.
    manager.reset();
    frame.reset();
    OffscreenHarness::RunUntilIdle();
    SetMonotonicClock(nullptr);
}

void ToolBarTest::AddBar(UINT id, const std::vector<UINT>& ids, UINT dockBarId, UINT after, BOOL docked,
                         BOOL visible) {
    // The copy in m_ids keeps the array passed to the manager alive after the call. Growing the
    // outer vector moves the inner ones, so earlier data pointers stay valid.
    m_ids.push_back(ids);
    manager->AddDefaultBar(id, ("Bar " + std::to_string(id)).c_str(), std::int32_t(ids.size()),
                           m_ids.back().data(), CBRS_ALIGN_ANY, dockBarId, after, docked, visible);
}

void ToolBarTest::Save(HWND window, const std::string& name) {
    const std::string path = vq::test::TestPath("VQ_TEST_OUTPUT_DIR") + "/" + name + ".png";
    EXPECT_TRUE(OffscreenHarness::SaveScreenshot(window, path)) << path;
}

} // namespace vq::test
