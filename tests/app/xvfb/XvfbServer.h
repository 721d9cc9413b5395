#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vq::test {

// An X server of the test's own: Xvfb on the first free display, which it names itself once it
// accepts connections, so tests running side by side never share a screen or wait on a lock
// file. It ends with its owner, and with the test process should that die first.
class XvfbServer {
public:
    // Throws std::runtime_error when the server does not come up.
    explicit XvfbServer(const std::string& program, int width = 1280, int height = 1024);
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    // ":N", for $DISPLAY and for connecting.
    const std::string& Display() const { return m_Display; }
    // What a program started on this display gets beside the test's environment (NAME=value).
    std::vector<std::string> ClientEnvironment() const;

private:
    pid_t m_Pid = -1;
    std::string m_Display;
};

} // namespace vq::test
