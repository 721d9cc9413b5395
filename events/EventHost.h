#pragma once

#include "events/MailSession.h"
#include "model/SystemDocHost.h"

#include <string>

namespace vq {

class HeadlessApp;
class LogDoc;
class Monitor;

// What the event handler and the event log ask of the program that runs them: the monitor and its
// state, the configuration, the log, the mail session and where the log's path is kept. The
// desktop application implements it and hands itself to both at start-up.
class EventHost : public SystemDocHost, public MailSession {
public:
    virtual Monitor* GetMonitor() const = 0;
    virtual int GetMonitorState() const = 0;
    virtual bool IsEventHandlerRunning() const = 0;
    // The main thread's end of the engine's messages, where alarms report.
    virtual HeadlessApp& GetThreadObject() = 0;
    virtual LogDoc* GetLogDoc() const = 0;
    virtual bool IsCsvLoggingEnabled() const = 0;
    virtual void WriteEventLogPath(const std::string& path) = 0;
    // Main thread only: empty when the root record asks for the default logon.
    virtual MapiCredentials GetMapiCredentials() const = 0;
};

} // namespace vq
