#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The Trends tab of a network interface's display: blank, standing in until its view is built.
class NetworkTrend : public CView {
    VQ_DECLARE_RUNTIME_CLASS(NetworkTrend)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
