/*
 * Implements dynamic creation for the logging frame, which adds nothing to TkWorksheet.
 */
#include "displays/NetworkLoggingFrm.h"

namespace vq {

VQ_IMPLEMENT_DYNCREATE(NetworkLoggingFrm, TkWorksheet)

} // namespace vq
