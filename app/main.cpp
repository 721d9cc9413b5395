#include "shell/DesktopMain.h"

int main(int argc, char** argv) {
    return vq::DesktopMain(argc, argv);
}
