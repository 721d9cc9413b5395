#pragma once

#include "events/EventHost.h"
#include "platform/gui/Menu.h"

#include <cstdint>
#include <string>

namespace vq {

class CImageList;
class EventInfo;

// What the log's windows and dialogs ask of the desktop program beyond the event log's own
// services: its context menus and object images, the main frame's named event, the view
// administration's log windows, the log-group editor's flag and its help. The desktop
// application implements it.
class LogWindowHost : public EventHost {
public:
    // The help command that opens a context's own page.
    static constexpr std::uint32_t kHelpContext = 1;

    // The application's second context menu, whose popups include the log views' ones.
    virtual HMENU GetShortcutMenu() const = 0;
    // The main frame remembers the event a log view's menu was opened for.
    virtual void NameLogEvent(EventInfo* event) = 0;
    // The small object images, in the order of the explorer's image indexes.
    virtual void AddObjectImages(CImageList& list) = 0;
    // The log window of a log group, or of every event for an empty name.
    virtual void OpenLogView(const std::string& groupName) = 0;
    virtual void ForgetLogActivity() = 0;
    virtual void ForgetActiveTestMonitor() = 0;
    virtual bool LoadConfiguration() = 0;
    virtual void SetLogGroupEditorOpen(bool open) = 0;
    // Opens the help page of a context (command kHelpContext) or the help index.
    virtual void WinHelp(std::uint32_t data, std::uint32_t command) = 0;
};

// The running desktop application, null in a program without one.
LogWindowHost* GetLogWindowHost();

} // namespace vq
