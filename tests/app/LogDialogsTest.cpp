// The dialogs that pick a log group to configure and a log window to open, and the one that asks
// for a level name, answered by keys and clicks as a user answers them.
#include "config/CCfgLogGroupLevel.h"
#include "events/LogGroupDoc.h"
#include "events/LogTemplateDoc.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/gui/OffscreenHarness.h"
#include "shell/CDlg_CfgSelect.h"
#include "shell/model/COstrelixSystemDoc.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

namespace vq::test {
namespace {

constexpr const char* kGroupTitle = "Configure Log Group";
constexpr const char* kViewTitle = "Select Log View";

class LogDialogsTest : public DesktopAppTest {
protected:
    void SetUp() override {
        DesktopAppTest::SetUp();
        ASSERT_TRUE(database->AddLogGroup("Ops"));
        ASSERT_TRUE(database->AddLogGroup("Alpha"));
    }
    void Command(UINT id) {
        PostMessage(desktop->Frame().m_hWnd, WM_COMMAND, id, 0);
        desktop->Idle();
    }
    // Puts the text into the dialog's name box, then presses the button.
    static InProcessDesktop::Step Answer(const char* title, const std::string& name, UINT button) {
        return [title, name, button] {
            const HWND dialog = InProcessDesktop::FindWindowByTitle(title);
            if (!dialog) return false;
            SetWindowText(GetDlgItem(dialog, IDC_LOG_GROUP_NAME), name.c_str());
            return InProcessDesktop::Press(button, title)();
        };
    }
    std::vector<std::string> LogWindows() {
        std::vector<std::string> names;
        for (CDocument* document : desktop->App().GetLogTemplate()->GetDocuments())
            names.push_back(static_cast<LogTemplateDoc*>(document)->m_ViewName);
        return names;
    }
};

TEST_F(LogDialogsTest, ConfigureLogGroupRefusesMissingAndTakenNamesAndMakesNewOnes) {
    ASSERT_TRUE(StartReplaying());
    desktop->App().SetConfigurationMode(1);
    const auto closed = [] { return !InProcessDesktop::FindWindowByTitle(kGroupTitle); };

    // Edit without a name says so and closes all the same.
    desktop->WhileIdle({Answer(kGroupTitle, "", IDOK)});
    Command(ID_CONFIGURE_LOG_GROUP);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Please enter or select a name"});
    EXPECT_TRUE(closed());

    // New stays open after each refusal.
    boxes.texts.clear();
    desktop->WhileIdle({Answer(kGroupTitle, "", CDlg_CfgSelect::kNew), Answer(kGroupTitle, "Ops", CDlg_CfgSelect::kNew),
                        [&] {
                            EXPECT_FALSE(closed());
                            return InProcessDesktop::Press(IDCANCEL, kGroupTitle)();
                        }});
    Command(ID_CONFIGURE_LOG_GROUP);
    ASSERT_TRUE(desktop->StepsDone());
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Please enter or select a name", "Name Ops is already in use."}));

    // A new name makes the group and opens its editor, whose document holds its level.
    desktop->WhileIdle({Answer(kGroupTitle, "Fresh", CDlg_CfgSelect::kNew)});
    Command(ID_CONFIGURE_LOG_GROUP);
    EXPECT_TRUE(closed());
    ASSERT_NE(desktop->App().GetSystemDoc().FindLogGroup("Fresh"), nullptr);
    const auto& editors = desktop->App().GetLogGroupTemplate()->GetDocuments();
    ASSERT_EQ(editors.size(), 1u);
    const auto* editor = dynamic_cast<LogGroupDoc*>(editors.front());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetGroupName(), "Fresh");
    ASSERT_EQ(editor->GetLevels().size(), 1u);
    EXPECT_EQ(editor->GetLevels().front()->GetName(), "default");
    EXPECT_TRUE(desktop->App().IsLogGroupEditorOpen());
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(LogDialogsTest, SelectLogViewAppliesAndStaysOrOpensAndCloses) {
    ASSERT_TRUE(StartReplaying());
    desktop->WhileIdle({InProcessDesktop::Press(IDC_SELECT_APPLY, kViewTitle),
                        [&] {
                            EXPECT_EQ(LogWindows(), std::vector<std::string>{""});
                            const HWND dialog = InProcessDesktop::FindWindowByTitle(kViewTitle);
                            if (!dialog) return false;
                            SendMessage(GetDlgItem(dialog, IDC_LOG_SELECT_GROUP), CB_SETCURSEL, 2, 0);
                            return InProcessDesktop::Press(IDOK, kViewTitle)();
                        }});
    Command(ID_VIEW_LOG);
    ASSERT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(InProcessDesktop::FindWindowByTitle(kViewTitle));
    EXPECT_EQ(LogWindows(), (std::vector<std::string>{"", "Alpha"}));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(LogDialogsTest, TheLevelNameKeepsThirtyTwoCharacters) {
    ASSERT_TRUE(StartReplaying());
    std::string name = "unchanged";
    desktop->WhileIdle({[&] {
        if (!InProcessDesktop::FindWindowByTitle("Log Group  Level Name")) return false;
        for (int typed = 0; typed < 33; ++typed) {
            OffscreenHarness::Key(Qt::Key_A + typed % 26, Qt::NoModifier, QString(QChar('a' + typed % 26)), true);
            OffscreenHarness::Key(Qt::Key_A + typed % 26, Qt::NoModifier, "", false);
        }
        return InProcessDesktop::Press(IDOK, "Log Group  Level Name")();
    }});
    EXPECT_EQ(CDlg_LogGroupLevelName(name, &desktop->Frame()).DoModal(), IDOK);
    EXPECT_EQ(name, "abcdefghijklmnopqrstuvwxyzabcdef");
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
