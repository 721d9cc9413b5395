#pragma once

#include "platform/classlib/Dialog.h"

#include <string>

namespace vq {

// Asks the name of a new tool bar: OK only with a name, names cut to the longest a bar takes.
class TkNewToolBar : public CDialog {
    VQ_DECLARE_RUNTIME_CLASS(TkNewToolBar)
public:
    explicit TkNewToolBar(CWnd* parent = nullptr);

    std::string m_strName;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnNameChange();
};

} // namespace vq
