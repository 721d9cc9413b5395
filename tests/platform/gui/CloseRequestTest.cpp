#include "WindowFixture.h"
#include "platform/gui/WindowRecord.h"
#include "platform/gui/WindowWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace vq::test {
namespace {

class CloseRequestTest : public WindowTest {};

// The desktop's close request (its close button, a window list) reaches the window as its own
// Close command, and the window stays until the program lets it go; a child gets none.
TEST_F(CloseRequestTest, TheDesktopsCloseRequestIsATopLevelWindowsCloseCommand) {
    const HWND top = Make("Spy", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {10, 10, 210, 160});
    const HWND child = Make("Spy", WS_CHILD | WS_VISIBLE, {5, 5, 55, 55}, top);
    for (HWND window : {top, child}) {
        QCloseEvent request;
        QCoreApplication::sendEvent(FindWindowRecord(window)->widget, &request);
        EXPECT_FALSE(request.isAccepted());
    }
    OffscreenHarness::RunUntilIdle();
    const auto closeCommands = [](HWND window) {
        int count = 0;
        for (const Seen& s : seen)
            count += s.window == window && s.message == WM_SYSCOMMAND && (s.wParam & 0xFFF0) == SC_CLOSE ? 1 : 0;
        return count;
    };
    EXPECT_EQ(closeCommands(top), 1);
    EXPECT_EQ(closeCommands(child), 0);
    // The spy lets the default handling close it, as a program that agrees does.
    EXPECT_FALSE(IsWindow(top));
}

} // namespace
} // namespace vq::test
