#include "platform/classlib/FileDialog.h"
#include "platform/classlib/FontDialog.h"

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vq {
namespace {

// An answer left unset stands for a cancelled dialog, so DoModal gives IDCANCEL; a set one gives
// IDOK.
class RecordingFiles : public CommonDialogProvider {
public:
    std::optional<std::string> PickFile(HWND, const FileRequest& request) override {
        filters = request.filters;
        return answer;
    }
    std::optional<COLORREF> PickColour(HWND, ColourRequest&) override { return std::nullopt; }
    std::optional<std::string> PickFolder(HWND, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<LOGFONT> PickFont(HWND, const LOGFONT& initial) override {
        fontAsked = initial;
        return font;
    }
    std::vector<FileFilter> filters;
    std::optional<std::string> answer;
    LOGFONT fontAsked;
    std::optional<LOGFONT> font;
};

TEST(FileDialogTest, AFilterListEndsWithOrWithoutItsClosingBars) {
    struct Case {
        const char* filter;
        std::vector<std::string> names;
    };
    // The text is read as pairs of name and pattern split at bars: the second case holds two
    // pairs, while a name with no pattern after it makes no filter.
    const Case cases[] = {
        {"Capture files  (*.cap)|*.cap", {"Capture files  (*.cap)"}},
        {"Text (*.txt)|*.txt|All (*.*)|*.*||", {"Text (*.txt)", "All (*.*)"}},
        {"Named only", {}},
    };
    RecordingFiles files;
    CommonDialogProvider* previous = SetCommonDialogProvider(&files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        CFileDialog dialog(FALSE, "cap", nullptr, 0x806, c.filter);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        std::vector<std::string> names;
        for (const FileFilter& f : files.filters)
            names.push_back(f.name);
        EXPECT_EQ(names, c.names);
    }
    SetCommonDialogProvider(previous);
}

TEST(FileDialogTest, ANameWithoutExtensionGetsTheDefaultOneWhetherGivenWithItsDotOrNot) {
    RecordingFiles files;
    files.answer = "/tmp/frames";
    CommonDialogProvider* previous = SetCommonDialogProvider(&files);
    for (const char* extension : {"cap", ".cap"}) {
        SCOPED_TRACE(extension);
        CFileDialog dialog(FALSE, extension, nullptr, 0x806, "Capture files  (*.cap)|*.cap");
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.GetPathName(), "/tmp/frames.cap");
    }
    SetCommonDialogProvider(previous);
}

TEST(FileDialogTest, TheFontDialogStartsOnItsFontAndAnswersTheChosenOne) {
    RecordingFiles pickers;
    CommonDialogProvider* previous = SetCommonDialogProvider(&pickers);
    LOGFONT start;
    std::strcpy(start.lfFaceName, "Serif");
    start.lfHeight = -24;
    CFontDialog cancelled(&start);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_STREQ(pickers.fontAsked.lfFaceName, "Serif");
    EXPECT_EQ(pickers.fontAsked.lfHeight, -24);

    LOGFONT chosen;
    std::strcpy(chosen.lfFaceName, "Sans");
    chosen.lfHeight = -32;
    chosen.lfWeight = FW_BOLD;
    chosen.lfItalic = 1;
    pickers.font = chosen;
    CFontDialog dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // A dialog built without a font asks with an empty face, which also shows that the earlier
    // "Serif" was overwritten by a second request.
    EXPECT_STREQ(pickers.fontAsked.lfFaceName, "");
    EXPECT_EQ(dialog.GetFaceName(), "Sans");
    // Sizes are in tenths of a point: 32 pixels at 96 dpi are 32 * 72 / 96 = 24 points.
    EXPECT_EQ(dialog.GetSize(), 240);
    EXPECT_EQ(dialog.GetWeight(), FW_BOLD);
    EXPECT_TRUE(dialog.IsItalic());
    LOGFONT current;
    dialog.GetCurrentFont(&current);
    EXPECT_EQ(current.lfHeight, -32);
    SetCommonDialogProvider(previous);
}

} // namespace
} // namespace vq
