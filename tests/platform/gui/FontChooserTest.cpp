/*
 * Runs the ChooseFont dialog through scripted steps and checks what it shows and what it hands
 * back. Play gets the steps first, because ChooseFont does not return until the dialog closes;
 * each step works the controls by message and ends with a key that accepts or cancels. One LOGFONT
 * and one CHOOSEFONT serve three runs in a row, so a later run starts from the font the earlier
 * one left.
 */
#include "platform/gui/FontChooser.h"

#include "ClassicDialogFixture.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogManager.h"
#include "platform/gui/FontFace.h"

#include <cstring>

namespace vq::test {
namespace {

class FontChooserTest : public ClassicDialogTest {
protected:
    static std::string Field(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

    // LB_SETCURSEL does not notify the parent, so the LBN_SELCHANGE that a click would cause is
    // sent by hand. If the entry is missing, the ASSERT leaves only Pick, and the calling step
    // carries on.
    static void Pick(HWND dialog, int list, const char* entry) {
        const HWND box = GetDlgItem(dialog, list);
        const auto index = SendMessage(box, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(entry));
        ASSERT_GE(index, 0) << entry;
        SendMessage(box, LB_SETCURSEL, WPARAM(index), 0);
        SendMessage(dialog, WM_COMMAND, WPARAM(MAKELPARAM(list, LBN_SELCHANGE)), LPARAM(box));
    }

    // EN_CHANGE goes out after the text is in place, so a handler that reads the field finds the
    // new text.
    static void Write(HWND dialog, int field, const char* text) {
        FocusDlgControl(dialog, GetDlgItem(dialog, field));
        SetWindowText(GetDlgItem(dialog, field), text);
        SendMessage(dialog, WM_COMMAND, WPARAM(MAKELPARAM(field, EN_CHANGE)), LPARAM(GetDlgItem(dialog, field)));
    }

    static LOGFONT Font(const char* face, int height, int weight, bool italic) {
        LOGFONT lf;
        std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfItalic = italic ? 1 : 0;
        return lf;
    }

    AnsweredBoxes boxes;
};

TEST_F(FontChooserTest, ASizeIsAWholeNumberOfPointsFromOneTo999) {
    // Blanks round the number are accepted, but a fraction is refused rather than cut down: "9.5"
    // gives nothing, not 9.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"10", 10}, {" 72 ", 72}, {"1", 1}, {"999", 999}, {"0", std::nullopt}, {"1000", std::nullopt},
        {"", std::nullopt}, {"9.5", std::nullopt}, {"-8", std::nullopt}, {"ten", std::nullopt}};
    for (const auto& [text, points] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FontChooser::ParseSize(text), points);
    }
}

// The dialog starts on the caller's font (a face the layer does not know stays on offer), takes
// choices from its lists and typed sizes, refuses a face or size it cannot draw, and answers the
// font in pixels.
TEST_F(FontChooserTest, StartsOnTheFontTakesChoicesAndRefusesWhatItCannotDraw) {
    LOGFONT lf = Font("Times New Roman", -16, FW_BOLD, true);
    Play({[&](HWND d) {
              EXPECT_EQ(TextOf(d), "Font");
              EXPECT_EQ(Field(d, FontChooser::kFace), "Times New Roman");
              EXPECT_EQ(Field(d, FontChooser::kStyle), "Bold Italic");
              // At 96 dpi, 16 pixels are 16 * 72 / 96 = 12 points.
              EXPECT_EQ(Field(d, FontChooser::kSize), "12");
              const HWND faces = GetDlgItem(d, FontChooser::kFaces);
              EXPECT_EQ(SendMessage(faces, LB_GETCOUNT, 0, 0), LRESULT(FontFace::FaceNames().size() + 1));
              EXPECT_EQ(GetFocus(), GetDlgItem(d, FontChooser::kFace));
              Shoot(d, "font.png");
              Pick(d, FontChooser::kFaces, "Courier New");
              Pick(d, FontChooser::kStyles, "Regular");
              Write(d, FontChooser::kSize, "13");
              Key(VK_RETURN);
          }});
    CHOOSEFONT cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    ASSERT_TRUE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    // 13 points are 13 * 96 / 72 = 17.33 pixels, rounded to 17; the minus sign marks a character
    // height.
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_TRUE(boxes.asked.empty());

    Play({[&](HWND d) {
              Write(d, FontChooser::kFace, "Wingdings");
              Key(VK_RETURN);
          },
          [&](HWND d) {
              // The list of boxes grows over the whole test, hence one here and two in the next
              // step. The ASSERT keeps the index below in range.
              ASSERT_EQ(boxes.asked.size(), 1u);
              EXPECT_EQ(boxes.asked[0], "There is no font with that name.\nChoose a font from the list of fonts.");
              EXPECT_EQ(GetFocus(), GetDlgItem(d, FontChooser::kFace));
              Write(d, FontChooser::kFace, "arial narrow");
              Write(d, FontChooser::kSize, "1000");
              Key(VK_RETURN);
          },
          [&](HWND d) {
              ASSERT_EQ(boxes.asked.size(), 2u);
              EXPECT_EQ(boxes.asked[1], "Size must be a number between 1 and 999.");
              Write(d, FontChooser::kSize, "36");
              Write(d, FontChooser::kStyle, "italic");
              Shoot(d, "font-chosen.png");
              Key(VK_RETURN);
          }});
    ASSERT_TRUE(ChooseFont(&cf));
    // The face was typed in lower case but comes back in its listed spelling.
    EXPECT_STREQ(lf.lfFaceName, "Arial Narrow");
    EXPECT_EQ(lf.lfHeight, -48);
    EXPECT_EQ(lf.lfItalic, 1);
    // iPointSize counts tenths of a point, so 36 points give 360, while lfHeight holds 36 * 96 /
    // 72 = 48 pixels.
    EXPECT_EQ(cf.iPointSize, 360);

    Play({[](HWND) { Key(VK_ESCAPE); }});
    EXPECT_FALSE(ChooseFont(&cf));
    EXPECT_STREQ(lf.lfFaceName, "Arial Narrow");
}

} // namespace
} // namespace vq::test
