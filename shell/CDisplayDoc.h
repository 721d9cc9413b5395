#pragma once

#include "platform/classlib/Document.h"

#include <functional>
#include <string>
#include <vector>

namespace vq {

class ExplorerInfo;
class MonitorDataReply;

// The display document, standing in until the displays are built: it is bound to the object it
// shows (opened under the object's name, it looks the object up by that name) and records the
// monitor replies passed to it and the resets of its views.
class CDisplayDoc : public CDocument {
    VQ_DECLARE_RUNTIME_CLASS(CDisplayDoc)
public:
    struct Call {
        std::string operation;
        int key;
        bool operator==(const Call&) const = default;
    };

    CDisplayDoc();
    ~CDisplayDoc() override;

    virtual void OnSummaryInitialize(const MonitorDataReply&, int key) {
        m_Calls.push_back({"summary init", key});
    }
    virtual void OnSummaryUpdate(const MonitorDataReply&, int key) { m_Calls.push_back({"summary", key}); }
    virtual void OnConversationInitialize(const MonitorDataReply&, int key) {
        m_Calls.push_back({"conversation init", key});
    }
    virtual void OnConversationUpdate(const MonitorDataReply&, int key) {
        m_Calls.push_back({"conversation", key});
    }
    virtual void OnTrendInitialize(const MonitorDataReply&, int key) {
        m_Calls.push_back({"trend init", key});
    }
    virtual void OnTrendUpdate(const MonitorDataReply&, int key) { m_Calls.push_back({"trend", key}); }
    void ResetViews() { ++m_Resets; }

    ExplorerInfo* GetExplorerInfo() const { return m_Object; }
    void SetExplorerInfo(ExplorerInfo* object) { m_Object = object; }
    // The title becomes the object's display text.
    void RefreshTitle();
    // Binds the document to the configured object of that name; false when there is none.
    BOOL OnOpenDocument(const char* name) override;
    // A document opened under an object's name keeps the object's display text as its title.
    void SetPathName(const char* path) override;

    // Every display document that exists, in the order they were made.
    static void ForEach(const std::function<void(CDisplayDoc&)>& visit);

    std::vector<Call> m_Calls;
    int m_Resets = 0;

protected:
    // The object of that name among the objects of the document's kind.
    virtual ExplorerInfo* FindObject(const std::string&) const { return nullptr; }
    // Asks every window of the document to close, at once.
    void CloseViews();

    ExplorerInfo* m_Object = nullptr;
};

} // namespace vq
