// Display and logging documents in the running program: CSV logging from the first second of the
// replay, and a device's display opened from the explorer.
#include "capture/Packet.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "displays/CDisplaySummary.h"
#include "displays/CSummaryTreeCtrl.h"
#include "monitor/MonitorAdapters.h"
#include "monitor/MonitorGlobals.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/View.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/CDisplayDoc.h"
#include "shell/ExplorerWindow.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/app/StoredSettings.h"
#include "tests/events/HeldReplay.h"
#include "toolkit/frames/TkWorkbook.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vq::test {
namespace {

// What the engine counts of the namespace capture, 4 bytes of frame check per frame included:
// "pc7" sends 2,138 octets and receives 5,368 of its one peer, 7,506 on the adapter in all.
constexpr std::int64_t kSent = 2138;
constexpr std::int64_t kReceived = 5368;
constexpr std::int64_t kAdapterTotal = kSent + kReceived;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

// Whether the pixel at a point of the window's client area is as dark as letters are.
bool DarkAt(HWND window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    RECT frame;
    GetWindowRect(window, &frame);
    const COLORREF pixel = OffscreenHarness::Pixel(window, at.x - frame.left, at.y - frame.top);
    return (pixel & 0xFF) < 0x60 && (pixel >> 8 & 0xFF) < 0x60 && (pixel >> 16 & 0xFF) < 0x60;
}

// The interface on the replay's adapter and two devices of the capture, "pc7" and its peer "gw",
// both logged every second.
class DisplayDocumentRunTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac, [](CCfgNet& network) { network.SetCsvLogging(true); }));
        for (const auto& [name, address] : {std::pair{"pc7", "10.77.0.2"}, std::pair{"gw", "10.77.0.1"}}) {
            CCfgDevice device;
            device.SetDefaults();
            device.SetName(name);
            device.SetAddress(address);
            device.SetAddressType(2);
            device.SetCsvLogging(true);
            ASSERT_TRUE(database->Store().SaveDevice(device));
        }
        ASSERT_TRUE(database->EditRoot([](CCfgOstrelix& root) {
            root.SetCsvLogging(true);
            root.SetCsvFrequency(0);
        }));
    }
    void TearDown() override {
        DesktopAppTest::TearDown();
        TheMonitorGlobals().m_AdaptersFactory = {};
    }
    COstrelixApp& App() { return desktop->App(); }
    COstrelixSystemDoc& Model() { return App().GetSystemDoc(); }

    // The lines after the header of today's file of that kind and object.
    std::vector<std::string> LogLines(const std::string& base) {
        std::vector<std::string> lines;
        const std::string name = Model().GetName();
        const std::string folder = Model().GetPath() + "/" + name.substr(0, name.size() - 4) + "_log";
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().filename().string().rfind(base + "_", 0) != 0) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
        }
        return lines;
    }
    // The sum of one numeric field over the lines after the header.
    std::int64_t Total(const std::string& base, std::size_t field) {
        const std::vector<std::string> lines = LogLines(base);
        std::int64_t total = 0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            total += std::stoll(Fields(lines[i]).at(field));
        return total;
    }
    bool FilesHoldTheCapture() {
        return Total("DevSum_pc7", 2) == kAdapterTotal && Total("DevConv_pc7", 6) == kSent &&
               Total("DevConv_pc7", 9) == kReceived && Total("DevProt_pc7", 3) == kAdapterTotal &&
               Total("NetSum_Lan", 2) == kAdapterTotal;
    }
    // A second of both clocks at a time, the monitor thread's answers given a little real time,
    // until the logs hold the whole file; bounded in real time.
    bool SecondsUntilLogged() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!FilesHoldTheCapture()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            desktop->AdvanceSeconds(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            desktop->PumpInput();
        }
        return true;
    }
};

TEST_F(DisplayDocumentRunTest, LoggingFollowsTheReplayAndADoubleClickOpensTheDevicesDisplay) {
    database->Close();
    desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
    ASSERT_TRUE(desktop->Start(Replay()));
    ASSERT_EQ(App().GetDeviceLoggingTemplate()->GetDocuments().size(), 2u);
    ASSERT_EQ(App().GetNetworkLoggingTemplate()->GetDocuments().size(), 1u);

    // The replay, which runs once the logging documents have asked for it, and two seconds more,
    // land in the files with their headers.
    EXPECT_TRUE(SecondsUntilLogged()) << "DevSum_pc7 " << Total("DevSum_pc7", 2) << ", NetSum_Lan "
                                      << Total("NetSum_Lan", 2) << ", DevProt_pc7 " << Total("DevProt_pc7", 3);
    desktop->AdvanceSeconds(2);
    EXPECT_TRUE(FilesHoldTheCapture());
    EXPECT_EQ(LogLines("DevSum_pc7").at(0), "Date,Time,Bytes,Packets,% Bandwidth");
    EXPECT_EQ(LogLines("NetSum_Lan").at(0), "Date,Time,Bytes,Packets,% Bandwidth");
    EXPECT_EQ(LogLines("DevProt_pc7").at(0), "Date,Time,Protocol,Bytes,Packets");
    const std::vector<std::string> conversations = LogLines("DevConv_pc7");
    ASSERT_GE(conversations.size(), 2u);
    EXPECT_EQ(conversations[0], "Date,Time,Host MAC,Host IP,Host IPX,Host DNS,TX Bytes,TX Packets,TX % "
                                "Bandwidth,RX Bytes,RX Packets,RX % Bandwidth");
    EXPECT_EQ(Fields(conversations[1]).at(3), "10.77.0.1");

    // A double click on the device's node opens its display, bound to the device.
    const std::size_t displays = App().GetDeviceTemplate()->GetDocuments().size();
    ExplorerInfo* pc7 = Model().FindDevice("pc7");
    ASSERT_NE(pc7, nullptr);
    TkTreeCtrl& tree = desktop->Frame().GetExplorerWindow()->GetTree();
    const auto node = reinterpret_cast<HTREEITEM>(pc7->m_TreeItem);
    tree.EnsureVisible(node);
    desktop->Idle();
    RECT label;
    ASSERT_TRUE(tree.GetItemRect(node, &label, LVIR_LABEL));
    SendMessage(tree.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(label.left + 4, (label.top + label.bottom) / 2));
    desktop->Idle();
    ASSERT_EQ(App().GetDeviceTemplate()->GetDocuments().size(), displays + 1);
    auto* display = dynamic_cast<CDisplayDoc*>(App().GetDeviceTemplate()->GetDocuments().back());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetExplorerInfo(), pc7);
    EXPECT_FALSE(display->IsLogging());
    // Its first view is the device's summary: the grey band atop, the tree titled by the device.
    auto* summary = dynamic_cast<CDisplaySummary*>(display->GetViews().front());
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->IsInitialized());
    ASSERT_NE(summary->GetTree(), nullptr);
    desktop->RunSecondsUntil(10, [&] { return !display->GetSummaries().empty(); });
    ASSERT_FALSE(display->GetSummaries().empty()) << "the device's summaries answered";
    InvalidateRect(summary->m_hWnd, nullptr, TRUE);
    desktop->Idle();
    EXPECT_EQ(summary->GetTree()->GetCellText(0, 0), pc7->GetDisplayName());
    EXPECT_EQ(OffscreenHarness::Pixel(summary->m_hWnd, 3, 3), CDisplaySummary::kBandColour);

    // Opened once the file has ended, the display asks late: its hour holds the interval the end
    // of the file closed, the whole replay, every frame of the capture being the device's with its
    // frame check; the program's own time running on past five minutes changes nothing.
    desktop->RunSeconds(320);
    InvalidateRect(summary->m_hWnd, nullptr, TRUE);
    desktop->Idle();
    constexpr int kHourRow = 4;
    const CSummaryTreeCtrl& rows = *summary->GetTree();
    EXPECT_EQ(rows.GetCellText(kHourRow, 0), "1 Hour");
    EXPECT_EQ(std::stoll(rows.GetCellText(kHourRow, 2)), kAdapterTotal);
    EXPECT_EQ(std::stoll(rows.GetCellText(kHourRow, 3)), std::int64_t(FrameCount(NamespaceCapture())));

    // Its worksheet is the active one and its tab shows the device's name in dark letters.
    desktop->Frame().SendMessage(WM_COMMAND, ID_SHOW_TABS, 0);
    desktop->Idle();
    auto* sheet = dynamic_cast<TkWorksheet*>(desktop->Frame().MDIGetActive());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet, display->GetViews().front()->GetParentFrame());
    const RECT tab = desktop->Frame().GetTabTextRect(desktop->Frame().GetTabPolygon(sheet), 16);
    int dark = 0;
    for (int y = tab.top; y < tab.bottom; ++y)
        for (int x = tab.left; x < tab.right; ++x)
            dark += DarkAt(desktop->Frame().m_hWnd, x, y) ? 1 : 0;
    EXPECT_GT(dark, 10);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-device-display.png"));

    // File > Exit: the display keeps its settings under the device's name, a logging document none.
    ASSERT_TRUE(desktop->ChooseMenu("&File", ID_APP_EXIT, false));
    EXPECT_EQ(desktop->Close(), 0);
    EXPECT_GT(StoredSettingCount("Device\\pc7"), 0u);
    EXPECT_EQ(StoredSettingCount("Device\\gw"), 0u);
}

} // namespace
} // namespace vq::test
