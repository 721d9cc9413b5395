#include "displays/NetworkTrend.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkTrend, CView)

} // namespace vq
