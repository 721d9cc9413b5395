#include "displays/NetworkConversation.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkConversation, CView)

} // namespace vq
