/*
 * Checks the colour arithmetic and then the colour dialog as a user works it. ChooseColor does not
 * return until the dialog closes, so a test hands its steps to Play first and they run from inside
 * the call, one for each idle turn of the dialog's loop. Posted input takes effect after the step
 * that posts it, which is why its result is checked in the following step.
 */
#include "platform/gui/ColourChooser.h"

#include "ClassicDialogFixture.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogManager.h"

#include <cstdlib>

namespace vq::test {
namespace {

class ColourChooserTest : public ClassicDialogTest {
protected:
    static std::string Field(HWND dialog, int id) { return TextOf(GetDlgItem(dialog, id)); }

    // Follows the new text with the EN_CHANGE command an edit control would send, field number in
    // the low word and code in the high word. It is sent, not posted, so the dialog has dealt with
    // it on return.
    static void Write(HWND dialog, int field, const char* text) {
        FocusDlgControl(dialog, GetDlgItem(dialog, field));
        SetWindowText(GetDlgItem(dialog, field), text);
        SendMessage(dialog, WM_COMMAND, WPARAM(MAKELPARAM(field, EN_CHANGE)), LPARAM(GetDlgItem(dialog, field)));
    }

    static int ClientWidth(HWND dialog) {
        RECT r;
        GetClientRect(dialog, &r);
        return r.Width();
    }
};

TEST_F(ColourChooserTest, HueLuminosityAndSaturationRunTo240AndComeBackToTheSameColour) {
    // Luminosity is the mean of the largest and smallest channel on a scale of 240: RGB(128, 0, 0)
    // gives 64 of 255, which is 60. Greys have no hue of their own and are given 160 with
    // saturation 0.
    const std::pair<COLORREF, HlsColour> cases[] = {
        {RGB(255, 0, 0), {0, 120, 240}},     {RGB(0, 255, 0), {80, 120, 240}},  {RGB(0, 0, 255), {160, 120, 240}},
        {RGB(255, 255, 255), {160, 240, 0}}, {RGB(0, 0, 0), {160, 0, 0}},      {RGB(192, 192, 192), {160, 181, 0}},
        {RGB(255, 255, 0), {40, 120, 240}},  {RGB(128, 0, 0), {0, 60, 240}},
    };
    for (const auto& [colour, hls] : cases) {
        SCOPED_TRACE(int(colour));
        EXPECT_EQ(ToHls(colour), hls);
        EXPECT_EQ(FromHls(hls), colour);
    }
    // Rounding loses at most two steps of each channel.
    for (const COLORREF colour : ColourChooser::BasicColours()) {
        const COLORREF back = FromHls(ToHls(colour));
        EXPECT_LE(std::abs(int(GetRValue(back)) - int(GetRValue(colour))), 2) << int(colour);
        EXPECT_LE(std::abs(int(GetGValue(back)) - int(GetGValue(colour))), 2) << int(colour);
        EXPECT_LE(std::abs(int(GetBValue(back)) - int(GetBValue(colour))), 2) << int(colour);
    }
}

// A swatch chosen by the mouse and moved by the keys, the spectrum and the typed figures all set
// the colour; Add to Custom Colors keeps it among the custom colours, which the caller gets back.
TEST_F(ColourChooserTest, SwatchesSpectrumAndFiguresChooseTheColourAndACustomOneIsKept) {
    COLORREF custom[16] = {};
    CHOOSECOLOR cc;
    cc.hwndOwner = owner;
    cc.rgbResult = RGB(255, 0, 0);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    // Kept outside the steps because the second run compares its width with it.
    int collapsed = 0;
    Play({[&](HWND d) {
              EXPECT_EQ(TextOf(d), "Color");
              collapsed = ClientWidth(d);
              EXPECT_EQ(GetFocus(), GetDlgItem(d, ColourChooser::kBasic));
              EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, ColourChooser::kRed)));
              Shoot(d, "colour.png");
              // The green swatch: the third of the third row.
              Click(GetDlgItem(d, ColourChooser::kBasic), {2 * 24 + 12, 2 * 20 + 10});
          },
          [&](HWND) { Key(VK_RIGHT); },
          [&](HWND d) {
              ClickMiddle(GetDlgItem(d, ColourChooser::kDefine));
          },
          [&](HWND d) {
              EXPECT_GT(ClientWidth(d), collapsed);
              EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, ColourChooser::kRed)));
              EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, ColourChooser::kDefine)));
              // The right arrow moved the choice from green to the next swatch, RGB(0, 128, 128).
              EXPECT_EQ(Field(d, ColourChooser::kRed), "0");
              EXPECT_EQ(Field(d, ColourChooser::kGreen), "128");
              EXPECT_EQ(Field(d, ColourChooser::kBlue), "128");
              // The spectrum's top left corner stands for hue 0 at full saturation, 240.
              Click(GetDlgItem(d, ColourChooser::kSpectrum), {0, 0});
          },
          [&](HWND d) {
              EXPECT_EQ(Field(d, ColourChooser::kHue), "0");
              EXPECT_EQ(Field(d, ColourChooser::kSaturation), "240");
              Write(d, ColourChooser::kRed, "200");
              Write(d, ColourChooser::kGreen, "128");
              Write(d, ColourChooser::kBlue, "128");
              EXPECT_EQ(Field(d, ColourChooser::kLum), std::to_string(ToHls(RGB(200, 128, 128)).luminosity));
              ClickMiddle(GetDlgItem(d, ColourChooser::kAdd));
          },
          [&](HWND d) {
              Shoot(d, "colour-custom.png");
              ClickMiddle(GetDlgItem(d, IDOK));
          }});
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 128, 128));
    EXPECT_EQ(custom[0], RGB(200, 128, 128));

    // Asked to open whole, it starts with the custom part; a custom swatch chosen is answered.
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    Play({[&](HWND d) {
        EXPECT_GT(ClientWidth(d), collapsed);
        EXPECT_EQ(Field(d, ColourChooser::kRed), "200");
        // Swatches are 24 by 20 pixels, so this is the middle of the eighth in the sixth row.
        // Cancelling afterwards must leave rgbResult as it was.
        Click(GetDlgItem(d, ColourChooser::kBasic), {7 * 24 + 12, 5 * 20 + 10});
        Key(VK_ESCAPE);
    }});
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 128, 128));
}

} // namespace
} // namespace vq::test
