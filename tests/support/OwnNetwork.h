#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vq::test {

// Moves the calling process (a child of the test: see RunInChild) into a network namespace of its
// own, with its loopback up and `pingGroups` as its net.ipv4.ping_group_range ("1 0" lets no group
// open an ICMP datagram socket). The setting is the namespace's, so the machine's stays as it is,
// and the namespace ends with the child. Needs root; empty when done, else why not.
inline std::string EnterOwnNetwork(const std::string& pingGroups) {
    if (::geteuid() != 0) return "a network namespace needs root";
    if (::unshare(CLONE_NEWNET) != 0) return std::string("unshare: ") + std::strerror(errno);
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback{};
    std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = control >= 0 && ::ioctl(control, SIOCGIFFLAGS, &loopback) == 0 &&
                    (loopback.ifr_flags |= IFF_UP, ::ioctl(control, SIOCSIFFLAGS, &loopback) == 0);
    if (control >= 0) ::close(control);
    if (!up) return "cannot bring the namespace's loopback up";
    const int range = ::open("/proc/sys/net/ipv4/ping_group_range", O_WRONLY | O_CLOEXEC);
    const bool written =
        range >= 0 && ::write(range, pingGroups.data(), pingGroups.size()) == ssize_t(pingGroups.size());
    if (range >= 0) ::close(range);
    return written ? "" : "cannot set the namespace's ping_group_range";
}

} // namespace vq::test
