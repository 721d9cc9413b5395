#include "displays/CDisplaySummary.h"
#include "displays/NetworkDoc.h"
#include "displays/NetworkFrm.h"
#include "displays/NetworkLayoutView.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/classlib/MDIFrameWnd.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Menu.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/PrinterContext.h"
#include "shell/LayoutElement.h"
#include "toolkit/lists/Tk3DTabControl.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/StoredSettings.h"

#include <QImage>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vq::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

bool IsDark(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96;
}

// Answers the font picker with one font and remembers what it started on.
class ScriptedFont : public CommonDialogProvider {
public:
    std::optional<std::string> PickFile(HWND, const FileRequest&) override { return file; }
    std::optional<COLORREF> PickColour(HWND, ColourRequest&) override { return std::nullopt; }
    std::optional<std::string> PickFolder(HWND, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<LOGFONT> PickFont(HWND, const LOGFONT& initial) override {
        started = initial;
        return font;
    }
    std::optional<PrinterChoice> PickPrinter(HWND, const PrinterRequest&) override { return printer; }
    std::optional<LOGFONT> font;
    std::optional<std::string> file;
    std::optional<PrinterChoice> printer;
    LOGFONT started;
};

// The interface "Lan" of the replay with three devices, its drawing in a window of its own.
class NetworkLayoutViewTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        m_PreviousDialogs = SetCommonDialogProvider(&pickers);
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        for (const auto& [name, address] : devices)
            ASSERT_TRUE(database->AddDevice(name, "", address));
    }
    void TearDown() override {
        if (frame && IsWindow(frame->m_hWnd)) frame->DestroyWindow();
        m_Frame.reset();
        SetCommonDialogProvider(m_PreviousDialogs);
        DesktopAppTest::TearDown();
    }

    void OpenView() {
        ASSERT_TRUE(StartReplaying());
        document = new NetworkDoc;
        ASSERT_TRUE(document->OnOpenDocument("Lan"));
        // A plain frame does not delete itself: the test owns it.
        m_Frame = std::make_unique<CFrameWnd>();
        frame = m_Frame.get();
        ASSERT_TRUE(frame->CreateEx(0, nullptr, "Lan : Layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                    RECT{20, 20, 620, 480}, nullptr, 0));
        view = static_cast<NetworkLayoutView*>(
            frame->CreateView({&NetworkLayoutView::Class(), document}, AFX_IDW_PANE_FIRST));
        ASSERT_NE(view, nullptr);
        frame->InitialUpdateFrame(document, TRUE);
        desktop->Idle();
    }
    // A pixel of the drawing at a point of the drawing (nothing is scrolled).
    COLORREF At(int x, int y) const { return OffscreenHarness::Pixel(view->m_hWnd, x + Border(), y + Border()); }
    int Border() const {
        POINT origin{0, 0};
        ClientToScreen(view->m_hWnd, &origin);
        RECT window;
        GetWindowRect(view->m_hWnd, &window);
        return origin.x - window.left;
    }
    POINT Screen(POINT content) const {
        ClientToScreen(view->m_hWnd, &content);
        return content;
    }
    void Press(POINT content) {
        OffscreenHarness::MousePress(Screen(content));
        desktop->Idle();
    }
    void MoveHeld(POINT content) {
        OffscreenHarness::MouseMove(Screen(content), Qt::LeftButton);
        desktop->Idle();
    }
    void Release(POINT content) {
        OffscreenHarness::MouseRelease(Screen(content));
        desktop->Idle();
    }
    void Drag(POINT from, POINT to) {
        Press(from);
        MoveHeld({(from.x + to.x) / 2, (from.y + to.y) / 2});
        MoveHeld(to);
        Release(to);
    }
    // A right click in the drawing and the popup's item of that command chosen by a click; the
    // popup's states (MF_ flags by position) as it showed.
    std::vector<UINT> ContextMenu(POINT content, UINT command, std::vector<InProcessDesktop::Step> after = {}) {
        const HMENU popup = GetSubMenu(desktop->App().GetContextMenu(), NetworkLayoutView::kContextPopup);
        const HWND owner = view->m_hWnd;
        std::vector<UINT> states;
        std::vector<InProcessDesktop::Step> steps{InProcessDesktop::Bounded([&] {
            RECT target;
            int chosen = -1;
            for (int index = 0; index < GetMenuItemCount(popup); ++index)
                if (GetMenuItemID(popup, index) == command) chosen = index;
            if (chosen < 0 || !GetMenuItemRect(owner, popup, UINT(chosen), &target)) return false;
            for (int index = 0; index < GetMenuItemCount(popup); ++index)
                states.push_back(GetMenuState(popup, UINT(index), MF_BYPOSITION));
            POINT at{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
            const HWND shown = WindowFromPoint(at);
            ScreenToClient(shown, &at);
            PostMessage(shown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
            PostMessage(shown, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            return true;
        })};
        steps.insert(steps.end(), after.begin(), after.end());
        desktop->WhileIdle(steps);
        OffscreenHarness::MousePress(Screen(content), Qt::RightButton);
        OffscreenHarness::MouseRelease(Screen(content), Qt::RightButton);
        for (int round = 0; round < 50 && !desktop->StepsDone(); ++round)
            desktop->Idle();
        desktop->Idle();
        return states;
    }
    UINT StateOf(const std::vector<UINT>& states, UINT command) const {
        const HMENU popup = GetSubMenu(desktop->App().GetContextMenu(), NetworkLayoutView::kContextPopup);
        for (int index = 0; index < GetMenuItemCount(popup) && std::size_t(index) < states.size(); ++index)
            if (GetMenuItemID(popup, index) == command) return states[std::size_t(index)];
        return ~0u;
    }
    // The Layout tab of the interface's display that opens at start, chosen by a click; its
    // document and view become the ones the test works with.
    void ShowStartLayout() {
        const auto& displays = desktop->App().GetNetworkTemplate()->GetDocuments();
        ASSERT_EQ(displays.size(), 1u) << "the interface's display at start";
        document = dynamic_cast<NetworkDoc*>(displays.front());
        ASSERT_NE(document, nullptr);
        auto* display = dynamic_cast<NetworkFrm*>(document->GetViews().front()->GetParentFrame());
        ASSERT_NE(display, nullptr);
        ClickLayoutTab(*display);
    }
    // A click on the display's Layout tab; its view becomes the one the test draws in.
    void ClickLayoutTab(NetworkFrm& display) {
        auto* tabs = dynamic_cast<Tk3DTabControl*>(display.GetTabWnd().GetTabControl());
        ASSERT_NE(tabs, nullptr);
        RECT tab;
        ASSERT_TRUE(tabs->GetTabRect(NetworkLayoutView::kNetworkLayoutTab, &tab));
        InProcessDesktop::Click(tabs->m_hWnd, {(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
        desktop->Idle();
        CWnd* active = nullptr;
        ASSERT_TRUE(display.GetTabWnd().GetActiveWnd(active));
        view = dynamic_cast<NetworkLayoutView*>(active);
        ASSERT_NE(view, nullptr);
    }
    LayoutElement* Last() const { return document->GetLayoutList().back().get(); }
    int Setting(const std::string& section, const std::string& key) {
        return desktop->App().ReadSettingInt(section, key, -1);
    }
    bool Screenshot(const std::string& name) { return InProcessDesktop::Screenshot(frame->m_hWnd, name); }
    // How many rows of the column hold dark pixels between the two heights.
    int DarkRows(int x0, int x1, int y0, int y1) const {
        int rows = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (IsDark(At(x, y))) {
                    ++rows;
                    break;
                }
        return rows;
    }

    std::vector<std::pair<const char*, const char*>> devices{
        {"Gateway", "10.77.0.1"}, {"Printer", "10.77.0.9"}, {"Server", "10.77.0.2"}};
    ScriptedFont pickers;
    NetworkDoc* document = nullptr;
    CFrameWnd* frame = nullptr;
    std::unique_ptr<CFrameWnd> m_Frame;
    NetworkLayoutView* view = nullptr;

private:
    CommonDialogProvider* m_PreviousDialogs = nullptr;
};

InProcessDesktop::Step TypeText(const std::string& text) {
    return InProcessDesktop::Bounded([text] {
        const HWND dialog = InProcessDesktop::FindWindowByTitle("Text");
        if (!dialog) return false;
        SetWindowText(GetDlgItem(dialog, IDC_LAYOUT_TEXT), text.c_str());
        return true;
    });
}

TEST_F(NetworkLayoutViewTest, TheMouseDrawsLinesAndCaptionedBoxesAndMovesThemInEditingMode) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    // Devices in name order along the first row, each an icon with its name below.
    ASSERT_EQ(document->GetLayoutList().size(), 3u);
    EXPECT_NE(At(48, 48), kWhite);
    EXPECT_NE(At(112, 48), kWhite);
    EXPECT_GT(DarkRows(32, 80, 64, 80), 4);
    EXPECT_TRUE(Screenshot("layout-devices.png"));

    // Outside editing the drawing tools are greyed.
    std::vector<UINT> states = ContextMenu({400, 400}, ID_LAYOUT_EDITING);
    EXPECT_TRUE(StateOf(states, ID_LAYOUT_DRAW_LINE) & MF_GRAYED);
    EXPECT_FALSE(StateOf(states, ID_LAYOUT_EDITING) & MF_CHECKED);
    ASSERT_TRUE(view->IsEditing());

    states = ContextMenu({400, 400}, ID_LAYOUT_DRAW_LINE);
    EXPECT_TRUE(StateOf(states, ID_LAYOUT_EDITING) & MF_CHECKED);
    EXPECT_FALSE(StateOf(states, ID_LAYOUT_DRAW_LINE) & MF_GRAYED);
    EXPECT_TRUE(StateOf(states, ID_LAYOUT_DELETE) & MF_GRAYED);
    EXPECT_EQ(view->GetCursorKind(), NetworkLayoutView::kCrossCursor);
    // The band follows the pointer and takes its old place away.
    Press({300, 250});
    MoveHeld({400, 250});
    EXPECT_TRUE(IsDark(At(350, 250)));
    MoveHeld({300, 350});
    EXPECT_FALSE(IsDark(At(350, 250)));
    EXPECT_TRUE(IsDark(At(300, 300)));
    // Drawn from bottom left to top right, the line keeps its direction.
    MoveHeld({400, 150});
    Release({400, 150});
    EXPECT_FALSE(IsDark(At(300, 300)));
    EXPECT_TRUE(IsDark(At(350, 200)));
    const LayoutElement& line = *Last();
    EXPECT_EQ(line.m_Type, LayoutElement::kLine);
    EXPECT_EQ((RECT{line.m_StartX, line.m_StartY, line.m_EndX, line.m_EndY}), (RECT{300, 250, 400, 150}));
    EXPECT_EQ(Setting("Network\\", "Element Count"), 1);
    EXPECT_EQ(Setting("Network\\001", "End Y"), 150);

    // A box's caption is asked for when it is drawn, in a font of its own.
    LOGFONT serif;
    std::strcpy(serif.lfFaceName, "DejaVu Serif");
    serif.lfHeight = -28;
    serif.lfWeight = FW_BOLD;
    pickers.font = serif;
    ContextMenu({400, 400}, ID_LAYOUT_DRAW_BOX);
    desktop->WhileIdle({TypeText("Rack 1"), InProcessDesktop::Bounded(InProcessDesktop::Press(IDC_LAYOUT_FONT, "Text")),
                        InProcessDesktop::Bounded(InProcessDesktop::Press(IDOK, "Text"))});
    Drag({60, 180}, {260, 280});
    EXPECT_TRUE(desktop->StepsDone());
    const LayoutElement& box = *Last();
    ASSERT_EQ(box.m_Type, LayoutElement::kBox);
    EXPECT_EQ(box.m_Text, "Rack 1");
    EXPECT_EQ(box.m_FontName, "DejaVu Serif");
    EXPECT_EQ(box.m_FontSize, -28);
    EXPECT_EQ(Setting("Network\\002", "Font Weight"), FW_BOLD);
    // The caption sits on the top edge, taller than the names drawn in the default font.
    EXPECT_GT(DarkRows(65, 160, 160, 200), 16);
    EXPECT_TRUE(Screenshot("layout-drawn.png"));

    // A click selects the box, a drag moves it by as much.
    Drag({150, 250}, {190, 270});
    EXPECT_EQ((RECT{box.m_StartX, box.m_StartY, box.m_EndX, box.m_EndY}), (RECT{100, 200, 300, 300}));
    EXPECT_EQ(Setting("Network\\002", "Start X"), 100);
    EXPECT_TRUE(IsDark(At(200, 299)));
    EXPECT_FALSE(IsDark(At(150, 280)));
    EXPECT_TRUE(Screenshot("layout-moved.png"));
}

TEST_F(NetworkLayoutViewTest, HiddenDevicesAreNeitherDrawnNorHitAndOnlyChangedStatusesAreRedrawn) {
    ASSERT_NO_FATAL_FAILURE(OpenView());
    ContextMenu({400, 400}, ID_LAYOUT_EDITING);
    // "Printer" is second by name: hidden through the device dialog.
    auto pick = InProcessDesktop::Bounded([] {
        const HWND dialog = InProcessDesktop::FindWindowByTitle("Device Enable/Disable");
        if (!dialog) return false;
        SendMessage(GetDlgItem(dialog, IDC_LAYOUT_ENABLED), LB_SETSEL, TRUE, 1);
        return true;
    });
    ContextMenu({400, 400}, ID_LAYOUT_DEVICES,
                {pick, InProcessDesktop::Bounded(InProcessDesktop::Press(IDC_LAYOUT_DISABLE, "Device Enable/Disable")),
                 InProcessDesktop::Bounded(InProcessDesktop::Press(IDOK, "Device Enable/Disable"))});
    LayoutElement& printer = *document->GetLayoutList()[1];
    EXPECT_EQ(printer.m_Enabled, 0);
    EXPECT_EQ(Setting("Network\\Printer", "Enabled"), 0);
    EXPECT_EQ(At(112, 48), kWhite);
    Press({112, 48});
    Release({112, 48});
    EXPECT_EQ(view->GetSelected(), nullptr);

    // A tick redraws the status image of the device whose status changed, and only that one.
    ExplorerInfo& gateway = *desktop->App().GetSystemDoc().FindDevice("Gateway");
    ExplorerInfo& server = *desktop->App().GetSystemDoc().FindDevice("Server");
    const int nameY = 32 + 32 + 4;
    auto statusCell = [this](const LayoutElement& element) {
        SIZE extent{};
        HDC dc = GetDC(view->m_hWnd);
        GetTextExtentPoint32(dc, element.m_Device->m_Name.c_str(), int(element.m_Device->m_Name.size()), &extent);
        ReleaseDC(view->m_hWnd, dc);
        return element.m_StartX - extent.cx / 2 + 16 - 16 + 8;
    };
    const int gatewayX = statusCell(*document->GetLayoutList()[0]);
    const int serverX = statusCell(*document->GetLayoutList()[2]);
    const COLORREF gatewayBefore = At(gatewayX, nameY);
    const COLORREF serverBefore = At(serverX, nameY);
    gateway.RaiseStatus(3);
    desktop->Idle();
    EXPECT_EQ(At(gatewayX, nameY), gatewayBefore);
    desktop->TimerClock().AdvanceMilliseconds(NetworkLayoutView::kStatusPeriod);
    desktop->Idle();
    EXPECT_NE(At(gatewayX, nameY), gatewayBefore);
    EXPECT_EQ(At(serverX, nameY), serverBefore);
    EXPECT_EQ(document->GetLayoutList()[2]->m_StatusImage, 0u);
    EXPECT_NE(document->GetLayoutList()[0]->m_StatusImage, 0u);
    EXPECT_TRUE(Screenshot("layout-status.png"));
    // A status back to none takes its image away.
    gateway.ClearStatus(3);
    desktop->TimerClock().AdvanceMilliseconds(NetworkLayoutView::kStatusPeriod);
    desktop->Idle();
    EXPECT_EQ(At(gatewayX, nameY), gatewayBefore);
    (void)server;

    // Outside editing a double click on a device opens its display.
    ContextMenu({400, 400}, ID_LAYOUT_EDITING);
    ASSERT_FALSE(view->IsEditing());
    for (int click = 0; click < 2; ++click) {
        Press({176, 48});
        Release({176, 48});
    }
    bool opened = false;
    CDisplayDoc::ForEach([&opened](CDisplayDoc& open) { opened = opened || open.GetObjectName() == "Server"; });
    EXPECT_TRUE(opened);
}

// In the interface's display the Layout tab, chosen by a click on its tab, shows the devices and
// is the tab the display remembers.
TEST_F(NetworkLayoutViewTest, TheInterfaceDisplaysLayoutTabShowsTheDevicesAndIsRemembered) {
    ASSERT_TRUE(StartReplaying());
    ExplorerInfo* lan = desktop->App().GetSystemDoc().FindNetwork("Lan");
    ASSERT_NE(lan, nullptr);
    auto* display = dynamic_cast<NetworkFrm*>(desktop->App().GetViewAdmin().OpenNetworkView(lan));
    ASSERT_NE(display, nullptr);
    desktop->Idle();
    ASSERT_NO_FATAL_FAILURE(ClickLayoutTab(*display));
    auto* shown = dynamic_cast<CDisplayDoc*>(view->GetDocument());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetActiveTab(), NetworkLayoutView::kNetworkLayoutTab);
    const auto& layout = shown->GetLayoutList();
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ((POINT{layout[2]->m_StartX, layout[2]->m_StartY}), (POINT{160, 32}));
    EXPECT_NE(At(48, 48), kWhite);
    EXPECT_NE(At(176, 48), kWhite);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "layout-in-main-window.png"));
}

// Only the two devices of the capture, neither placed yet.
class LayoutInTheProgramTest : public NetworkLayoutViewTest {
protected:
    LayoutInTheProgramTest() { devices = {{"Gateway", "10.77.0.1"}, {"Server", "10.77.0.2"}}; }
    bool Shot(const std::string& name) { return InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, name); }
};

// The interface's display, open from the start: its Layout tab places the devices side by side; a
// line drawn by mouse in editing mode goes into the settings file; outside editing a double click
// on a device opens its display.
TEST_F(LayoutInTheProgramTest, TheInterfacesLayoutPlacesTheDevicesTakesALineAndOpensADisplay) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_NO_FATAL_FAILURE(ShowStartLayout());
    const auto& layout = document->GetLayoutList();
    ASSERT_EQ(layout.size(), 2u);
    std::vector<std::string> placed;
    for (const auto& element : layout)
        placed.push_back((element->m_Device ? element->m_Device->m_Name : "?") + "@" +
                         std::to_string(element->m_StartX) + "," + std::to_string(element->m_StartY));
    EXPECT_EQ(placed, (std::vector<std::string>{"Gateway@32,32", "Server@96,32"}));
    ASSERT_TRUE(Shot("layout-run-devices.png"));
    EXPECT_NE(At(48, 48), kWhite);
    EXPECT_NE(At(112, 48), kWhite);
    EXPECT_EQ(At(80, 48), kWhite) << "between the two icons";

    ContextMenu({300, 300}, ID_LAYOUT_EDITING);
    ASSERT_TRUE(view->IsEditing());
    ContextMenu({300, 300}, ID_LAYOUT_DRAW_LINE);
    Drag({200, 160}, {320, 220});
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(Last()->m_Type, LayoutElement::kLine);
    EXPECT_EQ(Last()->Bounds(), (RECT{200, 160, 320, 220}));
    EXPECT_EQ(Setting("Network\\001", "Element Type"), LayoutElement::kLine);
    EXPECT_EQ(Setting("Network\\001", "End X"), 320);
    EXPECT_EQ(Setting("Network\\", "Element Count"), 1);
    ASSERT_TRUE(Shot("layout-run-line.png"));
    EXPECT_GT(DarkRows(255, 266, 180, 200), 2) << "the line halfway";

    ContextMenu({300, 300}, ID_LAYOUT_EDITING);
    ASSERT_FALSE(view->IsEditing());
    for (int click = 0; click < 2; ++click) {
        Press({112, 48});
        Release({112, 48});
    }
    const auto& opened = desktop->App().GetDeviceTemplate()->GetDocuments();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(dynamic_cast<CDisplayDoc*>(opened.front())->GetObjectName(), "Server");
    // It comes to the front on its summary: the grey band atop.
    CView* summary = opened.front()->GetViews().front();
    EXPECT_EQ(desktop->Frame().MDIGetActive(), summary->GetParentFrame());
    EXPECT_TRUE(Shot("layout-run-server-display.png"));
    EXPECT_EQ(OffscreenHarness::Pixel(summary->m_hWnd, 3, 3), CDisplaySummary::kBandColour);

    // The line is in the settings file the run leaves.
    EXPECT_EQ(desktop->Close(), 0);
    SetUserRegistryFolder(std::nullopt);
    SetUserRegistryFolder(folders.ConfigHome() + "/vorquel/registry");
    EXPECT_GE(StoredSettingCount("Network\\001"), 9u);
}

// No device configured yet.
class EmptyLayoutTest : public NetworkLayoutViewTest {
protected:
    EmptyLayoutTest() { devices = {}; }
    // Dark pixels in the band where the drawing's hint is written.
    int HintPixels() const {
        int dark = 0;
        for (int y = 32; y < 60; ++y)
            for (int x = 32; x < 400; ++x)
                dark += IsDark(At(x, y));
        return dark;
    }
    void Tick() {
        desktop->TimerClock().AdvanceMilliseconds(250);
        desktop->Idle();
    }
};

// The interface's drawing without devices says how to add them; a device made meanwhile shows at
// the next status tick and is listed by "Devices..."; with every device hidden it says how to show
// them again.
TEST_F(EmptyLayoutTest, AnEmptyDrawingSaysHowToAddDevicesAndTakesTheNewOnes) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_NO_FATAL_FAILURE(ShowStartLayout());
    EXPECT_TRUE(document->GetLayoutList().empty());
    EXPECT_GT(HintPixels(), 50) << "the hint of an empty drawing";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "layout-empty.png"));

    // A device made as Auto Discovery's "Add Device" makes it.
    ASSERT_NE(desktop->App().GetSystemDoc().CreateNewDeviceQuiet("Found", "", nullptr), nullptr);
    Tick();
    ASSERT_EQ(document->GetLayoutList().size(), 1u);
    EXPECT_EQ(document->GetLayoutList().front()->m_Device->m_Name, "Found");
    EXPECT_NE(At(48, 48), kWhite) << "its icon";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "layout-new-device.png"));

    // "Devices..." lists it; "Disable All" hides it, and the drawing says how to show it again.
    ContextMenu({300, 300}, ID_LAYOUT_EDITING);
    ASSERT_TRUE(view->IsEditing());
    std::vector<std::string> listed;
    ContextMenu({300, 300}, ID_LAYOUT_DEVICES, {InProcessDesktop::Bounded([&] {
                    const HWND dialog = InProcessDesktop::FindWindowByTitle("Device Enable/Disable");
                    if (!dialog) return false;
                    const HWND enabled = GetDlgItem(dialog, IDC_LAYOUT_ENABLED);
                    for (int row = 0; row < int(SendMessage(enabled, LB_GETCOUNT, 0, 0)); ++row) {
                        char text[64] = {};
                        SendMessage(enabled, LB_GETTEXT, WPARAM(row), LPARAM(text));
                        listed.emplace_back(text);
                    }
                    const HWND disableAll = GetDlgItem(dialog, IDC_LAYOUT_DISABLE_ALL);
                    SendMessage(dialog, WM_COMMAND, IDC_LAYOUT_DISABLE_ALL, LPARAM(disableAll));
                    return true;
                }),
                InProcessDesktop::Press(IDOK, "Device Enable/Disable")});
    EXPECT_EQ(listed, std::vector<std::string>{"Found"});
    ContextMenu({300, 300}, ID_LAYOUT_EDITING);
    desktop->Idle();
    EXPECT_FALSE(document->GetLayoutList().front()->ShowsDevice());
    EXPECT_GT(HintPixels(), 50) << "the hint of a drawing whose devices are all hidden";
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "layout-all-hidden.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

// The drawing on one page at one scale: a drawing larger than the paper is shrunk until its furthest
// end point plus the margin fits the page's width, and an element's place on the paper is its place
// in the drawing at that scale.
TEST_F(NetworkLayoutViewTest, PrintingPutsTheWholeDrawingOnOnePage) {
    for (const char* tool : {"pdfinfo", "pdftoppm"})
        if (ShellOutput(std::string("command -v ") + tool).empty()) GTEST_SKIP() << "pdfinfo and pdftoppm are needed";
    ASSERT_NO_FATAL_FAILURE(OpenView());
    auto box = std::make_unique<LayoutElement>(LayoutElement::kBox);
    box->m_StartX = 480;
    box->m_StartY = 690;
    box->m_EndX = 980;
    box->m_EndY = 1380;
    document->GetLayoutList().push_back(std::move(box));
    const std::string pdf = folders.File("layout.pdf");
    pickers.printer = PrinterChoice{kPrintToPdf, pdf};
    SendMessage(view->m_hWnd, WM_COMMAND, ID_FILE_PRINT, 0);
    desktop->Idle();
    const std::string info = ShellOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    ASSERT_NE(info.find("Pages:"), std::string::npos) << "no PDF";
    EXPECT_EQ(std::stoi(info.substr(info.find("Pages:") + 6)), 1);
    ShellOutput("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + folders.File("layout") + "'");
    const QImage page(QString::fromStdString(folders.File("layout.png")));
    ASSERT_FALSE(page.isNull());
    page.save(QString::fromStdString(TestOutputFile("layout-printed.png")));
    // The box's left edge halfway down it lies at 480 / 1000 of the printed width.
    auto darkestX = [&page](int y, int from, int to) {
        int best = -1;
        int value = 256;
        for (int x = std::max(from, 0); x < std::min(to, page.width()); ++x)
            if (qGray(page.pixel(x, y)) < value) value = qGray(page.pixel(x, y)), best = x;
        return value < 200 ? best : -1;
    };
    // The page lies 10 mm inside the sheet on both sides; the drawing's width fills the page's.
    // At that scale the box spans about 47% to 92% of the sheet's height.
    const int margin = PrinterContext::MarginPixels(100);
    const int printable = page.width() - 2 * margin;
    const int y = page.height() * 7 / 10;
    const int right = darkestX(y, page.width() * 3 / 4, page.width());
    EXPECT_NEAR(right, margin + printable * 980 / 1000, 4) << "the box's right edge";
    const int left = darkestX(y, 0, page.width() * 3 / 4);
    EXPECT_NEAR(left, margin + printable * 480 / 1000, 4);
    // The device icons are at the page's top left, under the heading that names the interface.
    bool icons = false;
    for (int row = margin; row < margin + printable * 120 / 1000 && !icons; ++row)
        icons = darkestX(row, 0, page.width() / 10) >= 0;
    EXPECT_TRUE(icons);
}

} // namespace
} // namespace vq::test
