#include "events/LogView.h"

#include "config/CCfgLogGroup.h"
#include "events/LogDoc.h"
#include "events/LogTemplateDoc.h"
#include "shell/model/EventInfo.h"
#include "shell/model/ShellMessages.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(LogView, CListView)

namespace {

constexpr const char* kTimeFormat = "%a %d %b %H:%M";

struct Column {
    const char* title;
    int width;
};
constexpr Column kColumns[] = {{"Status", 60}, {"Object", 110}, {"Event", 110},
                               {"Group", 90},  {"Date - Time", 130}, {"Message", 260}};

std::string StatusText(const EventActive& entry) {
    switch (entry.m_State) {
    case EventActive::kAcknowledged:
        return "Ack";
    case EventActive::kCleared:
        return "Clear";
    default:
        return "Active";
    }
}

} // namespace

void LogView::AddColumns() {
    CListCtrl& list = GetListCtrl();
    // A view of one log group lists the level of the pair that named the group.
    const bool levels = !m_AllEvents && !m_GroupFilter.empty();
    for (int index = 0; index < int(std::size(kColumns)); ++index) {
        const char* title = index == 3 && levels ? "Level" : kColumns[index].title;
        list.InsertColumn(index, title, LVCFMT_LEFT, kColumns[index].width);
    }
}

void LogView::Fill() {
    if (!m_Filled) {
        if (m_LogGroup) m_GroupFilter = m_LogGroup->GetName();
        if (m_DocKind == kAllEvents) m_AllEvents = true;
        AddColumns();
        m_Filled = true;
    }
    CListCtrl& list = GetListCtrl();
    list.DeleteAllItems();
    if (!m_Log) return;
    for (const auto& entry : m_Log->GetEntries())
        if (Passes(*entry)) AddRow(*entry);
}

bool LogView::Passes(const EventActive& entry) const {
    if (entry.m_State == EventActive::kRemoved) return false;
    if (entry.IsSystem()) return m_AllEvents;
    if (m_FilterType != 2 || m_GroupFilter.empty()) return true;
    return entry.m_GroupName == m_GroupFilter || entry.m_SecondaryGroupName == m_GroupFilter;
}

void LogView::AddRow(const EventActive& entry) {
    CListCtrl& list = GetListCtrl();
    // Rows go in at the top: the newest entry comes first.
    const int row = list.InsertItem(0, StatusText(entry).c_str());
    if (row < 0) return;
    list.SetItemData(row, LPARAM(&entry));
    const std::string time = entry.m_Time.Format(kTimeFormat);
    if (const SystemEventInfo* system = entry.GetSystemInfo(); system && entry.IsSystem()) {
        list.SetItemText(row, 1, "System");
        list.SetItemText(row, 2, system->GetText().c_str());
        list.SetItemText(row, 4, time.c_str());
        list.SetItemText(row, 5, system->GetDetail().c_str());
        return;
    }
    const EventInfo* info = entry.GetInfo();
    if (!info) return;
    const bool levels = !m_AllEvents && !m_GroupFilter.empty();
    const int pair = entry.m_SecondaryGroupName == m_GroupFilter ? 2 : 1;
    list.SetItemText(row, 1, info->GetObjectName().c_str());
    list.SetItemText(row, 2, info->GetTypeName().c_str());
    list.SetItemText(row, 3, (levels ? info->GetLevelName(pair) : entry.m_GroupName).c_str());
    list.SetItemText(row, 4, time.c_str());
    list.SetItemText(row, 5, info->GetDisplayMessage().c_str());
}

void LogView::OnInitialUpdate() {
    CListView::OnInitialUpdate();
    const auto* document = dynamic_cast<const LogTemplateDoc*>(GetDocument());
    if (!document) return;
    m_DocKind = document->GetKind();
    m_GroupFilter = document->GetGroupName();
    m_Log = document->m_Log;
    Fill();
}

BOOL LogView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_LOG_CHANGED) {
        if (m_Filled) Fill();
        *result = 0;
        return TRUE;
    }
    return CListView::OnWndMsg(message, wParam, lParam, result);
}

} // namespace vq
