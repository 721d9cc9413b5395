// A scheduled report in the running program: the replay's traffic, a report due at 10:05 that is
// printed to a print server of the test's own, saved beside the database and mailed to a sink.
#include "config/CCfgDevice.h"
#include "config/CCfgReport.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/gui/ModalLoops.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/registry/Registry.h"
#include "shell/ReportDoc.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/LocalTicks.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/SmtpSink.h"
#include "tests/support/TestCupsd.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vq::test {
namespace {

namespace fs = std::filesystem;

// The gateway's adapter in the capture, and what the engine counts between it and the server at
// the adapters' level: the 31 frames (7,414 octets) of their IP conversation and two ARP frames of
// 46 octets, 4 bytes of frame check per frame included.
constexpr const char* kGatewayMac = "0a:2e:e7:65:61:32";
constexpr int kPairOctets = 7506;
constexpr int kPairPackets = 33;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('\r')));
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

void WriteSetting(const std::string& section, const std::string& name, const std::string& value) {
    const std::string path = std::string("Software\\") + COstrelixApp::kRegistryKey + "\\Vorquel\\" + section;
    RegistryKey key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(kRegistryCurrentUser, path, "", 0, kKeyAllAccess, &key, nullptr), kRegistrySuccess);
    EXPECT_EQ(RegSetValueEx(key, name, kRegistryString, reinterpret_cast<const uint8_t*>(value.c_str()),
                            uint32_t(value.size() + 1)),
              kRegistrySuccess);
    RegFlushKey(key);
    RegCloseKey(key);
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReportRunTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddDevice("Gateway", "", "10.77.0.1"));
        ASSERT_TRUE(database->AddDevice("Server", "", "10.77.0.2"));
        CCfgReport report;
        report.SetName("Weekly");
        report.SetContent(0);
        report.SetPrint(1);
        report.SetPrintToFile(1);
        report.SetSendEmail(1);
        report.SetEmailAddress("ops@example.org");
        // The program starts on Monday 2 March 2026 at 9:00.
        report.SetDay(1);
        report.SetTime(OleDateTime(1899, 12, 30, 10, 5, 0));
        ASSERT_TRUE(database->Store().SaveReport(report)) << database->Store().TakeLastError();
    }
    fs::path ReportFolder() {
        return fs::path(desktop->App().GetSystemDoc().GetPath()) / ReportDoc::kReportFolder;
    }
    std::vector<fs::path> SavedReports() {
        std::vector<fs::path> files;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(ReportFolder(), error)) files.push_back(entry.path());
        return files;
    }
};

TEST_F(ReportRunTest, AReportDueAt1005IsPrintedSavedAndMailedOnce) {
    const TestCupsd cupsd;
    if (!cupsd.Running()) GTEST_SKIP() << "no print server for the test: " << cupsd.Why();
    SmtpSink sink;
    WriteSetting("Mail", "Server", sink.Url());
    WriteSetting("Mail", "From", "monitor@example.org");
    ASSERT_TRUE(StartReplaying());
    const HWND frame = desktop->Frame().m_hWnd;

    // File > Print Setup offers the server's queue and "Print to PDF".
    {
        ScriptedPrinterDialog printers;
        ASSERT_TRUE(desktop->ChooseMenu("&File", ID_FILE_PRINT_SETUP, false));
        ASSERT_EQ(printers.asked.size(), 1u);
        EXPECT_EQ(printers.asked[0].printers, std::vector<std::string>{"raw"});
        EXPECT_FALSE(printers.asked[0].hidePrintToPdf);
    }

    // Configure > Report lists the report.
    std::vector<std::string> listed;
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_REPORT, false,
                                    {[&] {
                                         const HWND dialog = InProcessDesktop::FindWindowByTitle("Configure Report");
                                         const auto* list = dialog ? dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(
                                                                         GetDlgItem(dialog, IDC_REPORT_LIST)))
                                                                   : nullptr;
                                         if (!list) return false;
                                         for (int row = 0; row < list->GetItemCount(); ++row)
                                             listed.push_back(list->GetItemText(row, 0) + "|" + list->GetItemText(row, 1));
                                         PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                                         return true;
                                     }}));
    desktop->Idle();
    EXPECT_TRUE(desktop->StepsDone());
    if (!desktop->StepsDone()) EndModalLoops({});
    EXPECT_EQ(listed, std::vector<std::string>{"Weekly|Monday 10:05"});

    // The traffic is in; the clock moves past 10:05 and the report tick comes.
    desktop->AdvanceSeconds(5);
    desktop->WallClock().Set(LocalTicks(2026, 3, 2, 10, 5, 10));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int seconds = 0;
    while (SavedReports().empty() && std::chrono::steady_clock::now() < deadline && seconds < 200) {
        desktop->AdvanceSeconds(1);
        ++seconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        desktop->PumpInput();
    }
    const std::vector<fs::path> saved = SavedReports();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].filename().string(), "Weekly 02March2026 1005.txt");
    const std::string text = ReadAll(saved[0]);
    const std::size_t gateway = text.find("Device Name:");
    const std::size_t server = text.find("Device Name:", gateway + 1);
    const std::size_t lan = text.find("Network Interface:");
    ASSERT_NE(lan, std::string::npos) << text;
    EXPECT_LT(gateway, server);
    EXPECT_LT(server, lan);
    EXPECT_NE(text.find("Gateway", gateway), std::string::npos);
    EXPECT_NE(text.find("Server", server), std::string::npos);
    EXPECT_NE(text.find("Lan", lan), std::string::npos);
    // Server's row for the gateway's host, named by its MAC address.
    const std::size_t hosts = text.find("Host ", server);
    ASSERT_LT(hosts, lan);
    const std::string row = text.substr(text.find(kGatewayMac, hosts), 99);
    EXPECT_EQ(Words(row), (std::vector<std::string>{kGatewayMac, std::to_string(kPairOctets),
                                                    std::to_string(kPairPackets)}))
        << text;

    // One print job per section; one mail of the saved text.
    // Each job ends with a form feed line, which the saved text does not keep.
    const std::string endLines = "\r\n\r\n\r\n";
    std::string printed = cupsd.WaitForOutput(text.size() + endLines.size() + 3);
    const auto feeds = std::erase(printed, '\f');
    EXPECT_GE(feeds, 3u);
    EXPECT_EQ(printed.size(), text.size() + endLines.size());
    EXPECT_EQ(cupsd.KeptDocuments(), 3);
    // The mail contents the sink took (a connection may also come to see that the server is there).
    const auto mails = [&sink] {
        std::vector<std::string> contents;
        for (const auto& session : sink.Sessions())
            for (const std::string& entry : session)
                if (entry.find("\r\n") != std::string::npos && entry.find("Subject: ") != std::string::npos)
                    contents.push_back(entry);
        return contents;
    };
    const auto mailDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (mails().empty() && std::chrono::steady_clock::now() < mailDeadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        desktop->Idle();
    }
    const std::vector<std::string> sent = mails();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("\r\nSubject: Weekly\r\n"), std::string::npos) << sent[0];
    EXPECT_NE(sent[0].find(text.substr(0, text.find("Interval"))), std::string::npos) << sent[0];
    EXPECT_TRUE(InProcessDesktop::Screenshot(frame, "report-run.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
