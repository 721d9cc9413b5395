#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The Protocols tab of a network interface's display: blank, standing in until its view is built.
class NetworkProtocol : public CView {
    VQ_DECLARE_RUNTIME_CLASS(NetworkProtocol)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
