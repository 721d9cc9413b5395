/*
 * Checks the engine's command-line parser through one helper that supplies the program name, so a
 * case lists just its own arguments. A good parse returns an empty optional and fills the options;
 * a refused one returns the error text. One test reads every field it set from a single long line,
 * and the other runs a table of bad lines, each against fresh options.
 */
#include "app/EngineOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vq {
namespace {

// The vector comes by value, so the name put in front as argv[0] stays out of the caller's table.
std::optional<std::string> ParseLine(std::vector<const char*> arguments, EngineOptions& options) {
    arguments.insert(arguments.begin(), "vorquel-engine");
    return EngineOptions::Parse(static_cast<int>(arguments.size()), arguments.data(), options);
}

TEST(EngineOptionsTest, TakesEveryOptionOfTheFixedCommandLine) {
    EngineOptions options;
    ASSERT_EQ(ParseLine({"--config", "c.vqd", "--history", "h.vqh", "--replay", "f.pcap", "--pace", "2.5",
                         "--alarm", "octets:1000:60:rising", "--alarm", "packets:5.5:1", "--json",
                         "--conversations", "--no-dns", "--memory-limit", "512", "--capture", "f.snoop"},
                        options),
              std::nullopt);
    EXPECT_EQ(options.config, "c.vqd");
    EXPECT_EQ(options.history, "h.vqh");
    EXPECT_EQ(options.replay, "f.pcap");
    EXPECT_EQ(options.pace, 2.5);
    // Ends the test on a wrong count, since the lines below index both alarms.
    ASSERT_EQ(options.alarms.size(), 2u);
    EXPECT_EQ(options.alarms[0].counter, AlarmSpec::Counter::Octets);
    EXPECT_EQ(options.alarms[0].mode, AlarmSpec::Mode::Rising);
    EXPECT_EQ(options.alarms[0].periodSeconds, 60u);
    EXPECT_EQ(options.alarms[1].rate, 5.5);
    // "packets:5.5:1" has no fourth part, and the mode is then Crossing.
    EXPECT_EQ(options.alarms[1].mode, AlarmSpec::Mode::Crossing);
    EXPECT_TRUE(options.json);
    EXPECT_TRUE(options.conversations);
    EXPECT_TRUE(options.noNameLookups);
    EXPECT_EQ(options.memoryLimitMb, 512u);
    EXPECT_EQ(options.capture, "f.snoop");
}

TEST(EngineOptionsTest, RefusesWhatIsMalformedWithOneLine) {
    // Several values sit just past a limit: 86401 is one second more than a day, and 4294967296 is
    // 2^32, one more than 32 unsigned bits hold.
    const std::vector<std::vector<const char*>> lines{
        {"--bogus"},
        {"--config"},
        {"--config", ""},
        {"--pace", "2"},
        {"--replay", "f.pcap", "--pace", "0"},
        {"--replay", "f.pcap", "--pace", "nan"},
        {"--replay", "f.pcap", "--adapter", "eth0"},
        {"--alarm", "frames:10:5"},
        {"--alarm", "packets:-1:5"},
        {"--alarm", "packets:10:0"},
        {"--alarm", "packets:10:1.5"},
        {"--alarm", "packets:10:86401"},
        {"--alarm", "packets:10:5:sideways"},
        {"--alarm", "packets:10:5:rising:extra"},
        {"--alarm", "packets:inf:5"},
        {"--memory-limit", "0"},
        {"--memory-limit", "-5"},
        {"--memory-limit", "1.5"},
        {"--memory-limit", "4294967296"},
        {"--memory-limit"},
        {"--capture", ""},
        // One file takes one adapter's frames.
        {"--capture", "f.snoop"},
        {"--capture", "f.snoop", "--adapter", "eth0", "--adapter", "eth1"},
    };
    for (const auto& line : lines) {
        EngineOptions options;
        const std::optional<std::string> error = ParseLine(line, options);
        // The second argument is printed if there is one; a lone "--config" has no line[1].
        ASSERT_TRUE(error.has_value()) << line[0] << " " << (line.size() > 1 ? line[1] : "");
        EXPECT_EQ(error->find('\n'), std::string::npos);
    }
}

} // namespace
} // namespace vq
