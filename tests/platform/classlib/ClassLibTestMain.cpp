#include "tests/support/GuiTestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window objects need the GUI application before the first window exists.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    const vq::test::GuiTestEnvironment environment;
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
