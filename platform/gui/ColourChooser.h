#pragma once

#include "platform/gui/ClassicDialog.h"
#include "platform/gui/CommonDialogs.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace vq {

// A colour as hue, luminosity and saturation, each from 0 to 240 as the colour dialog shows them.
struct HlsColour {
    int hue = 160;
    int luminosity = 0;
    int saturation = 0;
    friend bool operator==(const HlsColour&, const HlsColour&) = default;
};
HlsColour ToHls(COLORREF colour);
COLORREF FromHls(const HlsColour& hls);

// The Color dialog: 48 basic colours and the 16 custom colours to pick from with the mouse or the
// arrow keys, and, once Define Custom Colors is pressed (or from the start when asked), a
// spectrum of hue and saturation, a luminosity bar, the colour's figures in both systems and Add to
// Custom Colors, which replaces the custom colour chosen (else the next one in turn).
class ColourChooser : public ClassicDialog {
public:
    // The controls: the two grids, Define Custom Colors, the spectrum and the luminosity bar, the
    // colour, the figures and Add to Custom Colors.
    enum : int { kBasicLabel = 65535, kBasic = 720, kCustomLabel = 721, kCustom = 722, kDefine = 719,
                 kSpectrum = 710, kLuminosity = 702, kSample = 709, kSampleLabel = 730, kHue = 703,
                 kSaturation = 704, kLum = 705, kRed = 706, kGreen = 707, kBlue = 708, kAdd = 712 };

    // The custom colours are the request's, which the dialog changes in place.
    explicit ColourChooser(ColourRequest& request);
    ~ColourChooser() override;

    std::optional<COLORREF> Choose(HWND owner);

    static const std::array<COLORREF, 48>& BasicColours();

    struct Grid;
    struct Picker;

private:
    HWND Build() override;
    void Command(int id, int code, HWND control) override;
    void PaintPane(int id, HDC dc, const RECT& client) override;

    void Expand();
    void SetColour(COLORREF colour, std::optional<HlsColour> hls = std::nullopt, int keepField = 0);
    void ShowFigures(int keepField);
    void FromField(int id);
    void AddToCustom();

    ColourRequest& m_request;
    COLORREF m_colour;
    HlsColour m_hls;
    std::unique_ptr<Grid> m_basic;
    std::unique_ptr<Grid> m_custom;
    std::unique_ptr<Picker> m_spectrum;
    std::unique_ptr<Picker> m_luminosity;
    std::vector<HWND> m_customPart;
    bool m_expanded = false;
    bool m_showing = false;
    int m_nextCustom = 0;
};

} // namespace vq
