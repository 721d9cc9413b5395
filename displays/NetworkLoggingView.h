#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The view of the CSV-logging templates: a logging document writes its lines to files and has no
// window to draw in.
class NetworkLoggingView : public CView {
    VQ_DECLARE_RUNTIME_CLASS(NetworkLoggingView)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
