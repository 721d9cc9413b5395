/*
 * Runs both registrations before DesktopMain, whose return value becomes the exit code.
 */
#include "displays/DisplayDocuments.h"
#include "editors/Editors.h"
#include "shell/DesktopMain.h"

int main(int argc, char** argv) {
    vq::RegisterDisplayDocuments();
    vq::RegisterEditors();
    return vq::DesktopMain(argc, argv);
}
