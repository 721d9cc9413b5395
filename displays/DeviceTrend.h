#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The Trends tab of a device display: blank, standing in until its view is built.
class DeviceTrend : public CView {
    VQ_DECLARE_RUNTIME_CLASS(DeviceTrend)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
