#include "displays/DisplayDocuments.h"

#include "displays/CDisplaySummary.h"
#include "displays/ClassSummary.h"
#include "displays/DeviceDoc.h"
#include "displays/NetworkDoc.h"
#include "displays/NetworkSummary.h"
#include "shell/COstrelixApp.h"

namespace vq {

void RegisterDisplayDocuments() {
    COstrelixApp::SetDisplayDocumentClasses(DeviceDoc::Class(), NetworkDoc::Class());
    COstrelixApp::SetSummaryViewClasses(CDisplaySummary::Class(), NetworkSummary::Class(), ClassSummary::Class());
}

} // namespace vq
