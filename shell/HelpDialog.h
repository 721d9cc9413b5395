#pragma once

#include "platform/classlib/Dialog.h"

namespace vq {

// A dialog whose help is the topic of its own template: F1 anywhere in it asks the application's
// help for the template id.
class HelpDialog : public CDialog {
public:
    HelpDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent), m_TemplateId(templateId) {}

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    UINT GetTemplateId() const { return m_TemplateId; }

private:
    UINT m_TemplateId;
};

} // namespace vq
