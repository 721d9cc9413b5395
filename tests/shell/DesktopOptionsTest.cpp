/*
 * Runs command lines through ParseDesktopOptions and checks the parsed values, or the exact error
 * text when a line is refused. The fixture supplies a replay file and turns word lists into argc
 * and argv. Table rows give the words, the expected value and the expected error, and the value is
 * compared only when no error is expected. The last test sends a replay's file and pace through a
 * device name and back.
 */
#include "shell/DesktopOptions.h"

#include "platform/packet/DeviceName.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace vq {
namespace {

class DesktopOptionsTest : public testing::Test {
protected:
    void SetUp() override { std::ofstream(m_Capture) << "frames"; }
    void TearDown() override { std::filesystem::remove(m_Capture); }

    static DesktopOptions Parse(std::vector<std::string> words) {
        // The parser expects a program name first, as main gets it. It is inserted before the
        // pointers are taken, because inserting can move the strings. The pointers die with words
        // on return, so the options must hold copies of what they keep.
        words.insert(words.begin(), "vorquel");
        std::vector<const char*> argv;
        for (const std::string& word : words)
            argv.push_back(word.c_str());
        return ParseDesktopOptions(int(argv.size()), argv.data());
    }

    // The process id in the name keeps test processes that run at the same time from removing each
    // other's file.
    const std::string m_Capture =
        (std::filesystem::temp_directory_path() / ("pace-" + std::to_string(::getpid()) + ".pcap")).string();
};

// A replay's pace is a factor above 0, as the engine takes it, and only a replay has one.
TEST_F(DesktopOptionsTest, APaceIsAFactorAboveZeroForAReplay) {
    const struct {
        std::vector<std::string> words;
        // 0.0 is the pace of a line without --pace. Infinity is above 0 too, yet it is refused
        // like 0 and nan.
        double pace;
        std::string error;
    } cases[] = {
        {{"--replay", m_Capture}, 0.0, ""},
        {{"--replay", m_Capture, "--pace", "1"}, 1.0, ""},
        {{"--pace", "0.25", "--replay", m_Capture}, 0.25, ""},
        {{"--replay", m_Capture, "--pace", "0"}, 0.0, "--pace needs a factor above 0: 0"},
        {{"--replay", m_Capture, "--pace", "-2"}, 0.0, "--pace needs a factor above 0: -2"},
        {{"--replay", m_Capture, "--pace", "inf"}, 0.0, "--pace needs a factor above 0: inf"},
        {{"--replay", m_Capture, "--pace", "nan"}, 0.0, "--pace needs a factor above 0: nan"},
        {{"--replay", m_Capture, "--pace", "2x"}, 0.0, "--pace needs a factor above 0: 2x"},
        {{"--replay", m_Capture, "--pace"}, 0.0, "--pace needs a factor above 0"},
        {{"--pace", "2"}, 2.0, "--pace needs --replay"},
    };
    for (const auto& test : cases) {
        const DesktopOptions options = Parse(test.words);
        EXPECT_EQ(options.error, test.error) << test.words.back();
        if (test.error.empty()) {
            EXPECT_EQ(options.pace, test.pace) << test.words.back();
        }
    }
}

// A memory limit is a whole number of megabytes above 0, as the engine takes it.
TEST_F(DesktopOptionsTest, AMemoryLimitIsAWholeNumberOfMegabytes) {
    const struct {
        std::vector<std::string> words;
        // 0 means no limit was given. 99999999999 is more than a 32-bit unsigned can hold and has
        // to be refused, not wrapped round.
        unsigned megabytes;
        std::string error;
    } cases[] = {
        {{}, 0, ""},
        {{"--memory-limit", "512"}, 512, ""},
        {{"--replay", m_Capture, "--memory-limit", "64"}, 64, ""},
        {{"--memory-limit", "0"}, 0, "--memory-limit needs a whole number of megabytes above 0: 0"},
        {{"--memory-limit", "-5"}, 0, "--memory-limit needs a whole number of megabytes above 0: -5"},
        {{"--memory-limit", "1.5"}, 0, "--memory-limit needs a whole number of megabytes above 0: 1.5"},
        {{"--memory-limit", "99999999999"}, 0,
         "--memory-limit needs a whole number of megabytes above 0: 99999999999"},
        {{"--memory-limit"}, 0, "--memory-limit needs a whole number of megabytes above 0"},
    };
    for (const auto& test : cases) {
        const DesktopOptions options = Parse(test.words);
        // The first row has no words, and back() on an empty vector is undefined.
        const std::string shown = test.words.empty() ? "" : test.words.back();
        EXPECT_EQ(options.error, test.error) << shown;
        if (test.error.empty()) {
            EXPECT_EQ(options.memoryLimitMb, test.megabytes) << shown;
        }
    }
}

// The replay adapter reads the file and the pace back from its name, the pace to the last digit.
TEST_F(DesktopOptionsTest, TheReplayAdapterReadsTheFileAndThePaceFromItsName) {
    // Six decimals, as std::to_string prints them, would turn 1.0000001 into 1 and 1e-9 into 0, so
    // these two values fail unless the name carries the pace in full.
    for (const double pace : {0.0, 1.0, 1.0000001, 1e-9}) {
        DesktopOptions options = Parse({"--replay", m_Capture});
        // Set directly rather than parsed, so that 0.0, which --pace refuses, goes through the
        // same check.
        options.pace = pace;
        const std::optional<DeviceName> name =
            DeviceName::Parse(ReplayDeviceName(options, "02:00:00:00:00:01"));
        ASSERT_TRUE(name) << pace;
        EXPECT_TRUE(name->IsReplay());
        EXPECT_EQ(name->Path(), m_Capture);
        EXPECT_EQ(name->Options().pace, pace);
        EXPECT_EQ(name->Options().mac[5], 1);
    }
}

} // namespace
} // namespace vq
