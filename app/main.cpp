#include "displays/LogActivityPrint.h"
#include "shell/DesktopMain.h"

int main(int argc, char** argv) {
    vq::InstallLogActivityPrinter();
    return vq::DesktopMain(argc, argv);
}
