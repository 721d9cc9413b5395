#include "platform/sys/Heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vq {
namespace {

// The flags of the mapping that holds `address`, and whether it is the program break's heap.
struct Mapping {
    bool found = false;
    bool heap = false;
    std::string flags;
};

Mapping MappingOf(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    Mapping mapping;
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> from >> dash >> to && dash == '-') {
            inside = from <= at && at < to;
            if (inside) {
                mapping.found = true;
                mapping.heap = line.find("[heap]") != std::string::npos;
            }
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            mapping.flags = line;
        }
    }
    return mapping;
}

bool HugePagesOffered() {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    return std::getline(setting, text) && text.find("[never]") == std::string::npos;
}

TEST(Heap, HugePageAdviceCoversWhatTheHeapGrewSinceTheMark) {
    if (!HugePagesOffered()) GTEST_SKIP() << "no transparent huge pages here";
    AdviseHugeHeapPages();
    std::vector<std::unique_ptr<char[]>> blocks(8192);
    for (auto& block : blocks)
        block = std::make_unique<char[]>(1000);
    const char* last = blocks.back().get();
    if (!MappingOf(last).heap) GTEST_SKIP() << "this allocator does not use the program break";
    EXPECT_EQ(MappingOf(last).flags.find(" hg"), std::string::npos) << "advised before the call";
    AdviseHugeHeapPages();
    const std::string flags = MappingOf(last).flags;
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

} // namespace
} // namespace vq
