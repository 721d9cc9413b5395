#include "displays/DeviceTrend.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceTrend, CView)

} // namespace vq
