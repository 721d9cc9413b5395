/*
 * Runs a colour dialog with two swatch grids, a hue and saturation field, a luminosity bar and six
 * number fields. The current colour is held twice, as RGB and as hue, luminosity and saturation,
 * and SetColour is where the two are brought together and the display is refreshed. Grids and
 * pickers are windows of their own: they change their state first, then notify the dialog through
 * WM_COMMAND, and Command reads that state back. Fields come in through EN_CHANGE. Build must
 * attach the states before the windows can react, and the destructor must destroy the windows
 * before the states go.
 */
#include "platform/gui/ColourChooser.h"

#include "platform/gui/DialogManager.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Static.h"

#include <algorithm>
#include <string>

namespace vq {

namespace {

// The scales of the figures: hue, luminosity and saturation up to 240, red, green, blue up to 255.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;
// The hue of a grey, which has none of its own.
constexpr int kGreyHue = kHlsMax * 2 / 3;

// The figure fields in the order of their labels.
constexpr int kFields[] = {ColourChooser::kHue, ColourChooser::kSaturation, ColourChooser::kLum,
                           ColourChooser::kRed, ColourChooser::kGreen, ColourChooser::kBlue};

// What a grid or a picker tells the dialog, as the notification code of WM_COMMAND.
constexpr int kPicked = 1;

// The layout in pixels: the basic part at the left, the custom part to its right.
constexpr int kMargin = 8;
// Painting, hit testing and the window sizes in Build all use this cell size, so they stay in step
// when it changes.
constexpr SIZE kCell{24, 20};
constexpr int kGridWidth = 8 * kCell.cx;
constexpr int kBasicPartWidth = kGridWidth + 2 * kMargin;
constexpr int kCustomPartLeft = kBasicPartWidth;
constexpr SIZE kSpectrumSize{176, 150};
constexpr int kLuminosityWidth = 20;
constexpr int kLuminosityBar = 12;
// The figures need a little more width than the spectrum and the bar.
constexpr int kCustomPartWidth = 216;
// 208 for the basic part, 216 for the custom part and a margin of 8 give 432 pixels.
constexpr int kFullWidth = kCustomPartLeft + kCustomPartWidth + kMargin;
constexpr int kButtonHeight = 23;
constexpr int kHeight = 280;

constexpr const char* kGridClass = "VqColourGrid";
constexpr const char* kPickerClass = "VqColourPicker";

int Clamp(int value, int top) {
    return std::clamp(value, 0, top);
}

// Gives one channel, on the 0 to 240 scale, for a hue already shifted for that channel. Around the
// circle the value climbs from n1 to n2 over 0 to 40, stays at n2 up to 120, falls back by 160 and
// rests at n1. Adding 20 before dividing by 40 rounds: n1 = 0, n2 = 240 and hue 20 give 4820 / 40
// = 120.
int HueToRgb(int n1, int n2, int hue) {
    // Callers shift by 80 either way from a hue within the circle, so one turn is enough to bring
    // it back.
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
    if (hue < kHlsMax / 2) return n2;
    if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
    return n1;
}

// The message is sent, not posted: the dialog has taken in the new choice by the time this
// returns. The control's id goes in the low word and kPicked in the high word.
void Tell(HWND window) {
    SendMessage(GetParent(window), WM_COMMAND, WPARAM(MAKELPARAM(GetDlgCtrlID(window), kPicked)), LPARAM(window));
}

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

// Works in whole numbers with rounding. Orange, RGB(255, 128, 0), has high 255 and low 0, so
// luminosity is 61455 / 510 = 120 and saturation 240; delta gives 40 for blue and 20 for green,
// hence hue 20.
HlsColour ToHls(COLORREF colour) {
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    const int high = std::max({r, g, b}), low = std::min({r, g, b});
    HlsColour hls;
    hls.luminosity = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
    // A grey must leave here, since the spread of 0 is a divisor below. Past this point high + low
    // lies strictly between 0 and 510, so neither saturation formula divides by zero.
    if (high == low) {
        hls.hue = kGreyHue;
        return hls;
    }
    const int spread = high - low;
    hls.saturation = hls.luminosity <= kHlsMax / 2 ? (spread * kHlsMax + (high + low) / 2) / (high + low)
                                                   : (spread * kHlsMax + (2 * kRgbMax - high - low) / 2) /
                                                         (2 * kRgbMax - high - low);
    // The distance of a channel from the highest one, scaled to a sixth of the circle. The highest
    // channel picks the base hue, 0 for red, 80 for green or 160 for blue, and the other two move
    // it by up to 40 to either side.
    const auto delta = [&](int c) { return ((high - c) * (kHlsMax / 6) + spread / 2) / spread; };
    int hue = r == high ? delta(b) - delta(g) : g == high ? kHlsMax / 3 + delta(r) - delta(b)
                                                          : kHlsMax * 2 / 3 + delta(g) - delta(r);
    // A red that leans to blue comes out below zero: RGB(255, 0, 128) gives 20 - 40 = -20, which
    // becomes 220.
    if (hue < 0) hue += kHlsMax;
    if (hue >= kHlsMax) hue -= kHlsMax;
    hls.hue = hue;
    return hls;
}

// Reverses ToHls up to rounding. Hue 20, luminosity 120 and saturation 240 give high 240 and low
// 0; red reads the circle at 100, green at 20 and blue at -60, which yields RGB(255, 128, 0)
// again. The trip is not exact for every colour: grey 128 has luminosity 120, which comes back as
// 127.
COLORREF FromHls(const HlsColour& hls) {
    const int l = hls.luminosity, s = hls.saturation;
    if (s == 0) {
        const unsigned grey = unsigned(Clamp(l * kRgbMax / kHlsMax, kRgbMax));
        return RGB(grey, grey, grey);
    }
    // high and low lie equally far from the luminosity, so low follows from the other two. The
    // second formula keeps high within 240 for light colours: luminosity 180 at full saturation
    // gives 180 + 240 - 180 = 240 and low 120.
    const int high = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    const int low = 2 * l - high;
    const auto channel = [&](int hue) {
        return unsigned(Clamp((HueToRgb(low, high, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, kRgbMax));
    };
    return RGB(channel(hls.hue + kHlsMax / 3), channel(hls.hue), channel(hls.hue - kHlsMax / 3));
}

// A grid of colour swatches: a click or the arrow keys choose one, which shows framed in black.
struct ColourChooser::Grid {
    int columns = 8;
    // Points at own in both grids of the dialog, so own must not be moved to another object while
    // the grid is in use.
    std::vector<COLORREF>* colours = nullptr;
    std::vector<COLORREF> own;
    int selected = -1;

    int Count() const { return int(colours->size()); }

    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* grid = reinterpret_cast<Grid*>(GetWindowLongPtr(window, GWLP_USERDATA));
        // Messages sent while the window is being created arrive before Build has attached the
        // state.
        if (!grid) return DefWindowProc(window, message, wParam, lParam);
        switch (message) {
        case WM_GETDLGCODE:
            // Without this answer the dialog would use the arrow keys to move the focus between
            // controls.
            return DLGC_WANTARROWS;
        case WM_ERASEBKGND:
            // Paint covers the whole client area itself, so erasing first would only add flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            grid->Paint(window, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The focus rectangle is drawn from GetFocus, so it has to be redrawn when the focus
            // comes or goes.
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            SetFocus(window);
            // The coordinates are signed 16-bit values; without the casts a negative one would
            // read as a large positive one.
            const int x = std::int16_t(LOWORD(std::uintptr_t(lParam))), y = std::int16_t(HIWORD(std::uintptr_t(lParam)));
            // At x = 50, y = 25 this is row 1, column 2, so cell 10. The limit on x keeps a point
            // right of the last column from counting as the next row, and the tests for negatives
            // are needed because -5 / 24 is 0, a valid column.
            const int cell = (y / kCell.cy) * grid->columns + x / kCell.cx;
            if (x >= 0 && y >= 0 && x < grid->columns * kCell.cx && cell < grid->Count()) grid->Choose(window, cell);
            return 0;
        }
        case WM_KEYDOWN: {
            // With nothing selected, the first arrow key selects cell 0 whatever its direction.
            // Later steps that would leave the grid are ignored, while right from cell 7 goes on
            // to cell 8, the start of the next row.
            const int at = std::max(grid->selected, 0);
            const int step = wParam == VK_LEFT ? -1 : wParam == VK_RIGHT ? 1 : wParam == VK_UP ? -grid->columns
                             : wParam == VK_DOWN                        ? grid->columns
                                                                        : 0;
            if (step && grid->selected < 0) grid->Choose(window, 0);
            else if (step && at + step >= 0 && at + step < grid->Count()) grid->Choose(window, at + step);
            return 0;
        }
        default:
            return DefWindowProc(window, message, wParam, lParam);
        }
    }

    // The selection is set before Tell, because the dialog reads it while handling the
    // notification.
    void Choose(HWND window, int cell) {
        selected = cell;
        InvalidateRect(window, nullptr, TRUE);
        Tell(window);
    }

    void Paint(HWND window, HDC dc) const {
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        for (int i = 0; i < Count(); ++i) {
            const RECT cell{(i % columns) * kCell.cx, (i / columns) * kCell.cy, (i % columns + 1) * kCell.cx,
                            (i / columns + 1) * kCell.cy};
            // Leaves three pixels around the swatch: the outermost takes the focus rectangle and
            // the next one the black frame.
            RECT swatch{cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
            if (i == selected) {
                const RECT frame{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
                FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            // BF_ADJUST shrinks the rectangle to the inside of the edge, so the fill below does
            // not paint over it.
            DrawEdge(dc, &swatch, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            FillColour(dc, swatch, (*colours)[std::size_t(i)]);
            if (i == selected && GetFocus() == window) {
                const RECT focus{cell.left, cell.top, cell.right, cell.bottom};
                DrawFocusRect(dc, &focus);
            }
        }
    }
};

// The spectrum of hue across and saturation down, or the bar of luminosity for the hue and
// saturation chosen: a press or a drag chooses, and the choice is marked.
struct ColourChooser::Picker {
    bool spectrum = true;
    // Both pickers point at the dialog's m_hls. A drag writes straight into it, and each picker
    // paints from it, so the bar takes up a hue chosen in the spectrum.
    HlsColour* hls = nullptr;
    // Owned by the picker and made at the first paint of the spectrum; the bar leaves it null.
    HBITMAP image = nullptr;
    bool dragging = false;

    ~Picker() {
        if (image) DeleteObject(image);
    }

    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* picker = reinterpret_cast<Picker*>(GetWindowLongPtr(window, GWLP_USERDATA));
        if (!picker) return DefWindowProc(window, message, wParam, lParam);
        switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            picker->Paint(window, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN:
            // Capture keeps the moves coming when the pointer leaves the window during a drag;
            // Track then clamps them to the edge.
            SetCapture(window);
            picker->dragging = true;
            picker->Track(window, lParam);
            return 0;
        case WM_MOUSEMOVE:
            if (picker->dragging && GetCapture() == window) picker->Track(window, lParam);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == window) ReleaseCapture();
            picker->dragging = false;
            return 0;
        // Losing the capture to another window ends the drag, even if no button release arrives
        // here.
        case WM_CAPTURECHANGED:
            picker->dragging = false;
            return 0;
        default:
            return DefWindowProc(window, message, wParam, lParam);
        }
    }

    // The bar takes 12 of its window's 20 pixels; the remaining 8 hold the arrow that marks the
    // choice.
    SIZE Area(HWND window) const {
        RECT client;
        GetClientRect(window, &client);
        return {spectrum ? client.Width() : kLuminosityBar, client.Height()};
    }

    void Track(HWND window, LPARAM lParam) {
        const SIZE area = Area(window);
        const int x = std::clamp<int>(std::int16_t(LOWORD(std::uintptr_t(lParam))), 0, area.cx - 1);
        const int y = std::clamp<int>(std::int16_t(HIWORD(std::uintptr_t(lParam))), 0, area.cy - 1);
        // The top row means 240 and the bottom row 0. In a height of 150, y = 75 gives 240 - 18000
        // / 149 = 120. The divisor is held at 1 or more for an area one pixel high.
        const int down = kHlsMax - y * kHlsMax / std::max(area.cy - 1, 1);
        if (spectrum) {
            // Stops at 239, since 240 is the same place on the circle as 0.
            hls->hue = std::min(x * kHlsMax / std::max(area.cx - 1, 1), kHlsMax - 1);
            hls->saturation = down;
        } else {
            hls->luminosity = down;
        }
        Tell(window);
    }

    // The spectrum never changes; it is drawn once.
    void DrawSpectrum(HDC dc, SIZE area) {
        // Colouring pixel by pixel is slow, so the result is kept as a bitmap. It is drawn at
        // luminosity 120 whatever the current luminosity, and at the size of the first paint,
        // which relies on the window never being resized.
        if (!image) {
            HDC screen = GetDC(0);
            image = CreateCompatibleBitmap(screen, area.cx, area.cy);
            HDC memory = CreateCompatibleDC(screen);
            HGDIOBJ old = SelectObject(memory, image);
            for (int x = 0; x < area.cx; ++x)
                for (int y = 0; y < area.cy; ++y)
                    SetPixel(memory, x, y,
                             FromHls({std::min(x * kHlsMax / std::max(area.cx - 1, 1), kHlsMax - 1), kHlsMax / 2,
                                      kHlsMax - y * kHlsMax / std::max(area.cy - 1, 1)}));
            // The bitmap has to be released from this context before it can be selected into the
            // one used for copying below.
            SelectObject(memory, old);
            DeleteDC(memory);
            ReleaseDC(0, screen);
        }
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, image);
        BitBlt(dc, 0, 0, area.cx, area.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }

    void Paint(HWND window, HDC dc) {
        RECT client;
        GetClientRect(window, &client);
        const SIZE area = Area(window);
        if (spectrum) {
            DrawSpectrum(dc, area);
            // The reverse of the mapping in Track, so the mark lands where the press was, give or
            // take a pixel of rounding.
            const int x = hls->hue * (area.cx - 1) / kHlsMax;
            const int y = (kHlsMax - hls->saturation) * (area.cy - 1) / kHlsMax;
            HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            // Four arms around an open centre, which leaves the chosen colour itself visible.
            for (const RECT arm : {RECT{x - 9, y - 1, x - 3, y + 2}, RECT{x + 4, y - 1, x + 10, y + 2},
                                   RECT{x - 1, y - 9, x + 2, y - 3}, RECT{x - 1, y + 4, x + 2, y + 10}})
                FillRect(dc, &arm, black);
            return;
        }
        // Erasing is switched off, so this is what removes the arrow from its former place.
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        for (int y = 0; y < area.cy; ++y) {
            const int lum = kHlsMax - y * kHlsMax / std::max(area.cy - 1, 1);
            // The members run hue, luminosity, saturation, unlike the fields on screen, which show
            // saturation second.
            FillColour(dc, {0, y, area.cx, y + 1}, FromHls({hls->hue, lum, hls->saturation}));
        }
        const int at = (kHlsMax - hls->luminosity) * (area.cy - 1) / kHlsMax;
        // The tip sits one pixel right of the bar and the base reaches area.cx + 7 = 19, just
        // inside the window. Luminosity 120 in a height of 150 puts it at row 74.
        const POINT arrow[] = {{area.cx + 1, at}, {area.cx + 7, at - 5}, {area.cx + 7, at + 5}};
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Polygon(dc, arrow, 3);
        SelectObject(dc, oldBrush);
    }
};

// The order is the order on screen, six rows of eight, and a position here is also the cell number
// in the basic grid.
const std::array<COLORREF, 48>& ColourChooser::BasicColours() {
    static const std::array<COLORREF, 48> colours = {
        RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),   RGB(128, 255, 255),
        RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255), RGB(255, 0, 0),     RGB(255, 255, 0),
        RGB(128, 255, 0),   RGB(0, 255, 64),    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192),
        RGB(255, 0, 255),   RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
        RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),   RGB(128, 0, 0),
        RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),    RGB(0, 0, 255),     RGB(0, 0, 160),
        RGB(128, 0, 128),   RGB(128, 0, 255),   RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),
        RGB(0, 64, 64),     RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
        RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128), RGB(64, 128, 128),
        RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255)};
    return colours;
}

// The initial colour is cut to its 24 colour bits, so that it can compare equal to a basic colour.
// m_hls is computed from m_colour, which requires m_colour to be declared before it in the class.
// The custom colours are copied; edits reach the request when Choose returns.
ColourChooser::ColourChooser(ColourRequest& request)
    : ClassicDialog("Color", {}), m_request(request), m_colour(request.initial & 0xFFFFFF),
      m_hls(ToHls(m_colour)), m_basic(std::make_unique<Grid>()), m_custom(std::make_unique<Grid>()),
      m_spectrum(std::make_unique<Picker>()), m_luminosity(std::make_unique<Picker>()) {
    m_basic->own.assign(BasicColours().begin(), BasicColours().end());
    m_basic->colours = &m_basic->own;
    m_custom->own.assign(request.custom.begin(), request.custom.end());
    m_custom->colours = &m_custom->own;
    m_spectrum->hls = &m_hls;
    m_luminosity->hls = &m_hls;
    m_luminosity->spectrum = false;
}

ColourChooser::~ColourChooser() {
    // The windows go before the states their procedures read.
    if (Window()) DestroyWindow(Window());
}

// The custom colours go back to the request after a cancel too; the chosen colour is returned for
// OK alone.
std::optional<COLORREF> ColourChooser::Choose(HWND owner) {
    const int answer = Run(owner);
    std::copy(m_custom->own.begin(), m_custom->own.end(), m_request.custom.begin());
    if (answer != IDOK) return std::nullopt;
    return m_colour;
}

HWND ColourChooser::Build() {
    // Window classes are registered once per process, and the static keeps the outcome for later
    // dialogs; after a failure Build returns 0 each time.
    static const bool registered = [] {
        WNDCLASS grid;
        grid.style = CS_DBLCLKS;
        grid.lpfnWndProc = &Grid::Procedure;
        grid.hCursor = LoadCursor(IDC_ARROW);
        grid.lpszClassName = kGridClass;
        WNDCLASS picker;
        picker.lpfnWndProc = &Picker::Procedure;
        picker.hCursor = LoadCursor(IDC_CROSS);
        picker.lpszClassName = kPickerClass;
        return RegisterClass(grid) && RegisterClass(picker);
    }();
    if (!registered) return 0;
    // The button width follows from dialog units, while heights and positions are fixed pixels.
    const RECT button = Pixels({0, 0, 50, 14});
    const int buttonWidth = button.Width();
    const auto place = [&](const char* cls, const char* text, int id, DWORD style, RECT r) {
        return AddAt(cls, text, id, style, r);
    };
    // Ties a window to its state. The state is not owned by the window, and until this runs the
    // window procedures fall back to default handling.
    const auto attach = [](HWND window, void* state) {
        SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<std::intptr_t>(state));
    };
    place("Static", "&Basic colors:", kBasicLabel, SS_LEFT, {kMargin, kMargin, kMargin + kGridWidth, kMargin + 13});
    const HWND basic = place(kGridClass, "", kBasic, WS_TABSTOP | WS_GROUP,
                             {kMargin, 24, kMargin + kGridWidth, 24 + 6 * kCell.cy});
    attach(basic, m_basic.get());
    place("Static", "&Custom colors:", kCustomLabel, SS_LEFT, {kMargin, 152, kMargin + kGridWidth, 165});
    attach(place(kGridClass, "", kCustom, WS_TABSTOP | WS_GROUP, {kMargin, 168, kMargin + kGridWidth, 168 + 2 * kCell.cy}),
           m_custom.get());
    place("Button", "&Define Custom Colors >>", kDefine, WS_TABSTOP | WS_GROUP,
          {kMargin, 216, kMargin + kGridWidth, 216 + kButtonHeight});
    place("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
          {kMargin, 247, kMargin + buttonWidth, 247 + kButtonHeight});
    place("Button", "Cancel", IDCANCEL, WS_TABSTOP, {kMargin + buttonWidth + 6, 247, kMargin + 2 * buttonWidth + 6, 247 + kButtonHeight});

    // The custom part, hidden until it is asked for.
    const int left = kCustomPartLeft;
    const HWND spectrum = place(kPickerClass, "", kSpectrum, WS_BORDER, {left, 24, left + kSpectrumSize.cx, 24 + kSpectrumSize.cy});
    attach(spectrum, m_spectrum.get());
    const int barLeft = left + kSpectrumSize.cx + 8;
    attach(place(kPickerClass, "", kLuminosity, 0, {barLeft, 24, barLeft + kLuminosityWidth, 24 + kSpectrumSize.cy}),
           m_luminosity.get());
    // Every control of the custom part must be in this list, or it would stay visible while the
    // dialog is narrow.
    m_customPart = {spectrum, Item(kLuminosity)};
    m_customPart.push_back(AddPane(kSample, {left, 184, left + 64, 224}, WS_BORDER));
    m_customPart.push_back(place("Static", "Color|S&olid", kSampleLabel, SS_LEFT, {left, 228, left + 68, 241}));
    // Two columns of figures beside the colour.
    const char* const labels[] = {"Hu&e:", "&Sat:", "&Lum:", "&Red:", "&Green:", "Bl&ue:"};
    // Left of the label, left of the field and right of the field, for each column. Green, i = 4,
    // takes the second column and row 1: y is 184 + 22 = 206 and the field runs from left + 182 to
    // left + 216.
    const int columns[][3] = {{left + 70, left + 104, left + 138}, {left + 142, left + 182, left + kCustomPartWidth}};
    for (int i = 0; i < 6; ++i) {
        const int* column = columns[i / 3];
        const int y = 184 + (i % 3) * 22;
        m_customPart.push_back(place("Static", labels[i], -1, SS_RIGHT, {column[0], y + 3, column[1] - 2, y + 16}));
        m_customPart.push_back(place("Edit", "", kFields[i], ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP,
                                     {column[1], y, column[2], y + 20}));
        // Three digits hold any value on either scale, and FromField ignores longer text.
        SendMessage(Item(kFields[i]), EM_LIMITTEXT, 3, 0);
    }
    m_customPart.push_back(place("Button", "&Add to Custom Colors", kAdd, WS_TABSTOP | WS_GROUP,
                                 {left, 247, kFullWidth - kMargin, 247 + kButtonHeight}));
    SetDefault(IDOK);

    const auto& basics = BasicColours();
    // The first match is selected: RGB(64, 0, 64) stands in the table twice, at 38 and 46, and 38
    // gets the frame.
    const auto found = std::find(basics.begin(), basics.end(), m_colour);
    if (found != basics.end()) m_basic->selected = int(found - basics.begin());
    ShowFigures(0);
    ResizeClient({kBasicPartWidth, kHeight});
    // The dialog is first laid out narrow, and a request for the full form then takes the same
    // path as the button.
    for (HWND part : m_customPart)
        ShowWindow(part, SW_HIDE);
    if (m_request.fullOpen) Expand();
    return basic;
}

// Widens the dialog and shows the custom part. There is no way back to the narrow form, so the
// button that leads here is disabled.
void ColourChooser::Expand() {
    if (m_expanded) return;
    m_expanded = true;
    ResizeClient({kFullWidth, kHeight});
    for (HWND part : m_customPart)
        ShowWindow(part, SW_SHOW);
    // The focus has to move on before the button is disabled, or the keyboard would be left with a
    // control that cannot respond.
    if (GetFocus() == Item(kDefine)) FocusDlgControl(Window(), Item(kHue));
    EnableWindow(Item(kDefine), FALSE);
}

// The colour is set from a swatch, a picker or a field; the figures follow, all but the field
// being typed in.
void ColourChooser::SetColour(COLORREF colour, std::optional<HlsColour> hls, int keepField) {
    m_colour = colour & 0xFFFFFF;
    // Callers that already have the three figures pass them in, because deriving them again loses
    // information: at saturation 0 the colour is a grey, and ToHls would reset the hue to 160.
    m_hls = hls ? *hls : ToHls(m_colour);
    ShowFigures(keepField);
    for (const int id : {int(kSpectrum), int(kLuminosity), int(kSample)})
        InvalidateRect(Item(id), nullptr, TRUE);
}

// Writes the six figures except the one in keepField, whose text and caret would otherwise be
// disturbed under the user's hands.
void ColourChooser::ShowFigures(int keepField) {
    const int values[] = {m_hls.hue, m_hls.saturation, m_hls.luminosity, int(GetRValue(m_colour)),
                          int(GetGValue(m_colour)), int(GetBValue(m_colour))};
    // Setting a field's text raises EN_CHANGE just as typing does. The flag makes Command ignore
    // those, which would otherwise feed rounded figures back into the colour.
    m_showing = true;
    for (int i = 0; i < 6; ++i)
        if (kFields[i] != keepField) SetText(kFields[i], std::to_string(values[i]));
    m_showing = false;
}

void ColourChooser::FromField(int id) {
    const std::string text = Text(id);
    // A field that is empty or half edited leaves the colour as it was. The length limit also
    // keeps std::stoi within range.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return;
    const bool hlsField = id == kHue || id == kSaturation || id == kLum;
    // Too large a number is cut for the colour but stays as typed in its field: 300 for red counts
    // as 255, and 240 for the hue as 239.
    const int value = std::min(std::stoi(text), hlsField ? (id == kHue ? kHlsMax - 1 : kHlsMax) : kRgbMax);
    if (hlsField) {
        HlsColour hls = m_hls;
        (id == kHue ? hls.hue : id == kSaturation ? hls.saturation : hls.luminosity) = value;
        SetColour(FromHls(hls), hls, id);
        return;
    }
    unsigned r = GetRValue(m_colour), g = GetGValue(m_colour), b = GetBValue(m_colour);
    (id == kRed ? r : id == kGreen ? g : b) = unsigned(value);
    // The other two channels keep their values, and the hue, luminosity and saturation are worked
    // out afresh.
    SetColour(RGB(r, g, b), std::nullopt, id);
}

// Stores into the selected custom swatch, or else into the next slot in turn, starting again at 0
// after the last. With swatch 5 selected, repeated additions overwrite 5; once it is deselected
// the next one goes to 6.
void ColourChooser::AddToCustom() {
    const int slot = m_custom->selected >= 0 ? m_custom->selected : m_nextCustom;
    m_custom->own[std::size_t(slot)] = m_colour;
    m_nextCustom = (slot + 1) % int(m_custom->own.size());
    InvalidateRect(Item(kCustom), nullptr, TRUE);
}

void ColourChooser::Command(int id, int code, HWND control) {
    switch (id) {
    case kBasic:
    case kCustom: {
        Grid& grid = id == kBasic ? *m_basic : *m_custom;
        Grid& other = id == kBasic ? *m_custom : *m_basic;
        if (code != kPicked || grid.selected < 0) return;
        // The two grids share a single selection. Clearing it directly, not through Choose, sends
        // no notification back here.
        other.selected = -1;
        InvalidateRect(Item(id == kBasic ? kCustom : kBasic), nullptr, TRUE);
        SetColour((*grid.colours)[std::size_t(grid.selected)]);
        return;
    }
    case kSpectrum:
    case kLuminosity:
        // The picker has already written m_hls, so the RGB colour is derived from it and the
        // figures are kept as picked.
        if (code == kPicked) SetColour(FromHls(m_hls), m_hls);
        return;
    case kDefine:
        if (code == BN_CLICKED) Expand();
        return;
    case kAdd:
        if (code == BN_CLICKED) AddToCustom();
        return;
    case IDOK:
        if (code == BN_CLICKED) End(IDOK);
        return;
    default:
        // Cancel, and changes made by ShowFigures, pass to the base class.
        if (code == EN_CHANGE && !m_showing && std::find(std::begin(kFields), std::end(kFields), id) != std::end(kFields))
            FromField(id);
        else
            ClassicDialog::Command(id, code, control);
    }
}

// The sample is the one pane the dialog adds, so the id needs no test.
void ColourChooser::PaintPane(int, HDC dc, const RECT& client) {
    FillColour(dc, client, m_colour);
}

} // namespace vq
