#include "displays/DeviceProtocol.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceProtocol, CView)

} // namespace vq
