#include "displays/DisplayDocuments.h"
#include "editors/OstrelixConfigView.h"
#include "shell/DesktopMain.h"

int main(int argc, char** argv) {
    vq::RegisterDisplayDocuments();
    vq::RegisterSettingsWindow();
    return vq::DesktopMain(argc, argv);
}
