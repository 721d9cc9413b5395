#pragma once

#include "platform/gui/DialogManager.h"
#include "platform/gui/MessageBox.h"
#include "shell/CDlg_DBPathName.h"
#include "shell/CMainFrame.h"
#include "shell/COstrelixApp.h"
#include "tests/app/DesktopDriverSupport.h"
#include "tests/app/InProcessDesktop.h"
#include "tests/events/HeldReplay.h"
#include "tests/support/ScriptedPrinterDialog.h"
#include "tests/support/TestCupsd.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vq::test {

// Message boxes remember their texts and answer as the test says.
class AnsweringBoxes : public MessageBoxProvider {
public:
    int Show(HWND, const std::string& text, const std::string&, UINT) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    int answer = IDOK;
};

// A fresh user whose default configuration database is made from the template; the program runs
// in the test process with both clocks in the test's hand.
class DesktopAppTest : public ::testing::Test {
protected:
    static constexpr const char* kLanMac = "02:00:00:00:00:01";

    void SetUp() override {
        m_PreviousBoxes = SetMessageBoxProvider(&boxes);
        database = std::make_unique<TemplateDatabase>(folders.DefaultDatabase());
        desktop = std::make_unique<InProcessDesktop>(folders);
    }
    void TearDown() override {
        desktop.reset();
        m_HeldReplay.reset();
        SetMessageBoxProvider(m_PreviousBoxes);
    }

    // Configurations several tests start from. Both have interface "Lan" on the replay's adapter.
    // Class "Routers" with "Router1" at 10.0.0.1, and log group "G".
    void AddRouterConfiguration() {
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddClass("Routers"));
        ASSERT_TRUE(database->AddDevice("Router1", "Routers", "10.0.0.1"));
        ASSERT_TRUE(database->AddLogGroup("G"));
    }
    // Class "Hosts" with the capture's two hosts, "Gateway" at 10.77.0.1 and "Server" at 10.77.0.2.
    void AddHostConfiguration() {
        ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
        ASSERT_TRUE(database->AddClass("Hosts"));
        ASSERT_TRUE(database->AddDevice("Gateway", "Hosts", "10.77.0.1"));
        ASSERT_TRUE(database->AddDevice("Server", "Hosts", "10.77.0.2"));
    }

    DesktopOptions Replay() const {
        DesktopOptions options;
        options.replayFile = NamespaceCapture();
        return options;
    }
    // Start-up with the replay, the start-up dialog shown until the monitor runs and its tenth
    // second.
    bool StartReplaying() {
        database->Close();
        desktop->WhileIdle({UntilTick(1), InProcessDesktop::UntilMonitorRuns(*desktop), UntilTick(10)});
        return desktop->Start(Replay());
    }
    // Start-up with the replay held back until its Release, so that the displays count it from
    // its first frame, as they count live traffic: the held replay, null when start-up failed.
    HeldReplay* StartHoldingTheReplay() {
        m_HeldReplay = std::make_unique<HeldReplayFactory>(NamespaceCapture());
        return StartReplaying() ? m_HeldReplay->Replay() : nullptr;
    }
    // A second run in the same folders, the first one gone before it starts.
    void Restart() {
        desktop.reset();
        desktop = std::make_unique<InProcessDesktop>(folders);
    }
    // One second at a time until the start-up dialog has counted `tick` of them, or is gone.
    InProcessDesktop::Step UntilTick(int tick);
    // The File menu's print command (`printCommand`, as the caller's resources name it) answered
    // with the print server's default queue: the laid-out text of the PDF that arrives there, kept
    // as `pdfName` in the test's folders; empty, with the failure reported, when no single print
    // job came.
    std::string PrintedText(UINT printCommand, const TestCupsd& cupsd, const std::string& pdfName);

    DesktopFolders folders;
    std::unique_ptr<TemplateDatabase> database;
    std::unique_ptr<InProcessDesktop> desktop;
    AnsweringBoxes boxes;

private:
    MessageBoxProvider* m_PreviousBoxes = nullptr;
    std::unique_ptr<HeldReplayFactory> m_HeldReplay;
};

inline std::string DesktopAppTest::PrintedText(UINT printCommand, const TestCupsd& cupsd, const std::string& pdfName) {
    {
        ScriptedPrinterDialog printers;
        printers.answer = PrinterChoice{"raw", {}};
        if (!desktop->ChooseMenu("&File", printCommand, false)) {
            ADD_FAILURE() << "File > Print could not be chosen";
            return {};
        }
        desktop->Idle();
        if (printers.asked.size() != 1u) {
            ADD_FAILURE() << "the printer dialog was asked " << printers.asked.size() << " times";
            return {};
        }
    }
    const std::string printed = cupsd.WaitForPdf();
    if (printed.rfind("%PDF", 0) != 0) {
        ADD_FAILURE() << "no PDF reached the print server";
        return {};
    }
    const std::string pdf = folders.File(pdfName);
    std::ofstream(pdf, std::ios::binary) << printed;
    return ShellOutput("pdftotext -layout '" + pdf + "' -");
}

inline InProcessDesktop::Step DesktopAppTest::UntilTick(int tick) {
    auto advanced = std::make_shared<int>(-1);
    return [this, tick, advanced] {
        const HWND dialog = InProcessDesktop::FindWindowByTitle("Vorquel Initialization");
        if (!dialog) return true;
        const std::string shown = InProcessDesktop::ControlText(dialog, 1174);
        const int counted = shown.empty() ? 0 : std::stoi(shown);
        if (counted >= tick) return true;
        // The second before has not been counted yet.
        if (*advanced == counted) return false;
        *advanced = counted;
        desktop->TimerClock().AdvanceMilliseconds(1'000);
        desktop->WallClock().Advance(10'000'000);
        return false;
    };
}

} // namespace vq::test
