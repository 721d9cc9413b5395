/*
 * Sizes, tracks and paints the buttons of a custom tool bar, which have no window and so rely on
 * the bar for their metrics, images, notifications and invalidation. A button has to be attached
 * to its bar before it can be pressed or painted. PaintButton builds the picture in the context's
 * work DC in coordinates starting at 0, 0, and only the last step copies it to the button's place
 * on the bar. The style word drives both halves: mouse handling changes its bits, drawing reads
 * them. The menu variant replaces the image with text and opens its menu on the press.
 */
#include "toolkit/frames/TkStdBtn.h"

#include "platform/core/Exceptions.h"
#include "platform/gui/DragRect.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/SystemColours.h"
#include "platform/gui/ToolTip.h"
#include "toolkit/controls/TkSysMetrics.h"
#include "toolkit/frames/TkBtnPaintContext.h"
#include "toolkit/frames/TkCustomToolBar.h"
#include "toolkit/frames/TkDrawing.h"

#include <algorithm>
#include <cctype>

namespace vq {

namespace {

// Raster operations of the overlays: the pattern where the source is black, the destination where
// it is white; the reverse; and the destination kept only where the source is black.
constexpr DWORD kPatternOnBlack = 0x00B8074A;
constexpr DWORD kPatternOnWhite = 0x00E20746;
constexpr DWORD kDestinationAndNotSource = 0x00220326;

// The mask is the blit's source, so its black and white decide through rop where the brush lands.
// The old brush goes back in before returning because callers delete theirs straight afterwards,
// and a GDI object must not be deleted while selected.
void FillWithBrush(HDC dc, HBRUSH brush, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                   HDC mask, std::int32_t mx, std::int32_t my, DWORD rop) {
    HGDIOBJ old = SelectObject(dc, brush);
    BitBlt(dc, x, y, cx, cy, mask, mx, my, rop);
    SelectObject(dc, old);
}

} // namespace

const TkBtnClass TkStdBtn::kClass{[]() -> std::unique_ptr<TkStdBtn> { return std::make_unique<TkStdBtn>(); }};
const TkBtnClass TkTBMenuBtn::kClass{
    []() -> std::unique_ptr<TkStdBtn> { return std::make_unique<TkTBMenuBtn>(); }};

// Only exceptions caught as Exception turn into null; others pass through to the caller.
std::unique_ptr<TkStdBtn> TkStdBtn::CreateButtonOfClass(const TkBtnClass& btnClass) {
    try {
        return btnClass.m_pfnCreate();
    } catch (const Exception&) {
        return nullptr;
    }
}

// The size comes from the bar, so it is computed as soon as the pointer is set. CalcButtonSize is
// virtual, so whatever an override measures must already be in place.
void TkStdBtn::AttachToBar(TkCustomToolBar* bar) {
    m_pBar = bar;
    CalcButtonSize();
}

void TkStdBtn::InitButton(TkCustomToolBar* bar, const std::uintptr_t*) {
    AttachToBar(bar);
    CalcButtonSize();
}

// Without a bar the size stays as it was. The bar's widest-button value only grows here; a button
// that becomes narrower does not lower it.
void TkStdBtn::CalcButtonSize() {
    if (!m_pBar) return;
    if (IsSeparator()) {
        m_cx = m_pBar->GetSeparatorWidth();
        m_cy = m_pBar->GetSeparatorHeight();
    } else {
        m_cx = m_pBar->GetButtonWidth();
        m_cy = m_pBar->GetButtonHeight();
    }
    m_pBar->m_nWidestButton = std::max(m_pBar->m_nWidestButton, m_cx);
}

// Only invalidates: the new look appears at the bar's next paint unless the caller forces one with
// UpdateWindow.
void TkStdBtn::RedrawButton(BOOL erase) {
    if (!m_pBar || !m_pBar->m_hWnd) return;
    const RECT r = GetBounds();
    InvalidateRect(m_pBar->m_hWnd, &r, erase);
}

// TRUE leaves the button pressed with the command still to come from OnRelease. FALSE means there
// is nothing to track, either because the button is disabled or because the drop-down has already
// been handled.
BOOL TkStdBtn::OnPress(std::int32_t, std::int32_t) {
    if (m_dwStyle & TKBS_DISABLED) return FALSE;
    if (m_dwStyle & TKBS_DROPDOWN) {
        m_dwStyle |= TKBS_PRESSED;
        RedrawButton(FALSE);
        // Paints the pressed look now, since the handler of the notification may run a menu and
        // not return until it closes.
        UpdateWindow(m_pBar->m_hWnd);
        TkCustomToolBar::SetCommandInProgress(TRUE);
        SendNotify(TBN_DROPDOWN, 0, 0);
        TkCustomToolBar::SetCommandInProgress(FALSE);
        m_dwStyle &= ~DWORD(TKBS_PRESSED);
        RedrawButton(FALSE);
        m_pBar->UpdateHotButton(FALSE);
        return FALSE;
    }
    m_dwStyle |= TKBS_PRESSED;
    return TRUE;
}

void TkStdBtn::OnTrack(std::int32_t x, std::int32_t y) {
    // Both edges count as inside, as the release does.
    const bool inside = x >= m_x && x <= m_x + m_cx && y >= m_y && y <= m_y + m_cy;
    if (inside)
        m_dwStyle |= TKBS_PRESSED;
    else
        m_dwStyle &= ~DWORD(TKBS_PRESSED);
}

void TkStdBtn::CancelPress() {
    m_dwStyle &= ~DWORD(TKBS_PRESSED);
    RedrawButton(FALSE);
}

// Returns the command to run, or 0 when the mouse was let go outside. With m_x 10 and m_cx 23, x
// from 10 to 33 counts as inside, one more than the rectangle of GetBounds covers.
UINT TkStdBtn::OnRelease(std::int32_t x, std::int32_t y) {
    m_dwStyle &= ~DWORD(TKBS_PRESSED);
    const bool inside = x >= m_x && x <= m_x + m_cx && y >= m_y && y <= m_y + m_cy;
    if (!inside) return 0;
    if ((m_dwStyle & TKBS_DISABLED) || !(m_dwStyle & TKBS_CHECKBOX)) return m_nID;
    const UINT id = m_nID;
    TkCustomToolBar* bar = m_pBar;
    // The toggle goes through the bar by command id instead of changing this style word directly.
    // Indeterminate is cleared both ways, so an indeterminate button that is not checked becomes
    // checked.
    if (m_dwStyle & TKBS_CHECKED)
        bar->SetStateForCommand(id, 0, TKBS_CHECKED | TKBS_INDETERMINATE, TRUE);
    else
        bar->SetStateForCommand(id, TKBS_CHECKED, TKBS_INDETERMINATE, TRUE);
    return id;
}

// A null info just asks for the id. The text callback value makes the tooltip request its text
// when it needs it, so none is stored here.
UINT TkStdBtn::GetToolInfo(std::int32_t, std::int32_t, TOOLINFO* info) {
    if (info) {
        info->uFlags = 0;
        info->hwnd = m_pBar ? m_pBar->m_hWnd : 0;
        info->uId = m_nID;
        info->rect = GetBounds();
        info->lpszText = LPSTR_TEXTCALLBACK;
    }
    return m_nID;
}

// Types other than 1 are ignored. Clearing comes before setting, so a bit in both masks ends up
// set: style 0x50000 with set 0x100000 and clear 0x10000 gives 0x140000.
void TkStdBtn::ModifyState(int type, DWORD set, DWORD clear) {
    if (type != 1) return;
    m_dwStyle = (m_dwStyle & ~clear) | set;
    RedrawButton(FALSE);
}

LRESULT TkStdBtn::SendNotify(UINT code, LPARAM param1, LPARAM param2) {
    return m_pBar ? m_pBar->SendNotify(code, this, param1, param2) : 0;
}

// The order matters. SelectImage sets the index that DrawFace reads, MakeTransparent needs the
// finished face and overlays, and the customize mark comes after it so that no pixel of the mark
// is replaced by the bar's background. Separators skip the work DC and draw straight on the bar.
void TkStdBtn::PaintButton(HDC barDC, TkBtnPaintContext& context) {
    const RECT bounds = GetBounds();
    if (!RectVisible(barDC, &bounds)) return;
    if (DrawSeparator(barDC)) return;
    SelectImage(context);
    DrawButton(context);
    MakeTransparent(barDC, context);
    DrawCustomizeMark(context);
    BlitToBar(barDC, context);
}

void TkStdBtn::SelectImage(TkBtnPaintContext& context) {
    HBITMAP bitmap = nullptr;
    const std::int32_t index = m_pBar->GetImageIndex(m_nID, &bitmap);
    // A command without image keeps a plain face rather than whatever strip was selected last.
    context.m_bNoImage = bitmap == nullptr;
    if (!bitmap) return;
    m_nImage = index;
    context.SelectImageBitmap(bitmap);
}

// TRUE means the button is a separator and painting is over, even when no line was drawn, as in
// the classic look or at a wrap. A width of 8 puts the shadow line at m_x + 4 and the highlight at
// m_x + 5.
BOOL TkStdBtn::DrawSeparator(HDC barDC) {
    if (!IsSeparator()) return FALSE;
    if (m_pBar->IsCoolLook() && !(m_dwStyle & TKBS_WRAPPED)) {
        const TkSysMetrics& m = tkSysMetrics;
        const DWORD transparent = CBX_FLATBORDERS | CBX_TRANSPARENT;
        if ((m_pBar->m_dwExStyle & transparent) != transparent)
            FillSolid(barDC, m_x, m_y, m_cx, m_cy, m.m_crButtonFace);
        const std::int32_t x = m_x + m_pBar->GetSeparatorWidth() / 2;
        FillSolid(barDC, x, m_y, 1, m_cy, m.m_crButtonShadow);
        FillSolid(barDC, x + 1, m_y, 1, m_cy, m.m_crButtonHighlight);
    }
    return TRUE;
}

void TkStdBtn::DrawButton(TkBtnPaintContext& context) {
    std::int32_t x = 0, y = 0, cx = m_cx, cy = m_cy;
    if (m_pBar->m_bCustomize) {
        // Flat or raised as customising wants, but a greyed command stays greyed: the bars change,
        // not what their commands may do.
        DrawFace(context, TRUE, x, y, cx, cy, -1);
        if (m_dwStyle & TKBS_DISABLED) DrawDisabled(context, x, y, cx, cy);
        return;
    }
    // DrawFace takes the rectangle by reference and leaves the area inside the border, so the
    // overlays below never touch the frame: 0, 0, 23, 22 becomes 2, 2, 19, 18. The -1 selects the
    // bar's own image width.
    DrawFace(context, FALSE, x, y, cx, cy, -1);
    // A pressed button gets no overlay; after that disabled wins over checked, and checked over
    // indeterminate.
    if (m_dwStyle & TKBS_PRESSED) return;
    if (m_dwStyle & TKBS_DISABLED)
        DrawDisabled(context, x, y, cx, cy);
    else if (m_dwStyle & TKBS_CHECKED)
        DrawChecked(context, x, y, cx, cy);
    else if (m_dwStyle & TKBS_INDETERMINATE)
        DrawIndeterminate(context, x, y, cx, cy);
}

// Every path takes two pixels off each side, even where one line or none is drawn, so the inner
// area is the same in all looks and states. Only the sunken frame returns TRUE, telling the caller
// to shift its contents.
BOOL TkStdBtn::DrawFrames(TkBtnPaintContext& context, BOOL noBorder, std::int32_t& x, std::int32_t& y,
                          std::int32_t& cx, std::int32_t& cy) {
    const TkSysMetrics& m = tkSysMetrics;
    HDC dc = context.m_hWorkDC;
    const bool cool = m_pBar->IsCoolLook();
    auto shrink = [&](std::int32_t by) { x += by, y += by, cx -= 2 * by, cy -= 2 * by; };
    FillSolid(dc, x, y, cx, cy, m.m_crButtonFace);
    if ((m_dwStyle & (TKBS_CHECKED | TKBS_PRESSED)) && !noBorder) {
        Draw3dRect(dc, RECT{x, y, x + cx, y + cy}, cool ? m.m_crButtonShadow : m.m_crWindowFrame,
                   m.m_crButtonHighlight);
        shrink(1);
        if (!cool) Draw3dRect(dc, RECT{x, y, x + cx, y + cy}, m.m_crButtonShadow, m.m_crButtonFace);
        shrink(1);
        return TRUE;
    }
    if (cool) {
        if ((m_dwStyle & TKBS_HOT) && !noBorder)
            Draw3dRect(dc, RECT{x, y, x + cx, y + cy}, m.m_crButtonHighlight, m.m_crButtonShadow);
        shrink(2);
        return FALSE;
    }
    // Classic buttons stay raised without a border too, so that they keep their look while customising.
    Draw3dRect(dc, RECT{x, y, x + cx, y + cy}, m.m_crButtonHighlight, m.m_crWindowFrame);
    shrink(1);
    Draw3dRect(dc, RECT{x, y, x + cx, y + cy}, m.m_crButtonFace, m.m_crButtonShadow);
    shrink(1);
    return FALSE;
}

void TkStdBtn::DrawFace(TkBtnPaintContext& context, BOOL noBorder, std::int32_t& x, std::int32_t& y,
                        std::int32_t& cx, std::int32_t& cy, std::int32_t imageWidth) {
    const std::int32_t imageW = imageWidth == -1 ? m_pBar->GetImageWidth() : imageWidth;
    const std::int32_t imageH = m_pBar->GetImageHeight();
    // Centred in the full button, so this has to come before DrawFrames shrinks the rectangle. A
    // 16 by 15 image on a 23 by 22 button lands at 3, 3, and at 4, 4 when sunken.
    std::int32_t ix = x + (cx - imageW - 1) / 2;
    std::int32_t iy = y + (cy - imageH) / 2;
    if (DrawFrames(context, noBorder, x, y, cx, cy)) ++ix, ++iy;
    // Images lie side by side in the strip, so index 3 at a bar image width of 16 starts at 48.
    BlitImage(ix, iy, imageW, imageH, context, m_pBar->GetImageWidth() * m_nImage, 0);
}

void TkStdBtn::BlitImage(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
                         TkBtnPaintContext& context, std::int32_t sx, std::int32_t sy) {
    if (context.m_bNoImage) return;
    BitBlt(context.m_hWorkDC, x, y, cx, cy, context.m_hImageDC, sx, sy, SRCCOPY);
}

void TkStdBtn::DrawDisabled(TkBtnPaintContext& context, std::int32_t x, std::int32_t y, std::int32_t cx,
                            std::int32_t cy) {
    const TkSysMetrics& m = tkSysMetrics;
    HDC dc = context.m_hWorkDC;
    // The mask has to be made before the fill below wipes the image from the work DC.
    context.CreateMask(x, y, cx, cy);
    // GDI expands a monochrome source with the text colour for 0 bits and the background colour
    // for 1 bits. Black and white give the all-zero and all-one pixels that the raster operations
    // need.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    FillSolid(dc, x, y, cx, cy, m.m_crButtonFace);
    // The ink embossed: highlight one pixel down and right, shadow in place.
    HBRUSH highlight = CreateSolidBrush(m.m_crButtonHighlight);
    FillWithBrush(dc, highlight, x + 1, y + 1, cx - 1, cy - 1, context.m_hMaskDC, x, y, kPatternOnBlack);
    DeleteObject(highlight);
    HBRUSH shadow = CreateSolidBrush(m.m_crButtonShadow);
    FillWithBrush(dc, shadow, x, y, cx, cy, context.m_hMaskDC, x, y, kPatternOnBlack);
    DeleteObject(shadow);
    if (m_dwStyle & TKBS_CHECKED) {
        // ANDs the mask with itself moved by one pixel, so black covers the shadow and the
        // highlight alike and the dither leaves both alone. The source start 2, 2 in the next call
        // matches the inner area DrawFrames leaves from a start at 0, 0.
        BitBlt(context.m_hMaskDC, x + 1, y + 1, cx - 1, cy - 1, context.m_hMaskDC, x, y, SRCAND);
        FillWithBrush(dc, context.m_hDitherBrush, x, y, cx, cy, context.m_hMaskDC, 2, 2, kPatternOnWhite);
    }
}

void TkStdBtn::DrawChecked(TkBtnPaintContext& context, std::int32_t x, std::int32_t y, std::int32_t cx,
                           std::int32_t cy) {
    HDC dc = context.m_hWorkDC;
    context.CreateMask(x, y, cx, cy);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    FillWithBrush(dc, context.m_hDitherBrush, x, y, cx, cy, context.m_hMaskDC, x, y, kPatternOnWhite);
}

// No wiping fill is needed: black mask pixels get the shadow brush and white ones the dither,
// which together cover the whole area.
void TkStdBtn::DrawIndeterminate(TkBtnPaintContext& context, std::int32_t x, std::int32_t y, std::int32_t cx,
                                 std::int32_t cy) {
    HDC dc = context.m_hWorkDC;
    context.CreateMask(x, y, cx, cy);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    HBRUSH shadow = CreateSolidBrush(tkSysMetrics.m_crButtonShadow);
    FillWithBrush(dc, shadow, x, y, cx, cy, context.m_hMaskDC, x, y, kPatternOnBlack);
    DeleteObject(shadow);
    FillWithBrush(dc, context.m_hDitherBrush, x, y, cx, cy, context.m_hMaskDC, x, y, kPatternOnWhite);
}

// Does nothing unless both style bits are set. It reads the background from barDC, so the bar must
// already be painted there and BlitToBar must not have run yet.
void TkStdBtn::MakeTransparent(HDC barDC, TkBtnPaintContext& context) {
    const DWORD transparent = CBX_FLATBORDERS | CBX_TRANSPARENT;
    if ((m_pBar->m_dwExStyle & transparent) != transparent) return;
    HDC dc = context.m_hWorkDC;
    PatBlt(context.m_hMaskDC, 0, 0, m_cx, m_cy, WHITENESS);
    // Copying colour to monochrome turns pixels of the background colour white and the rest black.
    // Image pixels that happen to have the face colour therefore become transparent too.
    SetBkColor(dc, tkSysMetrics.m_crButtonFace);
    BitBlt(context.m_hMaskDC, 0, 0, m_cx, m_cy, dc, 0, 0, SRCCOPY);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // Face pixels become the bar's own: x ^ bar, cleared where the mask is white, ^ bar again.
    BitBlt(dc, 0, 0, m_cx, m_cy, barDC, m_x, m_y, SRCINVERT);
    // For one colour byte with the bar at 0x40: a face pixel 0xC0 becomes 0x80, is cleared to 0
    // and ends as 0x40, the bar's. An image pixel 0x10 becomes 0x50, is kept and ends as 0x10
    // again.
    BitBlt(dc, 0, 0, m_cx, m_cy, context.m_hMaskDC, 0, 0, kDestinationAndNotSource);
    BitBlt(dc, 0, 0, m_cx, m_cy, barDC, m_x, m_y, SRCINVERT);
}

void TkStdBtn::DrawCustomizeMark(TkBtnPaintContext& context) {
    if (m_dwStyle & TKBS_CUSTOMSELECTED) DrawSelectionFrame(context);
}

void TkStdBtn::DrawSelectionFrame(TkBtnPaintContext& context) {
    HDC dc = context.m_hWorkDC;
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    const RECT r{0, 0, m_cx, m_cy};
    DrawDragRect(dc, &r, SIZE{3, 3}, nullptr, SIZE{0, 0});
}

void TkStdBtn::BlitToBar(HDC barDC, TkBtnPaintContext& context) {
    BitBlt(barDC, m_x, m_y, m_cx, m_cy, context.m_hWorkDC, 0, 0, SRCCOPY);
}

// The data holds menu id, menu index, text pointer and menu bit, in that order; null data keeps
// the present fields. The text must be set before the base call, which measures it through the
// virtual CalcButtonSize.
void TkTBMenuBtn::InitButton(TkCustomToolBar* bar, const std::uintptr_t* data) {
    if (data) {
        m_nMenuID = UINT(data[0]);
        m_nMenuIndex = std::int32_t(data[1]);
        m_strText = data[2] ? reinterpret_cast<const char*>(data[2]) : "";
        m_dwMenuBit = DWORD(data[3]);
    }
    UpdateMnemonic();
    TkStdBtn::InitButton(bar, data);
}

// Lower-cases the character after the first ampersand: "&File" gives 'f'. No ampersand, or one at
// the very end, gives 0. The unsigned char cast is needed because tolower is undefined for
// negative values other than EOF.
char TkTBMenuBtn::UpdateMnemonic() {
    m_cMnemonic = 0;
    const std::size_t amp = m_strText.find('&');
    if (amp != std::string::npos && amp + 1 < m_strText.size())
        m_cMnemonic = char(std::tolower(static_cast<unsigned char>(m_strText[amp + 1])));
    return m_cMnemonic;
}

// Measures on the screen DC with the same font choice as DrawFace; the two must agree or the text
// will not fit. The margins leave room for the text offset of 4, 3 and the pressed shift of 1: a
// text of 30 by 13 makes a button of 40 by 19.
void TkTBMenuBtn::CalcButtonSize() {
    if (!m_pBar) return;
    HDC dc = GetDC(0);
    HFONT font = m_pBar->GetMenuFont();
    if (!font) font = m_pBar->GetBarFont();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, 0, 0};
    DrawText(dc, m_strText.c_str(), int(m_strText.size()), &r, DT_CALCRECT | DT_NOCLIP | DT_SINGLELINE);
    if (old) SelectObject(dc, old);
    ReleaseDC(0, dc);
    m_cx = r.Width() + 10;
    m_cy = r.Height() + 6;
    m_pBar->m_nWidestButton = std::max(m_pBar->m_nWidestButton, m_cx);
}

// The menu opens on the press itself, so FALSE is returned and no release is awaited.
BOOL TkTBMenuBtn::OnPress(std::int32_t, std::int32_t) {
    m_dwStyle |= TKBS_PRESSED;
    RedrawButton(FALSE);
    OpenMenu();
    return FALSE;
}

LRESULT TkTBMenuBtn::OpenMenu() {
    return m_pBar->OpenButtonMenu(this, m_nMenuID, m_nMenuIndex);
}

void TkTBMenuBtn::DrawFace(TkBtnPaintContext& context, BOOL noBorder, std::int32_t& x, std::int32_t& y,
                           std::int32_t& cx, std::int32_t& cy, std::int32_t) {
    // The text is placed from the original corner, which DrawFrames moves. imageWidth goes unused,
    // as there is no image to place.
    const std::int32_t x0 = x, y0 = y;
    const std::int32_t shift = DrawFrames(context, noBorder, x, y, cx, cy) ? 1 : 0;
    HDC dc = context.m_hWorkDC;
    RECT text{x0 + 4 + shift, y0 + 3 + shift, x + cx, y + cy};
    HFONT font = m_pBar->GetMenuFont();
    if (!font) font = m_pBar->GetBarFont();
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    // The text background has to equal the face colour, or MakeTransparent would not recognise
    // those pixels as face.
    SetBkColor(dc, tkSysMetrics.m_crButtonFace);
    DrawText(dc, m_strText.c_str(), int(m_strText.size()), &text, DT_SINGLELINE);
    if (old) SelectObject(dc, old);
}

} // namespace vq
