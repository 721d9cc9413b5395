/*
 * Turns calls on the object into list view messages to its window. Most methods fill a local
 * LV_ITEM, LV_COLUMN or LV_HITTESTINFO that lives just for one SendMessage, and the shorter
 * insertion overloads end in the header's struct overloads. Items, columns and texts stay in the
 * control, so the window must exist before these calls. FitColumnsToTexts is the one method here
 * with arithmetic of its own.
 */
#include "platform/classlib/ListCtrl.h"

#include "platform/gui/StandardControls.h"

#include <algorithm>
#include <cstdint>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The WC_LISTVIEW class has to be registered before a window can be made of it.
    RegisterStandardControls();
    return CWnd::Create(WC_LISTVIEW, "", style, rect, parent, id);
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) const {
    LV_COLUMN values;
    // A negative width leaves LVCF_WIDTH out of the mask, so the control ignores cx and picks the
    // width itself.
    values.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
    values.pszText = const_cast<char*>(heading);
    values.fmt = format;
    values.cx = width;
    return InsertColumn(column, &values);
}

// Measures every column, then shares the free room in proportion. Widths {50, 40, 40} with needs
// {40, 47, 53} give spare 10, lacking 20 and moved 10. The columns become 40, 43 and 46 (6.5 is
// cut to 6), and the last gets the lost 1, so the total is 130 again.
void CListCtrl::FitColumnsToTexts(const std::vector<int>& widths) const {
    const int count = int(widths.size());
    std::vector<int> needed(widths.size());
    int spare = 0, lacking = 0;
    for (int column = 0; column < count; ++column) {
        // The control measures its heading and rows for it.
        SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        needed[std::size_t(column)] = GetColumnWidth(column);
        const int given = widths[std::size_t(column)];
        spare += std::max(0, given - needed[std::size_t(column)]);
        lacking += std::max(0, needed[std::size_t(column)] - given);
    }
    // No more moves than is both free and wanted. When either sum is 0 so is moved, which keeps
    // the divisions below from dividing by zero.
    const int moved = std::min(spare, lacking);
    std::vector<int> fitted = widths;
    int total = 0, target = 0;
    for (int column = 0; column < count; ++column) {
        int& width = fitted[std::size_t(column)];
        const int need = needed[std::size_t(column)];
        target += width;
        if (moved > 0 && need > width)
            width += int(std::int64_t(need - width) * moved / lacking);
        else if (moved > 0 && need < width)
            width -= int(std::int64_t(width - need) * moved / spare);
        total += width;
    }
    // What the shares lost to rounding goes back to the last column, which takes the rest.
    if (count > 0) fitted.back() += target - total;
    // A negative width would be read as an autosize code such as LVSCW_AUTOSIZE (-1), so it is
    // raised to 0.
    for (int column = 0; column < count; ++column)
        SetColumnWidth(column, std::max(0, fitted[std::size_t(column)]));
}

int CListCtrl::InsertItem(int index, const char* text) const {
    return InsertItem(LVIF_TEXT, index, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int index, const char* text, int image) const {
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, index, text, 0, 0, image, 0);
}

// The mask decides which of the other arguments count; the shorter overloads pass 0 for fields
// whose bits they leave out.
int CListCtrl::InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image,
                          LPARAM data) const {
    LV_ITEM item;
    item.mask = mask;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = data;
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int index, int subItem, const char* text) const {
    LV_ITEM item;
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text);
    return BOOL(SendMessage(LVM_SETITEMTEXT, WPARAM(std::intptr_t(index)), reinterpret_cast<LPARAM>(&item)));
}

std::string CListCtrl::GetItemText(int index, int subItem) const {
    // Texts of any length: the buffer grows until the text fits with room to spare.
    std::string text(256, '\0');
    for (;;) {
        LV_ITEM item;
        item.iSubItem = subItem;
        item.pszText = text.data();
        item.cchTextMax = int(text.size());
        const auto length = std::size_t(
            SendMessage(LVM_GETITEMTEXT, WPARAM(std::intptr_t(index)), reinterpret_cast<LPARAM>(&item)));
        // A length of size - 1 may be a whole text or a cut one, so it is tried again: 254
        // characters fit in the first 256 bytes, while 255 cause a second round with 512.
        if (length + 1 < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

BOOL CListCtrl::SetItemData(int index, LPARAM data) const {
    LV_ITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = data;
    return SetItem(&item);
}

LPARAM CListCtrl::GetItemData(int index) const {
    LV_ITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // A result of 0 can mean stored data of 0 or a failed read.
    return GetItem(&item) ? item.lParam : 0;
}

BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) const {
    LV_ITEM item;
    item.state = state;
    // Bits of the state outside the mask keep their value in the control.
    item.stateMask = mask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(std::intptr_t(index)), reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
    LV_HITTESTINFO info;
    info.pt = point;
    const int item = HitTest(&info);
    if (flags) *flags = info.flags;
    return item;
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, int part) const {
    if (!rect) return FALSE;
    // The message takes the wanted part in the left field and overwrites it with the result.
    rect->left = part;
    return BOOL(SendMessage(LVM_GETITEMRECT, WPARAM(std::intptr_t(index)), reinterpret_cast<LPARAM>(rect)));
}

BOOL CListCtrl::EnsureVisible(int index, BOOL partialOk) const {
    return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(std::intptr_t(index)), LPARAM(partialOk)));
}

} // namespace vq
