#pragma once

#include "platform/classlib/Document.h"

#include <string>

namespace vq {

class LogDoc;

// The document of a log window: opened under a log group's name it shows that group's entries,
// under an empty name every entry. It has nothing to save and never asks to.
class LogTemplateDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(LogTemplateDoc)
public:
    BOOL OnOpenDocument(const char* name) override;
    BOOL OnSaveDocument(const char*) override { return TRUE; }
    BOOL SaveModified() override { return TRUE; }

    // 1 a log group, 4 every event; 0 for a document created new.
    int m_ViewKind = 0;
    std::string m_ViewName;
    LogDoc* m_Log = nullptr;
    // Set by the view administration on the documents it opened itself.
    bool m_SetUp = false;
};

} // namespace vq
