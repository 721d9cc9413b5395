/*
 * Tells the application which frame and view class opens for five kinds of record editor, and
 * leaves the settings window and the event editor to registration functions of their own.
 */
#include "editors/Editors.h"

#include "editors/ConfigClassView.h"
#include "editors/ConfigDeviceView.h"
#include "editors/ConfigFrm.h"
#include "editors/ConfigLogGroupView.h"
#include "editors/ConfigNetworkView.h"
#include "editors/ConfigReportView.h"
#include "editors/EventEditorLink.h"
#include "editors/OstrelixConfigView.h"
#include "shell/COstrelixApp.h"

namespace vq {

// No window is opened here: each SetEditorClasses call hands over the addresses of two class
// objects, with null as its second argument.
void RegisterEditors() {
    RegisterSettingsWindow();
    COstrelixApp::SetEditorClasses(COstrelixApp::EditorWindow::kDevice, nullptr, &ConfigFrm::Class(),
                                   &ConfigDeviceView::Class());
    // Log groups bring a frame class of their own; the other four kinds share ConfigFrm and differ
    // in the view.
    COstrelixApp::SetEditorClasses(COstrelixApp::EditorWindow::kLogGroup, nullptr, &ConfigLogGroupFrm::Class(),
                                   &ConfigLogGroupView::Class());
    COstrelixApp::SetEditorClasses(COstrelixApp::EditorWindow::kClass, nullptr, &ConfigFrm::Class(),
                                   &ConfigClassView::Class());
    COstrelixApp::SetEditorClasses(COstrelixApp::EditorWindow::kNetwork, nullptr, &ConfigFrm::Class(),
                                   &ConfigNetworkView::Class());
    COstrelixApp::SetEditorClasses(COstrelixApp::EditorWindow::kReport, nullptr, &ConfigFrm::Class(),
                                   &ConfigReportView::Class());
    RegisterEventEditorWindows();
}

} // namespace vq
