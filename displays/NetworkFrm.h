#pragma once

#include "displays/DisplayFrame.h"

namespace vq {

class NetworkDoc;

// The frame of a network interface's display: Summary, Trends, Conversations, Protocols, the
// interface's Layout and its Log.
class NetworkFrm : public DisplayFrame {
    VQ_DECLARE_RUNTIME_CLASS(NetworkFrm)
public:
    enum TabIndex : int { kSummaryTab, kTrendsTab, kConversationsTab, kProtocolsTab, kLayoutTab, kLogTab };

    // Binds the frame to its document and brings the log filter, title, icon and tabs up to date;
    // the summary view calls it each time before it asks whether the document is attached.
    void SetDocument(NetworkDoc* document);

protected:
    BOOL OnCreateClient(CCreateContext* context) override;
};

} // namespace vq
