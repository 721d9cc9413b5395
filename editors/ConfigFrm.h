#pragma once

#include "toolkit/frames/TkWorkbook.h"

namespace vq {

class CView;

// The frame of every record editor (devices, classes, interfaces, reports).
class ConfigFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(ConfigFrm)
};

// Sizes the view's frame, without moving it, to a rectangle of the view's dialog units plus the
// frame's non-client size and an allowance in pixels each way.
void SizeEditorFrame(CView& view, SIZE dialogUnits, SIZE allowance);

} // namespace vq
