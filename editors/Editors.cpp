#include "editors/Editors.h"

#include "editors/EventEditorLink.h"
#include "editors/OstrelixConfigView.h"

namespace vq {

void RegisterEditors() {
    RegisterSettingsWindow();
    RegisterEventEditorWindows();
}

} // namespace vq
