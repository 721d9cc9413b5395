#include "displays/NetworkProtocol.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkProtocol, CView)

} // namespace vq
