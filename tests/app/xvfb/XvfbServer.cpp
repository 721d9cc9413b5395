#include "tests/app/xvfb/XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vq::test {
namespace {

// A first start builds the server's font and keyboard caches, which takes seconds on a busy machine.
constexpr int kStartLimitMs = 30'000;

// The display number Xvfb writes to its -displayfd once it listens: digits and a newline. Empty
// when the pipe closed or the limit passed first.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStartLimitMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return {};
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return {};
        if (c == '\n') return number;
        if (c < '0' || c > '9' || number.size() > 8) return {};
        number += c;
    }
}

} // namespace

XvfbServer::XvfbServer(const std::string& program, int width, int height) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const std::string writeEnd = std::to_string(pipeEnds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // No TCP, and no reset when the last client goes: a program restarted by a test finds the
    // same server.
    std::vector<std::string> words = {program, "-displayfd", writeEnd, "-screen", "0", screen, "-nolisten", "tcp",
                                      "-noreset"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    m_Pid = ::fork();
    if (m_Pid < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        throw std::runtime_error("fork failed");
    }
    if (m_Pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        // Its chatter about keyboard maps is of no use in a test's log.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        ::fcntl(pipeEnds[1], F_SETFD, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    const std::string number = ReadDisplayNumber(pipeEnds[0]);
    ::close(pipeEnds[0]);
    if (number.empty()) {
        ::kill(m_Pid, SIGKILL);
        ::waitpid(m_Pid, nullptr, 0);
        throw std::runtime_error(program + " did not come up: run it by hand with -displayfd 1 to see why");
    }
    m_Display = ":" + number;
}

std::vector<std::string> XvfbServer::ClientEnvironment() const {
    std::vector<std::string> variables = {"DISPLAY=" + m_Display, "QT_QPA_PLATFORM=xcb"};
    // The keyboard library under Qt's X11 platform hands strndup names that are bounded but not
    // terminated, which is allowed and which AddressSanitizer's strict string checks report.
    if (const char* options = std::getenv("ASAN_OPTIONS"))
        variables.push_back(std::string("ASAN_OPTIONS=") + options + ":strict_string_checks=0");
    return variables;
}

XvfbServer::~XvfbServer() {
    ::kill(m_Pid, SIGTERM);
    while (::waitpid(m_Pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace vq::test
