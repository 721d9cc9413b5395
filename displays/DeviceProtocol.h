#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The Protocols tab of a device display: blank, standing in until its view is built.
class DeviceProtocol : public CView {
    VQ_DECLARE_RUNTIME_CLASS(DeviceProtocol)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
