#pragma once

#include "toolkit/frames/TkWorkbook.h"

namespace vq {

// The frame of the CSV-logging templates of devices and network interfaces. A logging document is
// made without a frame, so none is ever shown; the template names one as every template does.
class NetworkLoggingFrm : public TkWorksheet {
    VQ_DECLARE_RUNTIME_CLASS(NetworkLoggingFrm)
};

} // namespace vq
