#pragma once

#include "toolkit/frames/TkWorkbook.h"

namespace vq {

class CFrameWnd;
class CView;

// The frame of every record editor (devices, classes, interfaces, reports).
class ConfigFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(ConfigFrm)
};

// Sizes the view's frame to a rectangle of the view's dialog units plus the frame's non-client size
// and an allowance in pixels each way; it moves only as far as it must to stay inside the client.
void SizeEditorFrame(CView& view, SIZE dialogUnits, SIZE allowance);
// Moves an MDI child up and left as far as it must to lie inside its client area.
void KeepInsideClient(CFrameWnd& frame);

} // namespace vq
