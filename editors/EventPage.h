#pragma once

#include "editors/SettingsPage.h"

namespace vq {

class CCfgEvent;
class ConfigEventView;

// Tells a main page to store its fields into the event record; sent, so the page has stored when
// the call returns.
inline constexpr UINT WM_EVENT_PAGE_STORE = WM_USER + 2;

// One page on the event editor's tabs, loaded and checked as a settings page is; its fields go
// into the event record only when the editor stores. The record is the editor view's, two window
// levels up (page, tab window, view).
class EventPage : public SettingsPage {
public:
    explicit EventPage(UINT templateId) : SettingsPage(templateId) {}

    // Writes the fields read by a successful CheckFields into the record.
    virtual void Store() = 0;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    ConfigEventView* EditorView() const;
    CCfgEvent* Event() const;
    void EnableControl(UINT id, bool enabled) const;
};

} // namespace vq
