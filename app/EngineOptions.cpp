/*
 * Turns the command line into an EngineOptions and holds the help text. EngineOptions::Parse walks
 * the arguments once from left to right, reads numbers through two strict helpers and hands each
 * alarm text to AlarmSpec::Parse, which cuts it at the colons. The first thing wrong ends the walk
 * with a one-line message; nullopt means success. Rules that tie options to each other wait until
 * the walk is over, since the options may come in any order. Files and adapters are only named
 * here, not opened or looked up.
 */
#include "app/EngineOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace vq {

namespace {

// Empty parts are kept: "packets::60" gives "packets", "" and "60", so a missing field fails its
// own check instead of shifting the later ones. There is at least one part even for an empty text.
// The parts point into the caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        // Without a further separator `end` is npos and substr takes the whole rest, so the last
        // part is stored before the return below.
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// from_chars ignores the locale, so the decimal separator is a dot on every machine, and it skips
// no leading blanks.
std::optional<double> ParseDouble(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops without an error at the first character it can't use, so "1.5x" is refused
    // only by the comparison of `end`. It also reads "inf" and "nan" as numbers, which isfinite
    // turns away.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A minus sign is no part of an unsigned number and fails, and 4294967296 is reported as out of
// range rather than wrapped to 0.
std::optional<uint32_t> ParseUnsigned(std::string_view text) {
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

// "octets:1000:60:rising" gives 1000 octets per second over 60 seconds in rising mode;
// "octets:1000:60" leaves the mode at its default, Crossing. Names must match exactly, in lower
// case.
std::optional<AlarmSpec> AlarmSpec::Parse(const std::string& text) {
    constexpr uint32_t kOneDay = 86'400;
    const std::vector<std::string_view> parts = Split(text, ':');
    if (parts.size() < 3 || parts.size() > 4) return std::nullopt;
    AlarmSpec spec;
    if (parts[0] == "packets")
        spec.counter = Counter::Packets;
    else if (parts[0] == "octets")
        spec.counter = Counter::Octets;
    else
        return std::nullopt;
    const std::optional<double> rate = ParseDouble(parts[1]);
    const std::optional<uint32_t> period = ParseUnsigned(parts[2]);
    // A rate of 0 is allowed, a period of 0 is not; 86400 seconds still passes and 86401 fails.
    // The optionals are tested before they are read, so the order of the conditions matters.
    if (!rate || *rate < 0.0 || !period || *period == 0 || *period > kOneDay) return std::nullopt;
    spec.rate = *rate;
    spec.periodSeconds = *period;
    if (parts.size() == 4) {
        if (parts[3] == "rising")
            spec.mode = Mode::Rising;
        else if (parts[3] == "falling")
            spec.mode = Mode::Falling;
        else if (parts[3] == "crossing")
            spec.mode = Mode::Crossing;
        else
            return std::nullopt;
    }
    return spec;
}

// Nothing ties this text to the code: an option, default or limit changed in Parse or where the
// options are used has to be changed here by hand.
const char* EngineOptions::Usage() {
    return "usage: vorquel-engine [--config FILE] [--history FILE] [--adapter NAME]...\n"
           "                      [--replay FILE [--pace FACTOR]] [--alarm SPEC]... [--json] "
           "[--conversations]\n"
           "                      [--no-dns] [--memory-limit MB] [--capture FILE]\n"
           "\n"
           "Runs the monitor engine without a window and prints the replies of its actions.\n"
           "\n"
           "  --config FILE     configuration database; created from the template when missing\n"
           "                    (default: engine.vqd in $XDG_DATA_HOME/vorquel/engine, else in\n"
           "                    ~/.local/share/vorquel/engine, kept from run to run)\n"
           "  --history FILE    history database; created when missing (default: beside the configuration)\n"
           "  --adapter NAME    capture on this interface (as `ip link` names it) or full device name;\n"
           "                    repeatable (default: every Ethernet interface)\n"
           "  --replay FILE     replay a pcap, pcapng or snoop file instead of capturing\n"
           "  --pace FACTOR     replay at FACTOR times the file's own pace (default: as fast as possible)\n"
           "  --alarm SPEC      packets|octets:RATE:PERIOD[:rising|falling|crossing], RATE per second,\n"
           "                    PERIOD in whole seconds; repeatable\n"
           "  --json            one JSON object per output line\n"
           "  --conversations   before the final table, one line per IP conversation\n"
           "  --no-dns          look up no names for the addresses met\n"
           "  --memory-limit MB the most memory the engine is to hold; approaching it, capture pauses\n"
           "                    (frames lost meanwhile are counted, a replay waits) until memory is back;\n"
           "                    still short once the history has written, frames that would add a\n"
           "                    conversation are counted as lost and known ones are still counted\n"
           "                    (default: half of the machine's physical memory)\n"
           "  --capture FILE    write the frames of the one adapter or replay to FILE (snoop format),\n"
           "                    readable by its owner only\n"
           "  --help            this text\n"
           "\n"
           "Ctrl-C or SIGTERM stops counting and writes what was counted to the history, saying how far\n"
           "the write is while it takes long; a second one gives that write up (status 4).\n";
}

// Options are stored as they are met, so after an error `options` holds whatever came before it
// and should not be used. A single-valued option given twice keeps its last value, while adapters
// and alarms add up in the order given. --help does not end the walk: a bad argument after it
// still makes the call fail.
std::optional<std::string> EngineOptions::Parse(int argc, const char* const* argv, EngineOptions& options) {
    bool paceGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // Moves `i` on to the value, so the loop does not take it for an option name. Whatever
        // follows is the value, even with dashes: "--config --json" names a file "--json".
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (name == "--help") {
            options.help = true;
        } else if (name == "--json") {
            options.json = true;
        } else if (name == "--conversations") {
            options.conversations = true;
        } else if (name == "--no-dns") {
            options.noNameLookups = true;
        } else if (name == "--config" || name == "--history" || name == "--replay" || name == "--adapter" ||
                   name == "--pace" || name == "--alarm" || name == "--memory-limit" || name == "--capture") {
            const char* text = value();
            // An empty value is refused because the checks after the loop take an empty replay or
            // capture as not given.
            if (text == nullptr || *text == '\0') return std::string(name) + " needs a value";
            if (name == "--config") {
                options.config = text;
            } else if (name == "--history") {
                options.history = text;
            } else if (name == "--replay") {
                options.replay = text;
            } else if (name == "--adapter") {
                // An empty list means every Ethernet interface, so the --capture check at the end
                // asks for exactly one name, not at most one.
                options.adapters.emplace_back(text);
            } else if (name == "--capture") {
                options.capture = text;
            } else if (name == "--pace") {
                const std::optional<double> pace = ParseDouble(text);
                // 0 is refused because in the options it means as fast as possible, which is what
                // leaving --pace out gives.
                if (!pace || *pace <= 0.0) return std::string("--pace needs a factor above 0: ") + text;
                options.pace = *pace;
                paceGiven = true;
            } else if (name == "--memory-limit") {
                const std::optional<uint32_t> megabytes = ParseUnsigned(text);
                if (!megabytes || *megabytes == 0)
                    return std::string("--memory-limit needs a whole number of megabytes above 0: ") + text;
                options.memoryLimitMb = *megabytes;
            } else {
                // Reached by --alarm alone, as the branches above take the other names in the
                // list. A new option with a value needs its own branch before this one, or its
                // value would be parsed as an alarm.
                std::optional<AlarmSpec> alarm = AlarmSpec::Parse(text);
                if (!alarm)
                    return std::string(
                               "--alarm needs packets|octets:RATE:PERIOD[:rising|falling|crossing]: ") +
                           text;
                options.alarms.push_back(*alarm);
            }
        } else {
            return "unknown option: " + std::string(name);
        }
    }
    // Checked after the loop, so "--pace 2 --replay FILE" passes just as the opposite order does.
    if (paceGiven && options.replay.empty()) return std::string("--pace needs --replay");
    if (!options.replay.empty() && !options.adapters.empty())
        return std::string("--replay and --adapter exclude each other");
    // One file takes the frames of one adapter: two would write over each other.
    if (!options.capture.empty() && options.replay.empty() && options.adapters.size() != 1)
        return std::string("--capture needs --replay or one --adapter");
    return std::nullopt;
}

} // namespace vq
