#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace vq {

struct MemoryStatus {
    // Bytes that can still be committed: available memory plus free swap.
    std::uint64_t availablePageFile = 0;
    // The process's resident memory and the machine's physical memory in bytes; 0 when unknown.
    std::uint64_t residentBytes = 0;
    std::uint64_t physicalBytes = 0;
};

using MemoryProbe = std::function<MemoryStatus()>;

// The current memory status from the installed probe (by default /proc/meminfo).
MemoryStatus QueryMemoryStatus();
// Installs a probe (an empty one restores the default) and answers the one it replaces.
MemoryProbe SetMemoryProbe(MemoryProbe probe);

// MemAvailable + SwapFree of a /proc/meminfo text in bytes, with MemTotal as the physical memory
// (0 without that line); nothing when either of the first two is missing or malformed.
std::optional<MemoryStatus> ParseMemInfo(std::string_view text);
// The resident bytes of a /proc/<pid>/statm text (its second field, in pages of that size);
// nothing when it is malformed.
std::optional<std::uint64_t> ParseStatmResident(std::string_view text, std::uint64_t pageSize);

} // namespace vq
