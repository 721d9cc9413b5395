#include "shell/DesktopOptions.h"

#include <filesystem>
#include <fstream>

namespace vq {

namespace {

bool IsReadableFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::ifstream(path).good();
}

} // namespace

DesktopOptions ParseDesktopOptions(int argc, const char* const* argv) {
    DesktopOptions options;
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--help" || word == "-h") {
            options.help = true;
        } else if (word == "--replay" || word == "--screenshot") {
            if (!hasValue) {
                options.error = word + " needs a file";
                break;
            }
            (word == "--replay" ? options.replayFile : options.screenshotFile) = argv[++i];
        } else if (word.starts_with("--")) {
            options.error = "unknown option " + word;
        } else if (!options.words.empty()) {
            options.error = "one word only: " + options.words.front() + " and " + word;
        } else {
            options.words.push_back(word);
        }
    }
    if (options.error.empty() && !options.replayFile.empty() && !IsReadableFile(options.replayFile))
        options.error = "cannot read the capture file " + options.replayFile;
    return options;
}

std::string DesktopUsage() {
    return "Usage: vorquel [--replay FILE] [--screenshot FILE] [WORD]\n"
           "\n"
           "The desktop network monitor. Without options it captures on every Ethernet adapter it may open.\n"
           "\n"
           "  WORD               a configuration database (.vqd) to open, PROMPT to choose one at once,\n"
           "                     MACONLY or MACONLYREV to learn only the hosts of configured devices\n"
           "  --replay FILE      frames come from the capture file (pcap, pcapng or snoop) through one\n"
           "                     replay adapter with MAC address 02:00:00:00:00:01 instead of the live\n"
           "                     adapters; a database without an interface on that address gains one\n"
           "                     named \"Replay\"\n"
           "  --screenshot FILE  saves the main window as a PNG once it shows after start-up\n"
           "  --help             this text\n"
           "\n"
           "Exit statuses (the program's own code in brackets; a parent sees its low eight bits):\n"
           "  0   closed, or start-up given up after telling why\n"
           "  1   no display: neither DISPLAY nor WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set\n"
           "  2   the command line names no run\n"
           "  10  (778) no configuration database was chosen, or a clipboard format cannot be registered\n"
           "  22  (790) the database engine cannot be used\n"
           "  32  (800) a network interface cannot be saved while adapters are assigned\n"
           "  33  (801) the system settings cannot be saved\n"
           "  34  (802) the configuration cannot be read for a database error\n";
}

} // namespace vq
