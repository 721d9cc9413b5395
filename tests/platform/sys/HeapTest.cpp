#include "platform/sys/Heap.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vq {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif

// The kernel's flags of the mapping that holds the address ("hg": advised for large pages).
std::string MappingFlags(const void* address) {
    const auto at = reinterpret_cast<uintmax_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintmax_t start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%jx-%jx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line.substr(8);
        }
    }
    return {};
}

bool AdvisedForLargePages(const void* address) {
    return (MappingFlags(address) + " ").find(" hg ") != std::string::npos;
}

// The advice covers the heap a thread starts with and the room it grows into: blocks allocated
// long after the call, once the heap has grown by tens of megabytes, lie on advised pages too.
TEST(HeapTest, AThreadHeapIsAdvisedAsItStandsAndAsItGrows) {
    if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's allocator keeps heaps of its own";
    bool advised = false;
    bool firstAdvised = false;
    bool lastAdvised = false;
    bool otherThreadAdvised = true;
    std::thread([&] {
        advised = AdviseLargePagesForThreadHeap();
        if (!advised) return;
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 100'000; ++i)
            blocks.push_back(std::make_unique<char[]>(240));
        firstAdvised = AdvisedForLargePages(blocks.front().get());
        lastAdvised = AdvisedForLargePages(blocks.back().get());
        // A thread that asked nothing keeps a heap the advice never reached.
        std::thread([&] {
            const auto block = std::make_unique<char[]>(240);
            otherThreadAdvised = AdvisedForLargePages(block.get());
        }).join();
    }).join();
    if (!advised) GTEST_SKIP() << "this system has no large pages to advise";
    EXPECT_TRUE(firstAdvised);
    EXPECT_TRUE(lastAdvised);
    EXPECT_FALSE(otherThreadAdvised);
}

} // namespace
} // namespace vq
