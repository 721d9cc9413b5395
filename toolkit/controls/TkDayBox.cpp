/*
 * Shows one day of the calendar as a number, handles clicks on it and searches for a font size
 * that suits the box. The owning calendar does the picking: clicks are passed to it, and they do
 * nothing when the owner is no TkCalendar. SetOtherMonth keeps the style bits that permit
 * selecting and marking in step with the month the day belongs to. Measure reserves room for the
 * selection layers, and FitFont relies on that when it compares the result with the whole box.
 */
#include "toolkit/controls/TkDayBox.h"

#include "platform/gui/Gdi.h"
#include "toolkit/controls/TkCalendar.h"

#include <algorithm>
#include <string>

namespace vq {

namespace {

// The least offset of a day's digits into their content, so that a pixel of the face stays
// between them and a marked day's ring: across, where the digits have room to spare, and down,
// where the font's top leading makes up the rest.
constexpr std::int32_t kTextRoomAcross = 2;
constexpr std::int32_t kTextRoomDown = 1;

} // namespace

VQ_IMPLEMENT_DYNCREATE(TkDayBox, TkPanel)

TkCalendar* TkDayBox::Calendar() const {
    return dynamic_cast<TkCalendar*>(m_owner);
}

OleDateTime TkDayBox::SetDate(const OleDateTime& date) {
    const OleDateTime old = m_date;
    m_date = date;
    return old;
}

BOOL TkDayBox::SetOtherMonth(BOOL other) {
    const BOOL old = m_otherMonth;
    m_otherMonth = other;
    // A day of another month can't be marked, and can be selected only with stylePickOtherMonth; a
    // day of the current month gets both bits back whatever they were before.
    if (other)
        m_style = (m_style & ~DWORD(styleCanMark | styleCanSelect)) |
                  ((m_style & stylePickOtherMonth) ? DWORD(styleCanSelect) : 0);
    else
        m_style |= styleCanSelect | styleCanMark;
    m_layoutDirty = TRUE;
    return old;
}

BOOL TkDayBox::DrawText(HDC dc) {
    const RECT content = GetContentRect();
    if (content.IsEmpty()) return TRUE;
    const std::string day = std::to_string(m_date.GetDay());
    const bool dim = m_otherMonth && (m_flags & dimOtherMonth);
    const COLORREF text = ::vq::SetTextColor(dc, dim ? m_dimmedColor : m_textColor);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SIZE extent;
    GetTextExtentPoint32(dc, day.c_str(), int(day.size()), &extent);
    const bool centred = m_flags & textCentred;
    // Uncentred digits start a tenth of the way in, but no less than the minimum: a content width
    // of 40 gives 4, a width of 15 gives 2 rather than 1.
    const std::int32_t x = centred ? content.left + (content.Width() - extent.cx) / 2
                                   : content.left + std::max(kTextRoomAcross, content.Width() / 10);
    const std::int32_t y = centred ? content.top + (content.Height() - extent.cy) / 2
                                   : content.top + std::max(kTextRoomDown, content.Height() / 10);
    const BOOL drawn =
        ExtTextOut(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &content, day.c_str(), int(day.size()), nullptr);
    ::vq::SetTextColor(dc, text);
    return drawn;
}

void TkDayBox::Pick() {
    if (TkCalendar* calendar = Calendar()) calendar->PickCell(*this);
}

void TkDayBox::OnRightClick() {
    if (TkCalendar* calendar = Calendar()) calendar->RightClickCell(*this);
}

void TkDayBox::OnDoubleClick() {
    TkCalendar* calendar = Calendar();
    if (!calendar) return;
    // The pick comes first so that the day is handed to the calendar before the message is queued;
    // being posted, the message is handled only after this method has returned.
    if (!ShowsSelected()) Pick();
    if (m_style & styleChooseOnPick) calendar->PostMessage(TkCalendar::WM_CAL_CHOSEN, 0, 0);
}

SIZE TkDayBox::Measure(HDC dc, const LOGFONT& font) const {
    const SIZE extent = TextExtent(dc, font, "88");
    double scale = 1.25;
    if (!(m_flags & textCentred)) scale *= 1.5;
    // The widest the layers get: selected and marked. Text needs room on both sides of them.
    const bool frame = m_flags & frameSelected, bevel = m_flags & bevelSelected,
               ring = m_flags & markSelected;
    // With a bevel width of 2 and all three layers the inset is 5, so centred digits 16 wide need
    // max(20, 26) = 26.
    const std::int32_t inset = (frame ? 1 : 0) + (bevel ? m_bevelWidth : 0) + (ring ? m_bevelWidth : 0);
    return {std::max(std::int32_t(extent.cx * scale), extent.cx + 2 * inset),
            std::max(std::int32_t(extent.cy * scale), extent.cy + 2 * inset)};
}

void TkDayBox::FitFont(HDC dc, LOGFONT& font) {
    if (m_rect == RECT{}) {
        font.lfHeight = font.lfWidth = 0;
        return;
    }
    const std::int32_t width = m_rect.Width() + 1, height = m_rect.Height() + 1;
    StartFitting(font);
    SIZE size = Measure(dc, font);
    for (int round = 0; round < maxDoublings && size.cx < width && size.cy < height; ++round) {
        font.lfHeight *= 2;
        font.lfWidth *= 2;
        size = Measure(dc, font);
    }
    // Starting from a height of 20 the steps are 18, 16, 14, 12, 10, 9; the loop gives up once
    // either dimension is down to 1, even if the text is still too large.
    while ((size.cx > width || size.cy > height) && font.lfHeight > 1 && font.lfWidth > 1) {
        font.lfHeight = std::min(font.lfHeight - 1, std::int32_t(font.lfHeight * 0.9));
        font.lfWidth = std::min(font.lfWidth - 1, std::int32_t(font.lfWidth * 0.9));
        size = Measure(dc, font);
    }
}

} // namespace vq
