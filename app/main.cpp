#include "displays/DisplayDocuments.h"
#include "displays/LogActivityPrint.h"
#include "editors/OstrelixConfigView.h"
#include "shell/DesktopMain.h"

int main(int argc, char** argv) {
    vq::RegisterDisplayDocuments();
    vq::InstallLogActivityPrinter();
    vq::RegisterSettingsWindow();
    return vq::DesktopMain(argc, argv);
}
