#pragma once

#include "shell/CDisplayDoc.h"

#include <string>
#include <vector>

namespace vq::test {

struct RecordedCall {
    std::string operation;
    int key;
    bool operator==(const RecordedCall&) const = default;
};

// A display document that records the replies passed to it and the hints it sends, instead of
// acting on them.
template <typename Document> class Recording : public Document {
public:
    void OnSummaryInitialize(const MonitorDataReply&, int key) override {
        m_Calls.push_back({"summary init", key});
    }
    void OnSummaryUpdate(const MonitorDataReply&, int key) override { m_Calls.push_back({"summary", key}); }
    void OnConversationInitialize(const MonitorDataReply&, int key) override {
        m_Calls.push_back({"conversation init", key});
    }
    void OnConversationUpdate(const MonitorDataReply&, int key) override {
        m_Calls.push_back({"conversation", key});
    }
    void OnTrendInitialize(const MonitorDataReply&, int key) override {
        m_Calls.push_back({"trend init", key});
    }
    void OnTrendUpdate(const MonitorDataReply&, int key) override { m_Calls.push_back({"trend", key}); }
    // Hints reach the log writer, which records them.
    bool IsLogging() const override { return true; }
    void WriteLog(CView*, LPARAM hint) override {
        m_Hints.push_back(int(hint));
        if (hint == CDisplayDoc::kHintReset) ++m_Resets;
    }

    std::vector<RecordedCall> m_Calls;
    std::vector<int> m_Hints;
    int m_Resets = 0;
};

// A display document that acts on the replies and records the hints it sends.
template <typename Document> class HintRecording : public Document {
public:
    bool IsLogging() const override { return true; }
    void WriteLog(CView*, LPARAM hint) override { m_Hints.push_back(int(hint)); }

    std::vector<int> m_Hints;
};

} // namespace vq::test
