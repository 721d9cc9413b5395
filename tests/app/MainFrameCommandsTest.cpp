// The main frame's commands, chosen from the menu as a user chooses them.
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "events/CDlg_AutoDiscover.h"
#include "events/LogDoc.h"
#include "platform/gui/CommonDialogs.h"
#include "shell/ExplorerWindow.h"
#include "events/CDlg_ActiveTestMonitor.h"
#include "model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/FileModes.h"

#include <deque>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace vq::test {
namespace {

// File dialogs answer from a list, nothing (Cancel) once it is used up, and remember what they
// were asked.
class ScriptedFiles : public CommonDialogProvider {
public:
    // The request is recorded before the answers are looked at, so a cancelled dialog still counts
    // as asked. The packet capture test relies on this to tell a refused command (no request) from
    // one that asked and got Cancel (one request).
    std::optional<std::string> PickFile(HWND, const FileRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        // An entry can itself be nullopt, which scripts a Cancel between two real answers. The
        // value is copied because pop_front destroys the element that front() refers to.
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Colour and folder dialogs are always cancelled and leave no trace in requests, so a test
    // cannot tell from here whether they were opened.
    std::optional<COLORREF> PickColour(HWND, ColourRequest&) override { return std::nullopt; }
    std::optional<std::string> PickFolder(HWND, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::deque<std::optional<std::string>> answers;
    // Nothing clears this between steps, so sizes and indexes run over the whole test.
    std::vector<FileRequest> requests;
};

class MainFrameCommandsTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        // The scripted provider goes in before the test body starts the application, and the one
        // it displaces is kept for TearDown.
        m_PreviousFiles = SetCommonDialogProvider(&files);
    }
    void TearDown() override {
        // The base class winds down first, with the scripted dialogs still installed, so a file
        // dialog opened on the way out would be cancelled and not wait for a user. The previous
        // provider must be back before the fixture is destroyed, because files dies with it.
        DesktopAppTest::TearDown();
        SetCommonDialogProvider(m_PreviousFiles);
    }
    bool Checked(const char* popup, UINT command) { return (desktop->MenuItemState(popup, command) & MF_CHECKED) != 0; }
    bool Greyed(const char* popup, UINT command) { return (desktop->MenuItemState(popup, command) & MF_GRAYED) != 0; }
    // Counts over the whole log, not since the last step, so expected numbers add up through a
    // test.
    int Logged(int code) {
        int count = 0;
        for (const LogTransaction& record : desktop->App().GetLogDoc()->GetTransactions())
            count += record.m_Code == code ? 1 : 0;
        return count;
    }

    ScriptedFiles files;

private:
    CommonDialogProvider* m_PreviousFiles = nullptr;
};

TEST_F(MainFrameCommandsTest, WindowExplorerHidesAndShowsTheBarByMouseAndByKeys) {
    ASSERT_TRUE(StartReplaying());
    // The handle is taken once and used for both checks, so the command has to hide and show this
    // same window; a newly created one would fail the second check.
    const HWND explorer = desktop->Frame().GetExplorerWindow()->m_hWnd;
    ASSERT_TRUE(desktop->ChooseMenu("&Window", ID_WINDOW_EXPLORER, false));
    EXPECT_FALSE(IsWindowVisible(explorer));
    EXPECT_FALSE(Checked("&Window", ID_WINDOW_EXPLORER));
    ASSERT_TRUE(desktop->ChooseMenu("&Window", ID_WINDOW_EXPLORER, true));
    EXPECT_TRUE(IsWindowVisible(explorer));
    EXPECT_TRUE(Checked("&Window", ID_WINDOW_EXPLORER));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(MainFrameCommandsTest, OutsideConfigurationModeTheConfigureCommandsAreGreyedButEnable) {
    ASSERT_TRUE(StartReplaying());
    // ID_CONFIGURE_ENABLE is left out on purpose: it must stay available outside configuration
    // mode and is checked on its own below.
    const UINT configure[] = {ID_CONFIGURE_NETWORK, ID_CONFIGURE_CLASS, ID_CONFIGURE_DEVICE, ID_CONFIGURE_LOG_GROUP,
                              ID_CONFIGURE_SYSTEM};
    EXPECT_TRUE(Checked("&Configure", ID_CONFIGURE_ENABLE));
    for (UINT item : configure)
        EXPECT_FALSE(Greyed("&Configure", item)) << item;
    // The mode is changed on the application, not through the menu, so the item states read next
    // must follow the application's mode.
    desktop->App().SetConfigurationMode(0);
    for (UINT item : configure)
        EXPECT_TRUE(Greyed("&Configure", item)) << item;
    EXPECT_FALSE(Greyed("&Configure", ID_CONFIGURE_ENABLE));
    EXPECT_FALSE(Checked("&Configure", ID_CONFIGURE_ENABLE));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(MainFrameCommandsTest, PacketCaptureAsksAFilePerInterfaceAndStartsOnlyWithOne) {
    // Held until the test ends, because the exact mode of the capture file is compared further
    // down.
    const test::ScopedUmask umask;
    ASSERT_TRUE(StartReplaying());
    COstrelixApp& app = desktop->App();
    // Capture to files is off in the system settings, then on for no interface: no file is asked
    // for, and the user is told where capture is switched on.
    struct Case {
        bool enabled;
        const char* told;
    };
    // The order matters: the second case leaves capture enabled in the root record, which the
    // steps after the loop need.
    const Case cases[] = {
        {false, "Packet capture to file is switched off. Turn on \"Enable Packet Capture\" under Configure > "
                "System Settings > Packet Capture first."},
        {true, "No network interface is chosen for packet capture. Enable one with \"Interfaces\" under Configure > "
               "System Settings > Packet Capture first."},
    };
    for (const Case& c : cases) {
        app.GetRootRecord()->SetCaptureEnabled(c.enabled);
        boxes.texts.clear();
        ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_PACKET_CAPTURE, false));
        EXPECT_TRUE(files.requests.empty());
        EXPECT_FALSE(app.IsCaptureOn());
        EXPECT_EQ(boxes.texts, std::vector<std::string>{c.told});
    }

    // Just the first network is switched on, so exactly one file request is expected.
    app.GetSystemDoc().GetNetworks().front()->SetCaptureEnabled(true);
    // No answer is queued yet, so the dialog is cancelled: capture must stay off and nothing be
    // logged under 660.
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_PACKET_CAPTURE, true));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].title, "Packet Capture - Replay");
    ASSERT_EQ(files.requests[0].filters.size(), 1u);
    EXPECT_EQ(files.requests[0].filters[0].name, "Capture files  (*.cap)");
    EXPECT_EQ(files.requests[0].filters[0].patterns, std::vector<std::string>{"*.cap"});
    EXPECT_FALSE(app.IsCaptureOn());
    EXPECT_EQ(Logged(660), 0);

    // A name without an extension gets the filter's.
    files.answers.push_back(folders.File("frames"));
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_PACKET_CAPTURE, false));
    EXPECT_TRUE(app.IsCaptureOn());
    EXPECT_EQ(app.GetSystemDoc().GetNetworks().front()->GetCaptureFile(), folders.File("frames.cap"));
    EXPECT_EQ(Logged(660), 1);
    // The monitor makes the file for the interface's adapter; it holds whole frames, so it is the
    // user's alone.
    const std::string capture = folders.File("frames.cap");
    // The file appears some time after the command returns, so its mode is polled until it is no
    // longer negative, for at most 1000 x 10 ms, about 10 seconds. If it never appears, the
    // comparison below fails.
    for (int tries = 0; tries < 1000 && test::ModeOf(capture) < 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::ModeOf(capture), 0600);
    EXPECT_TRUE(Checked("&Tool", ID_TOOL_PACKET_CAPTURE));
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "desktop-capturing.png"));

    // Choosing the same item while capture is on stops it; 661 is then logged once.
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_PACKET_CAPTURE, false));
    EXPECT_FALSE(app.IsCaptureOn());
    EXPECT_EQ(Logged(661), 1);
    EXPECT_EQ(desktop->Close(), 0);
}

// Help > Help Topics opens the help's index with the help program, or says why it cannot.
TEST_F(MainFrameCommandsTest, HelpTopicsOpensTheIndexOrSaysWhyNot) {
    ASSERT_TRUE(StartReplaying());
    const std::string program = folders.File("program");
    const std::string index = program + "/help/index.html";
    desktop->App().SetProgramFolder(program);
    desktop->App().SetHelpOpener({});
    const char* const before = std::getenv("VQ_HELP_OPENER");
    // Copied into a string because the setenv calls below may invalidate the pointer from getenv.
    // The optional keeps "not set" apart from "set to nothing", so the variable can be put back
    // exactly.
    const std::optional<std::string> previous = before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* name;
        bool installed;
        const char* opener;
        std::string told;
    };
    // "no pages" has to come first, since the page written for a later case stays on disk. Its
    // opener is one that does start, so the missing page alone can explain the message.
    const Case cases[] = {
        {"no pages", false, "/bin/true", "Help cannot be shown: its page " + index + " is not installed."},
        {"no viewer", true, "/nonexistent/viewer",
         "Help cannot be shown: /nonexistent/viewer could not be started to open " + index +
             ". Set VQ_HELP_OPENER to a program that shows web pages."},
        {"shown", true, "/bin/true", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.installed) {
            std::filesystem::create_directories(program + "/help");
            // The temporary stream closes at the end of this statement, so the page is complete
            // before the command looks for it.
            std::ofstream(index) << "<html></html>";
        }
        ::setenv("VQ_HELP_OPENER", c.opener, 1);
        boxes.texts.clear();
        ASSERT_TRUE(desktop->ChooseMenu("&Help", ID_HELP_FINDER, false));
        // An empty told means that no message box may appear at all.
        EXPECT_EQ(boxes.texts, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    }
    // The environment belongs to the whole process, so tests run later would otherwise inherit the
    // last case's opener.
    if (previous)
        ::setenv("VQ_HELP_OPENER", previous->c_str(), 1);
    else
        ::unsetenv("VQ_HELP_OPENER");
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(MainFrameCommandsTest, OpeningTheSameDatabaseAsksAndClosesWithoutSavingTheWorkspace) {
    ASSERT_TRUE(StartReplaying());
    // With this on, a normal close asks for a workspace name, which gives the check that none was
    // asked its meaning.
    desktop->App().m_UseWorkspace = true;
    std::vector<std::string> shown;
    // The script accepts the dialog with its path unchanged, which is how the same database gets
    // chosen. It captures the local shown by reference and so is removed again below.
    CDlg_DBPathName::SetScript([&](CDlg_DBPathName& dialog) {
        shown.push_back(dialog.m_PathName);
        return IDOK;
    });
    boxes.answer = IDYES;
    ASSERT_TRUE(desktop->ChooseMenu("&File", ID_FILE_OPEN_DATABASE, false));
    CDlg_DBPathName::SetScript({});
    EXPECT_EQ(shown, std::vector<std::string>{folders.DefaultDatabase()});
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), "Vorquel must stop before new database can be used. OK to stop?");
    // The answer closed the program without asking for a workspace name.
    EXPECT_EQ(desktop->App().m_pMainWnd, nullptr);
    EXPECT_EQ(desktop->Close(), 0);
    EXPECT_EQ(folders.Setting("Name"), "VorquelConfig.vqd");

    // A second start shows that the stored setting leads back to the same database.
    Restart();
    ASSERT_TRUE(StartReplaying());
    EXPECT_EQ(desktop->App().GetSystemDoc().GetName(), "VorquelConfig.vqd");
    // equivalent compares what the paths lead to, so a different spelling of the same folder
    // passes.
    EXPECT_TRUE(std::filesystem::equivalent(desktop->App().GetSystemDoc().GetPath(), folders.DataFolder()));
    // The setting stayed on; a close now would ask for the workspace's name.
    desktop->App().m_UseWorkspace = false;
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(MainFrameCommandsTest, AutoDiscoveryTwiceLeavesOneDialog) {
    ASSERT_TRUE(StartReplaying());
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_AUTO_DISCOVERY, false));
    // The first dialog is still open here, so the second choice must reuse it and not add another.
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_AUTO_DISCOVERY, true));
    EXPECT_EQ(CDlg_AutoDiscover::Count(), 1);
    ASSERT_NE(desktop->Frame().GetAutoDiscoverDialog(), nullptr);
    EXPECT_TRUE(IsWindowVisible(desktop->Frame().GetAutoDiscoverDialog()->m_hWnd));
    EXPECT_EQ(desktop->Close(), 0);
    // Destroying the desktop inside the test lets the count be checked afterwards: no dialog may
    // outlive it.
    desktop.reset();
    EXPECT_EQ(CDlg_AutoDiscover::Count(), 0);
}

TEST_F(MainFrameCommandsTest, ActiveTestStatusWithTheTestsOffDoesNothing) {
    // The record is edited before the start, so the application comes up with active tests already
    // disabled.
    database->EditRoot([](CCfgOstrelix& root) { root.SetDisableActiveTest(true); });
    ASSERT_TRUE(StartReplaying());
    ASSERT_FALSE(desktop->App().AreActiveTestsRunning());
    ASSERT_TRUE(desktop->ChooseMenu("&Tool", ID_TOOL_ACTIVE_TEST_STATUS, false));
    EXPECT_EQ(CDlg_ActiveTestMonitor::Count(), 0);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
