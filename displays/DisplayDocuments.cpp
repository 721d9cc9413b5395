#include "displays/DisplayDocuments.h"

#include "displays/ClassDoc.h"
#include "displays/ClassFrm.h"
#include "displays/DeviceDoc.h"
#include "displays/DeviceFrm.h"
#include "displays/NetworkDoc.h"
#include "displays/NetworkFrm.h"
#include "shell/COstrelixApp.h"

namespace vq {

void RegisterDisplayDocuments() {
    using Window = COstrelixApp::DisplayWindow;
    COstrelixApp::SetDisplayClasses(Window::kDevice, &DeviceDoc::Class(), &DeviceFrm::Class(), nullptr);
    COstrelixApp::SetDisplayClasses(Window::kNetwork, &NetworkDoc::Class(), &NetworkFrm::Class(), nullptr);
    COstrelixApp::SetDisplayClasses(Window::kClass, &ClassDoc::Class(), &ClassFrm::Class(), nullptr);
}

} // namespace vq
