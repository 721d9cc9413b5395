/*
 * Runs the Open, Save As and folder dialogs on a small temporary folder tree and checks what they
 * list, ask and answer. Two tests call the listing and column text functions directly. The others
 * hand Play() a list of steps and then open a modal dialog, which comes back only after a step has
 * accepted or cancelled it, so Play() has to come before Ask() or BrowseForFolder(). What one step
 * does is mostly checked in the next. Message boxes take their replies from boxes.answers, and
 * their texts gather in boxes.asked until a test clears it.
 */
#include "platform/gui/FileChooser.h"

#include "ClassicDialogFixture.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/ListView.h"
#include "tests/support/TempDir.h"

#include <cstring>
#include <ctime>
#include <filesystem>

namespace vq::test {
namespace {

using Entry = FileChooser::Entry;

class FileChooserTest : public ClassicDialogTest {
protected:
    // The names mix upper and lower case and include a hidden file, a file without extension and
    // an empty folder, beta, because the tests below depend on each of these.
    void SetUp() override {
        ClassicDialogTest::SetUp();
        std::filesystem::create_directories(root.Path() / "Alpha");
        std::filesystem::create_directories(root.Path() / "beta");
        WriteFile(root.File("Alpha/inner.txt"), "in");
        WriteFile(root.File(".hidden"), "");
        WriteFile(root.File("notes.txt"), std::string(10, 'n'));
        WriteFile(root.File("Report.TXT"), std::string(2000, 'r'));
        WriteFile(root.File("image.png"), "png");
        WriteFile(root.File("data"), "");
    }

    static std::vector<std::string> Names(const std::vector<Entry>& entries) {
        std::vector<std::string> out;
        for (const Entry& e : entries)
            out.push_back(e.name);
        return out;
    }

    // The names the dialog's list shows, in order.
    static std::vector<std::string> Rows(HWND dialog) {
        const HWND list = GetDlgItem(dialog, FileChooser::kList);
        std::vector<std::string> out;
        const int count = int(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            LV_ITEM item;
            item.pszText = text;
            item.cchTextMax = int(sizeof text);
            SendMessage(list, LVM_GETITEMTEXT, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }

    static void ClickRow(HWND dialog, int row, bool twice = false) {
        const HWND list = GetDlgItem(dialog, FileChooser::kList);
        RECT r;
        // An input here: it tells LVM_GETITEMRECT which part of the row to measure, and the reply
        // overwrites it with the real edge.
        r.left = LVIR_BOUNDS;
        SendMessage(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
        Click(list, {r.left + 30, (r.top + r.bottom) / 2}, twice);
    }

    static std::string Folder(HWND dialog) { return TextOf(GetDlgItem(dialog, FileChooser::kLookIn)); }

    static void Enter(HWND dialog, const std::string& name) {
        const HWND field = GetDlgItem(dialog, FileChooser::kName);
        FocusDlgControl(dialog, field);
        SetWindowText(field, name.c_str());
        Key(VK_RETURN);
    }

    // Runs the Open or Save As dialog on the fixture's folder; the chosen path, or "" when cancelled.
    std::string Ask(bool save, DWORD flags, const char* filter, const char* extension = nullptr) {
        char path[1024] = {};
        // The buffer serves both ways: it names the starting folder going in and holds the chosen
        // path coming out. Copying at most size - 1 bytes keeps the final zero.
        std::strncpy(path, root.Path().c_str(), sizeof path - 1);
        OPENFILENAME ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter;
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.lpstrDefExt = extension;
        ofn.Flags = flags;
        const BOOL chosen = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
        return chosen ? std::string(path) : std::string();
    }

    TempDir root;
    AnsweredBoxes boxes;
};

TEST_F(FileChooserTest, AFolderListsItsFoldersThenTheFilesOfTheTypeWithoutHiddenNames) {
    const std::string folder = root.Path().string();
    // Matching ignores case, so *.txt finds Report.TXT. So does the order: Report.TXT follows
    // notes.txt, although a capital R sorts before lower-case letters by byte value. Folders come
    // first and are not filtered by the pattern.
    EXPECT_EQ(Names(*FileChooser::ReadFolder(folder, {"*.txt"}, false)),
              (std::vector<std::string>{"Alpha", "beta", "notes.txt", "Report.TXT"}));
    EXPECT_EQ(Names(*FileChooser::ReadFolder(folder, {"*"}, false)),
              (std::vector<std::string>{"Alpha", "beta", "data", "image.png", "notes.txt", "Report.TXT"}));
    EXPECT_EQ(Names(*FileChooser::ReadFolder(folder, {"*.png", "*.TXT"}, false)),
              (std::vector<std::string>{"Alpha", "beta", "image.png", "notes.txt", "Report.TXT"}));
    EXPECT_EQ(Names(*FileChooser::ReadFolder(folder, {"*"}, true)), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(FileChooser::ReadFolder(root.File("no such folder"), {"*"}, false), std::nullopt);
}

TEST_F(FileChooserTest, ARowTellsSizeInKilobytesTypeByExtensionAndTimeOfChange) {
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 14;
    local.tm_min = 7;
    // Lets mktime work out whether daylight saving applies, so the row shows 14:07 in whatever
    // time zone the test runs.
    local.tm_isdst = -1;
    const std::time_t changed = std::mktime(&local);
    struct Case {
        Entry entry;
        std::vector<std::string> texts;
    };
    // Sizes round up to whole kilobytes: 1 and 1024 bytes both give 1, 1025 gives 2, and
    // 5,000,000,000 / 1024 = 4,882,812.5 gives 4,882,813. A folder shows no size, time 0 shows as
    // blank, and a name ending in a dot counts as having no extension.
    const Case cases[] = {
        {{"Logs", true, 4096, changed}, {"Logs", "", "File Folder", "2024-03-05 14:07"}},
        {{"empty.txt", false, 0, 0}, {"empty.txt", "0 KB", "TXT File", ""}},
        {{"one.vqd", false, 1, changed}, {"one.vqd", "1 KB", "VQD File", "2024-03-05 14:07"}},
        {{"exact.cap", false, 1024, 0}, {"exact.cap", "1 KB", "CAP File", ""}},
        {{"over.cap", false, 1025, 0}, {"over.cap", "2 KB", "CAP File", ""}},
        {{"big.pcap", false, 5'000'000'000, 0}, {"big.pcap", "4,882,813 KB", "PCAP File", ""}},
        {{"README", false, 10, 0}, {"README", "1 KB", "File", ""}},
        {{"trailing.", false, 10, 0}, {"trailing.", "1 KB", "File", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.name);
        EXPECT_EQ(FileChooser::ColumnTexts(c.entry), c.texts);
    }
}

// The user goes through the folders by the list's Enter and double click, Backspace and the Up
// button, changes the type, lists by a typed pattern, and opens a file by its path typed relative
// to the folder.
TEST_F(FileChooserTest, OpenGoesThroughFoldersByKeysAndMouseAndAnswersTheTypedPath) {
    const std::string folder = root.Path().string();
    Play({
        [&](HWND d) {
            EXPECT_EQ(TextOf(d), "Open");
            EXPECT_EQ(Folder(d), folder);
            EXPECT_EQ(Rows(d), (std::vector<std::string>{"Alpha", "beta", "notes.txt", "Report.TXT"}));
            EXPECT_EQ(GetFocus(), GetDlgItem(d, FileChooser::kName));
            Shoot(d, "file-open.png");
            ClickRow(d, 0);
        },
        [&](HWND) { Key(VK_RETURN); },
        [&](HWND d) {
            EXPECT_EQ(Folder(d), folder + "/Alpha");
            EXPECT_EQ(Rows(d), std::vector<std::string>{"inner.txt"});
            ClickRow(d, 0);
        },
        [&](HWND d) {
            EXPECT_EQ(TextOf(GetDlgItem(d, FileChooser::kName)), "inner.txt");
            // The click left the focus in the list, so Backspace goes up one folder and does not
            // delete from the name field.
            Key(VK_BACK);
        },
        [&](HWND d) {
            EXPECT_EQ(Folder(d), folder);
            ClickRow(d, 1, true);
        },
        [&](HWND d) {
            EXPECT_EQ(Folder(d), folder + "/beta");
            EXPECT_TRUE(Rows(d).empty());
            ClickMiddle(GetDlgItem(d, FileChooser::kUp));
        },
        [&](HWND d) {
            EXPECT_EQ(Folder(d), folder);
            FocusDlgControl(d, GetDlgItem(d, FileChooser::kType));
            // Moves the type from *.txt to the second filter. Its pattern *.* also lists data,
            // which has no dot.
            Key(VK_DOWN);
        },
        [&](HWND d) {
            EXPECT_EQ(Rows(d),
                      (std::vector<std::string>{"Alpha", "beta", "data", "image.png", "notes.txt", "Report.TXT"}));
            // A name with a wildcard is taken as a filter in place of the chosen type; the dialog
            // stays open and the folders stay listed.
            Enter(d, "*.PNG");
        },
        [&](HWND d) {
            EXPECT_EQ(Rows(d), (std::vector<std::string>{"Alpha", "beta", "image.png"}));
            // The path is taken relative to the open folder and tidied, so Alpha/.. vanishes from
            // the answer.
            Enter(d, "Alpha/../Alpha/inner.txt");
        },
    });
    // The filter is pairs of label and pattern, each ended by a zero; the literal's own closing
    // zero ends the list.
    EXPECT_EQ(Ask(false, OFN_FILEMUSTEXIST, "Text (*.txt)\0*.txt\0All Files (*.*)\0*.*\0"), folder + "/Alpha/inner.txt");
    EXPECT_TRUE(boxes.asked.empty());
}

TEST_F(FileChooserTest, AMissingFileAndAFileToBeReplacedAreAskedAbout) {
    const std::string folder = root.Path().string();
    const char* filter = "Text (*.txt)\0*.txt\0";
    // The name gets the default extension, so missing.txt is looked for. After the message the
    // dialog is still open and takes another name.
    Play({[&](HWND d) { Enter(d, "missing"); },
          [&](HWND d) {
              ASSERT_EQ(boxes.asked.size(), 1u);
              EXPECT_EQ(boxes.asked[0], folder + "/missing.txt\n\nFile not found.\nCheck the file name and try again.");
              Enter(d, "notes");
          }});
    EXPECT_EQ(Ask(false, OFN_FILEMUSTEXIST, filter, "txt"), folder + "/notes.txt");

    boxes.asked.clear();
    // The first answer, No, must leave the dialog open for another name; the second, Yes, lets it
    // close with the path.
    boxes.answers = {IDNO, IDYES};
    Play({[&](HWND d) { Enter(d, "Alpha"); },
          [&](HWND d) {
              // A folder typed is gone to, and the field is cleared for a name in it.
              EXPECT_EQ(Folder(d), folder + "/Alpha");
              EXPECT_EQ(TextOf(GetDlgItem(d, FileChooser::kName)), "");
              Enter(d, "../notes");
          },
          [&](HWND d) {
              EXPECT_EQ(boxes.asked.size(), 1u);
              EXPECT_TRUE(IsWindowVisible(d));
              Enter(d, "../notes.txt");
          }});
    // The extension is given with its dot here and without it elsewhere; both make notes into
    // notes.txt.
    EXPECT_EQ(Ask(true, OFN_OVERWRITEPROMPT, filter, ".txt"), folder + "/notes.txt");
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[1], folder + "/notes.txt already exists.\nDo you want to replace it?");

    boxes.asked.clear();
    Play({[&](HWND d) {
        EXPECT_EQ(TextOf(d), "Save As");
        Enter(d, "fresh");
    }});
    EXPECT_EQ(Ask(true, OFN_OVERWRITEPROMPT, filter, "txt"), folder + "/fresh.txt");
    // A missing folder raises one message. The count is 1 because the new name fresh asked nothing
    // and boxes.asked was not cleared in between.
    Play({[&](HWND d) { Enter(d, "no such folder/fresh"); },
          [&](HWND) {
              EXPECT_EQ(boxes.asked.size(), 1u);
              Key(VK_ESCAPE);
          }});
    EXPECT_EQ(Ask(true, OFN_OVERWRITEPROMPT, filter, "txt"), "");
}

// No column cuts its text while room is left: each is as wide as its widest text, and the name
// takes what the others leave.
TEST_F(FileChooserTest, ColumnsShowTheirWholeTextsAndTheNameTakesTheRoomLeft) {
    WriteFile(root.File("a rather long name of a capture file from the office network.pcap"), "x");
    Play({[&](HWND d) {
        const HWND list = GetDlgItem(d, FileChooser::kList);
        HDC dc = GetDC(list);
        // Text has to be measured in the list's own font, or the widths below would not compare
        // with the columns.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0)));
        const int rows = int(SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
        int total = 0;
        for (int c = 0; c < 4; ++c) {
            const int width = int(SendMessage(list, LVM_GETCOLUMNWIDTH, WPARAM(c), 0));
            total += width;
            for (int row = 0; row < rows; ++row) {
                char text[256] = {};
                LV_ITEM item;
                item.iSubItem = c;
                item.pszText = text;
                item.cchTextMax = int(sizeof text);
                SendMessage(list, LVM_GETITEMTEXT, WPARAM(row), reinterpret_cast<LPARAM>(&item));
                SIZE extent;
                GetTextExtentPoint32(dc, text, int(std::strlen(text)), &extent);
                // The column must be strictly wider than the text, by more than 16 pixels in the
                // name column.
                EXPECT_GT(width, extent.cx + (c == 0 ? 16 : 0)) << text;
            }
        }
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        RECT client;
        GetClientRect(list, &client);
        // The four columns together must fill the client width, less a vertical scroll bar and 4
        // pixels of slack.
        EXPECT_GE(total, client.Width() - GetSystemMetrics(SM_CXVSCROLL) - 4);
        Shoot(d, "file-open-columns.png");
        Key(VK_ESCAPE);
    }});
    EXPECT_EQ(Ask(false, 0, "All Files (*.*)\0*.*\0"), "");
}

TEST_F(FileChooserTest, TheFolderPickerListsFoldersAndAnswersTheOneInItsField) {
    const std::string folder = root.Path().string();
    Play({[&](HWND d) {
              EXPECT_EQ(TextOf(d), "Select Directory");
              EXPECT_EQ(Rows(d), (std::vector<std::string>{"Alpha", "beta"}));
              // The field starts with the whole path of the open folder, and clicking a row
              // replaces it with that folder's path; OK then answers the field's text with a slash
              // added.
              EXPECT_EQ(TextOf(GetDlgItem(d, FileChooser::kName)), folder);
              EXPECT_EQ(GetDlgItem(d, FileChooser::kType), HWND(0));
              ClickRow(d, 0);
          },
          [&](HWND d) {
              EXPECT_EQ(TextOf(GetDlgItem(d, FileChooser::kName)), folder + "/Alpha");
              Shoot(d, "browse-for-folder.png");
              ClickMiddle(GetDlgItem(d, IDOK));
          }});
    EXPECT_EQ(BrowseForFolder(owner, "Select Directory", folder), std::optional<std::string>(folder + "/Alpha/"));
}

} // namespace
} // namespace vq::test
