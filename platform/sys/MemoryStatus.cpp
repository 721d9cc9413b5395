#include "platform/sys/MemoryStatus.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unistd.h>

namespace vq {
namespace {

// The value of a "Name:   1234 kB" line in bytes.
std::optional<std::uint64_t> FindKilobytes(std::string_view text, std::string_view name) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':')
            continue;
        line.remove_prefix(name.size() + 1);
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        std::uint64_t kb = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), kb);
        if (ec != std::errc() || ptr == line.data()) return std::nullopt;
        if (std::string_view(ptr, line.data() + line.size()) != " kB") return std::nullopt;
        if (kb > std::numeric_limits<std::uint64_t>::max() / 1024) return std::nullopt;
        return kb * 1024;
    }
    return std::nullopt;
}

// The file stays open and is read again from its start into the buffer, with no allocation.
std::string_view ReadWhole(int fd, std::span<char> buffer) {
    ssize_t got = -1;
    if (fd >= 0)
        while ((got = pread(fd, buffer.data(), buffer.size(), 0)) < 0 && errno == EINTR) {
        }
    return got > 0 ? std::string_view(buffer.data(), std::size_t(got)) : std::string_view();
}

// Its lines lie near the top, well inside the buffer.
MemoryStatus ReadProcMemInfo() {
    static const int meminfo = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    static const int statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    static const long pageSize = sysconf(_SC_PAGESIZE);
    char text[8192];
    // Without a readable meminfo nothing can be measured; reporting no memory would pause capture
    // for good, so the guard is told there is plenty.
    MemoryStatus status = ParseMemInfo(ReadWhole(meminfo, text))
                              .value_or(MemoryStatus{std::numeric_limits<std::uint64_t>::max()});
    if (pageSize > 0)
        status.residentBytes = ParseStatmResident(ReadWhole(statm, text), std::uint64_t(pageSize)).value_or(0);
    return status;
}

// The system builds the file's whole text anew for every read, which costs more than the rest of
// a tick; memory does not run out within a tenth of a second. So a reading that young serves again,
// and a replay's thousands of ticks a second cost a read each tenth of a second.
class RecentReading {
public:
    MemoryStatus Get() {
        std::lock_guard lock(m_Mutex);
        const auto now = std::chrono::steady_clock::now();
        if (!m_Status || now - m_TakenAt >= kLifetime) {
            m_Status = ReadProcMemInfo();
            m_TakenAt = now;
        }
        return *m_Status;
    }

private:
    static constexpr std::chrono::milliseconds kLifetime{100};
    std::mutex m_Mutex;
    std::optional<MemoryStatus> m_Status; // none until the first reading
    std::chrono::steady_clock::time_point m_TakenAt;
};

RecentReading recentReading;
std::mutex probeMutex;
MemoryProbe installedProbe;

} // namespace

MemoryStatus QueryMemoryStatus() {
    MemoryProbe probe;
    {
        std::lock_guard lock(probeMutex);
        probe = installedProbe;
    }
    return probe ? probe() : recentReading.Get();
}

MemoryProbe SetMemoryProbe(MemoryProbe probe) {
    std::lock_guard lock(probeMutex);
    std::swap(probe, installedProbe);
    return probe;
}

std::optional<MemoryStatus> ParseMemInfo(std::string_view text) {
    auto available = FindKilobytes(text, "MemAvailable");
    auto swapFree = FindKilobytes(text, "SwapFree");
    if (!available || !swapFree) return std::nullopt;
    const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    return MemoryStatus{*available > max - *swapFree ? max : *available + *swapFree, 0,
                        FindKilobytes(text, "MemTotal").value_or(0)};
}

std::optional<std::uint64_t> ParseStatmResident(std::string_view text, std::uint64_t pageSize) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    text.remove_prefix(space + 1);
    std::uint64_t pages = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pages);
    if (error != std::errc() || end == text.data() || (end != text.data() + text.size() && *end != ' ' && *end != '\n'))
        return std::nullopt;
    if (pageSize != 0 && pages > std::numeric_limits<std::uint64_t>::max() / pageSize) return std::nullopt;
    return pages * pageSize;
}

} // namespace vq
