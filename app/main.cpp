#include "displays/DisplayDocuments.h"
#include "shell/DesktopMain.h"

int main(int argc, char** argv) {
    vq::RegisterDisplayDocuments();
    return vq::DesktopMain(argc, argv);
}
