#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vq {

// The desktop program's command line: the one word of the application (a database path, PROMPT,
// MACONLY or MACONLYREV) and the options beside it.
struct DesktopOptions {
    // Exit statuses besides the application's own: no display to show windows on, and a command
    // line that names no run.
    static constexpr int kNoDisplay = 1;
    static constexpr int kUsage = 2;

    std::vector<std::string> words;
    // Frames come from this capture file through one replay adapter instead of the live ones.
    std::string replayFile;
    // The replay's pace as a factor of the file's own (1: as it was captured); 0: as fast as the
    // file can be read.
    double pace = 0.0;
    // The whole main window is saved here as a PNG once it shows after start-up.
    std::string screenshotFile;
    // The most memory the program is to hold, in megabytes; 0: half the machine's.
    unsigned memoryLimitMb = 0;
    bool help = false;
    // What is wrong with the command line; empty when it reads.
    std::string error;
};

DesktopOptions ParseDesktopOptions(int argc, const char* const* argv);
// The device name of the one adapter that replays the options' file at their pace, with this MAC.
std::string ReplayDeviceName(const DesktopOptions& options, std::string_view mac);
// What --help prints: the options, the word and every exit status.
std::string DesktopUsage();

} // namespace vq
