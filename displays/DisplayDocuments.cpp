/*
 * Hands the application a document, frame and summary view class for each of the three kinds of
 * display window, then a frame and a view class for logging. Only class descriptors are passed, so
 * no document or window is made here.
 */
#include "displays/DisplayDocuments.h"

#include "displays/CDisplaySummary.h"
#include "displays/ClassSummary.h"
#include "displays/ClassDoc.h"
#include "displays/ClassFrm.h"
#include "displays/DeviceDoc.h"
#include "displays/DeviceFrm.h"
#include "displays/NetworkDoc.h"
#include "displays/NetworkLoggingFrm.h"
#include "displays/NetworkLoggingView.h"
#include "displays/NetworkSummary.h"
#include "displays/NetworkFrm.h"
#include "shell/COstrelixApp.h"

namespace vq {

void RegisterDisplayDocuments() {
    using Window = COstrelixApp::DisplayWindow;
    // The device display uses CDisplaySummary directly, while the network and class displays name
    // a summary view of their own.
    COstrelixApp::SetDisplayClasses(Window::kDevice, &DeviceDoc::Class(), &DeviceFrm::Class(), &CDisplaySummary::Class());
    COstrelixApp::SetDisplayClasses(Window::kNetwork, &NetworkDoc::Class(), &NetworkFrm::Class(), &NetworkSummary::Class());
    COstrelixApp::SetDisplayClasses(Window::kClass, &ClassDoc::Class(), &ClassFrm::Class(), &ClassSummary::Class());
    COstrelixApp::SetLoggingClasses(&NetworkLoggingFrm::Class(), &NetworkLoggingView::Class());
}

} // namespace vq
