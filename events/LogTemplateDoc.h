#pragma once

#include "platform/classlib/Document.h"

#include <string>

namespace vq {

class LogDoc;

// The document of a log-view window, standing in until the log views are built: opened under a
// log group's name it shows that group's entries, under an empty name every entry.
class LogTemplateDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(LogTemplateDoc)
public:
    // The kinds of LogView: one log group, or every entry with the system's.
    int GetKind() const;
    const std::string& GetGroupName() const { return m_GroupName; }
    BOOL OnOpenDocument(const char* name) override;

    LogDoc* m_Log = nullptr;
    // Set by the view administration on the documents it opened itself.
    bool m_SetUp = false;

private:
    std::string m_GroupName;
};

} // namespace vq
