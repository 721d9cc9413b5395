#include "tests/app/DesktopDriverSupport.h"
#include "tests/app/xvfb/Monkey.h"
#include "tests/app/xvfb/XDisplay.h"
#include "tests/app/xvfb/XvfbServer.h"
#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <string>

namespace vq::test {
namespace {

// A whole number from the environment, or `fallback`.
std::uint64_t Setting(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::stoull(text) : fallback;
}

// Random input at the desktop program's main window, as a careless user gives it. The build sets
// how many events and how long (VQ_MONKEY_EVENTS, VQ_MONKEY_SECONDS); each run takes a new seed
// unless VQ_MONKEY_SEED repeats one.
TEST(VorquelMonkeyTest, LivesThroughRandomInput) {
    MonkeyLimits limits;
    limits.events = static_cast<int>(Setting("VQ_MONKEY_EVENTS", 3000));
    limits.time = std::chrono::seconds(Setting("VQ_MONKEY_SECONDS", 300));
    const std::uint64_t seed = Setting("VQ_MONKEY_SEED", std::random_device()());
    std::cout << "seed " << seed << " (VQ_MONKEY_SEED=" << seed << " repeats this run)" << std::endl;

    const XvfbServer server(TestPath("VQ_XVFB"));
    XDisplay display(server.Display());
    DesktopFolders folders;
    TemplateDatabase(folders.DefaultDatabase()).Close();
    Monkey monkey(display, "Vorquel", [&] { return StartOnDisplay(folders, server.ClientEnvironment()); }, seed, limits);
    EXPECT_EQ(monkey.Run(), "");
    std::cout << monkey.Played() << " events over " << monkey.Starts() << " starts" << std::endl;
}

} // namespace
} // namespace vq::test
