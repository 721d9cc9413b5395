#include "displays/DisplayDocuments.h"
#include "editors/Editors.h"
#include "platform/gui/TerminationSignals.h"

#include <QApplication>
#include <gtest/gtest.h>

// The desktop program's windows need the GUI application before the first window; the signals its
// tests send themselves are left to the program's loop, as in the program.
int main(int argc, char** argv) {
    vq::TerminationSignals::Block();
    vq::RegisterDisplayDocuments();
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vq::RegisterEditors();
    return RUN_ALL_TESTS();
}
