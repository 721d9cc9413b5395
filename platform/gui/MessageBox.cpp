#include "platform/gui/MessageBox.h"

#include "platform/gui/ClassicDialog.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Static.h"
#include "platform/gui/SystemIcon.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vq {

namespace {

// The box's measures in dialog units: margins, the gap between icon and text and between text
// and buttons, and its buttons.
constexpr int kMargin = 7;
constexpr int kIconGap = 7;
constexpr int kButtonGap = 4;
constexpr SIZE kButton{50, 14};
// Lines wrap at this share of the screen's width.
constexpr int kTextWidthNumerator = 5, kTextWidthDenominator = 8;
// Room for the frame and the caption around the client area, in pixels.
constexpr int kFrameRoom = 32;

struct BoxButton {
    int id;
    const char* text;
};

// The buttons of each type in their order, and what Escape and the close box answer.
struct Layout {
    UINT type;
    std::vector<BoxButton> buttons;
    int escape;
};

const Layout& LayoutOf(UINT type) {
    static const BoxButton ok{IDOK, "OK"}, cancel{IDCANCEL, "Cancel"}, yes{IDYES, "&Yes"}, no{IDNO, "&No"},
        retry{IDRETRY, "&Retry"};
    // A box without Cancel is left by Escape through its only way out: OK, or No.
    static const Layout layouts[] = {
        {MB_OK, {ok}, IDOK},
        {MB_OKCANCEL, {ok, cancel}, IDCANCEL},
        {MB_YESNOCANCEL, {yes, no, cancel}, IDCANCEL},
        {MB_YESNO, {yes, no}, IDNO},
        {MB_RETRYCANCEL, {retry, cancel}, IDCANCEL},
    };
    for (const Layout& l : layouts)
        if (l.type == (type & MB_TYPEMASK)) return l;
    return layouts[0];
}

std::optional<SystemIcon> IconOf(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return SystemIcon::kError;
    case MB_ICONQUESTION:
        return SystemIcon::kQuestion;
    case MB_ICONWARNING:
        return SystemIcon::kWarning;
    case MB_ICONINFORMATION:
        return SystemIcon::kInformation;
    default:
        return std::nullopt;
    }
}

// As the label draws it, so the text measured is the text shown.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;

class ClassicMessageBox : public ClassicDialog {
public:
    ClassicMessageBox(const std::string& text, const std::string& caption, UINT type)
        : ClassicDialog(caption, {}), m_text(text), m_layout(LayoutOf(type)), m_icon(IconOf(type)) {}

private:
    HWND Build() override {
        const RECT margin = Pixels({kMargin, kMargin, kIconGap, kButtonGap});
        const RECT button = Pixels({0, 0, kButton.cx, kButton.cy});
        const int iconWidth = m_icon ? kSystemIconSize + margin.right : 0;
        const int iconHeight = m_icon ? kSystemIconSize : 0;
        // Whatever the text, the box and its buttons stay on the screen.
        const SIZE text = MeasureText({GetSystemMetrics(SM_CXSCREEN) - iconWidth - 2 * margin.left - kFrameRoom,
                                       GetSystemMetrics(SM_CYSCREEN) - button.Height() - 4 * margin.top - kFrameRoom});
        const int bodyHeight = std::max(text.cy, iconHeight);
        const int buttonCount = int(m_layout.buttons.size());
        const int buttonsWidth = buttonCount * button.Width() + (buttonCount - 1) * margin.bottom;
        const int width = std::max(iconWidth + text.cx, buttonsWidth) + 2 * margin.left;
        const int buttonTop = margin.top + bodyHeight + 2 * margin.bottom + margin.top / 2;
        ResizeClient({width, buttonTop + button.Height() + margin.top});

        m_iconAt = {margin.left, margin.top};
        // A text shorter than the icon stands beside its middle.
        const int textTop = margin.top + (bodyHeight - text.cy) / 2;
        const int textLeft = margin.left + iconWidth;
        AddAt("Static", m_text.c_str(), kMessageBoxTextId, SS_LEFT | SS_NOPREFIX,
              {textLeft, textTop, textLeft + text.cx, textTop + text.cy});
        int x = (width - buttonsWidth) / 2;
        HWND first = 0;
        for (const BoxButton& b : m_layout.buttons) {
            const bool isDefault = !first;
            const HWND made = AddAt("Button", b.text, b.id, WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                    {x, buttonTop, x + button.Width(), buttonTop + button.Height()});
            if (isDefault) first = made;
            x += button.Width() + margin.bottom;
        }
        SetDefault(m_layout.buttons.front().id);
        return first;
    }

    // Lines wrap at a share of the screen's width; a word wider than that keeps a line of its
    // own, as wide as the room allows.
    SIZE MeasureText(SIZE room) {
        const int wrap = GetSystemMetrics(SM_CXSCREEN) * kTextWidthNumerator / kTextWidthDenominator;
        HDC dc = GetDC(0);
        HGDIOBJ old = SelectObject(dc, Font());
        RECT r{0, 0, std::min(wrap, room.cx), 0};
        DrawText(dc, m_text.c_str(), int(m_text.size()), &r, kTextFormat | DT_CALCRECT);
        SelectObject(dc, old);
        ReleaseDC(0, dc);
        return {std::clamp(r.Width(), 0, std::max(room.cx, 0)), std::clamp(r.Height(), 0, std::max(room.cy, 0))};
    }

    void Command(int id, int code, HWND) override {
        if (code != BN_CLICKED) return;
        if (id == IDCANCEL) {
            Cancel();
            return;
        }
        for (const BoxButton& b : m_layout.buttons)
            if (b.id == id) End(id);
    }

    void Cancel() override { End(m_layout.escape); }

    void Paint(HDC dc) override {
        if (m_icon) DrawSystemIcon(dc, m_iconAt.x, m_iconAt.y, *m_icon);
    }

    std::string m_text;
    const Layout& m_layout;
    std::optional<SystemIcon> m_icon;
    POINT m_iconAt;
};

class ClassicMessageBoxes : public MessageBoxProvider {
public:
    int Show(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        ClassicMessageBox box(text, caption, type);
        return box.Run(owner);
    }
};

ClassicMessageBoxes classicMessageBoxes;
MessageBoxProvider* provider = &classicMessageBoxes;

} // namespace

MessageBoxProvider* SetMessageBoxProvider(MessageBoxProvider* replacement) {
    MessageBoxProvider* old = provider;
    provider = replacement ? replacement : &classicMessageBoxes;
    return old;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    const bool disable = owner && IsWindowEnabled(owner);
    if (disable) EnableWindow(owner, FALSE);
    const int answer = provider->Show(owner, text ? text : "", caption ? caption : "", type);
    if (disable) EnableWindow(owner, TRUE);
    return answer;
}

} // namespace vq
