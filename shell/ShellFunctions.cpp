/*
 * Fills the shell's controls from resources and from the configuration model, and makes the new
 * event records and error texts that go with them. Image lists are built by adding bitmaps or
 * icons in a fixed order; event lists and combo boxes are filled by walking the model. Rows and
 * combo entries carry plain pointers into the model as their item data, so they must be refilled
 * before the objects behind them go away. New events are handed to the object they are made for,
 * and the caller gets back a pointer it does not own.
 */
#include "shell/ShellFunctions.h"

#include "config/CCfgClass.h"
#include "config/CCfgClassEvent.h"
#include "config/CCfgDevice.h"
#include "config/CCfgDeviceEvent.h"
#include "config/CCfgEvent.h"
#include "config/CCfgLogGroupLevel.h"
#include "config/CCfgNet.h"
#include "config/CCfgNetworkEvent.h"
#include "config/Schedule.h"
#include "platform/classlib/ComboBox.h"
#include "platform/classlib/ImageList.h"
#include "platform/classlib/ListCtrl.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/Icon.h"
#include "platform/gui/ListColumns.h"
#include "platform/gui/MessageBox.h"
#include "shell/COstrelixApp.h"
#include "shell/ShellTexts.h"
#include "model/COstrelixSystemDoc.h"
#include "model/EventInfo.h"
#include "model/ExplorerInfo.h"
#include "shell/res/VorquelIds.h"

#include <cstdio>
#include <memory>
#include <span>

namespace vq {
namespace {

constexpr COLORREF kMagenta = 0xFF00FF;

// The order here is the order in the image list, and callers pick a picture by its index. The
// shortcut panel uses one index for both its small and its large list, so a position has to mean
// the same object in both arrays.
constexpr UINT kSmallObjects[] = {146, 493, 137, 148, 150, 151, 158, 211, 212, 213, 623,
                                  153, 404, 406, 409, 411, 413, 415, 417, 419, 509};
constexpr UINT kLargeObjects[] = {203, 494, 206, 205, 200, 210, 198, 214, 216, 215,
                                  657, 204, 405, 407, 408, 410, 412, 414, 416, 418};
constexpr UINT kProtocolBitmaps[] = {311, 312, 313, 496, 503, 497, 504, 498, 507, 499, 506, 500, 505, 502, 501, 508};
constexpr UINT kStateStrip[] = {IDB_STATE_IMAGES};
constexpr UINT kIcons[] = {IDI_SET4_FIRST, IDI_SET4_SECOND};

// Shares of the list's width, in percent, and the heading of each event column.
constexpr struct {
    UINT heading;
    int percent;
} kEventColumns[] = {
    {IDS_COLUMN_TYPE, 40}, {IDS_COLUMN_THRESHOLD, 25}, {IDS_COLUMN_SAMPLE, 15}, {IDS_COLUMN_FREQUENCY, 20}};

// Indexed by status, giving the one-based state image; entry 0 is a filler that StatusToStateImage
// does not reach.
constexpr int kStateOf[] = {0, 4, 1, 2, 3};
// A tree item's state image is the index in bits 12-15 of its state.
constexpr int kStateImageShift = 12;

// A bitmap that fails to load is skipped without a gap, which moves the pictures after it to lower
// indexes. The image list keeps its own copy, so each bitmap is deleted in the same round.
void AddBitmaps(CImageList& list, std::span<const UINT> bitmaps) {
    for (UINT id : bitmaps) {
        HBITMAP bitmap = LoadBitmap(id);
        if (!bitmap) continue;
        list.Add(bitmap, kMagenta);
        DeleteObject(bitmap);
    }
}

// An icon goes in as a picture on magenta, the list's transparent colour.
void AddIcons(CImageList& list, std::span<const UINT> icons) {
    // These sizes stand if the list cannot report its own.
    int width = 16;
    int height = 16;
    ImageList_GetIconSize(list.GetSafeHandle(), &width, &height);
    HDC screen = GetDC(0);
    for (UINT id : icons) {
        HICON icon = LoadIcon(id, width, height);
        if (!icon) continue;
        HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
        // The picture leaves its drawing context before the list copies it.
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, picture);
        HBRUSH magenta = CreateSolidBrush(kMagenta);
        const RECT all{0, 0, width, height};
        // The fill has to come before the drawing: DrawIconEx leaves the icon's transparent parts
        // untouched, so those pixels stay magenta and are masked out by the list.
        FillRect(dc, &all, magenta);
        DeleteObject(magenta);
        DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
        SelectObject(dc, old);
        DeleteDC(dc);
        list.Add(picture, kMagenta);
        DeleteObject(picture);
        DestroyIcon(icon);
    }
    ReleaseDC(0, screen);
}

} // namespace

// True means that the set is known, not that each picture loaded. The size counts for the object
// images alone; the other sets ignore it.
bool LoadObjectImages(CImageList& list, int set, int size) {
    switch (set) {
    case kObjectImages:
        if (size == kSmallImages) {
            AddBitmaps(list, kSmallObjects);
            return true;
        }
        if (size == kLargeImages) {
            AddBitmaps(list, kLargeObjects);
            return true;
        }
        return false;
    case kProtocolImages: AddBitmaps(list, kProtocolBitmaps); return true;
    case kStateImages: AddBitmaps(list, kStateStrip); return true;
    case kTwoIcons: AddIcons(list, kIcons); return true;
    default: return false;
    }
}

// Status 1 becomes 4 << 12 = 0x4000 and status 2 becomes 1 << 12 = 0x1000. The range check also
// keeps the table index in bounds.
UINT StatusToStateImage(int status) {
    return status >= 1 && status <= 4 ? UINT(kStateOf[status]) << kStateImageShift : 0;
}

bool IsOptionalViewAvailable(int code) {
    return code >= 0 && code <= 4;
}

// Columns are added to those already there, so this belongs once in a list's life. The division
// rounds down, so the sum cannot exceed the room: 405 pixels give 162, 101, 60 and 81, together
// 404.
void InitEventListColumns(CListCtrl& list) {
    // The shares of the room inside the list's border that a vertical scroll bar leaves free.
    const int width = ColumnRoom(list.m_hWnd);
    int column = 0;
    for (const auto& [heading, percent] : kEventColumns)
        list.InsertColumn(column++, ResourceString(heading).c_str(), LVCFMT_LEFT, width * percent / 100);
}

void FillEventList(const ExplorerInfo& object, CListCtrl& list) {
    list.DeleteAllItems();
    for (int index = 0; index < object.GetEventCount(); ++index) {
        EventInfo* event = object.GetEventAt(index);
        // Each row goes in at the top, so the list shows the events in the reverse of their order.
        const int row = list.InsertItem(0, event->GetTypeName().c_str());
        // The answered row is used below instead of 0, because a sorted list may place the item
        // elsewhere.
        if (row < 0) continue;
        list.SetItemData(row, LPARAM(event));
        const CCfgEvent* record = event->m_CfgEvent;
        // An event without a configuration record keeps its row, with the type name alone.
        if (!record) continue;
        list.SetItemText(row, 1, std::to_string(record->GetThreshold()).c_str());
        list.SetItemText(row, 2, record->GetSampleTime().Format("%H:%M:%S").c_str());
        list.SetItemText(row, 3, FormatSchedule(record->GetFrequency()).c_str());
    }
}

namespace {

// Both objects are held by unique pointers until the event is complete, so a failed allocation
// leaks neither. The event takes the record, then the owner takes the event.
template <class EventRecord>
EventInfo* AddNewEvent(ExplorerInfo& owner, Object* record, int kind, int type) {
    auto eventRecord = std::make_unique<EventRecord>();
    eventRecord->SetType(type);
    eventRecord->SetOwnerName(owner.m_Name);
    auto event = std::make_unique<EventInfo>();
    event->m_Kind = kind;
    event->m_Type = type;
    event->m_Object = record;
    event->m_CfgEvent = eventRecord.release();
    EventInfo* added = event.get();
    owner.AddEvent(event.release());
    return added;
}

} // namespace

// Without a device record nothing is added and the answer is null; the network and class versions
// below do the same.
EventInfo* NewDeviceEvent(ExplorerInfo& device, int type) {
    CCfgDevice* record = device.GetDevice();
    return record ? AddNewEvent<CCfgDeviceEvent>(device, record, EventInfo::kDevice, type) : nullptr;
}

EventInfo* NewNetworkEvent(ExplorerInfo& network, int type) {
    CCfgNet* record = network.GetNetwork();
    return record ? AddNewEvent<CCfgNetworkEvent>(network, record, EventInfo::kNetwork, type) : nullptr;
}

EventInfo* NewClassEvent(ExplorerInfo& cfgClass, int type) {
    CCfgClass* record = cfgClass.GetClass();
    return record ? AddNewEvent<CCfgClassEvent>(cfgClass, record, EventInfo::kClass, type) : nullptr;
}

// With text T, label L and error E the result is "T L  : E". An id of 0 or less gives "L E", and
// with the error empty as well, the unspecified-error text followed by the label.
std::string DatabaseErrorText(int stringId, const std::string& error, const std::string& label) {
    if (stringId > 0) {
        std::string text = ResourceString(UINT(stringId)) + " " + label + " ";
        if (!error.empty()) text += " : " + error;
        return text;
    }
    if (!error.empty()) return label + " " + error;
    return ResourceString(IDS_UNSPECIFIED_ERROR) + " " + label + " ";
}

void ShowDatabaseError(int stringId, const std::string& error, const std::string& label) {
    CWinApp* app = AfxGetApp();
    // Without a main window the box opens with no owner.
    const HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : 0;
    MessageBox(owner, DatabaseErrorText(stringId, error, label).c_str(), ResourceString(IDS_APP_TITLE).c_str(), MB_OK);
}

void FillClassCombo(CComboBox& combo, COstrelixApp& app) {
    const int none = combo.AddString(ResourceString(IDS_NO_CLASS).c_str());
    // Item data 0 marks the choice of no class; the other entries hold the class object's pointer.
    combo.SetItemData(none, 0);
    for (const auto& [name, object] : app.GetSystemDoc().m_ClassMap) {
        const int item = combo.AddString(name.c_str());
        combo.SetItemDataPtr(item, object);
    }
    combo.SetCurSel(0);
}

void FillLogLevelCombo(CComboBox& combo, const std::string& current, COstrelixApp& app) {
    const int empty = combo.AddString("");
    combo.SetItemData(empty, 0);
    // This selection stands when the wanted text is empty or not found below.
    combo.SetCurSel(empty);
    for (const auto& level : app.GetSystemDoc().GetLogGroupLevels()) {
        const int item = combo.AddString((level->GetGroupName() + ":" + level->GetName()).c_str());
        combo.SetItemDataPtr(item, level.get());
    }
    if (current.empty()) return;
    // Starting at -1 searches the whole list; the match is on the full text but ignores case.
    const int found = combo.FindStringExact(-1, current.c_str());
    if (found >= 0) combo.SetCurSel(found);
}

} // namespace vq
