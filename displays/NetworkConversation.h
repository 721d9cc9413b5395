#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The Conversations tab of a network interface's display: blank, standing in until its view is built.
class NetworkConversation : public CView {
    VQ_DECLARE_RUNTIME_CLASS(NetworkConversation)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
