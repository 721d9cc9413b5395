#pragma once

#include "displays/DisplayFrame.h"

namespace vq {

class DeviceDoc;

// The frame of a device display: Summary, Trends, Conversations, Protocols and the device's Log.
class DeviceFrm : public DisplayFrame {
    VQ_DECLARE_RUNTIME_CLASS(DeviceFrm)
    VQ_DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kHelpTopic = 32838;
    enum TabIndex : int { kSummaryTab, kTrendsTab, kConversationsTab, kProtocolsTab, kLogTab };

    // Binds the frame to its document and brings the log filter, title, icon and tabs up to date;
    // the summary view calls it each time before it asks whether the document is attached.
    void SetDocument(DeviceDoc* document);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    BOOL OnCreateClient(CCreateContext* context) override;

private:
    // Saving and command 32787 mean nothing in a device display.
    void OnIgnoredCommand() {}
};

} // namespace vq
