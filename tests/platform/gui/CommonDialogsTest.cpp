/*
 * Runs the file, colour, folder and font dialogs without showing one, by putting a scripted
 * provider in place of the real one. A test loads the script with an answer, calls the public
 * function, then checks what the caller got back and the request the script recorded. The script
 * belongs to the fixture, so TearDown must put the previous provider back before the script is
 * destroyed.
 */
#include "platform/gui/CommonDialogs.h"

#include "WindowFixture.h"

#include <cstring>
#include <filesystem>

namespace vq::test {
namespace {

// An empty answer plays the user cancelling. Answers stay until a test changes them, so one can
// serve several calls.
class ScriptedDialogs : public CommonDialogProvider {
public:
    std::optional<std::string> file;
    std::optional<COLORREF> colour;
    std::optional<std::string> folder;
    std::optional<LOGFONT> font;
    std::vector<LOGFONT> fontRequests;
    std::vector<FileRequest> fileRequests;
    int asked = 0;
    bool ownerEnabled = true;
    HWND owner = 0;

    std::optional<std::string> PickFile(HWND w, const FileRequest& r) override {
        Note(w);
        fileRequests.push_back(r);
        return file;
    }
    std::optional<COLORREF> PickColour(HWND w, ColourRequest&) override {
        Note(w);
        return colour;
    }
    std::optional<std::string> PickFolder(HWND w, const std::string&, const std::string&) override {
        Note(w);
        return folder;
    }
    std::optional<LOGFONT> PickFont(HWND w, const LOGFONT& initial) override {
        Note(w);
        fontRequests.push_back(initial);
        return font;
    }

private:
    void Note(HWND w) {
        ++asked;
        // One call that finds its owner disabled turns this false for the rest of the test, so a
        // later false says that some dialog had its owner disabled, not that the last one did.
        ownerEnabled = ownerEnabled && IsWindowEnabled(w);
    }
};

class CommonDialogsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        owner = Make("Spy", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
        previous = SetCommonDialogProvider(&script);
        folder = std::filesystem::temp_directory_path().string();
    }
    void TearDown() override {
        SetCommonDialogProvider(previous);
        WindowTest::TearDown();
    }

    ScriptedDialogs script;
    CommonDialogProvider* previous = nullptr;
    HWND owner = 0;
    std::string folder;
};

TEST_F(CommonDialogsTest, FiltersSplitIntoNamesAndPatternsAndStarDotStarIsEveryFile) {
    // The literal spells out one zero after the last pattern and the compiler adds the second; the
    // pair ends the list.
    const char list[] = "Text (*.txt)\0*.txt; *.log\0All files (*.*)\0*.*\0";
    const auto filters = ParseFileFilters(list);
    // Patterns split at the semicolon and lose the space after it. A plain glob of "*.*" would
    // miss names without a dot, hence "*".
    const std::vector<FileFilter> expected{{"Text (*.txt)", {"*.txt", "*.log"}}, {"All files (*.*)", {"*"}}};
    EXPECT_EQ(filters, expected);
    EXPECT_TRUE(ParseFileFilters(nullptr).empty());
}

TEST_F(CommonDialogsTest, AFileChoiceTakesTheDefaultExtensionAndMustFitTheBuffer) {
    char path[64] = {};
    std::strncpy(path, folder.c_str(), sizeof path - 1);
    OPENFILENAME ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = "All files (*.*)\0*.*\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    script.file = "/data/notes";
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_STREQ(path, "/data/notes.txt");
    // "/data/" is 6 characters, so the name starts at 6; "notes" ends at 10, the dot is at 11 and
    // the extension starts at 12.
    EXPECT_EQ(ofn.nFileOffset, 6);
    EXPECT_EQ(ofn.nFileExtension, 12);
    ASSERT_EQ(script.fileRequests.size(), 1u);
    // A given folder is where the dialog starts.
    EXPECT_EQ(script.fileRequests[0].folder, folder);
    EXPECT_TRUE(script.fileRequests[0].save);
    EXPECT_EQ(script.fileRequests[0].filters[0].patterns, std::vector<std::string>{"*"});
    EXPECT_EQ(script.fileRequests[0].defaultExtension, "txt");
    EXPECT_FALSE(script.fileRequests[0].overwritePrompt);
    EXPECT_FALSE(script.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // 85 characters and a terminator do not fit in 64 bytes. The call has to fail with its own
    // error and leave the earlier path whole, not cut short.
    script.file = "/" + std::string(80, 'x') + ".txt";
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_STREQ(path, "/data/notes.txt");
    // A cancel returns false too; the error code of 0 tells it from a failure and shows that the
    // earlier error does not linger.
    script.file.reset();
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // The checks the flags ask for go to the dialog: each where it means something.
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_FILEMUSTEXIST;
    // The script still cancels, but it records a request before it answers. After one save and two
    // opens, these are entries 3 and 4.
    GetOpenFileName(&ofn);
    GetSaveFileName(&ofn);
    ASSERT_EQ(script.fileRequests.size(), 5u);
    EXPECT_TRUE(script.fileRequests[3].fileMustExist);
    EXPECT_FALSE(script.fileRequests[3].overwritePrompt);
    EXPECT_FALSE(script.fileRequests[4].fileMustExist);
    EXPECT_TRUE(script.fileRequests[4].overwritePrompt);
}

TEST_F(CommonDialogsTest, FoldersEndInASlashAndAnUnusableStartFailsUnasked) {
    script.folder = "/srv/data";
    EXPECT_EQ(BrowseForFolder(owner, "Pick", folder), std::optional<std::string>("/srv/data/"));
    script.folder = "/";
    EXPECT_EQ(BrowseForFolder(owner, "Pick", ""), std::optional<std::string>("/"));
    EXPECT_EQ(script.asked, 2);
    // The result alone looks like a cancel; the count still at 2 shows that the provider was not
    // reached.
    EXPECT_EQ(BrowseForFolder(owner, "Pick", folder + "/no such folder"), std::nullopt);
    EXPECT_EQ(script.asked, 2);
    script.folder.reset();
    EXPECT_EQ(BrowseForFolder(owner, "Pick", folder), std::nullopt);

    CHOOSECOLOR cc;
    cc.hwndOwner = owner;
    cc.rgbResult = RGB(1, 2, 3);
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
    script.colour = RGB(10, 20, 30);
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
}

} // namespace
} // namespace vq::test

namespace vq::test {
namespace {

LOGFONT Font(const char* face, int height, int weight, bool italic) {
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    return lf;
}

// The picker starts on the caller's font only when asked to; a cancel leaves it as it was.
TEST_F(CommonDialogsTest, AFontChoiceStartsOnTheGivenFontAndACancelKeepsIt) {
    LOGFONT lf = Font("Serif", -20, FW_BOLD, true);
    CHOOSEFONT cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Serif");
    EXPECT_EQ(lf.lfHeight, -20);

    script.font = Font("Monospace", -16, FW_NORMAL, false);
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Monospace");
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 0);
    // Tenths of a point: 16 pixels at 96 per inch are 12 points, so 120.
    EXPECT_EQ(cf.iPointSize, 120);
    ASSERT_EQ(script.fontRequests.size(), 2u);
    EXPECT_STREQ(script.fontRequests[0].lfFaceName, "Serif");
    EXPECT_EQ(script.fontRequests[0].lfWeight, FW_BOLD);
    EXPECT_EQ(script.fontRequests[0].lfItalic, 1);
    EXPECT_FALSE(script.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));

    cf.Flags = CF_SCREENFONTS;
    ASSERT_TRUE(ChooseFont(&cf));
    // lf holds Monospace by now, but without CF_INITTOLOGFONTSTRUCT the provider gets an empty
    // face name.
    EXPECT_STREQ(script.fontRequests[2].lfFaceName, "");
    cf.lpLogFont = nullptr;
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_EQ(script.fontRequests.size(), 3u);
}

} // namespace
} // namespace vq::test
