/*
 * Feeds literal memory-report texts to two parsers that need nothing but the text, so overflow and
 * malformed input can be tested on any machine. The last test goes through QueryMemoryStatus
 * instead, first with a probe installed and then against the running system. Each parser answers
 * with an optional that is empty for input it refuses.
 */
#include "platform/sys/MemoryStatus.h"

#include <gtest/gtest.h>

namespace vq {
namespace {

TEST(MemoryStatus, ParsesAvailableMemoryPlusFreeSwapInBytes) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t bytes;
    };
    // Both MemAvailable and SwapFree must be present: 600 kB and 2 kB give 602 * 1024 bytes, while
    // 600 kB alone is refused. 18014398509481984 kB is 2^54, so its byte count would be 2^64 and
    // no longer fit.
    const Case cases[] = {
        {"MemTotal:  100 kB\nMemAvailable:    600 kB\nSwapTotal: 9 kB\nSwapFree:  2 kB\n", true, 602 * 1024},
        {"SwapFree: 0 kB\nMemAvailable: 0 kB", true, 0},
        {"MemAvailable: 8589934592 kB\nSwapFree: 8589934592 kB\n", true, 2 * 8589934592ULL * 1024},
        {"MemAvailable: 18014398509481984 kB\nSwapFree: 1 kB\n", false, 0},
        {"MemAvailable: 600 kB\n", false, 0},
        {"MemAvailableX: 600 kB\nSwapFree: 1 kB\n", false, 0},
        {"MemAvailable: lots kB\nSwapFree: 1 kB\n", false, 0},
        {"MemAvailable: 600 MB\nSwapFree: 1 kB\n", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto status = ParseMemInfo(c.text);
        ASSERT_EQ(status.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(status->availablePageFile, c.bytes);
        }
    }
}

TEST(MemoryStatus, PhysicalMemoryIsMemTotalWhenGiven) {
    EXPECT_EQ(ParseMemInfo("MemTotal: 16 kB\nMemAvailable: 1 kB\nSwapFree: 0 kB\n")->physicalBytes, 16u * 1024);
    EXPECT_EQ(ParseMemInfo("MemAvailable: 1 kB\nSwapFree: 0 kB\n")->physicalBytes, 0u);
}

TEST(MemoryStatus, ResidentBytesAreTheSecondFieldOfStatmInPages) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t bytes;
    };
    // 300 pages of 4096 bytes give 1,228,800. The largest 64-bit page count is refused because the
    // product would overflow.
    const Case cases[] = {
        {"2048 300 100 10 0 500 0\n", true, 300 * 4096},
        {"2048 300\n", true, 300 * 4096},
        {"2048 300", true, 300 * 4096},
        {"2048", false, 0},
        {"2048 x 1", false, 0},
        {"2048 30x 1", false, 0},
        {"1 18446744073709551615 1", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto resident = ParseStatmResident(c.text, 4096);
        ASSERT_EQ(resident.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*resident, c.bytes);
        }
    }
}

TEST(MemoryStatus, InstalledProbeReplacesTheSystemAndCanBeRemoved) {
    SetMemoryProbe([] { return MemoryStatus{524'288}; });
    EXPECT_EQ(QueryMemoryStatus().availablePageFile, 524'288u);
    // An empty probe brings the system's own figures back; without this step the fixed ones would
    // stay for later tests.
    SetMemoryProbe({});
    const MemoryStatus system = QueryMemoryStatus();
    EXPECT_GT(system.availablePageFile, 0u);
    EXPECT_GT(system.residentBytes, 0u);
    EXPECT_GT(system.physicalBytes, system.residentBytes);
}

} // namespace
} // namespace vq
