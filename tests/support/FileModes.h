#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vq::test {

// The usual umask for the length of a test, whatever the test runner was started with.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask = 022) : m_Previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_Previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_Previous;
};

// The permission bits of what is at the path (a link itself, not what it names); -1 when nothing is.
inline int ModeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace vq::test
