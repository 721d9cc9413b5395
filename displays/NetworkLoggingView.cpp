/*
 * Implements dynamic creation for the logging view, whose drawing does nothing.
 */
#include "displays/NetworkLoggingView.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkLoggingView, CView)

} // namespace vq
