/*
 * Lays out a private home for test runs once, then starts the program in it as often as asked, so
 * settings written by one run are there for the next.
 */
#include "tests/app/xvfb/VorquelFolders.h"

#include "tests/support/TestPaths.h"

#include <filesystem>

namespace vq::test {

VorquelFolders::VorquelFolders() {
    for (const char* folder : {"home", "config", "data", "cache", "runtime"})
        std::filesystem::create_directory(m_Folder.Path() / folder);
    // The XDG rules want the runtime folder open to its owner alone, whatever the umask left.
    std::filesystem::permissions(m_Folder.Path() / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::copy_file(TestPath("VQ_CONFIG_TEMPLATE"), Database());
}

std::unique_ptr<ProgramRun> VorquelFolders::Start(const std::string& display, const std::vector<std::string>& options) {
    ProgramStart start;
    start.program = TestPath("VQ_VORQUEL");
    start.arguments = {Database(), "--replay", TestPath("VQ_TEST_DATA_DIR") + "/captures/namespace.pcap"};
    start.arguments.insert(start.arguments.end(), options.begin(), options.end());
    start.environment = {
        "DISPLAY=" + display, "HOME=" + File("home"), "XDG_CONFIG_HOME=" + File("config"),
        "XDG_DATA_HOME=" + File("data"), "XDG_CACHE_HOME=" + File("cache"), "XDG_RUNTIME_DIR=" + File("runtime"),
        // Help asked for by F1 opens nothing outside the test.
        "VQ_HELP_OPENER=/bin/true",
    };
    start.workingFolder = m_Folder.Path().string();
    // Counting up first makes the first log run-1.log, and each start gets its own.
    start.logFile = File("run-" + std::to_string(++m_Runs) + ".log");
    return std::make_unique<ProgramRun>(start);
}

} // namespace vq::test
