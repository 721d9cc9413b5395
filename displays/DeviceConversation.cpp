#include "displays/DeviceConversation.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(DeviceConversation, CView)

} // namespace vq
