#include "displays/DisplayDocuments.h"

#include "displays/DeviceDoc.h"
#include "displays/NetworkDoc.h"
#include "shell/COstrelixApp.h"

namespace vq {

void RegisterDisplayDocuments() {
    COstrelixApp::SetDisplayDocumentClasses(DeviceDoc::Class(), NetworkDoc::Class());
}

} // namespace vq
