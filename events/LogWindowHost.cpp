/*
 * Finds the log's host by casting the running application object, so an application of another
 * type yields null.
 */
#include "events/LogWindowHost.h"

#include "platform/classlib/WinApp.h"

namespace vq {

LogWindowHost* GetLogWindowHost() {
    return dynamic_cast<LogWindowHost*>(AfxGetApp());
}

} // namespace vq
