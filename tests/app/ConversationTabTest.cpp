// The Conversations tab of a device display in the running program: rows with their swatches,
// the pie and the strip in the rows' colours, sorting by a heading clicked with the mouse.
// First: the Qt headers the desktop fixture brings would rename a member of the monitor's.
#include "monitor/MonitorConversationReply.h"
#include "tests/shell/ScriptedConversations.h"
#include "chart/Chart.h"
#include "config/CCfgDevice.h"
#include "displays/CDisplayConversations.h"
#include "displays/DeviceConversation.h"
#include "displays/DeviceFrm.h"
#include "displays/DeviceProtocol.h"
#include "displays/NetworkConversation.h"
#include "displays/NetworkFrm.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/gui/Menu.h"
#include "runtime/ThreadObject.h"
#include "shell/CDisplayDoc.h"
#include "shell/ConversationRecord.h"
#include "shell/ExplorerWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "tests/app/DesktopDriverSupport.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TestCupsd.h"
#include "toolkit/lists/Tk3DTabControl.h"
// Last: Qt's keywords would rename a member of the monitor's headers.
#include "platform/gui/OffscreenHarness.h"
// Last: its command ids are macros.
#include "shell/res/VorquelIds.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vq::test {
namespace {

constexpr std::uint64_t kSecond = 10'000'000;
constexpr std::uint64_t kStart = 134'000'000'000'000'000ULL;

std::string Trim(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// The device "Server" of the replay; its display's tabs get replies made up by the test only:
// the requests go to a monitor that is not there and are refused.
class ConversationTabTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddDevice("Server", "", "10.77.0.2"));
    }
    void TearDown() override {
        CDisplayDoc::SetMonitorThread(nullptr);
        DesktopAppTest::TearDown();
    }
    // "Lan"'s display opened through the view administration and its Conversations tab chosen by
    // a click on it; the replay's clock then runs a second at a time, up to two minutes, until the
    // list holds `rows` rows.
    NetworkConversation* LanConversations(int rows) {
        ExplorerInfo* lan = desktop->App().GetSystemDoc().FindNetwork("Lan");
        auto* frame = lan ? dynamic_cast<NetworkFrm*>(desktop->App().GetViewAdmin().OpenNetworkView(lan)) : nullptr;
        if (!frame) return nullptr;
        desktop->Idle();
        auto* tabs = dynamic_cast<Tk3DTabControl*>(frame->GetTabWnd().GetTabControl());
        RECT rect;
        if (!tabs || !tabs->GetTabRect(2, &rect)) return nullptr;
        InProcessDesktop::Click(tabs->m_hWnd, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        desktop->Idle();
        CWnd* active = nullptr;
        if (!frame->GetTabWnd().GetActiveWnd(active)) return nullptr;
        auto* view = dynamic_cast<NetworkConversation*>(active);
        for (int second = 0; view && second < 120 && view->GetList().GetItemCount() < rows; ++second)
            desktop->AdvanceSeconds(1);
        return view;
    }
    // The device's display opened and its tab chosen by a click on it.
    template <typename View> View* OpenTab(int tab) {
        ExplorerInfo* server = desktop->App().GetSystemDoc().FindDevice("Server");
        if (!server) return nullptr;
        CDisplayDoc::SetMonitorThread(&m_Nowhere);
        if (!desktop->App().GetViewAdmin().OpenDeviceView(server)) return nullptr;
        desktop->Idle();
        const auto& documents = desktop->App().GetDeviceTemplate()->GetDocuments();
        if (documents.empty() || documents.back()->GetViews().empty()) return nullptr;
        auto* frame = dynamic_cast<DeviceFrm*>(documents.back()->GetViews().front()->GetParentFrame());
        if (!frame) return nullptr;
        auto* tabs = dynamic_cast<Tk3DTabControl*>(frame->GetTabWnd().GetTabControl());
        RECT rect;
        if (!tabs || !tabs->GetTabRect(tab, &rect)) return nullptr;
        InProcessDesktop::Click(tabs->m_hWnd, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        desktop->Idle();
        CWnd* active = nullptr;
        if (!frame->GetTabWnd().GetActiveWnd(active)) return nullptr;
        m_Frame = frame;
        return dynamic_cast<View*>(active);
    }
    void Deliver(CView& view, const ScriptedConversations& script) {
        std::unique_ptr<MonitorConversationReply> reply(script.Reply(nullptr));
        dynamic_cast<CDisplayDoc*>(view.GetDocument())->OnConversationUpdate(*reply, CDisplayDoc::kHostsOwner);
        InvalidateRect(view.m_hWnd, nullptr, TRUE);
        desktop->Idle();
    }
    // Pixels of each colour inside a rectangle of the window.
    static std::map<COLORREF, int> Colours(HWND window, const RECT& area) {
        std::map<COLORREF, int> counts;
        for (int y = area.top; y < area.bottom; y += 2)
            for (int x = area.left; x < area.right; x += 2)
                ++counts[OffscreenHarness::Pixel(window, x, y)];
        return counts;
    }
    void ClickHeading(CListCtrl& list, int column) {
        int x = list.GetColumnWidth(column) / 2;
        for (int c = 0; c < column; ++c)
            x += list.GetColumnWidth(c);
        RECT row0{};
        list.GetItemRect(0, &row0, LVIR_BOUNDS);
        InProcessDesktop::Click(list.m_hWnd, {x, row0.top / 2});
        desktop->Idle();
    }
    static std::vector<std::string> Column(CListCtrl& list, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < list.GetItemCount(); ++row)
            texts.push_back(Trim(list.GetItemText(row, column)));
        return texts;
    }

    // A right click at a point of the view, then the popup's item of that command clicked; the
    // popup's states (MF_ flags by position) as it showed.
    std::vector<UINT> ContextMenu(CView& view, int popupIndex, POINT at, UINT command,
                                  std::vector<InProcessDesktop::Step> after = {}) {
        const HMENU popup = GetSubMenu(desktop->App().GetContextMenu(), popupIndex);
        std::vector<UINT> states;
        std::vector<InProcessDesktop::Step> steps{InProcessDesktop::Bounded([&, popup] {
            if (!IsWindowVisible(view.m_hWnd)) return false;
            RECT target;
            int chosen = -1;
            for (int index = 0; index < GetMenuItemCount(popup); ++index)
                if (GetMenuItemID(popup, index) == command) chosen = index;
            if (chosen < 0 || !GetMenuItemRect(view.m_hWnd, popup, UINT(chosen), &target)) return false;
            states.clear();
            for (int index = 0; index < GetMenuItemCount(popup); ++index)
                states.push_back(GetMenuState(popup, UINT(index), MF_BYPOSITION));
            POINT point{(target.left + target.right) / 2, (target.top + target.bottom) / 2};
            const HWND shown = WindowFromPoint(point);
            ScreenToClient(shown, &point);
            PostMessage(shown, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
            PostMessage(shown, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
            return true;
        })};
        steps.insert(steps.end(), after.begin(), after.end());
        desktop->WhileIdle(steps);
        ClientToScreen(view.m_hWnd, &at);
        OffscreenHarness::MousePress(at, Qt::RightButton);
        OffscreenHarness::MouseRelease(at, Qt::RightButton);
        for (int round = 0; round < 50 && !desktop->StepsDone(); ++round)
            desktop->Idle();
        desktop->Idle();
        return states;
    }

    // "Server"'s Conversations tab holding one row: the peer 10.77.0.9, not a configured device.
    DeviceConversation* ServerWithOnePeer() {
        auto* view = OpenTab<DeviceConversation>(DeviceFrm::kConversationsTab);
        if (!view) return nullptr;
        ScriptedConversations hosts(KEY_Source, true);
        const std::size_t element = hosts.AddHostElement("10.77.0.2", KEY_Source);
        hosts.Count(element, "10.77.0.9", "10.77.0.2", kStart);
        Deliver(*view, hosts);
        return view->GetList().GetItemCount() == 1 ? view : nullptr;
    }
    // A point of the row in the view's client area.
    static POINT RowPoint(DeviceConversation& view, int row) {
        RECT rect{};
        view.GetList().GetItemRect(row, &rect, LVIR_BOUNDS);
        POINT at{rect.left + 20, (rect.top + rect.bottom) / 2};
        MapWindowPoints(view.GetList().m_hWnd, view.m_hWnd, &at, 1);
        return at;
    }

    ThreadObject m_Nowhere;
    DeviceFrm* m_Frame = nullptr;
};

// Four peers in a pie: every row has its cells and its swatch, and the pie and the strip show the
// rows' palette colours; "Total In" clicked twice sorts ascending, then descending.
TEST_F(ConversationTabTest, RowsSwatchesAndSlicesShareTheirColoursAndTheHeadingSorts) {
    ASSERT_TRUE(StartReplaying());
    desktop->App().WriteSettingInt("Device\\Server", "Conversation Chart Style", 0);
    desktop->App().WriteSettingInt("Device\\Server", "Conversation Name Type", 1);
    desktop->App().WriteSettingInt("Device\\Server", "Conversation Show Percent", 0);
    desktop->App().WriteSettingInt("Device\\Server", "Conversation Bar Height", 60);
    desktop->App().WriteSettingInt("Device\\Server", "Conversation Traffic Measure", 1);
    auto* view = OpenTab<DeviceConversation>(DeviceFrm::kConversationsTab);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dynamic_cast<CDisplayDoc*>(view->GetDocument())->GetActiveTab(), 2);

    ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.77.0.2", KEY_Source);
    const std::vector<std::pair<const char*, int>> peers{{"10.0.0.1", 3}, {"10.0.0.2", 1}, {"10.0.0.3", 4}, {"10.0.0.4", 2}};
    for (const auto& [ip, frames] : peers)
        for (int frame = 0; frame < frames; ++frame) {
            hosts.Count(element, ip, "10.77.0.2", kStart + std::uint64_t(frame) * kSecond, 400);
            hosts.Count(element, "10.77.0.2", ip, kStart + std::uint64_t(frame) * kSecond, 100);
        }
    Deliver(*view, hosts);
    CListCtrl& list = view->GetList();
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}));
    EXPECT_EQ(Column(list, 5), (std::vector<std::string>{"3", "1", "4", "2"}));
    EXPECT_EQ(Column(list, 6), (std::vector<std::string>{"3", "1", "4", "2"}));
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(list.GetItemText(0, 4).find("n/a"), std::string::npos);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "conversations-device-pie.png"));

    RECT client;
    GetClientRect(view->m_hWnd, &client);
    const RECT pie{0, CDisplayConversations::kStripHeight, client.right, view->GetSplitter().top};
    const RECT strip{0, 0, client.right, CDisplayConversations::kStripHeight};
    const std::map<COLORREF, int> slices = Colours(view->m_hWnd, pie);
    const std::map<COLORREF, int> bars = Colours(view->m_hWnd, strip);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const COLORREF colour = CDisplayConversations::PaletteColour(row);
        EXPECT_GT(slices.count(colour) ? slices.at(colour) : 0, 20) << "a slice";
        EXPECT_GT(bars.count(colour) ? bars.at(colour) : 0, 4) << "a share of the strip";
        RECT icon{};
        ASSERT_TRUE(list.GetItemRect(row, &icon, LVIR_ICON));
        std::map<COLORREF, int> swatch = Colours(list.m_hWnd, icon);
        EXPECT_GT(swatch.count(colour) ? swatch.at(colour) : 0, 4) << "the swatch";
    }

    ClickHeading(list, 5);
    EXPECT_EQ(Column(list, 5), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"10.0.0.2", "10.0.0.4", "10.0.0.1", "10.0.0.3"}));
    ClickHeading(list, 5);
    EXPECT_EQ(Column(list, 5), (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"10.0.0.3", "10.0.0.1", "10.0.0.4", "10.0.0.2"}));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "conversations-device-sorted.png"));
}

// The protocol popup checks the level by its place and offers Expand at the session level only;
// Transport chosen there moves the tab to the transport level.
TEST_F(ConversationTabTest, TheProtocolPopupChoosesTheLevel) {
    ASSERT_TRUE(StartReplaying());
    auto* view = OpenTab<DeviceProtocol>(DeviceFrm::kProtocolsTab);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dynamic_cast<CDisplayDoc*>(view->GetDocument())->GetActiveTab(), 3);
    std::vector<UINT> states = ContextMenu(*view, DeviceProtocol::kContextPopup, {200, 200}, ID_PROTOCOL_TRANSPORT);
    ASSERT_GE(states.size(), 7u);
    EXPECT_TRUE(states[1] & MF_CHECKED) << "session";
    EXPECT_FALSE(states[2] & MF_CHECKED);
    EXPECT_FALSE(states[6] & MF_GRAYED) << "Expand at the session level";
    EXPECT_EQ(view->GetLevel(), 2);
    states = ContextMenu(*view, DeviceProtocol::kContextPopup, {200, 200}, ID_PROTOCOL_NETWORK);
    ASSERT_GE(states.size(), 7u);
    EXPECT_TRUE(states[2] & MF_CHECKED) << "transport";
    EXPECT_TRUE(states[6] & MF_GRAYED) << "no Expand away from sessions";
    EXPECT_EQ(view->GetLevel(), 3);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "protocols-device.png"));
}

// A new sample rate and data time-out from the settings dialog, reached from a row's popup, are
// taken and stored; the rows come back from the document. F1 in the dialog asks for its help page.
TEST_F(ConversationTabTest, TheSettingsDialogTakesANewSampleRate) {
    ASSERT_TRUE(StartReplaying());
    std::vector<std::string> opened;
    desktop->App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    std::filesystem::create_directories(folders.File("program/help"));
    std::ofstream(folders.File("program/help/topic-5.html")) << "<html></html>";
    desktop->App().SetProgramFolder(folders.File("program"));
    desktop->App().WriteSettingInt("Device\\Server", "Conversation Name Type", 1);
    auto* view = OpenTab<DeviceConversation>(DeviceFrm::kConversationsTab);
    ASSERT_NE(view, nullptr);
    ScriptedConversations hosts(KEY_Source, true);
    const std::size_t element = hosts.AddHostElement("10.77.0.2", KEY_Source);
    hosts.Count(element, "10.77.0.2", "10.0.0.1", kStart);
    Deliver(*view, hosts);
    ASSERT_EQ(view->GetList().GetItemCount(), 1);
    RECT row{};
    ASSERT_TRUE(view->GetList().GetItemRect(0, &row, LVIR_BOUNDS));
    POINT at{row.left + 20, (row.top + row.bottom) / 2};
    MapWindowPoints(view->GetList().m_hWnd, view->m_hWnd, &at, 1);
    const std::string title = "Settings: Server";
    ContextMenu(*view, DeviceConversation::kContextPopup, at, ID_DISPLAY_SETTINGS,
                {InProcessDesktop::Bounded([title] {
                     const HWND dialog = InProcessDesktop::FindWindowByTitle(title);
                     const HWND rate = dialog ? GetDlgItem(dialog, IDC_CONV_RATE) : 0;
                     if (!rate) return false;
                     EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "conversation-settings-server.png"));
                     SetFocus(rate);
                     OffscreenHarness::Key(Qt::Key_F1, Qt::NoModifier, "", true);
                     OffscreenHarness::Key(Qt::Key_F1, Qt::NoModifier, "", false);
                     SetWindowText(rate, "20");
                     SetWindowText(GetDlgItem(dialog, IDC_CONV_HOURS), "2");
                     SetWindowText(GetDlgItem(dialog, IDC_CONV_MINUTES), "5");
                     return true;
                 }),
                 InProcessDesktop::Bounded(InProcessDesktop::Press(IDOK, title))});
    EXPECT_EQ(InProcessDesktop::FindWindowByTitle(title), HWND(0));
    EXPECT_EQ(view->GetRecord()->m_SampleRate, 20);
    EXPECT_EQ(desktop->App().ReadSettingInt("Device\\Server", "Conversation Sample Rate", -1), 20);
    EXPECT_EQ(desktop->App().ReadSettingInt("Device\\Server", "Conversation Data Timeout", -1), 125)
        << "2 hours and 5 minutes, in minutes";
    EXPECT_EQ(opened, (std::vector<std::string>{folders.File("program/help/topic-5.html")}));
    EXPECT_TRUE(view->IsBuilt());
    EXPECT_FALSE(view->IsPaused());
}

// Quick Device View on a row named by a configured device is refused with the name; on another
// host's row it makes a device of that name with the host's address and opens its display.
TEST_F(ConversationTabTest, QuickDeviceViewRefusesANameInUseAndMakesTheOthers) {
    ASSERT_TRUE(StartReplaying());
    DeviceConversation* view = ServerWithOnePeer();
    ASSERT_NE(view, nullptr);
    const auto rowPoint = [view](int row) { return RowPoint(*view, row); };
    const std::string label = view->GetList().GetItemText(0, 0);
    EXPECT_EQ(label, "10.77.0.9");
    const std::size_t before = desktop->App().GetDeviceTemplate()->GetDocuments().size();
    ContextMenu(*view, DeviceConversation::kContextPopup, rowPoint(0), ID_HOST_QUICK_DEVICE_VIEW);
    const ExplorerInfo* made = desktop->App().GetSystemDoc().FindDevice(label);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetDevice()->GetAddress(), "10.77.0.9");
    EXPECT_EQ(made->GetDevice()->GetAddressType(), 2);
    EXPECT_EQ(desktop->App().GetDeviceTemplate()->GetDocuments().size(), before + 1) << "its display";
    EXPECT_TRUE(boxes.texts.empty());

    // The same name again, back in the first display: refused.
    m_Frame->ActivateFrame();
    desktop->Idle();
    ContextMenu(*view, DeviceConversation::kContextPopup, rowPoint(0), ID_HOST_QUICK_DEVICE_VIEW);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Name 10.77.0.9 is already in use.");
}

// A device made by Quick Device View lives as long as a window shows it: a second display of it
// keeps it when the first closes; after the last one closes the model and the explorer hold no
// device of that name, and Quick Device View on the host opens a new display again.
TEST_F(ConversationTabTest, AQuickDeviceGoesWithItsLastDisplayAndCanBeMadeAgain) {
    ASSERT_TRUE(StartReplaying());
    DeviceConversation* view = ServerWithOnePeer();
    ASSERT_NE(view, nullptr);
    const POINT row = RowPoint(*view, 0);
    COstrelixApp& app = desktop->App();
    CMultiDocTemplate& displays = *app.GetDeviceTemplate();
    const auto quickView = [&] {
        m_Frame->ActivateFrame();
        desktop->Idle();
        ContextMenu(*view, DeviceConversation::kContextPopup, row, ID_HOST_QUICK_DEVICE_VIEW);
        return displays.GetDocuments().back();
    };
    const auto close = [&](CDocument* document) {
        SendMessage(document->GetViews().front()->GetParentFrame()->m_hWnd, WM_CLOSE, 0, 0);
        desktop->Idle();
    };
    const std::size_t before = displays.GetDocuments().size();
    CDocument* first = quickView();
    ExplorerInfo* made = app.GetSystemDoc().FindDevice("10.77.0.9");
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsTransient());
    // A trend's legend opens the device it finds again, as a second display.
    ASSERT_TRUE(app.GetViewAdmin().OpenDeviceView(made));
    desktop->Idle();
    CDocument* second = displays.GetDocuments().back();
    ASSERT_EQ(displays.GetDocuments().size(), before + 2);

    close(first);
    EXPECT_EQ(app.GetSystemDoc().FindDevice("10.77.0.9"), made);
    close(second);
    EXPECT_EQ(displays.GetDocuments().size(), before);
    EXPECT_EQ(app.GetSystemDoc().FindDevice("10.77.0.9"), nullptr);
    EXPECT_EQ(desktop->Frame().GetExplorerWindow()->FindObject(ExplorerInfo::kDevice, "10.77.0.9"), nullptr);
    EXPECT_FALSE(made->IsValid());

    CDocument* again = quickView();
    EXPECT_EQ(displays.GetDocuments().size(), before + 1);
    EXPECT_NE(app.GetSystemDoc().FindDevice("10.77.0.9"), nullptr);
    EXPECT_EQ(dynamic_cast<CDisplayDoc*>(again)->GetExplorerInfo(),
              app.GetSystemDoc().FindDevice("10.77.0.9"));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "quick-device-view-again.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

// The interface's display over the replay: a click on its Conversations tab shows the capture's
// two sending hosts, and the strip shows them in the first two palette colours.
TEST_F(ConversationTabTest, TheInterfaceTabShowsTheReplayedHosts) {
    ASSERT_TRUE(StartReplaying());
    NetworkConversation* view = LanConversations(2);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetList().GetItemCount(), 2);
    InvalidateRect(view->m_hWnd, nullptr, TRUE);
    desktop->Idle();
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "conversations-interface-replay.png"));
    RECT client;
    GetClientRect(view->m_hWnd, &client);
    const std::map<COLORREF, int> strip = Colours(view->m_hWnd, {0, 0, client.right, CDisplayConversations::kStripHeight});
    for (int slot = 0; slot < 2; ++slot) {
        const COLORREF colour = CDisplayConversations::PaletteColour(slot);
        EXPECT_GT(strip.count(colour) ? strip.at(colour) : 0, 4) << slot;
        // "Server" is named by its device; the other host's swatch carries the warning mark.
        RECT icon{};
        ASSERT_TRUE(view->GetList().GetItemRect(slot, &icon, LVIR_ICON));
        const std::map<COLORREF, int> swatch = Colours(view->GetList().m_hWnd, icon);
        EXPECT_GT(swatch.count(colour) ? swatch.at(colour) : 0, 4) << slot;
        const bool marked = swatch.count(RGB(255, 255, 0)) != 0;
        EXPECT_EQ(marked, view->GetList().GetItemText(slot, 0) != "Server") << slot;
    }
}

// File > Print with the interface's Conversations tab in front: one PDF at the print server's
// default queue, headed by the interface's name and the traffic type.
TEST_F(ConversationTabTest, TheInterfaceTabPrintsToTheDefaultQueue) {
    const TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    if (ShellOutput("command -v pdftotext").empty()) GTEST_SKIP() << "pdftotext is needed";
    ASSERT_TRUE(StartReplaying());
    NetworkConversation* view = LanConversations(2);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetList().GetItemCount(), 2);
    const std::string text = PrintedText(ID_FILE_PRINT, cupsd, "conversations.pdf");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("Lan (Packets) - Page 1 of 1, "), text.find_first_not_of(" \n")) << text;
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
