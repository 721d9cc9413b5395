#pragma once

#include "displays/DisplayFrame.h"

namespace vq {

class ClassDoc;
class NetworkLayoutView;

// The frame of a device class's display: the class Summary and the Layout of its devices.
class ClassFrm : public DisplayFrame {
    VQ_DECLARE_RUNTIME_CLASS(ClassFrm)
public:
    enum TabIndex : int { kSummaryTab, kLayoutTab };

    // Keeps the document, takes its title and icon, and shows the tab the document remembers;
    // the summary view calls it each time before it asks whether the document is attached.
    void SetDocument(ClassDoc* document);
    NetworkLayoutView* GetLayoutView() const { return m_LayoutView; }

protected:
    BOOL OnCreateClient(CCreateContext* context) override;

private:
    // The tab window owns it.
    NetworkLayoutView* m_LayoutView = nullptr;
};

} // namespace vq
