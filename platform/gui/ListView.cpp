/*
 * Answers list-view messages by keeping the rows in a Qt tree widget and translating between the
 * two. ListViewProc finds the window's ListViewState and ListTree and passes them to a helper for
 * the message. Column formats, image lists, the shift anchor and a press in progress live in the
 * state; a row's texts, image, data and extra state bits live in its ListItem. WM_CREATE must come
 * first, as messages before it go to DefWindowProc. A click or key takes a snapshot of focus and
 * selection, changes them and reports the differences to the parent, whose handler may destroy the
 * window.
 */
#include "platform/gui/ListView.h"

#include "platform/gui/ControlFont.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/PackedTexts.h"
#include "platform/gui/QtControl.h"
#include "platform/gui/SelectedBitmap.h"
#include "platform/gui/ToolTip.h"
#include "platform/gui/WindowStates.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace vq {

namespace {

// The focus and selection, which Qt keeps.
constexpr UINT kQtStates = LVIS_FOCUSED | LVIS_SELECTED;

// What the list keeps for each window beside the widget, made at WM_CREATE and erased at
// WM_NCDESTROY. The size of formats is the true number of columns, which may be 0.
struct ListViewState {
    // Each column's format; Qt has one column even when the list has none.
    std::vector<int> formats;
    // Indexed by the LVSIL_ value of the message. Only the small list reaches the widget; the
    // others are stored and handed back.
    HIMAGELIST images[3] = {};
    // The item a shift-click or shift-arrow extends from.
    int anchor = 0;
    // The heading the left button went down on, until it comes up.
    int pressedColumn = -1;
    // A press on one of the widget's scroll bars: the pointer goes to that bar until released.
    QPointer<QWidget> bar;
};

// A row. It keeps its texts packed (PackedTexts), its image as an index into the list's icons and
// what Qt does not keep (its data, its state bits other than focus and selection) as plain
// members: Qt would hold a string for each cell, and a variant and a list of roles for each value,
// several times what a long log's rows say.
// It also remembers the width each of its first cells needs, measured at a column's first fit
// after the cell changed: a long list fitted to its texts after every burst of new rows, as a
// busy network's log is, then measures only the new rows.
class ListItem : public QTreeWidgetItem {
public:
    // Columns 0 to 7 have a slot for their width; those from 8 on are measured at each request.
    static constexpr int kRemembered = 8;

    ListItem() { widths_.fill(kUnmeasured); }

    // Texts come from the packed store and the icon from the tree's cache, so neither takes up
    // Qt's own storage; other roles, such as alignment, are left to the base class. A cell with no
    // text gives an invalid variant.
    QVariant data(int column, int role) const override {
        if (role == Qt::DecorationRole) return column == 0 ? QVariant(Icon()) : QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole) return QTreeWidgetItem::data(column, role);
        QString text = texts_.Get(column);
        if (text.isNull()) return {};
        return text;
    }

    // Qt's setText ends up here, so SetText and ShiftColumns store their texts through this
    // override. Other roles go to Qt's storage, and the cell's width is forgotten with them
    // because a role may change what the cell measures.
    void setData(int column, int role, const QVariant& value) override {
        if (role != Qt::DisplayRole && role != Qt::EditRole) {
            QTreeWidgetItem::setData(column, role, value);
            ForgetWidth(column);
            return;
        }
        // When the store reports no change, the remembered width stays and no view is told.
        if (!texts_.Set(column, value.toString())) return;
        ForgetWidth(column);
        AnnounceChange();
    }

    int Image() const { return image_; }
    void SetImage(int image) {
        if (image_ == image) return;
        image_ = image;
        // The icon is drawn in column 0 alone, so the other widths still hold.
        ForgetWidth(0);
        AnnounceChange();
    }

    LPARAM param = 0;
    UINT state = 0;

    // The cell's width, from `measure` unless remembered since the view's `generation` began.
    template <typename Measure> int Width(int column, unsigned generation, Measure measure) {
        if (column >= kRemembered) return measure();
        // The view forgets all widths by raising one counter instead of visiting each row; a row
        // notices here, when next measured. Rows start at 0 and the view at 1, so the two differ
        // at first.
        if (generation != generation_) {
            widths_.fill(kUnmeasured);
            generation_ = generation;
        }
        std::uint16_t& width = widths_[std::size_t(column)];
        if (width != kUnmeasured) return width;
        const int measured = measure();
        // A width that does not fit below the 0xFFFF marker is returned but not kept, and is
        // measured again next time.
        if (measured >= 0 && measured < kUnmeasured) width = std::uint16_t(measured);
        return measured;
    }

private:
    void ForgetWidth(int column) {
        if (column >= 0 && column < kRemembered) widths_[std::size_t(column)] = kUnmeasured;
    }

    // As Qt's own items do: a change made while the model is silenced is announced by the caller,
    // which knows the row.
    void AnnounceChange() {
        // Stays quiet inside ChangeRow, which blocks the model's signals and announces the row
        // itself. An item not yet in a tree has no view to tell.
        if (const QTreeWidget* tree = treeWidget(); tree && !tree->model()->signalsBlocked()) emitDataChanged();
    }
    QIcon Icon() const;

    static constexpr std::uint16_t kUnmeasured = 0xFFFF;
    PackedTexts texts_;
    int image_ = -1;
    std::array<std::uint16_t, kRemembered> widths_;
    unsigned generation_ = 0;
};

// The widget. The width a column's texts need is measured as the view measures it, over the rows
// in sight and as many around them as the header's precision asks, but from the widths its rows
// remember.
class ListTree : public QTreeWidget {
public:
    // Gives the widest cell among the rows MeasuredRows picks, or -1 for an empty list. The
    // delegate is asked only for cells whose row has no remembered width. The heading is not
    // counted; SetColumnWidth adds it where wanted.
    int sizeHintForColumn(int column) const override {
        const int count = topLevelItemCount();
        if (count == 0) return -1;
        ensurePolished();
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const auto [first, last] = MeasuredRows(count);
        int width = 0;
        for (int row = first; row <= last; ++row) {
            auto& item = static_cast<ListItem&>(*topLevelItem(row));
            width = std::max(width, item.Width(column, generation_, [&] {
                const QModelIndex index = model()->index(row, column);
                return itemDelegateForIndex(index)->sizeHint(option, index).width();
            }));
        }
        return width;
    }

    // What every cell measures may have changed: the font, the style or the images' size.
    void ForgetWidths() { ++generation_; }

    // Drops the cached icons, which show the old list's images. This neither repaints nor changes
    // the icon size; SetImageList does both after calling it.
    void SetSmallImages(HIMAGELIST list) {
        smallImages_ = list;
        icons_.clear();
    }
    // The small image as Qt draws it, made when a row first shows it; null for none.
    QIcon Icon(int image) const;

protected:
    void changeEvent(QEvent* event) override {
        // Done before the base class sees the event, so that any measuring it sets off does not
        // use old widths.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) ForgetWidths();
        QTreeWidget::changeEvent(event);
    }

private:
    // Gives the first and last row to measure, both included. With 5000 rows, a precision of 1000
    // and rows 2000 to 2029 in sight, 970 rows are to spare: 485 go below and 485 above, giving
    // rows 1515 to 2514. Where one side has too few rows the other takes the rest: with rows 0 to
    // 29 in sight the result is 0 to 999.
    std::pair<int, int> MeasuredRows(int count) const {
        const int precision = header()->resizeContentsPrecision();
        // A precision of 0 or less, or one that covers the list, measures every row.
        if (precision <= 0 || count <= precision) return {0, count - 1};
        const int top = indexAt(QPoint(0, 0)).row();
        const int bottom = indexAt(QPoint(0, viewport()->height() - 1)).row();
        // With the last row in sight, or no row at the top or bottom edge, the rows at the end of
        // the list are measured.
        if (top < 0 || bottom < 0 || bottom == count - 1) return {count - precision, count - 1};
        const int extra = std::max(precision - (bottom - top + 1), 0);
        const int below = std::min(count - 1 - bottom, extra - std::min(top, extra / 2));
        const int above = std::min(top, extra - below);
        return {top - above, std::min(bottom + below, top - above + precision - 1)};
    }

    unsigned generation_ = 1;
    HIMAGELIST smallImages_ = nullptr;
    // Filled from the const Icon as rows are painted, hence mutable; entry i is the icon of image
    // i.
    mutable std::vector<QIcon> icons_;
};

// Null once the window's state is erased, so handlers call it again after a step that may have
// destroyed the window.
ListViewState* StateOf(HWND window) {
    return FindWindowState<ListViewState>(window);
}

// The cast holds because WM_CREATE attaches nothing but a ListTree to a list view.
ListTree* TreeOf(HWND window) {
    return static_cast<ListTree*>(QtControlOf(window));
}

DWORD StyleOf(HWND window) {
    return DWORD(GetWindowLongPtr(window, GWL_STYLE));
}

// Takes a pointer-sized index so that a value from a message is checked whole before it is
// narrowed to int.
bool Valid(const QTreeWidget& tree, std::intptr_t index) {
    return index >= 0 && index < tree.topLevelItemCount();
}

// Every row of the list is a ListItem: only InsertItem makes them.
ListItem* Item(const QTreeWidget& tree, std::intptr_t index) {
    return Valid(tree, index) ? static_cast<ListItem*>(tree.topLevelItem(int(index))) : nullptr;
}

ListItem& ItemOf(QTreeWidgetItem& item) {
    return static_cast<ListItem&>(item);
}

const ListItem& ItemOf(const QTreeWidgetItem& item) {
    return static_cast<const ListItem&>(item);
}

// Texts from outside: a null pointer or the callback marker (which this list does not ask back
// for) is an empty text.
QString TextArg(const char* text) {
    return text && text != LPSTR_TEXTCALLBACK ? QString::fromUtf8(text) : QString();
}

// Copies at most size - 1 bytes of UTF-8 and ends them with a zero; returns the bytes copied
// without that zero. "abcdef" into a buffer of 4 gives "abc" and 3. A null or empty buffer is left
// alone and gives 0.
int CopyOut(const QString& text, char* out, int size) {
    if (!out || size <= 0) return 0;
    const QByteArray bytes = text.toUtf8();
    const int n = std::min(int(bytes.size()), size - 1);
    std::memcpy(out, bytes.constData(), std::size_t(n));
    out[n] = '\0';
    return n;
}

Qt::Alignment AlignmentOf(int format) {
    switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// At least 1, so that cell messages may use column 0 before any column is inserted. The column
// messages check formats.size() instead and refuse it.
int ColumnCount(const ListViewState& s) {
    return std::max(int(s.formats.size()), 1);
}

// An image of the list with its transparent pixels clear: drawn over black and over white, the
// pixels that differ are the background.
QIcon MakeIcon(HIMAGELIST list, int index) {
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    QImage out(width, height, QImage::Format_ARGB32);
    HBITMAP dark = CreateBitmap(width, height, 1, 32, nullptr);
    HBITMAP light = CreateBitmap(width, height, 1, 32, nullptr);
    {
        // The inner block makes sure both SelectedBitmap objects are gone before the bitmaps they
        // were given are deleted.
        SelectedBitmap onDark(dark), onLight(light);
        PatBlt(onDark.Dc(), 0, 0, width, height, BLACKNESS);
        PatBlt(onLight.Dc(), 0, 0, width, height, WHITENESS);
        ImageList_Draw(list, index, onDark.Dc(), 0, 0, ILD_TRANSPARENT);
        ImageList_Draw(list, index, onLight.Dc(), 0, 0, ILD_TRANSPARENT);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const COLORREF c = GetPixel(onDark.Dc(), x, y);
                // A solid red pixel reads red on both bitmaps and is kept. An untouched one reads
                // black on one and white on the other, and becomes 0, fully transparent. A pixel
                // blended with its background differs too and is cleared as well.
                const bool opaque = c == GetPixel(onLight.Dc(), x, y);
                out.setPixel(x, y,
                             opaque ? qRgb(int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))) : 0);
            }
    }
    DeleteObject(dark);
    DeleteObject(light);
    return QIcon(QPixmap::fromImage(out));
}

QIcon ListTree::Icon(int image) const {
    if (!smallImages_ || image < 0 || image >= ImageList_GetImageCount(smallImages_)) return {};
    // The first request makes the icons of the whole list. Later ones add only images appended
    // since: with 10 cached and 12 in the list, a request for image 11 makes 10 and 11.
    if (std::size_t(image) >= icons_.size()) {
        const std::size_t from = icons_.size();
        icons_.resize(std::size_t(ImageList_GetImageCount(smallImages_)));
        for (std::size_t i = from; i < icons_.size(); ++i)
            icons_[i] = MakeIcon(smallImages_, int(i));
    }
    return icons_[std::size_t(image)];
}

QIcon ListItem::Icon() const {
    const auto* tree = static_cast<const ListTree*>(treeWidget());
    // The icons belong to the tree, so an item outside one has none to show.
    return tree ? tree->Icon(image_) : QIcon();
}

// A cell keeps an alignment of its own only where its column is not left-aligned, which the view
// does by default: a long log, left-aligned throughout, would hold one for each of its cells.
void SetAlignment(QTreeWidgetItem& item, int column, int format) {
    // For a left-aligned column an alignment set earlier is removed with an invalid variant. The
    // test before it keeps cells that never had one from being written.
    if ((format & LVCFMT_JUSTIFYMASK) != LVCFMT_LEFT)
        item.setTextAlignment(column, AlignmentOf(format));
    else if (item.data(column, Qt::TextAlignmentRole).isValid())
        item.setData(column, Qt::TextAlignmentRole, QVariant());
}

void SetText(const ListViewState& s, QTreeWidgetItem& item, int column, const QString& text) {
    item.setText(column, text);
    // Before the first column is inserted there is no format to follow, and the text is stored
    // alone.
    if (std::size_t(column) < s.formats.size()) SetAlignment(item, column, s.formats[std::size_t(column)]);
}

// Qt looks for a changed item's row by searching the list from its end, at every change: each
// change to a row near the top of a long list, such as a log's newest entry, would read the whole
// list. The changes are made unheard, and the view is told of the row, known here, once.
template <typename Change> void ChangeRow(QTreeWidget& tree, int row, Change change) {
    QAbstractItemModel& model = *tree.model();
    {
        // The blocker must end with this block, or the announcement below would be silenced along
        // with the item's own.
        const QSignalBlocker unheard(model);
        change();
    }
    // One range from column 0 to the last covers whatever cells of the row the change touched.
    const int last = std::max(model.columnCount() - 1, 0);
    emit model.dataChanged(model.index(row, 0), model.index(row, last));
}

UINT StateOfItem(const QTreeWidget& tree, const QTreeWidgetItem& item, UINT mask) {
    // The item's own bits come from its ListItem, while focus and selection are read live from Qt,
    // so the two cannot drift apart.
    UINT state = ItemOf(item).state & ~kQtStates;
    if (item.isSelected()) state |= LVIS_SELECTED;
    if (tree.currentItem() == &item) state |= LVIS_FOCUSED;
    return state & mask;
}

// Qt normally selects the item it makes current; NoUpdate moves the focus and leaves the selection
// as it was. A null item takes the focus away from the list's rows.
void SetFocusItem(QTreeWidget& tree, QTreeWidgetItem* item) {
    if (item)
        tree.setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    else
        tree.selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// Changes only the bits named in mask and sends no notification; callers acting for the user
// compare snapshots instead. The item must already be in the tree, which holds both focus and
// selection.
void ApplyState(HWND window, QTreeWidget& tree, QTreeWidgetItem& item, UINT state, UINT mask) {
    if (mask & LVIS_SELECTED) {
        const bool select = (state & LVIS_SELECTED) != 0;
        // The widget is always in multiple selection mode, so a single-selection list has its
        // other rows cleared by hand.
        if (select && (StyleOf(window) & LVS_SINGLESEL))
            for (QTreeWidgetItem* other : tree.selectedItems())
                if (other != &item) other->setSelected(false);
        item.setSelected(select);
    }
    if (mask & LVIS_FOCUSED) {
        // Taking the focus from an item that does not have it leaves the focused one alone.
        if (state & LVIS_FOCUSED)
            SetFocusItem(tree, &item);
        else if (tree.currentItem() == &item)
            SetFocusItem(tree, nullptr);
    }
    const UINT own = mask & ~kQtStates;
    if (own) {
        UINT& kept = ItemOf(item).state;
        // With kept 0x3000, mask 0xF000 and state 0x1000, the old bits under the mask go and
        // 0x1000 is left.
        kept = (kept & ~own) | (state & own);
    }
}

// Fills the header common to all notifications and returns the parent's answer. The header must be
// the first member of the structure it belongs to, since the parent casts its address to the
// whole. SendMessage returns only when the parent is done, so a structure on the stack will do,
// but the window may be gone by then.
LRESULT Notify(HWND window, NMHDR& header, UINT code) {
    header.hwndFrom = window;
    header.idFrom = std::uintptr_t(GetDlgCtrlID(window));
    header.code = code;
    return SendMessage(GetParent(window), WM_NOTIFY, WPARAM(header.idFrom),
                       reinterpret_cast<LPARAM>(&header));
}

POINT PointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

QPoint InViewport(const QTreeWidget& tree, POINT p) {
    // Messages count from the corner of the client area, where the header lies, while the viewport
    // starts below it: under a header 20 high, y 30 becomes y 10.
    return tree.viewport()->mapFrom(&tree, QPoint(p.x, p.y));
}

bool OnViewport(const QTreeWidget& tree, POINT p) {
    return tree.viewport()->rect().contains(InViewport(tree, p));
}

// The heading under a point of the client area, -1 off the header.
int HeadingAt(const QTreeWidget& tree, POINT p) {
    const QHeaderView* header = tree.header();
    if (header->isHidden() || !header->geometry().contains(p.x, p.y)) return -1;
    // Only the header's left edge is taken off, as Qt adds the horizontal scroll offset itself.
    // Past the last heading Qt answers -1 too.
    return header->logicalIndexAt(p.x - header->geometry().left());
}

QRect CellRect(const QTreeWidget& tree, int row, int column) {
    const QRect r = tree.visualRect(tree.model()->index(row, column));
    // Moves the cell from viewport to client coordinates, the opposite of InViewport.
    return r.translated(tree.viewport()->mapTo(&tree, QPoint(0, 0)));
}

// The small image's place in the label cell, as the fixed style lays out a cell's decoration.
QRect IconRect(const QTreeWidget& tree, int row) {
    const QRect cell = CellRect(tree, row, 0);
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    const QSize size = tree.iconSize();
    // Centred in height: a 16-pixel icon in a cell 20 high at y 40 starts at y 42.
    return {cell.left() + margin, cell.top() + (cell.height() - size.height()) / 2, size.width(),
            size.height()};
}

RECT ToRect(const QRect& r) {
    // Built from width and height, as QRect's right() and bottom() name the last pixel inside,
    // while a RECT's edges lie one past it.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Fills in the row, column and flags for a client point and returns the row, or -1. Both hit-test
// messages use it, so the column is filled in for either.
LRESULT HitTest(HWND window, const QTreeWidget& tree, LV_HITTESTINFO* info) {
    if (!info) return -1;
    info->flags = 0;
    info->iItem = -1;
    info->iSubItem = 0;
    RECT client;
    GetClientRect(window, &client);
    const POINT p = info->pt;
    // Outside the client area the flags tell the side and can combine: a point past the top left
    // corner gives LVHT_ABOVE and LVHT_TOLEFT.
    if (!client.Contains(p.x, p.y)) {
        if (p.y < client.top) info->flags |= LVHT_ABOVE;
        if (p.y >= client.bottom) info->flags |= LVHT_BELOW;
        if (p.x < client.left) info->flags |= LVHT_TOLEFT;
        if (p.x >= client.right) info->flags |= LVHT_TORIGHT;
        return -1;
    }
    // Points on the header or a scroll bar lie in the client area but off the viewport, and count
    // as nowhere.
    const QModelIndex index = OnViewport(tree, p) ? tree.indexAt(InViewport(tree, p)) : QModelIndex();
    if (!index.isValid()) {
        info->flags = LVHT_NOWHERE;
        return -1;
    }
    info->iItem = index.row();
    info->iSubItem = index.column();
    const bool onIcon = index.column() == 0 && !tree.topLevelItem(index.row())->icon(0).isNull() &&
                        IconRect(tree, index.row()).contains(p.x, p.y);
    // All of a cell but the icon counts as label, the blank space after its text included.
    info->flags = onIcon ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return info->iItem;
}

int RowAt(HWND window, const QTreeWidget& tree, POINT p) {
    LV_HITTESTINFO info;
    info.pt = p;
    return int(HitTest(window, tree, &info));
}

// Focus and selection of every item, to tell afterwards which of them the user changed.
std::vector<UINT> Snapshot(const QTreeWidget& tree) {
    // Entry i belongs to row i, so what is done between this and ReportChanges may touch only
    // focus and selection, not the rows.
    std::vector<UINT> out(std::size_t(tree.topLevelItemCount()));
    const QTreeWidgetItem* current = tree.currentItem();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree.topLevelItem(i);
        out[std::size_t(i)] = (item->isSelected() ? LVIS_SELECTED : 0) | (item == current ? LVIS_FOCUSED : 0);
    }
    return out;
}

// One LVN_ITEMCHANGED per item whose focus or selection differs. The parent may change the list
// or destroy it meanwhile, so each item is looked at again before it is reported.
void ReportChanges(HWND window, const std::vector<UINT>& before) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        // State and tree are looked up anew at each turn, because the notification before may have
        // destroyed the window.
        QTreeWidget* tree = StateOf(window) ? TreeOf(window) : nullptr;
        if (!tree || !Valid(*tree, std::intptr_t(i))) return;
        const QTreeWidgetItem* item = tree->topLevelItem(int(i));
        const UINT now = StateOfItem(*tree, *item, kQtStates);
        // Rows go in order, not old before new. With row 2 focused and selected, a click on row 5
        // reports row 2 going from 3 to 0, then row 5 from 0 to 3.
        if (now == before[i]) continue;
        NM_LISTVIEW note;
        note.iItem = int(i);
        note.uNewState = now;
        note.uOldState = before[i];
        note.uChanged = LVIF_STATE;
        note.lParam = ItemOf(*item).param;
        Notify(window, note.hdr, LVN_ITEMCHANGED);
    }
}

// What a click (or key) on an item, or on no item (-1), does to the selection.
void Choose(HWND window, ListViewState& s, QTreeWidget& tree, int index, bool toggle, bool extend) {
    // In a single-selection list Ctrl and Shift count for nothing: a row always reaches the last
    // branch, which selects it alone.
    const bool single = StyleOf(window) & LVS_SINGLESEL;
    if (index < 0) {
        // Empty space clears the selection, but a Ctrl-click there in a multiple-selection list
        // keeps it.
        if (!toggle || single) tree.clearSelection();
        return;
    }
    QTreeWidgetItem* item = tree.topLevelItem(index);
    if (!single && extend) {
        if (!toggle) tree.clearSelection();
        // The anchor stays put while extending: from anchor 2, a shift-click on 5 selects 2 to 5,
        // and one on 0 then selects 0 to 2. With Ctrl as well the range is added to the selection.
        // The clamp covers an anchor left past the end when rows were deleted.
        const int anchor = std::clamp(s.anchor, 0, tree.topLevelItemCount() - 1);
        for (int i = std::min(anchor, index); i <= std::max(anchor, index); ++i)
            tree.topLevelItem(i)->setSelected(true);
    } else if (!single && toggle) {
        item->setSelected(!item->isSelected());
        s.anchor = index;
    } else {
        tree.clearSelection();
        item->setSelected(true);
        s.anchor = index;
    }
    // Comes after the selection is settled and leaves it as it is, so a row just toggled off still
    // takes the focus.
    SetFocusItem(tree, item);
    tree.scrollToItem(item);
}

// Gives a pointer message to the scroll bar under it (or held), which the widget keeps as a part.
void ToScrollBar(const ListViewState& s, const QTreeWidget& tree, UINT message, LPARAM lParam) {
    // The starting values describe a drag, a move with the left button held; a press or release
    // replaces them. The caller must have set s.bar.
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButtons held = Qt::LeftButton;
    Qt::MouseButton button = Qt::NoButton;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        type = QEvent::MouseButtonPress;
        button = Qt::LeftButton;
    } else if (message == WM_LBUTTONUP) {
        type = QEvent::MouseButtonRelease;
        button = Qt::LeftButton;
        // In a Qt release event the buttons still held no longer include the one released.
        held = Qt::NoButton;
    }
    // The point may lie outside the bar while the pointer is captured, and may then be negative.
    const QPointF local = s.bar->mapFrom(&tree, QPointF(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
    QMouseEvent event(type, local, local, local, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(s.bar, &event);
}

bool ControlHeld(WPARAM keys) {
    // The flag in the message or the key's present state will do; GetKeyState sets the top bit for
    // a key that is down, which makes the value negative.
    return (keys & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0;
}

bool ShiftHeld(WPARAM keys) {
    return (keys & MK_SHIFT) || GetKeyState(VK_SHIFT) < 0;
}

// Looks the tree up and tests the point again, since the selection reports sent before may have
// changed the list. The row named is the one under the pointer now, or -1 with no item data.
void NotifyActivate(HWND window, UINT code, POINT p, WPARAM keys) {
    QTreeWidget* tree = TreeOf(window);
    if (!tree) return;
    NMITEMACTIVATE note;
    LV_HITTESTINFO hit;
    hit.pt = p;
    note.iItem = int(HitTest(window, *tree, &hit));
    note.iSubItem = hit.iSubItem;
    note.ptAction = p;
    if (const ListItem* item = Item(*tree, note.iItem)) note.lParam = item->param;
    if (ControlHeld(keys)) note.uKeyFlags |= LVKF_CONTROL;
    if (ShiftHeld(keys)) note.uKeyFlags |= LVKF_SHIFT;
    Notify(window, note.hdr, code);
}

// Sorts a press by where it falls: a heading, then a scroll bar, then the rows. The first two only
// begin a capture that OnButtonUp finishes; a press on the rows acts at once and is reported.
void OnButtonDown(HWND window, ListViewState& s, QTreeWidget& tree, UINT message, WPARAM keys,
                  LPARAM lParam) {
    const POINT p = PointOf(lParam);
    if (GetFocus() != window) SetFocus(window);
    // SetFocus sends messages whose handlers may destroy the window, so this check comes before s
    // and tree are used.
    if (!StateOf(window)) return;
    if (message != WM_RBUTTONDOWN && HeadingAt(tree, p) >= 0) {
        s.pressedColumn = HeadingAt(tree, p);
        // With the capture, the release arrives even if the pointer has left the heading or the
        // window.
        SetCapture(window);
        return;
    }
    if (!OnViewport(tree, p)) {
        QWidget* part = tree.childAt(p.x, p.y);
        // Climbs from the innermost widget under the pointer to the scroll bar that holds it; the
        // corner between the bars finds none, and the press is dropped.
        while (part && !qobject_cast<QScrollBar*>(part))
            part = part->parentWidget();
        if (message != WM_RBUTTONDOWN && part) {
            s.bar = part;
            SetCapture(window);
            ToScrollBar(s, tree, message, lParam);
        }
        return;
    }
    const int row = RowAt(window, tree, p);
    // Must be taken before Choose, as it is what the changes are measured against.
    const auto before = Snapshot(tree);
    if (message == WM_RBUTTONDOWN) {
        // A right click keeps a selection it falls in, so a menu can act on all of it.
        if (row < 0 || !tree.topLevelItem(row)->isSelected()) Choose(window, s, tree, row, false, false);
        // The row under a right click takes the focus even when the selection is kept.
        if (row >= 0) SetFocusItem(tree, tree.topLevelItem(row));
    } else {
        Choose(window, s, tree, row, ControlHeld(keys), ShiftHeld(keys));
    }
    ReportChanges(window, before);
    // The parent may have destroyed the window while hearing of the changes; s and tree are not
    // used after this point.
    if (!IsWindow(window)) return;
    const UINT code = message == WM_RBUTTONDOWN     ? NM_RCLICK
                      : message == WM_LBUTTONDBLCLK ? NM_DBLCLK
                                                    : NM_CLICK;
    NotifyActivate(window, code, p, keys);
}

// Ends what OnButtonDown began: a scroll bar gets its release, while a heading counts as clicked
// only if the button comes up on it.
void OnButtonUp(HWND window, ListViewState& s, QTreeWidget& tree, UINT message, LPARAM lParam) {
    if (s.bar) {
        ToScrollBar(s, tree, message, lParam);
        s.bar = nullptr;
        if (GetCapture() == window) ReleaseCapture();
        return;
    }
    // Kept in a local because ReleaseCapture sends WM_CAPTURECHANGED, whose handler sets the field
    // to -1.
    const int pressed = s.pressedColumn;
    if (pressed < 0) return;
    s.pressedColumn = -1;
    if (GetCapture() == window) ReleaseCapture();
    // A release on another heading, or off the header, calls the click off.
    if (HeadingAt(tree, PointOf(lParam)) != pressed) return;
    NM_LISTVIEW note;
    note.iItem = -1;
    note.iSubItem = pressed;
    note.ptAction = PointOf(lParam);
    Notify(window, note.hdr, LVN_COLUMNCLICK);
}

// Turns a navigation key into a target row and chooses it as a click would, with Shift extending
// from the anchor. Keys not listed change nothing, nor does any key in an empty list.
void OnKey(HWND window, ListViewState& s, QTreeWidget& tree, WPARAM vk) {
    const int count = tree.topLevelItemCount();
    if (count == 0) return;
    // Without a focused row the index is -1, and the keys count from row 0.
    const int current = std::max(tree.indexOfTopLevelItem(tree.currentItem()), 0);
    const int rowHeight = std::max(tree.sizeHintForRow(0), 1);
    // One row of the old page stays in sight: a viewport 200 high with rows of 18 shows 11 whole
    // rows and moves by 10.
    const int page = std::max(tree.viewport()->height() / rowHeight - 1, 1);
    int next = current;
    switch (vk) {
    case VK_UP:
        next = current - 1;
        break;
    case VK_DOWN:
        next = current + 1;
        break;
    case VK_PRIOR:
        next = current - page;
        break;
    case VK_NEXT:
        next = current + page;
        break;
    case VK_HOME:
        next = 0;
        break;
    case VK_END:
        next = count - 1;
        break;
    default:
        return;
    }
    const auto before = Snapshot(tree);
    // Moves past either end stop at the first or last row. When that is the row already chosen,
    // the comparison finds no difference and reports nothing.
    Choose(window, s, tree, std::clamp(next, 0, count - 1), false, GetKeyState(VK_SHIFT) < 0);
    ReportChanges(window, before);
}

// Returns the new row's index, or -1 when refused. Only a whole row can be inserted, so a sub-item
// other than 0 is turned down.
LRESULT InsertItem(HWND window, ListViewState& s, QTreeWidget& tree, const LV_ITEM* in) {
    if (!in || in->iSubItem != 0 || in->iItem < 0) return -1;
    // An index past the end appends: 99 in a list of 3 becomes 3.
    const int at = std::min(in->iItem, tree.topLevelItemCount());
    // Filled before it joins the list, where every change would look for its row.
    auto* item = new ListItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (in->mask & LVIF_PARAM) item->param = in->lParam;
    if (in->mask & LVIF_TEXT) SetText(s, *item, 0, TextArg(in->pszText));
    if (in->mask & LVIF_IMAGE) item->SetImage(in->iImage);
    // Inserted as a list of one: inserting one item alone makes Qt reserve a list of roles for each
    // column of the row, which a row that keeps its texts itself never fills.
    tree.insertTopLevelItems(at, {item});
    // Focus and selection belong to the view, so the state can be applied only after the row has
    // joined it.
    if (in->mask & LVIF_STATE) ApplyState(window, tree, *item, in->state, in->stateMask);
    // The anchor follows its row: with the anchor at 3, an insertion at 1 makes it 4. The very
    // first row leaves it at 0.
    if (at <= s.anchor && tree.topLevelItemCount() > 1) ++s.anchor;
    return at;
}

LRESULT SetItem(HWND window, ListViewState& s, QTreeWidget& tree, const LV_ITEM* in) {
    ListItem* item = in ? Item(tree, in->iItem) : nullptr;
    if (!item || in->iSubItem < 0 || in->iSubItem >= ColumnCount(s)) return FALSE;
    ChangeRow(tree, in->iItem, [&] {
        if (in->mask & LVIF_TEXT) SetText(s, *item, in->iSubItem, TextArg(in->pszText));
        // A sub-item has a text and nothing else; image, data and state belong to the row and are
        // taken only with sub-item 0.
        if (in->iSubItem != 0) return;
        if (in->mask & LVIF_IMAGE) item->SetImage(in->iImage);
        if (in->mask & LVIF_PARAM) item->param = in->lParam;
    });
    if (in->iSubItem != 0) return TRUE;
    if (in->mask & LVIF_STATE) ApplyState(window, tree, *item, in->state, in->stateMask);
    return TRUE;
}

// Fills only the fields the caller's mask asks for. The caller sets the row, the sub-item, the
// text buffer with its size and the state mask beforehand.
LRESULT GetItem(const ListViewState& s, const QTreeWidget& tree, LV_ITEM* out) {
    const ListItem* item = out ? Item(tree, out->iItem) : nullptr;
    if (!item || out->iSubItem < 0 || out->iSubItem >= ColumnCount(s)) return FALSE;
    if (out->mask & LVIF_TEXT) CopyOut(item->text(out->iSubItem), out->pszText, out->cchTextMax);
    if (out->mask & LVIF_IMAGE) out->iImage = item->Image();
    if (out->mask & LVIF_PARAM) out->lParam = item->param;
    if (out->mask & LVIF_STATE) out->state = StateOfItem(tree, *item, out->stateMask);
    return TRUE;
}

LRESULT DeleteItem(ListViewState& s, QTreeWidget& tree, std::intptr_t index) {
    if (!Valid(tree, index)) return FALSE;
    // Qt would hand the focus to a neighbour; the list has no focused item after its focus goes.
    const bool focused = tree.currentItem() == tree.topLevelItem(int(index));
    // takeTopLevelItem hands the row's ownership over, so it has to be deleted here.
    delete tree.takeTopLevelItem(int(index));
    if (focused) SetFocusItem(tree, nullptr);
    // With the anchor at 5, deleting row 2 makes it 4. Deleting the anchor's own row leaves the
    // number on the row that moves up; Choose clamps it if there is none.
    if (index < s.anchor) --s.anchor;
    return TRUE;
}

// The next item from `start` in the direction asked with any of the states asked, or without
// states the neighbour.
LRESULT NextItem(const QTreeWidget& tree, std::intptr_t start, UINT flags) {
    // The low four bits are state flags with the same values as the LVIS_ bits, so they can be
    // tested against an item's state directly; the rest tell the direction.
    const UINT states = flags & 0xF;
    const UINT direction = flags & ~0xFu;
    int step = 1;
    if (direction == LVNI_ABOVE || direction == LVNI_TOLEFT)
        step = -1;
    else if (direction != 0 && direction != LVNI_BELOW && direction != LVNI_TORIGHT)
        return -1;
    const int count = tree.topLevelItemCount();
    // The starting row itself is passed over, so a start of -1 going down begins at row 0.
    for (std::intptr_t i = start + step; i >= 0 && i < count; i += step) {
        if (!states) return i;
        const QTreeWidgetItem* item = tree.topLevelItem(int(i));
        if (StateOfItem(tree, *item, states)) return i;
    }
    return -1;
}

// A search by data ignores the text. Otherwise the label in column 0 is compared, case included,
// from its start or as a whole.
bool Matches(const QTreeWidgetItem& item, const LV_FINDINFO& find) {
    if (find.flags & LVFI_PARAM) return ItemOf(item).param == find.lParam;
    const QString wanted = TextArg(find.psz);
    if (find.flags & LVFI_PARTIAL) return item.text(0).startsWith(wanted, Qt::CaseSensitive);
    return item.text(0).compare(wanted, Qt::CaseSensitive) == 0;
}

LRESULT FindItem(const QTreeWidget& tree, std::intptr_t start, const LV_FINDINFO* find) {
    if (!find || !(find->flags & (LVFI_PARAM | LVFI_STRING | LVFI_PARTIAL))) return -1;
    if (!(find->flags & LVFI_PARAM) && !find->psz) return -1;
    const int count = tree.topLevelItemCount();
    // The search begins after `start`: -1 begins at row 0 and 3 at row 4.
    const int first = int(std::clamp<std::intptr_t>(start + 1, 0, count));
    // In a list of 10 with start 7, wrapping tries 8, 9 and then 0 to 7, the starting row last;
    // without it only 8 and 9 are tried. An empty list takes no steps, so the modulo below never
    // divides by zero.
    const int steps = (find->flags & LVFI_WRAP) ? count : count - first;
    for (int k = 0; k < steps; ++k) {
        const int i = (first + k) % count;
        if (Matches(*tree.topLevelItem(i), *find)) return i;
    }
    return -1;
}

// Orders the rows by the caller's comparison of their data, the list untouched until the order is
// known; each row keeps its texts, image, state, selection and focus.
LRESULT SortItems(ListViewState& s, QTreeWidget& tree, LPARAM sortData, PFNLVCOMPARE compare) {
    if (!compare) return FALSE;
    const int count = tree.topLevelItemCount();
    // The data is copied first, so the comparison works on these values and not on the rows.
    std::vector<LPARAM> data(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        data[std::size_t(i)] = ItemOf(*tree.topLevelItem(i)).param;
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Sorts old row numbers: data 30, 10, 20 in rising order gives 1, 2, 0. Being stable, it
    // leaves rows that compare equal in the order they had.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare(data[std::size_t(a)], data[std::size_t(b)], sortData) < 0;
    });
    // Focus and anchor are held as items, since their row numbers mean nothing after the sort.
    QTreeWidgetItem* const current = tree.currentItem();
    QTreeWidgetItem* const anchor = Item(tree, s.anchor);
    std::vector<QTreeWidgetItem*> items(static_cast<std::size_t>(count));
    std::vector<bool> selected(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        items[std::size_t(i)] = tree.topLevelItem(i);
        // A row loses its selection when it leaves the tree, so it is noted here and set again at
        // the end.
        selected[std::size_t(i)] = items[std::size_t(i)]->isSelected();
    }
    // Taking rows out does not delete them; until they are added again, `items` holds the only
    // pointers to them.
    while (tree.topLevelItemCount())
        tree.takeTopLevelItem(tree.topLevelItemCount() - 1);
    for (int i : order)
        tree.addTopLevelItem(items[std::size_t(i)]);
    for (int i : order)
        if (selected[std::size_t(i)]) items[std::size_t(i)]->setSelected(true);
    // Also clears a focus Qt may have given to some row meanwhile, when none had it before.
    SetFocusItem(tree, current);
    if (anchor) s.anchor = tree.indexOfTopLevelItem(anchor);
    return TRUE;
}

// Moves the texts of every row (and the heading) one column right from `at`, or left onto it.
void ShiftColumns(QTreeWidget& tree, int at, bool right) {
    // The column count must cover both the old and the new layout: InsertColumn grows it before
    // calling, DeleteColumn shrinks it after.
    const int last = tree.columnCount() - 1;
    const auto shift = [&](QTreeWidgetItem& item) {
        if (right) {
            // Runs from the last column down so that no text is overwritten before it is moved: A,
            // B and a new empty column, with at 1, become A, empty, B.
            for (int c = last; c > at; --c) {
                item.setText(c, item.text(c - 1));
                item.setData(c, Qt::TextAlignmentRole, item.data(c - 1, Qt::TextAlignmentRole));
            }
            item.setText(at, QString());
        } else {
            // Runs upward for the same reason: A, B, C with at 0 become B, C and an empty last
            // column, which the caller then removes.
            for (int c = at; c < last; ++c) {
                item.setText(c, item.text(c + 1));
                item.setData(c, Qt::TextAlignmentRole, item.data(c + 1, Qt::TextAlignmentRole));
            }
            item.setText(last, QString());
        }
    };
    // The heading is an item too, so the same steps keep its titles over their columns.
    shift(*tree.headerItem());
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        shift(*tree.topLevelItem(i));
}

// Accepts a width in pixels or one of the two LVSCW_ requests, which are negative numbers. An
// empty list measures -1, so fitting to its texts gives 0, while fitting to the heading as well
// gives the heading's width.
void SetColumnWidth(ListTree& tree, int column, int width) {
    if (width == LVSCW_AUTOSIZE)
        width = tree.sizeHintForColumn(column);
    else if (width == LVSCW_AUTOSIZE_USEHEADER)
        width = std::max(tree.sizeHintForColumn(column), tree.header()->sectionSizeHint(column));
    tree.setColumnWidth(column, std::max(width, 0));
}

// Changes only what the mask names; `column` must be a valid index into formats.
void SetColumn(ListViewState& s, ListTree& tree, int column, const LV_COLUMN& in) {
    if (in.mask & LVCF_FMT) {
        s.formats[std::size_t(column)] = in.fmt;
        tree.headerItem()->setTextAlignment(column, AlignmentOf(in.fmt));
        // Realigns the rows already there; rows added later pick the format up in SetText.
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            SetAlignment(*tree.topLevelItem(i), column, in.fmt);
    }
    if (in.mask & LVCF_TEXT) tree.headerItem()->setText(column, TextArg(in.pszText));
    // Last, so that a width fitted to the heading measures the new title.
    if (in.mask & LVCF_WIDTH) SetColumnWidth(tree, column, in.cx);
}

LRESULT InsertColumn(ListViewState& s, ListTree& tree, std::intptr_t at, const LV_COLUMN* in, bool headings) {
    if (!in || at < 0) return -1;
    // A position past the last column appends, and the index actually used is returned.
    const int column = int(std::min<std::intptr_t>(at, std::intptr_t(s.formats.size())));
    // Qt already has a column 0, so the first insertion only gives it a format and a heading;
    // texts set in rows before then become that column's.
    const bool first = s.formats.empty();
    s.formats.insert(s.formats.begin() + column, LVCFMT_LEFT);
    if (!first) {
        tree.setColumnCount(int(s.formats.size()));
        ShiftColumns(tree, column, true);
    }
    tree.headerItem()->setTextAlignment(column, AlignmentOf(LVCFMT_LEFT));
    LV_COLUMN values = *in;
    // Without a width from the caller the column takes the header's default.
    if (!(values.mask & LVCF_WIDTH)) {
        values.mask |= LVCF_WIDTH;
        values.cx = tree.header()->defaultSectionSize();
    }
    SetColumn(s, tree, column, values);
    // The header stays hidden until there is a column, and for good with LVS_NOCOLUMNHEADER.
    tree.header()->setVisible(headings);
    return column;
}

LRESULT DeleteColumn(ListViewState& s, QTreeWidget& tree, std::intptr_t at) {
    if (at < 0 || at >= std::intptr_t(s.formats.size())) return FALSE;
    s.formats.erase(s.formats.begin() + at);
    // Qt's single remaining column is kept; its heading is emptied and the header hidden.
    if (s.formats.empty()) {
        tree.headerItem()->setText(0, QString());
        tree.header()->setVisible(false);
        return TRUE;
    }
    // The texts must move before the count shrinks, which drops the last column.
    ShiftColumns(tree, int(at), false);
    tree.setColumnCount(int(s.formats.size()));
    return TRUE;
}

LRESULT GetColumn(const ListViewState& s, const QTreeWidget& tree, std::intptr_t at, LV_COLUMN* out) {
    if (!out || at < 0 || at >= std::intptr_t(s.formats.size())) return FALSE;
    const int column = int(at);
    if (out->mask & LVCF_FMT) out->fmt = s.formats[std::size_t(column)];
    if (out->mask & LVCF_WIDTH) out->cx = tree.columnWidth(column);
    if (out->mask & LVCF_TEXT) CopyOut(tree.headerItem()->text(column), out->pszText, out->cchTextMax);
    if (out->mask & LVCF_SUBITEM) out->iSubItem = column;
    return TRUE;
}

// Returns the list held before, so that the caller can dispose of it; nothing is destroyed here.
HIMAGELIST SetImageList(ListViewState& s, ListTree& tree, WPARAM which, HIMAGELIST list) {
    if (which > WPARAM(LVSIL_STATE)) return nullptr;
    const HIMAGELIST old = s.images[which];
    s.images[which] = list;
    if (which != WPARAM(LVSIL_SMALL)) return old;
    tree.SetSmallImages(list);
    // Without a list the icon size goes back to the 16 by 16 that MakeTree sets.
    int width = 16, height = 16;
    if (list) ImageList_GetIconSize(list, &width, &height);
    tree.setIconSize(QSize(width, height));
    // The icon's size is part of what the label cells measure, so the remembered widths no longer
    // hold.
    tree.ForgetWidths();
    // One announcement over column 0 has every visible icon drawn again; an empty list has no
    // cells to name.
    if (const int rows = tree.topLevelItemCount(); rows > 0)
        emit tree.model()->dataChanged(tree.model()->index(0, 0), tree.model()->index(rows - 1, 0));
    return old;
}

LRESULT ItemRect(const QTreeWidget& tree, std::intptr_t index, RECT* r) {
    if (!Valid(tree, index) || !r) return FALSE;
    const int row = int(index);
    const QRect label = CellRect(tree, row, 0);
    const QRect bounds = label.united(CellRect(tree, row, tree.columnCount() - 1));
    // On entry r->left holds the LVIR_ code of the part wanted, so it is read before the rectangle
    // is written.
    switch (r->left) {
    case LVIR_ICON:
        *r = ToRect(IconRect(tree, row));
        break;
    case LVIR_LABEL:
        *r = ToRect(label.adjusted(
            tree.topLevelItem(row)->icon(0).isNull() ? 0 : IconRect(tree, row).right() + 1 - label.left(), 0,
            0, 0));
        // The label begins at the first pixel after the icon: an icon at x 4 and 16 wide ends at
        // pixel 19, so the label starts at 20. Without an icon it is the whole cell.
        break;
    default:
        *r = ToRect(bounds);
        break;
    }
    return TRUE;
}

// Sets the tree up as a flat list of rows without branches, indentation, frame or sorting of its
// own.
ListTree* MakeTree(HWND window) {
    auto* tree = new ListTree;
    tree->setFrameShape(QFrame::NoFrame);
    tree->setRootIsDecorated(false);
    tree->setIndentation(0);
    // Lets Qt take one row's height for all, which paging and the count per page also rely on when
    // they ask for row 0 alone.
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSortingEnabled(false);
    // Any set of rows may be selected from code in this mode; ApplyState and Choose enforce
    // LVS_SINGLESEL.
    tree->setSelectionMode(QAbstractItemView::MultiSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setIconSize(QSize(16, 16));
    tree->header()->setSectionsMovable(false);
    tree->header()->setStretchLastSection(false);
    tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tree->header()->setVisible(false);
    if (StyleOf(window) & LVS_NOCOLUMNHEADER) tree->setHeaderHidden(true);
    return tree;
}

} // namespace

LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // Indexing creates the state, which has to exist before later messages look for it.
        WindowStates<ListViewState>()[window];
        // An answer of -1 makes the window's creation fail.
        return AttachQtControl(window, MakeTree(window)) ? 0 : -1;
    }
    if (message == WM_NCDESTROY) {
        // From here on StateOf finds nothing, which is how handlers still on the stack learn that
        // the window is gone.
        WindowStates<ListViewState>().erase(window);
        return DefWindowProc(window, message, wParam, lParam);
    }
    ListViewState* s = StateOf(window);
    ListTree* tree = s ? TreeOf(window) : nullptr;
    if (!tree) return DefWindowProc(window, message, wParam, lParam);
    // Most messages carry a row or column here. Read as signed, a -1 from the caller stays -1,
    // meaning every row or the place before the first.
    const auto index = std::intptr_t(wParam);
    switch (message) {
    case LVM_GETITEMCOUNT:
        return tree->topLevelItemCount();
    case LVM_INSERTITEM:
        return InsertItem(window, *s, *tree, reinterpret_cast<const LV_ITEM*>(lParam));
    case LVM_SETITEM:
        return SetItem(window, *s, *tree, reinterpret_cast<const LV_ITEM*>(lParam));
    case LVM_GETITEM:
        return GetItem(*s, *tree, reinterpret_cast<LV_ITEM*>(lParam));
    case LVM_SETITEMTEXT: {
        auto* in = reinterpret_cast<LV_ITEM*>(lParam);
        QTreeWidgetItem* item = Item(*tree, index);
        if (!in || !item || in->iSubItem < 0 || in->iSubItem >= ColumnCount(*s)) return FALSE;
        // The row is already known, so the change goes through ChangeRow and spares Qt its search.
        ChangeRow(*tree, int(index), [&] { SetText(*s, *item, in->iSubItem, TextArg(in->pszText)); });
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        auto* out = reinterpret_cast<LV_ITEM*>(lParam);
        const QTreeWidgetItem* item = Item(*tree, index);
        if (!out || !item || out->iSubItem < 0 || out->iSubItem >= ColumnCount(*s)) return 0;
        return CopyOut(item->text(out->iSubItem), out->pszText, out->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
        const auto* in = reinterpret_cast<const LV_ITEM*>(lParam);
        if (!in || index < -1 || index >= tree->topLevelItemCount()) return FALSE;
        // An index of -1 applies the state to every row.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (index == -1 || index == i)
                ApplyState(window, *tree, *tree->topLevelItem(i), in->state, in->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return Valid(*tree, index) ? LRESULT(StateOfItem(*tree, *Item(*tree, index), UINT(lParam))) : 0;
    case LVM_DELETEITEM:
        return DeleteItem(*s, *tree, index);
    case LVM_DELETEALLITEMS:
        // Removes the rows only; columns, headings and formats stay.
        tree->clear();
        s->anchor = 0;
        return TRUE;
    case LVM_GETNEXTITEM:
        return NextItem(*tree, index, UINT(lParam));
    case LVM_FINDITEM:
        return FindItem(*tree, index, reinterpret_cast<const LV_FINDINFO*>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return LRESULT(tree->selectedItems().size());
    case LVM_SORTITEMS:
        // The first parameter is not an index here but the value passed on as the comparison's
        // third argument.
        return SortItems(*s, *tree, LPARAM(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam));
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        return HitTest(window, *tree, reinterpret_cast<LV_HITTESTINFO*>(lParam));
    case LVM_GETITEMRECT:
        return ItemRect(*tree, index, reinterpret_cast<RECT*>(lParam));
    case LVM_ENSUREVISIBLE:
        if (!Valid(*tree, index)) return FALSE;
        tree->scrollToItem(Item(*tree, index));
        return TRUE;
    case LVM_GETTOPINDEX: {
        const QModelIndex top = tree->indexAt(QPoint(1, 1));
        return top.isValid() ? top.row() : 0;
    }
    case LVM_GETCOUNTPERPAGE:
        // Whole rows only; a height of at least 1 avoids dividing by zero when the list is empty.
        return tree->viewport()->height() / std::max(tree->sizeHintForRow(0), 1);
    case LVM_INSERTCOLUMN:
        return InsertColumn(*s, *tree, index, reinterpret_cast<const LV_COLUMN*>(lParam),
                            !(StyleOf(window) & LVS_NOCOLUMNHEADER));
    case LVM_DELETECOLUMN:
        return DeleteColumn(*s, *tree, index);
    case LVM_GETCOLUMN:
        return GetColumn(*s, *tree, index, reinterpret_cast<LV_COLUMN*>(lParam));
    case LVM_SETCOLUMN: {
        const auto* in = reinterpret_cast<const LV_COLUMN*>(lParam);
        if (!in || index < 0 || index >= std::intptr_t(s->formats.size())) return FALSE;
        SetColumn(*s, *tree, int(index), *in);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return index >= 0 && index < std::intptr_t(s->formats.size()) ? tree->columnWidth(int(index)) : 0;
    case LVM_SETCOLUMNWIDTH:
        if (index < 0 || index >= std::intptr_t(s->formats.size())) return FALSE;
        // The width is the signed low word, so the LVSCW_ requests -1 and -2 come through as such.
        SetColumnWidth(*tree, int(index), GET_X_LPARAM(lParam));
        return TRUE;
    case LVM_SETIMAGELIST:
        return reinterpret_cast<LRESULT>(
            SetImageList(*s, *tree, wParam, reinterpret_cast<HIMAGELIST>(lParam)));
    case LVM_GETIMAGELIST:
        return wParam <= WPARAM(LVSIL_STATE) ? reinterpret_cast<LRESULT>(s->images[wParam]) : 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        // A disabled list swallows the press and reports nothing.
        if (IsWindowEnabled(window)) OnButtonDown(window, *s, *tree, message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (s->bar) ToScrollBar(*s, *tree, message, lParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // Three rows a notch, as the widget scrolls by rows.
        const int notches = std::int16_t(HIWORD(wParam)) / WHEEL_DELTA;
        QScrollBar* bar = tree->verticalScrollBar();
        // Turning the wheel away from the user gives a positive delta and scrolls up: 120 is one
        // notch and takes 3 off the value, which Qt keeps within the bar's range.
        bar->setValue(bar->value() - notches * 3);
        return 0;
    }
    case WM_LBUTTONUP:
        OnButtonUp(window, *s, *tree, message, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture abandons the press, so a later button up is not taken for a click on
        // a heading.
        s->pressedColumn = -1;
        s->bar = nullptr;
        return 0;
    case WM_KEYDOWN:
        OnKey(window, *s, *tree, wParam);
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys and characters to the list instead of moving
        // between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ENABLE:
        tree->setEnabled(wParam != 0);
        return 0;
    case WM_SETFONT:
        SetQtControlFont(window, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(ControlFont(window));
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace vq
