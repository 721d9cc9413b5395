#pragma once

#include "platform/classlib/ListView.h"

#include <string>

namespace vq {

class CCfgLogGroup;
class EventActive;
class LogDoc;

// A list of the event log's raised entries, standing in until the log views are built: the
// entries that pass its log-group filter, newest first, listed anew whenever the log changes.
class LogView : public CListView {
    VQ_DECLARE_RUNTIME_CLASS(LogView)
public:
    // View kinds: the entries of one log group, or every entry with the system's.
    enum Kind : int { kLogGroup = 1, kAllEvents = 4 };

    void SetLog(LogDoc* log) { m_Log = log; }
    void SetLogGroup(const CCfgLogGroup* group) { m_LogGroup = group; }
    void SetFilterKind(int type) { m_FilterType = type; }
    void SetLogGroupName(std::string name) { m_GroupFilter = std::move(name); }
    const std::string& GetLogGroupName() const { return m_GroupFilter; }
    // Makes the columns and lists the entries; later calls list them anew.
    void Fill();
    bool Passes(const EventActive& entry) const;

    int m_DocKind = kLogGroup;
    bool m_Docked = false;
    int m_FilterType = 2;
    std::string m_GroupFilter;
    bool m_AllEvents = false;
    const CCfgLogGroup* m_LogGroup = nullptr;

    void OnDraw(HDC) override {}
    // A view of a log-view document takes its group (or every entry) and the log from it.
    void OnInitialUpdate() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void AddColumns();
    void AddRow(const EventActive& entry);

    LogDoc* m_Log = nullptr;
    bool m_Filled = false;
};

} // namespace vq
