#pragma once

#include "toolkit/frames/TkWorkbook.h"

namespace vq {

// The frame of a log window: its caption is exactly the title the view administration gives it.
class LogFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(LogFrm)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

} // namespace vq
