/*
 * Assembles a WAVE image in memory by appending little-endian numbers and four-letter tags to one
 * vector, so the order of the calls is the file layout.
 */
#pragma once

#include <cstdint>
#include <vector>

namespace vq::test {

// The bytes of a WAVE file: a list chunk of odd size before the format, then the data chunk.
inline std::vector<std::uint8_t> Wave(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                                      std::uint16_t bits, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        out.push_back(std::uint8_t(v));
        out.push_back(std::uint8_t(v >> 8));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(t[i]));
    };
    tag("RIFF");
    put32(std::uint32_t(4 + 8 + 16 + 8 + 8 + data.size()));
    tag("WAVE");
    tag("LIST");
    // The declared size is 3 but four bytes follow: RIFF chunks start on even offsets, so an odd
    // body gets a pad byte that its size leaves out. A reader that skips exactly 3 lands on the
    // zero, not on the next tag.
    put32(3);
    out.insert(out.end(), {'a', 'b', 'c', 0});
    tag("fmt ");
    put32(16);
    put16(format);
    put16(channels);
    put32(rate);
    // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 176400 and 4.
    put32(rate * channels * bits / 8);
    put16(std::uint16_t(channels * bits / 8));
    put16(bits);
    tag("data");
    put32(std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace vq::test
