#include "displays/DisplayDocuments.h"
#include "tests/support/GuiTestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// The application object and its dialogs need the GUI application before the first window.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    vq::RegisterDisplayDocuments();
    const vq::test::GuiTestEnvironment environment;
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
