#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The Conversations tab of a device display: blank, standing in until its view is built.
class DeviceConversation : public CView {
    VQ_DECLARE_RUNTIME_CLASS(DeviceConversation)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
