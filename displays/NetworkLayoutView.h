#pragma once

#include "platform/classlib/View.h"

namespace vq {

// The Layout tab of a network interface's or a class's display: blank, standing in until its view is built.
class NetworkLayoutView : public CView {
    VQ_DECLARE_RUNTIME_CLASS(NetworkLayoutView)
public:
    void OnDraw(HDC) override {}
};

} // namespace vq
