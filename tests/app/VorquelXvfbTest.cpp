#include "tests/app/DesktopDriverSupport.h"
#include "tests/app/ProgramRun.h"
#include "tests/app/xvfb/XDisplay.h"
#include "tests/app/xvfb/XvfbServer.h"
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace vq::test {
namespace {

using namespace std::chrono_literals;

// Generous for a sanitizer build on a busy machine; the start-up dialog alone stays ten seconds.
constexpr auto kStartLimit = 180s;
constexpr auto kEndLimit = 60s;

// The menu bar and the row of tool bars beneath it end above this line of the main window; below
// lie the views and panes, which change with the monitor's figures.
constexpr int kToolBarRowBottom = 48;

// The first of the top `rows` rows in which the two pictures' colours differ, or -1. The byte that
// RGB32 leaves unused differs between a grab of the screen and a picture read from a file.
int FirstRowApart(const QImage& left, const QImage& right, int rows) {
    for (int row = 0; row < std::min({rows, left.height(), right.height()}); ++row)
        for (int x = 0; x < std::min(left.width(), right.width()); ++x)
            if ((left.pixel(x, row) ^ right.pixel(x, row)) & 0xFFFFFF) return row;
    return -1;
}

// Waits until the program has written its own picture of the main window.
QImage WaitForOwnScreenshot(const std::string& file, ProgramRun& run) {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline && run.Running()) {
        const QImage image(QString::fromStdString(file));
        if (!image.isNull()) return image.convertToFormat(QImage::Format_RGB32);
        std::this_thread::sleep_for(100ms);
    }
    return {};
}

// The built program on an X server of the test's own, as a user starts it twice: the first run shows
// the main frame as its own picture does and ends on the desktop's close request, the second, in the
// same folders, ends on SIGTERM; both with status 0 and no sanitizer report.
TEST(VorquelXvfbTest, ShowsTheMainFrameAndEndsOnCloseAndOnTermination) {
    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    TemplateDatabase(folders.DefaultDatabase()).Close();
    const std::string output = TestPath("VQ_TEST_OUTPUT_DIR");
    const std::string own = output + "/vorquel-xvfb-own.png";
    std::filesystem::remove(own);

    auto first = StartOnDisplay(folders, server.ClientEnvironment(), {"--screenshot", own});
    const auto window = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(window) << first->Log();
    const QImage ownImage = WaitForOwnScreenshot(own, *first);
    ASSERT_FALSE(ownImage.isNull()) << first->Log();
    ASSERT_TRUE(display.Ping(*window, kEndLimit));
    const auto area = display.Area(*window);
    ASSERT_TRUE(area);
    const QImage screen = display.GrabUntil(
        *area,
        [&](const QImage& image) {
            return image.size() == ownImage.size() && FirstRowApart(image, ownImage, kToolBarRowBottom) < 0;
        },
        kEndLimit);
    screen.save(QString::fromStdString(output + "/vorquel-xvfb-screen.png"));
    ASSERT_EQ(screen.size(), ownImage.size());
    EXPECT_EQ(FirstRowApart(screen, ownImage, kToolBarRowBottom), -1)
        << "the screen's menu and tool bar rows differ from the program's own picture";
    display.RequestClose(*window);
    const auto closed = first->WaitForExit(kEndLimit);
    ASSERT_TRUE(closed) << "the close request did not end it";
    EXPECT_EQ(DescribeStatus(*closed), "status 0");
    EXPECT_EQ(SanitizerReport(first->Log()), "");

    auto second = StartOnDisplay(folders, server.ClientEnvironment());
    const auto again = display.WaitForWindow("Vorquel", kStartLimit);
    ASSERT_TRUE(again) << second->Log();
    ASSERT_TRUE(display.Ping(*again, kEndLimit));
    second->Signal(SIGTERM);
    const auto terminated = second->WaitForExit(kEndLimit);
    ASSERT_TRUE(terminated) << "SIGTERM did not end it";
    EXPECT_EQ(DescribeStatus(*terminated), "status 0");
    EXPECT_EQ(SanitizerReport(second->Log()), "");
}

} // namespace
} // namespace vq::test
