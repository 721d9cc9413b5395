#include "displays/NetworkLayoutView.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkLayoutView, CView)

} // namespace vq
