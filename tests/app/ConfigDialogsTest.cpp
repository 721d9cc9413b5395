// The configuration dialogs, opened from the menu and answered by keys as a user answers them.
#include "capture/AdapterInfo.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "config/CCfgOstrelix.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/classlib/DocTemplate.h"
#include "platform/classlib/View.h"
#include "platform/db/Database.h"
#include "shell/CDlg_AssignAdapter.h"
#include "shell/CDlg_AssignCapture.h"
#include "shell/CDisplayDoc.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/gui/QtControl.h"
#include "shell/res/VorquelIds.h"
#include "tests/app/DesktopFixture.h"

#include <QLineEdit>
#include <cctype>
#include <filesystem>
#include <fstream>

namespace vq::test {
namespace {

constexpr const char* kPasswordTitle = "Configuration Password";
constexpr const char* kDatabaseTitle = "Database Selection";
// The question starts with the file's path. CreateAnswers recognises it by this ending, and the
// test builds the full expected text from the path and this ending.
constexpr const char* kCreateQuestionEnd = " not found. Create it?";

// The press carries the character the key produces and the release carries none. Callers pass both
// the key and its character, such as "\r" with Return.
void Stroke(int qtKey, const std::string& text, Qt::KeyboardModifiers held = Qt::NoModifier) {
    OffscreenHarness::Key(qtKey, held, QString::fromStdString(text), true);
    OffscreenHarness::Key(qtKey, held, "", false);
}


// The tests answer modal dialogs through steps handed over beforehand, because the call that opens
// a dialog does not return until it closes. A step returns false while its window is not up yet
// and true when it has done its part, and StepsDone tells afterwards whether all of them got that
// far.
class ConfigDialogsTest : public DesktopAppTest {
protected:
    // The command as the menu and the tool bar send it; the steps set before answer its dialog.
    void Command(UINT id) {
        // Posting returns at once, so the command is handled inside Idle, where the waiting steps
        // can answer the dialog it opens.
        PostMessage(desktop->Frame().m_hWnd, WM_COMMAND, id, 0);
        desktop->Idle();
    }
};

// OK with the exact phrase gives mode 1, and OK with another text gives mode 0 even if the mode
// was on before, as "other case" shows by going from 1 to 0. Ticking the disable box wins over the
// right phrase. Cancel keeps the mode in both directions, so it is tried once from 0 and once from
// 1.
TEST_F(ConfigDialogsTest, ThePasswordTurnsConfigurationModeOnForThePhraseAlone) {
    ASSERT_TRUE(StartReplaying());
    COstrelixApp& app = desktop->App();
    struct Case {
        const char* name;
        std::uint8_t before;
        const char* typed;
        bool disable;
        bool cancel;
        std::uint8_t after;
    };
    const Case cases[] = {
        {"phrase", 0, "Vorquel", false, false, 1},
        {"other case", 1, "vorquel", false, false, 0},
        // The user's own password is stored only; it opens nothing.
        {"stored password", 0, "s3cret", false, false, 0},
        {"disabled", 1, "Vorquel", true, false, 0},
        {"cancel off", 0, "Vorquel", false, true, 0},
        {"cancel on", 1, "x", false, true, 1},
    };
    // Protection is on and a password is stored for all the cases, so the "stored password" case
    // would turn the mode on if that password counted.
    app.GetRootRecord()->SetPasswordProtect(true);
    app.GetRootRecord()->SetPassword("s3cret");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.SetConfigurationMode(c.before);
        // Filled by the step while the dialog is up, because the line edit is gone once Return or
        // Escape has been handled.
        std::string echoed;
        desktop->WhileIdle({[&] {
                                const HWND dialog = InProcessDesktop::FindWindowByTitle(kPasswordTitle);
                                if (!dialog) return false;
                                InProcessDesktop::Type(c.typed);
                                if (c.disable) InProcessDesktop::Press(IDC_CFG_DISABLE, kPasswordTitle)();
                                // The typed characters and the click on the box are worked off
                                // before the line is read.
                                OffscreenHarness::RunUntilIdle();
                                // displayText is what the line edit shows, mask characters
                                // included, where text would give the phrase itself.
                                if (auto* line = qobject_cast<QLineEdit*>(QtControlOf(GetDlgItem(dialog, IDC_CFG_PASSWORD))))
                                    echoed = line->displayText().toStdString();
                                if (c.name == std::string("phrase")) {
                                    EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "config-password.png"));
                                }
                                Stroke(c.cancel ? Qt::Key_Escape : Qt::Key_Return, c.cancel ? "\x1b" : "\r");
                                return true;
                            }});
        Command(ID_CONFIGURE_ENABLE);
        // Without this a dialog that never came up would go unnoticed in the cases where the mode
        // stays as it was, such as "cancel on".
        EXPECT_TRUE(desktop->StepsDone());
        EXPECT_FALSE(InProcessDesktop::FindWindowByTitle(kPasswordTitle));
        // One asterisk is expected for each typed character: seven for "Vorquel", one for "x".
        EXPECT_EQ(echoed, std::string(std::char_traits<char>::length(c.typed), '*'));
        EXPECT_EQ(app.GetConfigurationMode(), c.after);
    }
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "config-password-frame.png"));
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(ConfigDialogsTest, F1InADialogAsksForItsHelp) {
    ASSERT_TRUE(StartReplaying());
    std::vector<std::string> opened;
    // The replacement opener notes the page's path instead of showing it, so the test can look at
    // the request afterwards.
    desktop->App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    desktop->WhileIdle({[&] {
        if (!InProcessDesktop::FindWindowByTitle(kPasswordTitle)) return false;
        Stroke(Qt::Key_F1, "");
        // F1 is worked off before Escape goes out, so the dialog is still there when the help
        // request is handled.
        OffscreenHarness::RunUntilIdle();
        Stroke(Qt::Key_Escape, "\x1b");
        return true;
    }});
    // By keys: the Alt+C that opens the popup must not reach it again as the mnemonic of "Class".
    ASSERT_TRUE(desktop->ChooseMenu("&Configure", ID_CONFIGURE_ENABLE, true));
    EXPECT_TRUE(desktop->StepsDone());
    // The help has no page of its own for this dialog: its index opens.
    ASSERT_EQ(opened.size(), 1u);
    // Only the end of the path is compared, since the folder in front of it depends on where the
    // program runs.
    EXPECT_TRUE(opened[0].ends_with("/help/index.html")) << opened[0];
    EXPECT_EQ(desktop->Close(), 0);
}

// A select dialog with nothing to list greys the commands on the chosen object: Enter does
// nothing, Escape closes, and no display opens.
TEST_F(ConfigDialogsTest, ASelectDialogWithAnEmptyListGreysItsCommands) {
    ASSERT_TRUE(StartReplaying());
    struct Case {
        const char* title;
        UINT command;
        std::vector<UINT> greyed;
        CMultiDocTemplate* displays;
    };
    const Case cases[] = {
        {"Select Class", ID_VIEW_CLASS, {IDOK, IDC_SELECT_APPLY}, desktop->App().GetClassTemplate()},
        {"Select Device ", ID_VIEW_DEVICE, {IDOK, IDC_SELECT_APPLY, IDC_SELECT_TEST, IDC_SELECT_TRACE},
         desktop->App().GetDeviceTemplate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Starts at -1 so that a step that never ran cannot pass for an empty list, which reports
        // 0.
        LRESULT entries = -1;
        std::vector<UINT> live;
        bool stayedOnEnter = false;
        // The first step reads the dialog and presses Enter, the second looks whether it is still
        // up and presses Escape, and the third waits until it is gone. The two that may have to
        // wait are bounded; the middle one finishes at its first call.
        ASSERT_TRUE(desktop->ChooseMenu(
            "&View", c.command, false,
            {InProcessDesktop::Bounded([&] {
                 const HWND dialog = InProcessDesktop::FindWindowByTitle(c.title);
                 if (!dialog) return false;
                 entries = SendMessage(GetDlgItem(dialog, IDC_SELECT_LIST), CB_GETCOUNT, 0, 0);
                 // Collects the ids of the buttons that are still enabled instead of a plain yes
                 // or no, so a failure prints which of them should have been greyed.
                 for (UINT id : c.greyed)
                     if (IsWindowEnabled(GetDlgItem(dialog, int(id)))) live.push_back(id);
                 EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "select-empty.png"));
                 Stroke(Qt::Key_Return, "\r");
                 return true;
             }),
             [&] {
                 // This is a step of its own so that the Enter of the step before has been handled
                 // by the time the dialog is looked for.
                 stayedOnEnter = InProcessDesktop::FindWindowByTitle(c.title) != 0;
                 Stroke(Qt::Key_Escape, "\x1b");
                 return true;
             },
             InProcessDesktop::Bounded([&] { return !InProcessDesktop::FindWindowByTitle(c.title); })}));
        EXPECT_TRUE(desktop->StepsDone());
        EXPECT_EQ(entries, 0);
        EXPECT_EQ(live, std::vector<UINT>{});
        EXPECT_TRUE(stayedOnEnter);
        EXPECT_TRUE(c.displays->GetDocuments().empty());
    }
    EXPECT_EQ(desktop->Close(), 0);
}

// Yes to the offer to create a database when the test says so; No to every other question, so the
// program goes on after the database was chosen.
class CreateAnswers : public AnsweringBoxes {
public:
    int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        // The base class keeps the text, which the test compares later; its own answer is dropped
        // in favour of the one chosen below.
        AnsweringBoxes::Show(owner, text, caption, type);
        return text.ends_with(kCreateQuestionEnd) && create ? IDYES : IDNO;
    }
    bool create = false;
};

TEST_F(ConfigDialogsTest, TheDatabaseSelectionTakesAReadableFileOrOffersToCreateIt) {
    ASSERT_TRUE(StartReplaying());
    CreateAnswers answers;
    // The provider points to a local object, so the previous one is put back before the desktop
    // closes and the object goes out of scope.
    MessageBoxProvider* previous = SetMessageBoxProvider(&answers);
    const std::string stopQuestion = "Vorquel must stop before new database can be used. OK to stop?";
    std::filesystem::create_directories(folders.File("a.b"));
    // The files hold a single "x" and are no databases. That they are still accepted shows that
    // the selection asks for a readable file and does not look at its content.
    for (const char* existing : {"a.b/cfg.vqd", "cfg.db"}) std::ofstream(folders.File(existing)) << "x";
    struct Case {
        const char* name;
        const char* typed; // under the test's folder; null cancels
        bool create;
        const char* asked; // the file the creation question names, if any
        bool chosen;       // the program asked to stop for the new database
    };
    // A path without an extension gets ".vqd": "fresh" becomes "fresh.vqd", and "a.b/cfg" becomes
    // "a.b/cfg.vqd", which exists and so needs no question. "cfg.db" and "a.b" are taken as typed.
    // "a.b" exists, but as a folder, so it counts as not found and the creation question comes up
    // for it too.
    const Case cases[] = {
        // The dot of a folder does not count as the file's extension.
        {"dotted folder", "a.b/cfg", false, nullptr, true},
        {"own extension", "cfg.db", false, nullptr, true},
        {"missing", "fresh", true, "fresh.vqd", true},
        {"missing, declined", "gone", false, "gone.vqd", false},
        {"folder", "a.b", false, "a.b", false},
        {"cancel", nullptr, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.texts.clear();
        answers.create = c.create;
        std::string initial;
        desktop->WhileIdle({[&] {
                                const HWND dialog = InProcessDesktop::FindWindowByTitle(kDatabaseTitle);
                                if (!dialog) return false;
                                // Read before the path is replaced, since this is the path the
                                // dialog itself put there.
                                initial = InProcessDesktop::ControlText(dialog, IDC_DB_PATH);
                                if (!c.typed) {
                                    Stroke(Qt::Key_Escape, "\x1b");
                                    return true;
                                }
                                // Setting the text replaces the path already in the field, which
                                // typed keys might only add to.
                                if (auto* line = qobject_cast<QLineEdit*>(QtControlOf(GetDlgItem(dialog, IDC_DB_PATH))))
                                    line->setText(QString::fromStdString(folders.File(c.typed)));
                                if (c.create) {
                                    EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "database-selection.png"));
                                }
                                Stroke(Qt::Key_Return, "\r");
                                return true;
                            },
                            [&] {
                                // A refused path leaves the dialog up for another try.
                                if (InProcessDesktop::FindWindowByTitle(kDatabaseTitle)) Stroke(Qt::Key_Escape, "\x1b");
                                return true;
                            }});
        ASSERT_TRUE(desktop->ChooseMenu("&File", ID_FILE_OPEN_DATABASE, true));
        EXPECT_TRUE(desktop->StepsDone());
        EXPECT_FALSE(InProcessDesktop::FindWindowByTitle(kDatabaseTitle));
        // This holds in every case, also after one in which a file was chosen: the question about
        // stopping was answered with No, so the program goes on with the database it started with.
        EXPECT_EQ(initial, folders.DefaultDatabase());
        // The order matters: the question about creating comes before the one about stopping.
        // "missing" expects both, "dotted folder" the second alone, "missing, declined" the first
        // alone and "cancel" none.
        std::vector<std::string> expected;
        if (c.asked) expected.push_back(folders.File(c.asked) + kCreateQuestionEnd);
        if (c.chosen) expected.push_back(stopQuestion);
        EXPECT_EQ(answers.texts, expected);
        // A case that creates must also name the file in asked, because the path is built from it
        // here. The check in the other branch suits a declined file and the folder alike, as
        // neither is a regular file.
        if (c.create) {
            EXPECT_TRUE(std::filesystem::is_regular_file(folders.File(c.asked)));
        } else if (c.asked) {
            EXPECT_FALSE(std::filesystem::is_regular_file(folders.File(c.asked)));
        }
    }
    SetMessageBoxProvider(previous);
    EXPECT_EQ(desktop->Close(), 0);
}

// A configuration with a device at an IP address, one at a MAC address and a class.
class SelectDialogsTest : public ConfigDialogsTest {
protected:
    // The records go in before a test starts the program. "Lab-1" comes first in name order and is
    // what "Lab/1" turns into, "Solo" has an address that cannot be traced, and "Named" has a host
    // name in mixed case for the lookup by name.
    void SetUp() override {
        ConfigDialogsTest::SetUp();
        ASSERT_TRUE(database->AddClass("Servers"));
        ASSERT_TRUE(database->AddDevice("Web", "Servers", "10.0.0.2"));
        ASSERT_TRUE(database->AddDevice("Solo", "", "02:00:00:00:00:99", 1));
        ASSERT_TRUE(database->AddDevice("Lab-1", "", "10.0.0.9"));
        ASSERT_TRUE(database->AddDevice("Named", "", "WEB.example", 3));
    }
    // Returns the first column of each row as text. The query runs on a connection of its own, so
    // it shows what has been committed to the file and not what the program merely holds in
    // memory.
    std::vector<std::string> Rows(const std::string& sql) {
        auto statement = db::Database::Open(database->Path())->Prepare(sql);
        std::vector<std::string> rows;
        while (statement.Step())
            rows.push_back(statement.GetText(0));
        return rows;
    }
    static std::size_t Documents(CMultiDocTemplate* docTemplate) { return docTemplate->GetDocuments().size(); }
};

TEST_F(SelectDialogsTest, TheConfigureDialogsEditAKnownNameAndMakeANewOne) {
    ASSERT_TRUE(StartReplaying());
    COstrelixApp& app = desktop->App();
    // The mode is set directly, without going through the password dialog.
    app.SetConfigurationMode(1);
    // A null shown means that no message may come up. The stays field tells whether the dialog is
    // still open after the button, which is checked apart from the message.
    struct Case {
        const char* name;
        UINT command;
        const char* title;
        UINT combo;
        const char* typed;
        UINT button; // IDOK is Enter
        const char* shown;
        bool stays;
    };
    // The same message has two outcomes here: New without a name leaves the device dialog up,
    // while Enter without a name closes the interface dialog. "Servers" is refused because New
    // insists on a name that is not in use, whereas Enter on the known device "Web" opens its
    // editor.
    const Case cases[] = {
        {"known device", ID_CONFIGURE_DEVICE, "Configure Device", IDC_CFG_DEVICE_NAME, "Web", IDOK, nullptr, false},
        {"new device", ID_CONFIGURE_DEVICE, "Configure Device", IDC_CFG_DEVICE_NAME, "Router9", IDOK, nullptr, false},
        // Stored as "Lab-1", which is configured.
        {"slash", ID_CONFIGURE_DEVICE, "Configure Device", IDC_CFG_DEVICE_NAME, "Lab/1", IDOK, nullptr, false},
        {"device without name", ID_CONFIGURE_DEVICE, "Configure Device", IDC_CFG_DEVICE_NAME, "", IDC_CFG_NEW,
         "Please enter or select a name", true},
        {"known class, New", ID_CONFIGURE_CLASS, "Configure Class", IDC_CFG_CLASS_NAME, "Servers", IDC_CFG_NEW,
         "Name Servers is already in use.", true},
        {"interface without name", ID_CONFIGURE_NETWORK, "Configure Network I/F", IDC_CFG_NETWORK_NAME, "", IDOK,
         "Please enter or select a name", false},
    };
    CMultiDocTemplate* deviceEditors = app.GetDeviceConfigTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        // Editors opened by earlier cases stay open, so a case is judged by the difference and not
        // by the total.
        const std::size_t editors = Documents(deviceEditors);
        bool stayed = false;
        std::string first;
        // Starts as true, the opposite of what the interface dialog must show, so that case cannot
        // pass without its step having read the button.
        bool newEnabled = true;
        desktop->WhileIdle({[&] {
                                const HWND dialog = InProcessDesktop::FindWindowByTitle(c.title);
                                if (!dialog) return false;
                                first = InProcessDesktop::ControlText(dialog, c.combo);
                                newEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_CFG_NEW));
                                SetWindowText(GetDlgItem(dialog, c.combo), c.typed);
                                if (c.button == IDOK) {
                                    Stroke(Qt::Key_Return, "\r");
                                    return true;
                                }
                                if (c.stays) {
                                    EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "configure-refused.png"));
                                }
                                // Press returns a step, and the second pair of parentheses runs it
                                // right here. Its result becomes the result of this step.
                                return InProcessDesktop::Press(c.button, c.title)();
                            },
                            [&] {
                                // A dialog that stayed has to be closed here, since Command does
                                // not come back while it is open.
                                stayed = InProcessDesktop::FindWindowByTitle(c.title) != 0;
                                if (stayed) Stroke(Qt::Key_Escape, "\x1b");
                                return true;
                            }});
        Command(c.command);
        EXPECT_TRUE(desktop->StepsDone());
        EXPECT_EQ(stayed, c.stays);
        EXPECT_EQ(boxes.texts, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        EXPECT_EQ(newEnabled, c.command != ID_CONFIGURE_NETWORK);
        // Three of the four device cases close their dialog, and each of them opens one editor.
        // The case without a name opens none, and the class and interface cases must leave the
        // number of device editors alone.
        const bool opened = c.command == ID_CONFIGURE_DEVICE && !c.stays;
        EXPECT_EQ(Documents(deviceEditors), editors + (opened ? 1 : 0));
        // The list is sorted and shows its first entry.
        if (c.command == ID_CONFIGURE_DEVICE) {
            EXPECT_EQ(first, "Lab-1");
        }
    }
    // SetUp made four devices and "Router9" is the fifth. "Lab/1" has no row, so that case found
    // the existing "Lab-1" instead of making another device.
    EXPECT_EQ(Rows("SELECT DEVName FROM CFGDEVICE ORDER BY DEVName"),
              (std::vector<std::string>{"Lab-1", "Named", "Router9", "Solo", "Web"}));
    // The new device reports its IP conversations, and its editor shows the box ticked.
    ExplorerInfo* router = app.GetSystemDoc().FindDevice("Router9");
    ASSERT_TRUE(router && router->GetDevice());
    EXPECT_TRUE(router->GetDevice()->GetIpConversations());
    HWND editor = 0;
    // Editors of the other cases are open as well, so the right one is found by the explorer entry
    // its document belongs to.
    for (CDocument* document : deviceEditors->GetDocuments())
        if (dynamic_cast<CDisplayDoc*>(document)->GetExplorerInfo() == router)
            editor = document->GetViews().front()->m_hWnd;
    ASSERT_TRUE(editor);
    EXPECT_EQ(SendMessage(GetDlgItem(editor, IDC_DEVICE_IP_CONVERSATIONS), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd, "configure-new-device.png"));
    // New on the name in use must not have added a second class.
    EXPECT_EQ(Rows("SELECT ClassName FROM CFGCLASS WHERE ClassName = 'Servers'").size(), 1u);
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(SelectDialogsTest, SelectDeviceTracesOnlyToAnAddressARouteCanReach) {
    ASSERT_TRUE(StartReplaying());
    COstrelixApp& app = desktop->App();
    // The space at the end belongs to the title and is needed to find the window.
    constexpr const char* kTitle = "Select Device ";
    const std::size_t displays = Documents(app.GetDeviceTemplate());
    // Makes a step that selects a device by name. The title and the name are captured by value,
    // because the step runs after choose has returned.
    auto choose = [kTitle](const char* name) {
        return [kTitle, name] {
            const HWND dialog = InProcessDesktop::FindWindowByTitle(kTitle);
            if (!dialog) return false;
            // A start index of -1 makes the search begin at the top of the list. The message
            // matches the beginning of an entry, so the name given must not also begin another
            // entry.
            SendMessage(GetDlgItem(dialog, IDC_SELECT_LIST), CB_SELECTSTRING, WPARAM(-1), LPARAM(name));
            return true;
        };
    };
    // The order covers three things in one run of the dialog: tracing to the MAC address of "Solo"
    // brings a message and leaves the dialog up, Apply opens a display of "Web" and leaves it up
    // too, and OK opens a second display and closes it.
    desktop->WhileIdle({choose("Solo"), InProcessDesktop::Press(IDC_SELECT_TRACE, kTitle),
                        [&] {
                            EXPECT_TRUE(InProcessDesktop::Screenshot(InProcessDesktop::FindWindowByTitle(kTitle),
                                                                     "select-device.png"));
                            return true;
                        },
                        choose("Web"), InProcessDesktop::Press(IDC_SELECT_APPLY, kTitle),
                        [kTitle] {
                            // "Apply" keeps the dialog for another choice.
                            EXPECT_TRUE(InProcessDesktop::FindWindowByTitle(kTitle));
                            return true;
                        },
                        InProcessDesktop::Press(IDOK, kTitle)});
    Command(ID_VIEW_DEVICE);
    EXPECT_TRUE(desktop->StepsDone());
    EXPECT_FALSE(InProcessDesktop::FindWindowByTitle(kTitle));
    // Exactly one message is expected, so opening the two displays of "Web" must not bring up
    // another.
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Cannot perform trace for this type of address."});
    // "Apply" and OK each opened a display of Web.
    EXPECT_EQ(Documents(app.GetDeviceTemplate()), displays + 2);
    EXPECT_EQ(desktop->Close(), 0);
}

// The screen point of a drop-down list's arrow, and of an entry of its dropped list (which shows
// every entry).
POINT ComboFace(HWND combo) {
    RECT r;
    GetWindowRect(combo, &r);
    // Six pixels in from the right edge lies on the arrow. The point is in screen coordinates, as
    // GetWindowRect gives them.
    return {r.right - 6, (r.top + r.bottom) / 2};
}

POINT ComboEntry(HWND combo, int index) {
    RECT r;
    GetWindowRect(combo, &r);
    // The dropped list is a window of its own, found by a point just below the combo's lower left
    // corner. It must therefore be open already and lie below the combo, not above it.
    const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 3});
    RECT client;
    GetClientRect(list, &client);
    // The rows share the client height evenly, and the combo must have at least one entry for the
    // division. With a height of 60 and three entries a row is 20 high, and index 1 gives 20 + 10
    // = 30, the middle of the second row.
    const int row = client.Height() / int(SendMessage(combo, CB_GETCOUNT, 0, 0));
    POINT p{client.Width() / 2, row * index + row / 2};
    ClientToScreen(list, &p);
    return p;
}

// View > Class and View > Network as users work them: menu, entry and OK all by keys, or all by
// the mouse. The chosen object's display opens and the dialog closes; an interface without an
// adapter is named in a message, and the dialog closes all the same, since the name was found.
TEST_F(SelectDialogsTest, SelectClassAndSelectNetworkOpenTheChosenDisplayByKeysAndByMouse) {
    // The names are added out of alphabetical order on purpose of the entry numbers below: entry 1
    // is "Routers" among Clients, Routers and Servers, and "Lan" among Dmz, Lan and Wan, which
    // holds in a sorted list and not in the order of adding.
    ASSERT_TRUE(database->AddClass("Clients"));
    ASSERT_TRUE(database->AddClass("Routers"));
    // "Lan" has an adapter address and can open its display; "Dmz" and "Wan" have none, which is
    // what brings the message for "Wan".
    ASSERT_TRUE(database->AddNetwork("Lan", kLanMac));
    ASSERT_TRUE(database->AddNetwork("Dmz", ""));
    ASSERT_TRUE(database->AddNetwork("Wan", ""));
    ASSERT_TRUE(StartReplaying());
    COstrelixApp& app = desktop->App();
    struct Case {
        const char* name;
        UINT command;
        const char* title;
        UINT list;
        bool byKeys;
        const char* typed;
        int entry;
        const char* chosen;
        CMultiDocTemplate* displays;
        int opened;
        const char* shown;
    };
    // The cases by keys use typed, a single letter that must pick the entry, and ignore entry; the
    // cases by mouse use entry and ignore typed. "Wan" is found but opens nothing, so its opened
    // is 0 and it has a message instead.
    const Case cases[] = {
        {"class by keys", ID_VIEW_CLASS, "Select Class", IDC_SELECT_LIST, true, "s", 0, "Servers",
         app.GetClassTemplate(), 1, nullptr},
        {"class by mouse", ID_VIEW_CLASS, "Select Class", IDC_SELECT_LIST, false, "", 1, "Routers",
         app.GetClassTemplate(), 1, nullptr},
        {"interface by keys", ID_VIEW_NETWORK, "Select Network Interface", IDC_SELECT_NETWORK_LIST, true, "w",
         0, "Wan", app.GetNetworkTemplate(), 0, "Network I/F Wan not in use."},
        {"interface by mouse", ID_VIEW_NETWORK, "Select Network Interface", IDC_SELECT_NETWORK_LIST, false,
         "", 1, "Lan", app.GetNetworkTemplate(), 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.texts.clear();
        const std::size_t before = Documents(c.displays);
        std::string picked;
        // Looks the control up anew at each call and gives 0 while the dialog is not there, so the
        // steps can use it as their test for the dialog being up.
        const auto combo = [&c] {
            const HWND dialog = InProcessDesktop::FindWindowByTitle(c.title);
            return dialog ? GetDlgItem(dialog, c.list) : HWND(0);
        };
        const auto selected = [&] {
            char text[64] = {};
            const HWND list = combo();
            GetWindowText(list, text, int(sizeof text));
            return std::string(text);
        };
        const auto press = [&](POINT at) {
            // The clock moves on by a second before each press, so the click on the arrow and the
            // one on the entry are not close enough in time to look like a double click.
            desktop->TimerClock().AdvanceMilliseconds(1000);
            OffscreenHarness::MousePress(at);
            OffscreenHarness::MouseRelease(at);
        };
        // The steps refer to locals of this round of the loop, so they have to be finished before
        // it ends. ChooseMenu runs them, and StepsDone confirms it below.
        std::vector<InProcessDesktop::Step> steps;
        if (c.byKeys) {
            steps = {[&] {
                         // Typed characters go to the window with the focus, so the step waits
                         // until the dialog has given it to the list.
                         if (!combo() || GetFocus() != combo()) return false;
                         InProcessDesktop::Type(c.typed);
                         return true;
                     },
                     [&] {
                         // The letter must have taken effect before Enter is pressed. picked is
                         // set only on a match, so it stays empty and fails the check below if the
                         // selection never arrives.
                         if (selected() != c.chosen) return false;
                         picked = selected();
                         EXPECT_TRUE(InProcessDesktop::Screenshot(GetParent(combo()),
                                                                  std::string("select-") + c.name + ".png"));
                         Stroke(Qt::Key_Return, "\r");
                         return true;
                     }};
        } else {
            steps = {[&] {
                         if (!combo()) return false;
                         press(ComboFace(combo()));
                         return true;
                     },
                     [&] {
                         // The entry's position can be worked out only while the list is dropped,
                         // so the step waits for that state.
                         if (!SendMessage(combo(), CB_GETDROPPEDSTATE, 0, 0)) return false;
                         press(ComboEntry(combo(), c.entry));
                         return true;
                     },
                     [&] {
                         // The click has taken effect when the list is closed again and the combo
                         // shows the chosen name; pressing OK earlier could take the previous
                         // selection.
                         if (SendMessage(combo(), CB_GETDROPPEDSTATE, 0, 0) || selected() != c.chosen)
                             return false;
                         picked = selected();
                         EXPECT_TRUE(InProcessDesktop::Screenshot(GetParent(combo()),
                                                                  std::string("select-") + c.name + ".png"));
                         return InProcessDesktop::Press(IDOK, c.title)();
                     }};
        }
        // A dialog that stays open fails the test instead of holding it up.
        steps.push_back([&c] { return !InProcessDesktop::FindWindowByTitle(c.title); });
        for (auto& step : steps)
            step = InProcessDesktop::Bounded(std::move(step));
        ASSERT_TRUE(desktop->ChooseMenu("&View", c.command, c.byKeys, std::move(steps)));
        EXPECT_TRUE(desktop->StepsDone());
        EXPECT_EQ(picked, c.chosen);
        EXPECT_FALSE(InProcessDesktop::FindWindowByTitle(c.title));
        EXPECT_EQ(boxes.texts, c.shown ? std::vector<std::string>{c.shown} : std::vector<std::string>{});
        // This has to stop the test on failure, because the last document is taken from the list
        // next and must be the one just opened.
        ASSERT_EQ(Documents(c.displays), before + std::size_t(c.opened));
        if (c.opened) {
            const auto* shown = dynamic_cast<CDisplayDoc*>(c.displays->GetDocuments().back());
            ASSERT_TRUE(shown && shown->GetExplorerInfo());
            EXPECT_EQ(shown->GetExplorerInfo()->m_Name, c.chosen);
            EXPECT_TRUE(InProcessDesktop::Screenshot(desktop->Frame().m_hWnd,
                                                     std::string("select-") + c.name + "-opened.png"));
        }
    }
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(SelectDialogsTest, NameDetailsListTheDevicesCarryingAHostsNames) {
    ASSERT_TRUE(StartReplaying());
    std::vector<std::string> opened;
    desktop->App().SetHelpOpener([&](const std::string& page) { opened.push_back(page); });
    // A help folder that has the dialog's page.
    std::filesystem::create_directories(folders.File("program/help"));
    // The replaced opener never reads the page, so a bare shell will do; what counts is that a
    // file of this name exists in the help folder.
    std::ofstream(folders.File("program/help/topic-19.html")) << "<html></html>";
    desktop->App().SetProgramFolder(folders.File("program"));
    // The DNS name matches whatever its case; the addresses exactly, each under its own type.
    desktop->App().GetViewAdmin().OpenNamesDialog("web.EXAMPLE", "10.0.0.2", "", "02:00:00:00:00:99", 7);
    desktop->Idle();
    // This dialog does not hold up its caller, so the test works on it directly and needs no
    // waiting steps.
    const HWND dialog = InProcessDesktop::FindWindowByTitle("Name Details");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(InProcessDesktop::ControlText(dialog, IDC_NAMES_DNS), "web.EXAMPLE");
    EXPECT_EQ(InProcessDesktop::ControlText(dialog, IDC_NAMES_MAC), "02:00:00:00:00:99");
    const HWND list = GetDlgItem(dialog, IDC_NAMES_DEVICES);
    std::vector<std::string> listed;
    for (int index = 0; index < int(SendMessage(list, LB_GETCOUNT, 0, 0)); ++index) {
        // LB_GETTEXT copies the entry without being told the size of the buffer, so the buffer
        // must be longer than the longest name listed.
        char text[64] = {};
        SendMessage(list, LB_GETTEXT, WPARAM(index), LPARAM(text));
        listed.emplace_back(text);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Named", "Solo", "Web"}));
    // -1 means that no entry is selected when the dialog opens.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), -1);
    EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "name-details.png"));

    Stroke(Qt::Key_F1, "");
    OffscreenHarness::RunUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].ends_with("/help/topic-19.html")) << opened[0];
    ASSERT_TRUE(InProcessDesktop::Press(IDOK, "Name Details")());
    desktop->Idle();
    EXPECT_FALSE(InProcessDesktop::FindWindowByTitle("Name Details"));

    // One left open goes with the main window.
    desktop->App().GetViewAdmin().OpenNamesDialog("web.EXAMPLE", "10.0.0.2", "", "", 7);
    desktop->Idle();
    // The handle is kept so that it can be asked after Close whether the window still exists.
    const HWND open = InProcessDesktop::FindWindowByTitle("Name Details");
    ASSERT_TRUE(open);
    EXPECT_EQ(desktop->Close(), 0);
    EXPECT_FALSE(IsWindow(open));
}

// Two adapters of the machine beside the configuration the replay started with.
class AssignAdapterTest : public SelectDialogsTest {
protected:
    static constexpr const char* kTitle = "Network Interface Assignment";
    static constexpr const char* kNameTitle = "Network I/F Name";

    // The two differ in what the tests look at: the addresses end in 0a and 0b, "eth/0" has a
    // slash that a network name may not keep, and the second adapter alone has a vendor
    // description.
    static AdapterInfoSet TwoAdapters() {
        std::vector<AdapterInfo> infos(2);
        for (int i = 0; i < 2; ++i) {
            infos[std::size_t(i)].index = i;
            infos[std::size_t(i)].currentAddress = {0x02, 0, 0, 0, 0, std::uint8_t(0x0a + i)};
        }
        infos[0].serviceName = "eth/0";
        infos[1].serviceName = "wlan0";
        infos[1].vendorDescription = "Acme Wireless";
        return AdapterInfoSet(infos);
    }
    static CListCtrl* List(HWND dialog) {
        return dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, IDC_ADAPTER_LIST)));
    }
    // ASSERT_TRUE needs a function that returns nothing. A failed check ends this helper and
    // records the failure, but the calling test goes on.
    static void ClickRow(HWND dialog, int row) {
        CListCtrl* list = List(dialog);
        RECT rect{};
        ASSERT_TRUE(list && list->GetItemRect(row, &rect, LVIR_BOUNDS));
        InProcessDesktop::Click(list->m_hWnd, POINT{rect.left + 8, (rect.top + rect.bottom) / 2});
        OffscreenHarness::RunUntilIdle();
    }
    static bool Enabled(HWND dialog, UINT id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
    // Gives one "name=address" text for each interface, with nothing after the sign if it is
    // unbound, as in "Spare=". In SQL a null joined to a text makes the whole result null, which
    // IFNULL prevents.
    std::vector<std::string> Bindings() {
        return Rows("SELECT NETWORKNAME || '=' || IFNULL(AdapterAddress, '') FROM CFGNETWORK ORDER BY NETWORKNAME");
    }
    // Runs the dialog over the set; `steps` act in it and end it.
    int Run(const AdapterInfoSet& adapters, std::vector<InProcessDesktop::Step> steps) {
        CDlg_AssignAdapter dialog(desktop->App(), &desktop->Frame());
        EXPECT_FALSE(dialog.SetAdapterList(adapters));
        // The steps must be in place before DoModal, which does not return until the dialog ends.
        // With an empty list of steps the dialog has to end by itself.
        desktop->WhileIdle(std::move(steps));
        const int result = dialog.DoModal();
        EXPECT_TRUE(desktop->StepsDone());
        return result;
    }
};

TEST_F(AssignAdapterTest, WithoutInterfacesOneIsCreatedForEachAdapterAndTheDialogCloses) {
    ASSERT_TRUE(StartReplaying());
    COstrelixSystemDoc& doc = desktop->App().GetSystemDoc();
    // The pointers are collected first, because deleting a network changes the list that the loop
    // would be walking through.
    std::vector<CCfgNet*> networks;
    for (const auto& network : doc.GetNetworks()) networks.push_back(network.get());
    // As the explorer deletes one: its displays close before its record goes.
    for (CCfgNet* network : networks) {
        desktop->App().UpdateNetworkDocuments(doc.FindNetwork(network->GetName()), nullptr);
        doc.DeleteNetwork(network);
    }
    ASSERT_TRUE(Bindings().empty());
    // The answer is set before the dialog runs, since the question comes up while Run is still
    // busy and no step is there to answer it.
    boxes.answer = IDYES;
    const AdapterInfoSet adapters = TwoAdapters();
    EXPECT_EQ(Run(adapters, {}), IDOK);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Create Vorquel network objects for all Network adapters?"});
    // Names keep no "/".
    EXPECT_EQ(Bindings(), (std::vector<std::string>{"eth-0=02:00:00:00:00:0a", "wlan0=02:00:00:00:00:0b"}));
    ASSERT_NE(doc.FindNetwork("eth-0"), nullptr);
    // The binding must be in the program's own record as well as in the database: index 0 is that
    // of the adapter "eth/0".
    EXPECT_EQ(doc.FindNetwork("eth-0")->GetNetwork()->GetAdapterIndex(), 0);
    EXPECT_EQ(desktop->Close(), 0);
}

TEST_F(AssignAdapterTest, TheButtonsBindClearAndCreateEachAsOneWrite) {
    ASSERT_TRUE(database->AddNetwork("Spare", ""));
    ASSERT_TRUE(StartReplaying());
    COstrelixSystemDoc& doc = desktop->App().GetSystemDoc();
    // The writer further down keeps its lock until the refused call has returned, on this same
    // thread, so waiting longer for it would not help. Ten milliseconds keep the refusal short.
    doc.GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    const std::vector<std::string> before = Bindings();
    std::unique_ptr<db::Database> writer;
    HWND dialog = 0;
    // Besides waiting for the dialog, this step stores its handle, which the later steps use. It
    // therefore has to be the first.
    const auto dialogUp = [&] {
        dialog = InProcessDesktop::FindWindowByTitle(kTitle);
        return dialog != 0;
    };
    // Makes a step that answers the name dialog. A null leaves the name that the dialog offers,
    // which is how the adapter's own name gets used below.
    const auto answerName = [&](const char* typed) -> InProcessDesktop::Step {
        return [typed] {
            const HWND names = InProcessDesktop::FindWindowByTitle(kNameTitle);
            if (!names) return false;
            if (typed) SetWindowText(GetDlgItem(names, IDC_ADAPTER_NEW_NAME), typed);
            PostMessage(names, WM_COMMAND, IDOK, 0);
            return true;
        };
    };
    // The row of "wlan0" goes through all the states in turn: chosen, bound to "Spare", a clear
    // that is refused, a clear that works, a new interface refused for its name and one created.
    // Each step relies on the state the one before has left.
    const std::vector<InProcessDesktop::Step> steps{
        dialogUp,
        [&] {
            // The set reads bottom up; nothing is chosen yet.
            CListCtrl* list = List(dialog);
            EXPECT_EQ(list->GetItemCount(), 2);
            EXPECT_EQ(list->GetItemText(0, 0), "   1");
            EXPECT_EQ(list->GetItemText(0, 2), "wlan0");
            EXPECT_EQ(list->GetItemText(1, 2), "eth/0");
            EXPECT_FALSE(Enabled(dialog, ID_ADAPTER_CREATE) || Enabled(dialog, ID_ADAPTER_ASSIGN) ||
                         Enabled(dialog, ID_ADAPTER_CLEAR));
            ClickRow(dialog, 0);
            EXPECT_EQ(InProcessDesktop::ControlText(dialog, IDC_ADAPTER_MAC), "02:00:00:00:00:0b");
            EXPECT_EQ(InProcessDesktop::ControlText(dialog, IDC_ADAPTER_VENDOR), "Acme Wireless");
            EXPECT_TRUE(Enabled(dialog, ID_ADAPTER_CREATE) && Enabled(dialog, ID_ADAPTER_ASSIGN));
            EXPECT_FALSE(Enabled(dialog, ID_ADAPTER_CLEAR));
            // Posted: the name dialog's own loop runs the next steps.
            PostMessage(dialog, WM_COMMAND, ID_ADAPTER_ASSIGN, 0);
            return true;
        },
        // The only unbound interface is offered.
        [&] {
            const HWND choose = InProcessDesktop::FindWindowByTitle(kNameTitle);
            if (!choose) return false;
            EXPECT_EQ(SendMessage(GetDlgItem(choose, IDC_ADAPTER_CHOOSE_LIST), CB_GETCOUNT, 0, 0), 1);
            EXPECT_EQ(InProcessDesktop::ControlText(choose, IDC_ADAPTER_CHOOSE_LIST), "Spare");
            Stroke(Qt::Key_Return, "\r");
            return true;
        },
        [&] {
            EXPECT_EQ(List(dialog)->GetItemText(0, 1), "Spare");
            // A bound adapter can be cleared and no longer assigned, the reverse of its state
            // before the binding.
            EXPECT_TRUE(Enabled(dialog, ID_ADAPTER_CLEAR));
            EXPECT_FALSE(Enabled(dialog, ID_ADAPTER_ASSIGN));
            EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "assign-adapter.png"));
            // Another connection writing: the clear is refused and nothing moves.
            writer = db::Database::Open(database->Path());
            // BEGIN IMMEDIATE takes SQLite's write lock at once, without any change having to be
            // made, and ROLLBACK lets it go again.
            writer->Execute("BEGIN IMMEDIATE");
            // The clear is sent and not posted, so it has been refused in full before the row is
            // read and before the lock is released.
            SendMessage(dialog, WM_COMMAND, ID_ADAPTER_CLEAR, LPARAM(GetDlgItem(dialog, ID_ADAPTER_CLEAR)));
            EXPECT_EQ(List(dialog)->GetItemText(0, 1), "Spare");
            writer->Execute("ROLLBACK");
            SendMessage(dialog, WM_COMMAND, ID_ADAPTER_CLEAR, LPARAM(GetDlgItem(dialog, ID_ADAPTER_CLEAR)));
            EXPECT_EQ(List(dialog)->GetItemText(0, 1), "");
            // Create opens the name dialog, so it is posted: sending it would hold this step up
            // while the next one has to give the answer.
            PostMessage(dialog, WM_COMMAND, ID_ADAPTER_CREATE, 0);
            return true;
        },
        // A name in use, then the adapter's own.
        answerName("Spare"),
        [&] {
            PostMessage(dialog, WM_COMMAND, ID_ADAPTER_CREATE, 0);
            return true;
        },
        answerName(nullptr),
        [&] {
            EXPECT_EQ(List(dialog)->GetItemText(0, 1), "wlan0");
            PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        },
    };
    Run(TwoAdapters(), steps);
    // Two messages are expected in this order: the refused clear, then the name already in use.
    // The clear that worked and the creation at the end bring none.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0].rfind("Database access error.", 0), 0u) << boxes.texts[0];
    EXPECT_EQ(boxes.texts[1], "Name entered is already used - enter a new name.");
    // Binding and clearing "Spare" must leave its row as it was, so the new interface is the only
    // difference. The list is sorted again because Bindings returns the rows by name.
    std::vector<std::string> after = before;
    after.push_back("wlan0=02:00:00:00:00:0b");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(Bindings(), after);
    // The record in memory must be unbound too, which is index -1.
    EXPECT_EQ(doc.FindNetwork("Spare")->GetNetwork()->GetAdapterIndex(), -1);
    EXPECT_EQ(desktop->Close(), 0);
}

// Two interfaces with capture off, one with it on: the rows change on Toggle only, OK stores them
// all at once, Cancel nothing.
TEST_F(AssignAdapterTest, TheCaptureDialogStoresTheFlagsOnOKAlone) {
    ASSERT_TRUE(database->AddNetwork("Spare", ""));
    ASSERT_TRUE(StartReplaying());
    COstrelixSystemDoc& doc = desktop->App().GetSystemDoc();
    // As the writer below holds its lock for as long as the dialog is tried, a short timeout lets
    // the refusal come quickly.
    doc.GetStore().SetBusyTimeout(std::chrono::milliseconds(10));
    // The flag is set in the record and saved, so that the database and the memory agree before
    // the first dialog opens.
    doc.FindNetwork("Spare")->GetNetwork()->SetCaptureEnabled(true);
    ASSERT_TRUE(doc.GetStore().SaveNetwork(*doc.FindNetwork("Spare")->GetNetwork()));
    // Gives texts such as "Spare=1". An interface whose flag was never stored counts as 0, like
    // one that is switched off.
    const auto flags = [&] {
        return Rows("SELECT NETWORKNAME || '=' || IFNULL(CaptureEnabled, 0) FROM CFGNETWORK ORDER BY NETWORKNAME");
    };
    const std::vector<std::string> before = flags();
    const auto captureList = [](HWND dialog) {
        return dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(GetDlgItem(dialog, IDC_CAPTURE_LIST)));
    };
    // Toggles every row once, and reads the second column back.
    std::vector<std::string> shown, toggled;
    // Makes a step that reads the rows, toggles them all and then ends the dialog with the given
    // command. The command is captured by value because the parameter is gone when the step runs;
    // the two lists are shared with the test and hold the result of the latest run.
    const auto toggleAll = [&](UINT end) -> InProcessDesktop::Step {
        return [&, end] {
            const HWND dialog = InProcessDesktop::FindWindowByTitle("Capture Interface ");
            if (!dialog) return false;
            CListCtrl* list = captureList(dialog);
            shown.clear();
            toggled.clear();
            for (int row = 0; row < list->GetItemCount(); ++row)
                shown.push_back(list->GetItemText(row, 0) + "=" + list->GetItemText(row, 1));
            // Toggle works on the selected rows, so all of them are selected first.
            for (int row = 0; row < list->GetItemCount(); ++row) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            // Sending waits until the rows have changed, so they can be read right after it. The
            // command that ends the dialog is posted instead, which lets this step return first.
            SendMessage(dialog, WM_COMMAND, IDC_CAPTURE_TOGGLE, LPARAM(GetDlgItem(dialog, IDC_CAPTURE_TOGGLE)));
            for (int row = 0; row < list->GetItemCount(); ++row) toggled.push_back(list->GetItemText(row, 1));
            if (end == IDOK && shown.size() > 1) {
                EXPECT_TRUE(InProcessDesktop::Screenshot(dialog, "assign-capture.png"));
            }
            PostMessage(dialog, WM_COMMAND, end, 0);
            return true;
        };
    };
    // A new dialog is made for each run, so it starts from the stored flags and not from rows
    // toggled in an earlier run.
    const auto run = [&](UINT end) {
        CDlg_AssignCapture dialog(desktop->App(), &desktop->Frame());
        desktop->WhileIdle({toggleAll(end)});
        const int result = dialog.DoModal();
        EXPECT_TRUE(desktop->StepsDone());
        return result;
    };

    // Cancel comes first, while the flags are still as set up: the rows were toggled in the
    // dialog, and the database must not show it.
    EXPECT_EQ(run(IDCANCEL), IDCANCEL);
    EXPECT_EQ(flags(), before);
    // The interfaces by name, each with its flag, and Toggle flips each selected row.
    std::vector<std::string> expectShown, expectToggled;
    // The last character is the flag: "Spare=1" gives "Spare=" and so "Spare=Enabled" as the row
    // shown, and "Disabled" after the toggle.
    for (const std::string& row : before) {
        const bool on = row.back() == '1';
        expectShown.push_back(row.substr(0, row.size() - 1) + (on ? "Enabled" : "Disabled"));
        expectToggled.push_back(on ? "Disabled" : "Enabled");
    }
    EXPECT_EQ(shown, expectShown);
    EXPECT_EQ(toggled, expectToggled);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Spare=Enabled"), shown.end());

    // Another connection writing: nothing is stored, memory keeps the flags, the dialog stays.
    auto writer = db::Database::Open(database->Path());
    writer->Execute("BEGIN IMMEDIATE");
    // The first step tries OK while the database is locked; the second finds the dialog still up
    // and cancels it. If OK had closed the dialog, the second step would never finish and the
    // result would not be IDCANCEL.
    desktop->WhileIdle({toggleAll(IDOK), [&] {
                            const HWND dialog = InProcessDesktop::FindWindowByTitle("Capture Interface ");
                            if (dialog) PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
                            return dialog != 0;
                        }});
    {
        CDlg_AssignCapture dialog(desktop->App(), &desktop->Frame());
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_TRUE(desktop->StepsDone());
    // The lock has to go before the last run, whose OK must be able to write.
    writer->Execute("ROLLBACK");
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back().rfind("Database access error.", 0), 0u) << boxes.texts.back();
    EXPECT_EQ(flags(), before);
    // The flag in memory is checked as well, since a refused write must not leave it changed while
    // the database still has the old value.
    EXPECT_TRUE(doc.FindNetwork("Spare")->GetNetwork()->GetCaptureEnabled());

    EXPECT_EQ(run(IDOK), IDOK);
    std::vector<std::string> after;
    // Every flag is expected to be flipped, "Spare=1" to "Spare=0" and the others from 0 to 1,
    // because the step toggles each row once.
    for (const std::string& row : before) after.push_back(row.substr(0, row.size() - 1) + (row.back() == '1' ? "0" : "1"));
    EXPECT_EQ(flags(), after);
    EXPECT_FALSE(doc.FindNetwork("Spare")->GetNetwork()->GetCaptureEnabled());
    EXPECT_EQ(desktop->Close(), 0);
}

} // namespace
} // namespace vq::test
