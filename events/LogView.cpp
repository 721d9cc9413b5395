/*
 * Shows the entries of a log as rows of a report list, keeps them in step with the log and prints
 * them. Fill settles the filters, adds the columns and replays the existing entries through
 * HandleHint, the same path later WM_LOG_CHANGED messages take. Rows hold plain pointers to
 * entries the log owns, so a row has to go when its entry does, and a clicked entry is looked up
 * in the log again before use. Column fitting is costly and is therefore put off and merged.
 */
#include "events/LogView.h"

#include "config/CCfgLogGroup.h"
#include "events/LogDoc.h"
#include "events/LogTemplateDoc.h"
#include "events/LogWindowHost.h"
#include "platform/classlib/Document.h"
#include "platform/classlib/FrameWnd.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Help.h"
#include "platform/gui/ListColumns.h"
#include "platform/gui/Menu.h"
#include "model/EventInfo.h"
#include "model/ShellMessages.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <utility>

namespace vq {

VQ_IMPLEMENT_DYNCREATE(LogView, CListView)

VQ_BEGIN_MESSAGE_MAP(LogView, CListView)
VQ_ON_COMMAND(LogView::kAcknowledgeCommand, OnAcknowledge)
VQ_ON_COMMAND(LogView::kResetCommand, OnReset)
VQ_ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
VQ_ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrintDirect)
VQ_ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
VQ_END_MESSAGE_MAP()

bool LogView::s_SortAscending = false;

namespace {

constexpr const char* kTimeFormat = "%a %d %b %H:%M";
constexpr const char* kPrintTimeFormat = "%B %d %Y, %H:%M ";
constexpr int kSystemImage = 11;
constexpr const char* kTitles[] = {"Status", "Object", "Event", "Group", "Date - Time", "Message"};
// Shares of the client width; the message column takes the rest.
constexpr int kWidthPercent[] = {10, 15, 10, 15, 25};
// Where each column starts on the printed page, in percent of the printable width.
constexpr int kPrintPercent[] = {0, 10, 20, 40, 55, 70};

const char* StatusText(int state) {
    switch (state) {
    case EventActive::kAcknowledged:
        return "Ack";
    case EventActive::kCleared:
        return "Clear";
    default:
        return "Active";
    }
}

// Picks the shortcut menu by the step the entry is waiting for, not by its present state: one
// whose next state is kAcknowledged gets "Output-Log1".
const char* PopupName(int nextState) {
    switch (nextState) {
    case EventActive::kAcknowledged:
        return "Output-Log1";
    case EventActive::kCleared:
        return "Output-LogClear";
    default:
        return "Output-LogReset";
    }
}

// Searches the top level of the menu by text and gives null when no submenu has the name. The item
// structure is set up anew on each pass because GetMenuItemInfo overwrites its cch with the length
// of the text found.
HMENU FindPopup(HMENU menu, const char* name) {
    for (int position = 0; position < GetMenuItemCount(menu); ++position) {
        char text[64] = {};
        MENUITEMINFO item;
        item.fMask = MIIM_TYPE | MIIM_SUBMENU;
        item.dwTypeData = text;
        item.cch = sizeof text;
        if (GetMenuItemInfo(menu, UINT(position), TRUE, &item) && item.hSubMenu && std::strcmp(text, name) == 0)
            return item.hSubMenu;
    }
    return nullptr;
}

// System entries have no EventInfo; they sort under "System", the text AddSystemRow shows for
// them.
std::string ObjectKey(const EventActive& entry) {
    const EventInfo* info = entry.GetInfo();
    return info ? info->GetObjectName() : "System";
}

std::string MessageKey(const EventActive& entry) {
    if (const EventInfo* info = entry.GetInfo()) return info->GetDisplayMessage();
    const SystemEventInfo* system = entry.GetSystemInfo();
    return system ? system->GetDetail() : std::string();
}

// Gives -1, 0 or 1 and needs nothing but operator< from the type, so it serves states and times
// alike.
template <class T> int Order(const T& first, const T& second) {
    return first < second ? -1 : second < first ? 1 : 0;
}

} // namespace

// Frees the font if printing ended without OnEndPrinting.
LogView::~LogView() {
    if (m_PrintFont) DeleteObject(m_PrintFont);
}

BOOL LogView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
    return CListView::PreCreateWindow(cs);
}

// Decides both the title of the group column and what AddRow writes in it. The filters must be
// settled before AddColumns, as the title is set there once.
bool LogView::ShowsLevels() const {
    return !m_AllEvents && m_DeviceFilter.empty() && m_NetworkFilter.empty();
}

void LogView::AddColumns() {
    CListCtrl& list = GetListCtrl();
    for (int column = 0; column < kColumnCount; ++column) {
        const char* title = column == kGroup && ShowsLevels() ? "Level" : kTitles[column];
        list.InsertColumn(column, title, LVCFMT_LEFT, -1);
    }
    if (const int room = ColumnRoom(m_hWnd); room > 0) SizeColumns(room);
}

// Does its work once for each time m_SizePending is set, so later size changes keep the widths.
// Without a usable width or before Fill it leaves the request pending for the next WM_SIZE.
void LogView::SizeColumns(int width) {
    if (!m_SizePending || width <= 0 || !m_Filled) return;
    m_SizePending = false;
    m_ShareWidths.clear();
    int used = 0;
    for (int column = 0; column < kMessage; ++column) {
        m_ShareWidths.push_back(width * kWidthPercent[column] / 100);
        used += m_ShareWidths.back();
    }
    // The last column also takes up what the integer divisions drop: a width of 333 gives 33, 49,
    // 33, 49 and 83, which leaves 86.
    m_ShareWidths.push_back(std::max(width - used, 0));
    FitColumns();
}

// Does nothing while Fill is adding rows, so a long log is measured once at the end instead of
// once per row.
void LogView::FitColumns() {
    if (!m_ShareWidths.empty() && !m_Filling) GetListCtrl().FitColumnsToTexts(m_ShareWidths);
}

void LogView::FitColumnsSoon() {
    // Measuring every row's texts is the costly part of a new row: a display's log tab, most of the
    // time behind another, would measure them for each burst of a busy network's events.
    if (!(GetStyle() & WS_VISIBLE)) {
        m_FitWhenShown = true;
        return;
    }
    PostFit();
}

// One posted message serves a whole burst: ten rows added before it is handled cause one fit. If
// posting fails the flag stays false, and the next row tries again.
void LogView::PostFit() {
    if (m_FitPosted || m_Filling || m_ShareWidths.empty()) return;
    m_FitPosted = PostMessage(WM_LOG_FIT_COLUMNS) != FALSE;
}

// Runs once per window, until WM_DESTROY clears m_Filled. A display's view that is not ready
// returns before anything is changed, so the call can simply be repeated later.
void LogView::Fill() {
    if (m_Filled) return;
    if (m_DisplayDoc && m_LogViewReady && !m_LogViewReady()) return;
    // A docked view has no LogTemplateDoc to ask and keeps the kind and filters it was given; any
    // other takes them from its document, and the log too unless one is already set.
    if (!m_Docked) {
        const auto* document = dynamic_cast<const LogTemplateDoc*>(GetDocument());
        m_DocKind = document ? document->m_ViewKind : kNone;
        m_FilterType = kGroupFilter;
        m_GroupFilter = m_DocKind == kLogGroup ? document->m_ViewName : std::string();
        if (document && !m_Log) m_Log = document->m_Log;
    }
    // A log group set directly on the view wins over the name taken from the document.
    if (m_LogGroup) m_GroupFilter = m_LogGroup->GetName();
    if (m_DocKind == kAllEvents) m_AllEvents = true;
    if (!m_Images.GetSafeHandle() && m_Images.Create(16, 16, ILC_COLOR4 | ILC_MASK, 20, 5))
        if (LogWindowHost* host = GetLogWindowHost()) host->AddObjectImages(m_Images);
    GetListCtrl().SetImageList(m_Images.GetSafeHandle(), LVSIL_SMALL);
    // Must come before AddColumns, because SizeColumns refuses to work on a view that is not
    // filled.
    m_Filled = true;
    AddColumns();
    if (!m_Log) return;
    // Since rows are inserted at the top, replaying the log from front to back leaves its last
    // entry in the first row.
    m_Filling = true;
    for (const auto& entry : m_Log->GetEntries()) {
        if (EventInfo* info = entry->GetInfo())
            HandleHint(LogDoc::kAnnounced, info);
        else
            HandleHint(LogDoc::kSystemRecorded, entry.get());
    }
    m_Filling = false;
    FitColumns();
}

void LogView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    Fill();
}

// Changes that arrive before Fill can be dropped, as Fill reads the log's entries itself.
void LogView::OnLogChanged(WPARAM hint, const void* object) {
    if (m_Filled && object) HandleHint(hint, object);
}

// Tells whether the entry belongs in this view, and as a side effect records in m_MatchedPair
// which group pair matched. AddRow reads that to choose the level name, so the two must be called
// in this order for the same entry. A device or network filter needs both kind and name to match,
// since the name alone could belong to the other kind.
bool LogView::Passes(const EventActive& entry) {
    const EventInfo* info = entry.GetInfo();
    if (!info) return false;
    switch (m_FilterType) {
    case kDeviceFilter:
        return info->m_Kind == EventInfo::kDevice && info->GetObjectName() == m_DeviceFilter;
    case kNetworkFilter:
        return info->m_Kind == EventInfo::kNetwork && info->GetObjectName() == m_NetworkFilter;
    default:
        break;
    }
    if (m_GroupFilter.empty()) return true;
    bool passes = false;
    if (entry.m_GroupName == m_GroupFilter) {
        m_MatchedPair = 1;
        passes = true;
    }
    // Tested second: a group named by both pairs lists the secondary level.
    if (entry.m_SecondaryGroupName == m_GroupFilter) {
        m_MatchedPair = 2;
        passes = true;
    }
    return passes;
}

// The type behind the pointer depends on the hint: kAnnounced brings an EventInfo, the others
// handled here an EventActive. A new hint has to keep to this, because the casts check nothing.
void LogView::HandleHint(WPARAM hint, const void* object) {
    switch (hint) {
    case LogDoc::kSystemRecorded:
        if (m_DocKind == kAllEvents) AddSystemRow(*static_cast<EventActive*>(const_cast<void*>(object)));
        return;
    case LogDoc::kSystemReset:
        if (m_DocKind == kAllEvents) RemoveRow(static_cast<const EventActive*>(object));
        return;
    // Removal compares the pointer with the rows' item data and never reads through it, so it
    // works even when the entry is already gone.
    case LogDoc::kReset:
        RemoveRow(static_cast<const EventActive*>(object));
        return;
    case LogDoc::kAnnounced:
    case LogDoc::kAcknowledged:
        break;
    default:
        return;
    }
    // The log's message may arrive after the entry went: only what the log still lists is used.
    EventActive* entry = nullptr;
    if (m_Log) {
        if (hint == LogDoc::kAnnounced)
            entry = m_Log->FindEntry(*static_cast<const EventInfo*>(object));
        else if (m_Log->IsListed(static_cast<const EventActive*>(object)))
            entry = static_cast<EventActive*>(const_cast<void*>(object));
    }
    if (!entry || entry->m_State == EventActive::kRemoved || !entry->IsObjectValid() || !Passes(*entry)) return;
    // A view filled while the entry was below its report-after count lists it already; a second
    // row would outlive the entry when the reset removes the first.
    if (hint == LogDoc::kAnnounced) {
        if (FindRow(entry) < 0) AddRow(*entry);
        return;
    }
    if (entry->m_State == EventActive::kReset) return RemoveRow(entry);
    // An entry this view does not list gives -1 and is ignored. For a listed one the status is the
    // one cell rewritten.
    const int row = FindRow(entry);
    if (row >= 0) GetListCtrl().SetItemText(row, kStatus, StatusText(entry->m_State));
}

// Expects an entry with an EventInfo; HandleHint ensures this through Passes, which turns away
// entries without one.
void LogView::AddRow(EventActive& entry) {
    const EventInfo* info = entry.GetInfo();
    CListCtrl& list = GetListCtrl();
    // Rows go in at the top: the newest entry comes first.
    const int row = list.InsertItem(0, StatusText(entry.m_State), entry.GetObjectImage());
    if (row < 0) return;
    // The list keeps the bare address and owns nothing. FindRow, GetEntry and Compare all depend
    // on it.
    list.SetItemData(row, LPARAM(&entry));
    list.SetItemText(row, kObject, info->GetObjectName().c_str());
    list.SetItemText(row, kEvent, info->GetTypeName().c_str());
    list.SetItemText(row, kGroup, (ShowsLevels() ? info->GetLevelName(m_MatchedPair) : entry.m_GroupName).c_str());
    list.SetItemText(row, kTime, entry.m_Time.Format(kTimeFormat).c_str());
    list.SetItemText(row, kMessage, info->GetDisplayMessage().c_str());
    FitColumnsSoon();
}

// System rows leave the group column blank and show "Active" as their status whatever the entry's
// state.
void LogView::AddSystemRow(EventActive& entry) {
    const SystemEventInfo* system = entry.GetSystemInfo();
    if (!system) return;
    CListCtrl& list = GetListCtrl();
    const int row = list.InsertItem(0, StatusText(EventActive::kActive), kSystemImage);
    if (row < 0) return;
    list.SetItemData(row, LPARAM(&entry));
    list.SetItemText(row, kObject, "System");
    list.SetItemText(row, kEvent, system->GetText().c_str());
    list.SetItemText(row, kTime, entry.m_Time.Format(kTimeFormat).c_str());
    list.SetItemText(row, kMessage, system->GetDetail().c_str());
    FitColumnsSoon();
}

// Matches by address, not by text, and gives -1 when no row holds the entry.
int LogView::FindRow(const EventActive* entry) {
    LV_FINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = LPARAM(entry);
    return GetListCtrl().FindItem(&find);
}

// Also forgets the clicked entry if it is the one removed, so that a menu command still under way
// finds no target.
void LogView::RemoveRow(const EventActive* entry) {
    const int row = FindRow(entry);
    if (row >= 0) GetListCtrl().DeleteItem(row);
    if (entry == m_HitEntry) m_HitEntry = nullptr;
}

// A click below the last row reports item -1, which gives null here.
EventActive* LogView::GetEntry(int row) {
    if (row < 0 || row >= GetListCtrl().GetItemCount()) return nullptr;
    return reinterpret_cast<EventActive*>(GetListCtrl().GetItemData(row));
}

// Checks the remembered pointer against the log on every use, because the entry may have left
// since the click.
EventActive* LogView::HitEntry() const {
    if (!m_HitEntry || !m_Log || !m_Log->IsListed(m_HitEntry)) return nullptr;
    return const_cast<EventActive*>(m_HitEntry);
}

void LogView::OnRightClick(const void* notify) {
    const auto& click = *static_cast<const NMITEMACTIVATE*>(notify);
    // Cleared first, so that a click on empty space does not leave the previous entry as the
    // target of a command.
    m_HitEntry = nullptr;
    EventActive* entry = GetEntry(click.iItem);
    LogWindowHost* host = GetLogWindowHost();
    if (!entry || !host) return;
    m_HitEntry = entry;
    host->NameLogEvent(entry->GetInfo());
    HMENU popup = FindPopup(host->GetShortcutMenu(), PopupName(entry->m_NextState));
    if (!popup) return;
    POINT at = click.ptAction;
    // The click comes in client coordinates, while TrackPopupMenu wants screen coordinates. The
    // chosen command returns to this window as WM_COMMAND and reaches OnAcknowledge or OnReset
    // through the message map.
    ClientToScreen(m_hWnd, &at);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
}

// Takes the entry one step further without the menu: it acknowledges or resets, whichever is next.
// An entry whose next state is anything else, such as kCleared, is left alone.
void LogView::OnDoubleClick(const void* notify) {
    const auto& click = *static_cast<const NMITEMACTIVATE*>(notify);
    m_HitEntry = GetEntry(click.iItem);
    const EventActive* entry = HitEntry();
    if (!entry) return;
    if (entry->m_NextState == EventActive::kAcknowledged)
        OnAcknowledge();
    else if (entry->m_NextState == EventActive::kReset)
        OnReset();
}

void LogView::OnAcknowledge() {
    // A minute tick in the menu's loop may have taken the entry out of the log meanwhile.
    if (EventActive* entry = HitEntry()) m_Log->Acknowledge(*entry);
}

void LogView::OnReset() {
    if (EventActive* entry = HitEntry()) m_Log->Reset(*entry);
}

// Receives the item data of two rows, thus entry pointers that must still be live, and the view as
// its third argument. Object and message compare as text without regard to case, the other
// sortable columns by stored values. The group column has no order of its own and answers 0.
int LogView::Compare(LPARAM first, LPARAM second, LPARAM view) {
    const auto& a = *reinterpret_cast<const EventActive*>(first);
    const auto& b = *reinterpret_cast<const EventActive*>(second);
    int order = 0;
    switch (reinterpret_cast<const LogView*>(view)->m_SortColumn) {
    case kStatus:
        order = Order(a.m_State, b.m_State);
        break;
    case kObject:
        order = ::strcasecmp(ObjectKey(a).c_str(), ObjectKey(b).c_str());
        break;
    case kEvent:
        order = Order(a.m_Origin, b.m_Origin);
        break;
    case kTime:
        order = Order(a.m_Time, b.m_Time);
        break;
    case kMessage:
        order = ::strcasecmp(MessageKey(a).c_str(), MessageKey(b).c_str());
        break;
    default:
        return 0;
    }
    return s_SortAscending ? order : -order;
}

void LogView::SortByColumn(int column) {
    if (column < 0 || column >= kColumnCount) return;
    // A second click on the same column turns the direction round; another column keeps the
    // current one. The direction is static and so shared by all log views, while the column
    // belongs to each view. Rows added later still go in at the top, whatever the sort.
    if (column == m_SortColumn) s_SortAscending = !s_SortAscending;
    m_SortColumn = column;
    GetListCtrl().SortItems(&LogView::Compare, LPARAM(this));
}

BOOL LogView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_LOG_CHANGED:
        OnLogChanged(wParam, reinterpret_cast<const void*>(lParam));
        *result = 0;
        return TRUE;
    case WM_LOG_FIT_COLUMNS:
        // Cleared before the fit, so that rows added from now on can post a new one.
        m_FitPosted = false;
        FitColumns();
        *result = 0;
        return TRUE;
    // Hiding the window leaves a waiting fit in place, as the flag is taken just when wParam says
    // the window is being shown.
    case WM_SHOWWINDOW:
        // Told before it shows: the fit comes once it is shown.
        if (wParam && std::exchange(m_FitWhenShown, false)) PostFit();
        break;
    case WM_HELP:
        *result = TRUE;
        return TRUE;
    case WM_SIZE:
        // The base class handles the new size first, so that the room is measured afterwards. A
        // minimized window reports width 0 and is skipped.
        CListView::OnWndMsg(message, wParam, lParam, result);
        if (LOWORD(lParam) > 0) SizeColumns(ColumnRoom(m_hWnd));
        return TRUE;
    case WM_DESTROY:
        // With this false, log changes are ignored while the window goes, and a new window would
        // be filled afresh. A posted fit is lost with the window, so its flag must not stay set or
        // PostFit would never post again.
        m_Filled = false;
        m_FitPosted = false;
        m_FitWhenShown = false;
        break;
    // The list's own notifications come back to the view here. Those not handled go to the base
    // class, which sets the result itself.
    case WM_REFLECT_BASE + WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == NM_RCLICK)
            OnRightClick(header);
        else if (header->code == NM_DBLCLK)
            OnDoubleClick(header);
        else if (header->code == LVN_COLUMNCLICK)
            SortByColumn(reinterpret_cast<const NM_LISTVIEW*>(header)->iSubItem);
        else
            return CListView::OnWndMsg(message, wParam, lParam, result);
        *result = 0;
        return TRUE;
    }
    default:
        break;
    }
    return CListView::OnWndMsg(message, wParam, lParam, result);
}

BOOL LogView::OnPreparePrinting(CPrintInfo* info) {
    // The page count depends on the printer's page; OnBeginPrinting sets it.
    return DoPreparePrinting(info);
}

void LogView::MeasurePage(HDC dc, const CPrintInfo& info) {
    LOGFONT font{};
    // Nine points in device units; the minus sign asks for character height rather than cell
    // height. At 600 dots per inch this is -(9 * 600 / 72) = -75.
    font.lfHeight = -(9 * GetDeviceCaps(dc, LOGPIXELSY) / 72);
    font.lfWeight = 400;
    std::strncpy(font.lfFaceName, "Ariel", sizeof font.lfFaceName - 1);
    if (m_PrintFont) DeleteObject(m_PrintFont);
    m_PrintFont = CreateFontIndirect(font);
    const HGDIOBJ old = SelectObject(dc, m_PrintFont);
    SIZE size{};
    const std::string sample = OleDateTime::GetCurrentTime().Format(kPrintTimeFormat);
    GetTextExtentPoint32(dc, sample.c_str(), int(sample.size()), &size);
    // The font has to be out of the device context before it can be deleted later.
    SelectObject(dc, old);
    m_LineHeight = std::max(int(size.cy), 1);
    // Without a drawing rectangle the printer's full height counts. A height of 6600 with lines of
    // 100 gives 66 lines, less 3 for the heading, so 63 rows.
    const int height = info.m_rectDraw.bottom > 0 ? int(info.m_rectDraw.bottom) : GetDeviceCaps(dc, VERTRES);
    // Each page: the time line, an empty line and the titles before its rows.
    m_RowsPerPage = std::max(height / m_LineHeight - 3, 1);
}

void LogView::OnBeginPrinting(HDC dc, CPrintInfo* info) {
    MeasurePage(dc, *info);
    const int rows = GetListCtrl().GetItemCount();
    // Rounds up, so 130 rows at 63 to a page make 3 pages. An empty list still prints one page
    // with its heading and titles.
    info->SetMaxPage(UINT(std::max((rows + m_RowsPerPage - 1) / m_RowsPerPage, 1)));
}

// A negative row prints the column titles instead of a row's texts, so that both share the same
// cell positions.
void LogView::PrintLine(HDC dc, int y, int width, int row) {
    CListCtrl& list = GetListCtrl();
    for (int column = 0; column < kColumnCount; ++column) {
        std::string text;
        if (row < 0) {
            LV_COLUMN heading{};
            char title[64] = {};
            heading.mask = LVCF_TEXT;
            heading.pszText = title;
            heading.cchTextMax = sizeof title;
            list.GetColumn(column, &heading);
            text = title;
        } else {
            text = list.GetItemText(row, column);
        }
        // Each text within its column, and the last within the page: a long one ends in an ellipsis.
        const int right = column + 1 < kColumnCount ? width * kPrintPercent[column + 1] / 100 : width;
        // With a width of 1000 the third column runs from 200 to 400, the start of the fourth.
        RECT cell{width * kPrintPercent[column] / 100, y, right, y + m_LineHeight};
        DrawText(dc, text.c_str(), int(text.size()), &cell, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

// Prints one page and relies on OnBeginPrinting having set the font, line height and rows per
// page.
void LogView::OnPrint(HDC dc, CPrintInfo* info) {
    const HGDIOBJ old = SelectObject(dc, m_PrintFont);
    SetBkMode(dc, TRANSPARENT);
    const int width = info->m_rectDraw.right - info->m_rectDraw.left;
    // The heading names what the window shows, as its caption does: the display's object for the
    // log of a display.
    std::string heading = OleDateTime::GetCurrentTime().Format(kPrintTimeFormat);
    if (const CFrameWnd* frame = GetParentFrame())
        if (const std::string name = frame->GetWindowText(); !name.empty()) heading = name + "  " + heading;
    SIZE size{};
    GetTextExtentPoint32(dc, heading.c_str(), int(heading.size()), &size);
    int y = info->m_rectDraw.top;
    TextOut(dc, info->m_rectDraw.left + (width - size.cx) / 2, y, heading.c_str(), int(heading.size()));
    // Skips the heading and the empty line, two of the three lines MeasurePage sets aside.
    y += 2 * m_LineHeight;
    PrintLine(dc, y, width, -1);
    const int rows = GetListCtrl().GetItemCount();
    // Pages count from 1: with 63 rows to a page, page 2 starts at row 63 and ends at row 125 or
    // at the last row.
    const int first = int(info->m_nCurPage - 1) * m_RowsPerPage;
    for (int row = first; row < rows && row < first + m_RowsPerPage; ++row) {
        y += m_LineHeight;
        PrintLine(dc, y, width, row);
    }
    SelectObject(dc, old);
}

void LogView::OnEndPrinting(HDC, CPrintInfo*) {
    if (m_PrintFont) DeleteObject(m_PrintFont);
    // Set to null so that neither the destructor nor the next MeasurePage deletes the same font
    // again.
    m_PrintFont = nullptr;
}

} // namespace vq
