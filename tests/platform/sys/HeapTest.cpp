#include "platform/sys/Heap.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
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

struct MappingInfo {
    uintmax_t end = 0;
    std::string flags; // the kernel's ("hg": advised for large pages)
};

MappingInfo MappingOf(const void* address) {
    const auto at = reinterpret_cast<uintmax_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    MappingInfo mapping;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintmax_t start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%jx-%jx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = start <= at && at < end;
            if (inside) mapping = {end, {}};
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            mapping.flags = line.substr(8);
            return mapping;
        }
    }
    return {};
}

bool AdvisedForLargePages(const void* address) {
    return (MappingOf(address).flags + " ").find(" hg ") != std::string::npos;
}

bool StrictMemoryAccounting() {
    std::ifstream policy("/proc/sys/vm/overcommit_memory");
    int mode = 0;
    return policy >> mode && mode == 2;
}

constexpr uintmax_t kHeapSize = uintmax_t(64) << 20;

// The advice covers the heap a thread starts with and the room it grows into, and the heaps the
// thread is given once that one is full: blocks allocated long after the call, in a heap that did
// not exist then, lie on advised pages too. The room is usable from the call on, so that it faults
// in whole large pages.
TEST(HeapTest, AThreadHeapIsAdvisedAsItStandsAndAsItGrows) {
    if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's allocator keeps heaps of its own";
    bool advised = false;
    uintmax_t usableAfterFirst = 0;
    bool firstAdvised = false;
    bool lastAdvised = false;
    bool heapsApart = false;
    bool otherThreadAdvised = true;
    std::thread([&] {
        advised = AdviseLargePagesForThreadHeap();
        if (!advised) return;
        std::vector<std::unique_ptr<char[]>> blocks;
        blocks.push_back(std::make_unique<char[]>(240));
        usableAfterFirst =
            MappingOf(blocks.front().get()).end - reinterpret_cast<uintmax_t>(blocks.front().get());
        // Past one heap's 64 MB.
        for (int i = 1; i < 320'000; ++i)
            blocks.push_back(std::make_unique<char[]>(240));
        firstAdvised = AdvisedForLargePages(blocks.front().get());
        lastAdvised = AdvisedForLargePages(blocks.back().get());
        heapsApart = reinterpret_cast<uintmax_t>(blocks.front().get()) / kHeapSize !=
                     reinterpret_cast<uintmax_t>(blocks.back().get()) / kHeapSize;
        // A thread that asked nothing keeps a heap the advice never reached.
        std::thread([&] {
            const auto block = std::make_unique<char[]>(240);
            otherThreadAdvised = AdvisedForLargePages(block.get());
        }).join();
    }).join();
    if (!advised) GTEST_SKIP() << "this system has no large pages to advise";
    if (!StrictMemoryAccounting()) {
        EXPECT_GE(usableAfterFirst, uintmax_t(32) << 20);
    }
    EXPECT_TRUE(firstAdvised);
    EXPECT_TRUE(heapsApart);
    EXPECT_TRUE(lastAdvised);
    EXPECT_FALSE(otherThreadAdvised);
}

// A block of several large pages (a table of a large model) is advised whichever thread makes it,
// so that it faults in a large page at a time; a smaller one keeps small pages.
TEST(HeapTest, ABlockOfSeveralLargePagesIsAdvisedWherever) {
    if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's allocator answers operator new itself";
    bool largePages = false;
    std::thread([&] { largePages = AdviseLargePagesForThreadHeap(); }).join();
    if (!largePages) GTEST_SKIP() << "this system has no large pages to advise";
    struct Case {
        size_t bytes;
        bool advised;
    };
    // The small block first, and every block held to the end: a block made where a freed large one
    // lay would sit on that one's advised pages or not by where the heap happened to start.
    const Case cases[] = {{size_t(1) << 20, false}, {size_t(5) << 20, true}, {size_t(16) << 20, true}};
    std::vector<std::unique_ptr<char[]>> blocks;
    for (const Case& c : cases)
        blocks.push_back(std::make_unique<char[]>(c.bytes));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].bytes);
        // The middle lies inside the block's whole large pages, if it has any.
        EXPECT_EQ(AdvisedForLargePages(blocks[i].get() + cases[i].bytes / 2), cases[i].advised);
    }
}

} // namespace
} // namespace vq
