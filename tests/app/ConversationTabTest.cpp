// The Conversations tab of a device display in the running program: rows with their swatches,
// the pie and the strip in the rows' colours, sorting by a heading clicked with the mouse.
// First: the Qt headers the desktop fixture brings would rename a member of the monitor's.
#include "monitor/MonitorConversationReply.h"
#include "tests/shell/ScriptedConversations.h"

#include "chart/Chart.h"
#include "displays/CDisplayConversations.h"
#include "displays/DeviceConversation.h"
#include "displays/DeviceFrm.h"
#include "platform/classlib/DocTemplate.h"
#include "runtime/ThreadObject.h"
#include "shell/CDisplayDoc.h"
#include "shell/model/COstrelixSystemDoc.h"
#include "shell/model/ExplorerInfo.h"
#include "tests/app/DesktopFixture.h"
#include "toolkit/lists/Tk3DTabControl.h"
// Last: Qt's keywords would rename a member of the monitor's headers.
#include "platform/gui/OffscreenHarness.h"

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

} // namespace
} // namespace vq::test
