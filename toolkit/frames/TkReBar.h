#pragma once

#include "platform/classlib/ReBar.h"

namespace vq {

// The toolkit's rebar: after the class library's fixed layout every toolkit bar in a band lays
// itself out again for the same orientation, so that bars which size themselves by their owner
// (row-owner tool bars) tell their bands the size they now have.
class TkReBar : public CReBar {
    VQ_DECLARE_RUNTIME_CLASS(TkReBar)
public:
    SIZE CalcFixedLayout(BOOL stretch, BOOL horz) override;
};

} // namespace vq
