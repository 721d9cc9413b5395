/*
 * Clicks the browse buttons of a file edit and a directory edit in an offscreen dialog and checks
 * what each asks of its picker and what it does with the answer. The fixture swaps the process's
 * dialog provider for a scripted one, so a click runs the edit's real code while the test supplies
 * the path and reads back the request. The edits attach to controls the dialog has already
 * created, so the dialog comes first. One test goes back to the default provider and drives the
 * real folder picker through its own loop.
 */
#include "platform/classlib/DialogTemplate.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/FileChooser.h"
#include "platform/gui/OffscreenHarness.h"
#include "platform/res/Resources.h"
#include "tests/support/TestPaths.h"
#include "toolkit/controls/TkBrowseDirEdit.h"
#include "toolkit/controls/TkBrowseFileEdit.h"
#include "toolkit/controls/TkDirSelectDlg.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace vq::test {
namespace {

// Answers the pickers from the test and keeps what they were asked.
class ScriptedPickers : public CommonDialogProvider {
public:
    // An empty optional stands for a picker the user cancelled, which is also the state each test
    // starts in.
    std::optional<std::string> file, folder;
    std::vector<FileRequest> fileRequests;
    std::vector<std::string> folderStarts;

    // The answer does not depend on the request, so a test must set file before it clicks.
    std::optional<std::string> PickFile(HWND, const FileRequest& request) override {
        fileRequests.push_back(request);
        return file;
    }
    std::optional<COLORREF> PickColour(HWND, ColourRequest&) override { return std::nullopt; }
    std::optional<std::string> PickFolder(HWND, const std::string&, const std::string& start) override {
        folderStarts.push_back(start);
        return folder;
    }
};

// Builds a dialog with two edits and an OK button under a plain owner window, with the scripted
// pickers in force from SetUp to TearDown. The edits are members, so they outlive the dialog's
// windows and can be asked about their buttons after those are destroyed.
class TkBrowseEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider is shared by the whole process, so the earlier one is kept for TearDown to
        // put back.
        previous = SetCommonDialogProvider(&pickers);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 160}, nullptr, 0));
        DialogTemplate t;
        // DS_3DLOOK is what the pixel checks of the first test rest on: with it the WS_BORDER of
        // the edits is drawn as a sunken edge.
        t.style = WS_CHILD | WS_VISIBLE | DS_3DLOOK;
        t.rect = RECT{0, 0, 320, 160};
        // Both edits are 200 wide, from x 10 to 210; the first test derives the places of field
        // and button from these numbers.
        t.items = {{"edit", "", 101, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, RECT{10, 10, 210, 32}},
                   {"edit", "", 102, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, RECT{10, 50, 210, 72}},
                   {"button", "OK", 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 100, 80, 124}}};
        ASSERT_TRUE(dialog.CreateDlgIndirect(t, &owner));
        // The order matters to the first test: the edit initialized first gets button id 32767,
        // the second 32766.
        ASSERT_TRUE(fileEdit.Initialize(101, &dialog));
        ASSERT_TRUE(dirEdit.Initialize(102, &dialog));
        OffscreenHarness::RunUntilIdle();
        // Kept so that the tests can show that browsing leaves the process's current folder alone.
        workFolder = std::filesystem::current_path();
    }
    void TearDown() override {
        dialog.DestroyWindow();
        owner.DestroyWindow();
        OffscreenHarness::RunUntilIdle();
        SetCommonDialogProvider(previous);
    }
    // Gives a window's rectangle in the dialog's client coordinates. Both corners go through
    // MapWindowPoints, where window 0 means the screen.
    static RECT InDialog(HWND window, HWND dialogWindow) {
        RECT r;
        GetWindowRect(window, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        MapWindowPoints(0, dialogWindow, corners, 2);
        return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }
    // Presses and releases at the middle of the button in screen coordinates, then lets the queue
    // run dry, so the picker has answered on return. The edit must still have its button, as the
    // pointer is not checked.
    static void ClickButton(const TkBrowseEditBase& edit) {
        RECT r;
        GetWindowRect(edit.GetBrowseButton()->m_hWnd, &r);
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        OffscreenHarness::MousePress(centre);
        OffscreenHarness::MouseRelease(centre);
        OffscreenHarness::RunUntilIdle();
    }
    // A folder under the build's output whose path is longer than 300 characters.
    static std::filesystem::path LongFolder() {
        std::filesystem::path folder = TestPath("VQ_TEST_OUTPUT_DIR");
        folder /= "browse-edit";
        // Each turn adds 41 characters, a separator and 40 letters, so a path of 300 grows to 341
        // and the loop ends. The length is spread over many components because a single name is
        // commonly limited to 255 bytes.
        while (folder.string().size() <= 300)
            folder /= std::string(40, 'd');
        std::filesystem::create_directories(folder);
        return folder;
    }

    ScriptedPickers pickers;
    CommonDialogProvider* previous = nullptr;
    CWnd owner;
    CWnd dialog;
    TkBrowseFileEdit fileEdit;
    TkBrowseDirEdit dirEdit;
    std::filesystem::path workFolder;
};

TEST_F(TkBrowseEditTest, EachEditGivesItsRightEndToAButtonThatFollowsItInTabOrder) {
    for (const TkBrowseEditBase* edit :
         {static_cast<TkBrowseEditBase*>(&fileEdit), static_cast<TkBrowseEditBase*>(&dirEdit)}) {
        const RECT field = InDialog(edit->m_hWnd, dialog.m_hWnd);
        ASSERT_NE(edit->GetBrowseButton(), nullptr);
        const HWND button = edit->GetBrowseButton()->m_hWnd;
        const RECT place = InDialog(button, dialog.m_hWnd);
        // The field gives up 26 pixels: 25 for the button and one as a gap. It now ends at x 184
        // and the button runs from 185 to 210, where the field used to end.
        EXPECT_EQ(field.Width(), 200 - 26);
        EXPECT_EQ(place.left, 210 - 25);
        EXPECT_EQ(place.right, 210);
        EXPECT_EQ(place.top, field.top);
        EXPECT_EQ(place.bottom, field.bottom);
        EXPECT_EQ(GetNextDlgTabItem(dialog.m_hWnd, edit->m_hWnd, FALSE), button);
        EXPECT_EQ(edit->GetBrowseButton()->GetWindowText(), "...");
        // The 3-D dialog turned the field's border into the sunken edge, not a flat black box.
        const int middle = field.Height() / 2;
        // The sunken edge is two pixels deep at the left, shadow outside and dark shadow inside,
        // with the highlight on the outermost pixel at the right.
        EXPECT_EQ(OffscreenHarness::Pixel(edit->m_hWnd, 0, middle), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(OffscreenHarness::Pixel(edit->m_hWnd, 1, middle), GetSysColor(COLOR_3DDKSHADOW));
        EXPECT_EQ(OffscreenHarness::Pixel(edit->m_hWnd, field.Width() - 1, middle), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    // Ids are handed out downwards from 32767, away from the small ids the template uses.
    EXPECT_EQ(GetDlgCtrlID(fileEdit.GetBrowseButton()->m_hWnd), 32767);
    EXPECT_EQ(GetDlgCtrlID(dirEdit.GetBrowseButton()->m_hWnd), 32766);
    EXPECT_TRUE(
        OffscreenHarness::SaveScreenshot(owner.m_hWnd, TestPath("VQ_TEST_OUTPUT_DIR") + "/browse-edits.png"));

    // The handle is taken now because GetBrowseButton gives null once the dialog is gone, and the
    // test still has to ask whether the window exists.
    const HWND button = dirEdit.GetBrowseButton()->m_hWnd;
    EnableWindow(dirEdit.m_hWnd, FALSE);
    EXPECT_FALSE(IsWindowEnabled(button));
    EnableWindow(dirEdit.m_hWnd, TRUE);
    EXPECT_TRUE(IsWindowEnabled(button));
    ShowWindow(dirEdit.m_hWnd, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(button));
    ShowWindow(dirEdit.m_hWnd, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(button));

    // The buttons go with the dialog's windows; the edits no longer know of them.
    dialog.DestroyWindow();
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(dirEdit.GetBrowseButton(), nullptr);
    EXPECT_EQ(fileEdit.GetBrowseButton(), nullptr);
}

TEST_F(TkBrowseEditTest, AFileEditStartsInItsFolderAndKeepsLongPathsWhole) {
    const std::filesystem::path folder = LongFolder();
    // The text names an existing folder, so all of it goes into the request's folder and the file
    // name stays empty.
    fileEdit.SetWindowText(folder.string().c_str());
    const std::string chosen = (folder / "monitor.db").string();
    // The file is not created; the edit takes the chosen path as it comes.
    pickers.file = chosen;
    ClickButton(fileEdit);
    ASSERT_EQ(pickers.fileRequests.size(), 1u);
    EXPECT_EQ(pickers.fileRequests[0].folder, folder.string());
    EXPECT_EQ(pickers.fileRequests[0].fileName, "");
    EXPECT_EQ(pickers.fileRequests[0].title, "Select File");
    EXPECT_EQ(fileEdit.GetWindowText(), chosen);
    EXPECT_GT(chosen.size(), 300u);
    EXPECT_EQ(std::filesystem::current_path(), workFolder);

    // With no answer the click counts as cancelled: the picker is asked a second time, but the
    // text stays.
    pickers.file.reset();
    ClickButton(fileEdit);
    EXPECT_EQ(pickers.fileRequests.size(), 2u);
    EXPECT_EQ(fileEdit.GetWindowText(), chosen);
    EXPECT_EQ(std::filesystem::current_path(), workFolder);
}

TEST_F(TkBrowseEditTest, ADirectoryEditWithAMissingFolderOpensThePickerWithoutAStart) {
    dirEdit.SetWindowText("/no/such/folder/here");
    const std::filesystem::path folder = LongFolder();
    pickers.folder = folder.string();
    ClickButton(dirEdit);
    ASSERT_EQ(pickers.folderStarts.size(), 1u);
    EXPECT_EQ(pickers.folderStarts[0], "");
    // The edit adds a trailing "/" to the picked folder, which had none.
    EXPECT_EQ(dirEdit.GetWindowText(), folder.string() + "/");

    // An existing folder, with or without its trailing "/", is where the picker starts.
    pickers.folder.reset();
    // The text now ends in "/", and it reaches the picker in that form.
    ClickButton(dirEdit);
    ASSERT_EQ(pickers.folderStarts.size(), 2u);
    EXPECT_EQ(pickers.folderStarts[1], folder.string() + "/");
    EXPECT_EQ(dirEdit.GetWindowText(), folder.string() + "/");
}

TEST_F(TkBrowseEditTest, TheDirectoryTestKnowsTheRootAndOneTrailingSlash) {
    EXPECT_TRUE(TkBrowseDirEdit::IsDirectory("/"));
    EXPECT_TRUE(TkBrowseDirEdit::IsDirectory(workFolder.string() + "/"));
    EXPECT_FALSE(TkBrowseDirEdit::IsDirectory(""));
    EXPECT_FALSE(TkBrowseDirEdit::IsDirectory("/no/such/folder"));
}

TEST_F(TkBrowseEditTest, TheShellModeRefusesAMissingStartWithoutAsking) {
    pickers.folder = "/tmp";
    // The two constructors differ in their argument order: a leading number selects the shell
    // mode, a leading title the file mode.
    TkDirSelectDlg shell(0, "Select Directory", "/no/such/folder", &dialog);
    EXPECT_EQ(shell.DoModal(), IDCANCEL);
    EXPECT_TRUE(pickers.folderStarts.empty());

    TkDirSelectDlg fileMode("Select Directory", &dialog, "/no/such/folder");
    EXPECT_EQ(fileMode.DoModal(), IDOK);
    ASSERT_EQ(pickers.folderStarts.size(), 1u);
    // For the same missing folder the file mode falls back to the current folder and still asks.
    EXPECT_EQ(pickers.folderStarts[0], workFolder.string());
    std::string path;
    fileMode.GetPath(path);
    EXPECT_EQ(path, "/tmp/");
}

TEST_F(TkBrowseEditTest, TheDefaultFolderPickerOpensAndItsFolderComesBack) {
    // Null brings the built-in picker back for this test; TearDown then restores the provider that
    // SetUp replaced.
    SetCommonDialogProvider(nullptr);
    const std::filesystem::path folder = LongFolder();
    bool shown = false;
    // The picker runs its own loop; once it is up, the user types the folder and presses OK.
    QTimer::singleShot(0, [&] {
        // The timer can fire only inside a running event loop, which here is the one OnBrowse
        // starts, so the active window is the picker.
        const HWND picker = GetActiveWindow();
        const HWND field = GetDlgItem(picker, FileChooser::kName);
        if (!field) return;
        shown = true;
        SetWindowText(field, folder.string().c_str());
        // The command is posted, not sent, so it is handled by the picker's loop after this
        // function has returned.
        PostMessage(picker, WM_COMMAND, IDOK, LPARAM(GetDlgItem(picker, IDOK)));
    });
    dirEdit.SetWindowText("");
    dirEdit.OnBrowse();
    // Without this check, a picker that never appeared would be harder to tell from one that lost
    // the folder.
    EXPECT_TRUE(shown);
    EXPECT_EQ(dirEdit.GetWindowText(), folder.string() + "/");
}

} // namespace
} // namespace vq::test
