#include "toolkit/frames/TkReBar.h"

#include "toolkit/frames/TkControlBar.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(TkReBar, CReBar)

SIZE TkReBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    const SIZE size = CReBar::CalcFixedLayout(stretch, horz);
    const int count = int(SendMessage(RB_GETBANDCOUNT));
    for (int i = 0; i < count; ++i) {
        REBARBANDINFO band;
        band.fMask = RBBIM_CHILD;
        if (!SendMessage(RB_GETBANDINFO, WPARAM(i), reinterpret_cast<LPARAM>(&band))) continue;
        // Only for what the bar does on the way: its own size is the band's business.
        if (auto* bar = dynamic_cast<TkControlBar*>(CWnd::FromHandlePermanent(band.hwndChild)))
            bar->CalcFixedLayout(stretch, horz);
    }
    return size;
}

} // namespace vq
