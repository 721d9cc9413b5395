/*
 * Builds wave files in memory, checks what ReadWave accepts, and then plays files through a device
 * that writes raw bytes to disk. The comparison with that output shows that the samples alone
 * reach the device, without the header. The device setting outlasts a single call, so the sound
 * test puts the default back when it ends.
 */
#include "platform/sys/Sound.h"

#include "platform/sys/WaveFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaveBytes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace vq {
namespace {

using test::Wave;

// A file that is missing gives an empty string, so a sound that never reached the device fails the
// comparison.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WaveFile, ReadsPcmAndRefusesEverythingElse) {
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 400; ++i)
        samples.push_back(std::uint8_t(i * 7));
    const auto stereo = ReadWave(Wave(1, 2, 22050, 16, samples));
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->rate, 22050u);
    EXPECT_EQ(stereo->bits, 16);
    EXPECT_EQ(stereo->data, samples) << "the odd-sized chunk before is skipped with its pad byte";

    const auto whole = Wave(1, 1, 8000, 8, samples);
    // Each built entry differs from the accepted form of whole in one argument only, and the cut
    // ones end before the file is complete.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"truncated data", {whole.begin(), whole.end() - 1}},
        {"truncated header", {whole.begin(), whole.begin() + 20}},
        {"not PCM", Wave(3, 1, 8000, 8, samples)},
        {"24 bits", Wave(1, 1, 8000, 24, samples)},
        {"three channels", Wave(1, 3, 8000, 8, samples)},
        {"rate 0", Wave(1, 1, 0, 8, samples)},
        {"empty", {}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadWave(c.bytes));
    }
}

TEST(Sound, TheDeviceGetsTheDataChunkAndBadFilesPlayNothing) {
    test::TempDir dir;
    std::vector<std::uint8_t> samples;
    // The pattern repeats every 251 bytes, which does not divide into 4-byte frames, so a shifted
    // or repeated block would show.
    for (int i = 0; i < 8000; ++i)
        samples.push_back(std::uint8_t(i % 251));
    const std::string wave = dir.File("chime.wav");
    const auto bytes = Wave(1, 2, 8000, 16, samples);
    std::ofstream(wave, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string raw = dir.File("out.raw");
    SetSoundDevice("file:'" + raw + "',raw");
    PlaySoundFile(wave);
    // The output can be compared only once playing has ended.
    WaitForSound();
    EXPECT_EQ(Read(raw), std::string(samples.begin(), samples.end()));

    // With the earlier output gone, the file's existence shows whether a refused sound still
    // opened the device.
    std::filesystem::remove(raw);
    const std::string truncated = dir.File("short.wav");
    // The header still announces 8000 data bytes, but the file stops after 100.
    std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 100);
    const std::string other = dir.File("float.wav");
    const auto floats = Wave(3, 1, 8000, 16, samples);
    std::ofstream(other, std::ios::binary)
        .write(reinterpret_cast<const char*>(floats.data()), std::streamsize(floats.size()));
    for (const std::string& path : {truncated, other, dir.File("missing.wav")}) {
        PlaySoundFile(path);
        WaitForSound();
        EXPECT_FALSE(std::filesystem::exists(raw)) << path;
    }
    SetSoundDevice("default");
}

} // namespace
} // namespace vq
