/*
 * Turns the command line into a DesktopOptions, names the replay adapter's device from it and
 * holds the usage text. The parser prints nothing: the first mistake goes into the error field and
 * ends the loop, and the checks that span several options run only while that field is empty.
 */
#include "shell/DesktopOptions.h"

#include "platform/packet/DeviceName.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace vq {

namespace {

bool IsReadableFile(const std::string& path) {
    std::error_code error;
    // With the error code a missing path answers false instead of throwing. The type is tested as
    // well because opening a directory as a stream can succeed.
    return std::filesystem::is_regular_file(path, error) && std::ifstream(path).good();
}

// A whole number of megabytes above 0, the whole text read.
std::optional<unsigned> ParseMegabytes(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "512" gives 512, while "512MB" stops at the M and
    // gives nothing. A sign, a leading space, 0 and a number too large for unsigned are refused
    // too.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value == 0)
        return std::nullopt;
    return value;
}

// A factor above 0, the whole text read.
std::optional<double> ParsePace(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The conversion also accepts "inf" and "nan". The finite test is needed for both, since a NaN
    // compares false with 0 and would pass the last condition.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value <= 0.0)
        return std::nullopt;
    return value;
}

} // namespace

DesktopOptions ParseDesktopOptions(int argc, const char* const* argv) {
    DesktopOptions options;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--help" || word == "-h") {
            // Reading goes on after this, so an error can be set beside help; DesktopMain looks at
            // help first.
            options.help = true;
        } else if (word == "--replay" || word == "--screenshot") {
            if (!hasValue) {
                options.error = word + " needs a file";
                break;
            }
            (word == "--replay" ? options.replayFile : options.screenshotFile) = argv[++i];
        } else if (word == "--pace") {
            // Looks at the next word without moving on; i advances only once the value is
            // accepted, so the message can still quote it.
            const std::optional<double> pace = hasValue ? ParsePace(argv[i + 1]) : std::nullopt;
            if (!pace) {
                options.error =
                    "--pace needs a factor above 0" + (hasValue ? ": " + std::string(argv[i + 1]) : "");
                break;
            }
            options.pace = *pace;
            ++i;
        } else if (word == "--memory-limit") {
            const std::optional<unsigned> megabytes = hasValue ? ParseMegabytes(argv[i + 1]) : std::nullopt;
            if (!megabytes) {
                options.error = "--memory-limit needs a whole number of megabytes above 0" +
                                (hasValue ? ": " + std::string(argv[i + 1]) : "");
                break;
            }
            options.memoryLimitMb = *megabytes;
            ++i;
        } else if (word.starts_with("--")) {
            // Two dashes make an unknown option an error; a word with a single dash, other than
            // -h, is taken as the application's word.
            options.error = "unknown option " + word;
        } else if (!options.words.empty()) {
            options.error = "one word only: " + options.words.front() + " and " + word;
        } else {
            options.words.push_back(word);
        }
    }
    // Done after the loop so that --pace may stand before --replay. A pace of 0 can only mean that
    // none was given, because ParsePace refuses 0.
    if (options.error.empty() && options.pace > 0.0 && options.replayFile.empty())
        options.error = "--pace needs --replay";
    if (options.error.empty() && !options.replayFile.empty() && !IsReadableFile(options.replayFile))
        options.error = "cannot read the capture file " + options.replayFile;
    return options;
}

std::string ReplayDeviceName(const DesktopOptions& options, std::string_view mac) {
    std::error_code error;
    // An absolute path keeps the name independent of the working directory; if it cannot be
    // formed, the path goes in as it was typed.
    const std::filesystem::path file = std::filesystem::absolute(options.replayFile, error);
    std::string name = std::string(DeviceName::kPrefix) + std::string(DeviceName::kReplayPrefix) +
                       (error ? options.replayFile : file.string()) + "?mac=" + std::string(mac);
    // No pace part is written for 0, the default of reading as fast as possible.
    if (options.pace > 0.0) {
        // The shortest text that reads back as the same factor.
        char pace[32];
        // The conversion writes no terminating zero, so the text is cut at the returned pointer;
        // 32 characters are ample for a double's shortest form. A pace of 0.5 adds "&pace=0.5".
        const auto written = std::to_chars(pace, pace + sizeof pace, options.pace);
        name += "&pace=" + std::string(pace, written.ptr);
    }
    return name;
}

// Printed for --help and after a command line error. Statuses 1 and 2 must match kNoDisplay and
// kUsage; the others are the bracketed code's low eight bits, as 778 - 3 * 256 = 10.
std::string DesktopUsage() {
    return "Usage: vorquel [--replay FILE [--pace FACTOR]] [--screenshot FILE] [--memory-limit MB] [WORD]\n"
           "\n"
           "The desktop network monitor. Without options it captures on every Ethernet adapter it may open.\n"
           "\n"
           "  WORD               a configuration database (.vqd) to open, PROMPT to choose one at once,\n"
           "                     MACONLY or MACONLYREV to learn only the hosts of configured devices\n"
           "  --replay FILE      frames come from the capture file (pcap, pcapng or snoop) through one\n"
           "                     replay adapter with MAC address 02:00:00:00:00:01 instead of the live\n"
           "                     adapters; a database without an interface on that address gains one\n"
           "                     named \"Replay\"\n"
           "  --pace FACTOR      replays at FACTOR times the file's own pace (1: as it was captured;\n"
           "                     default: as fast as the file can be read)\n"
           "  --screenshot FILE  saves the main window as a PNG once it shows after start-up\n"
           "  --memory-limit MB  the most memory the program is to hold (default: half the machine's);\n"
           "                     approaching it, capture pauses until memory is back, and at it frames\n"
           "                     of new conversations are counted as lost\n"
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
