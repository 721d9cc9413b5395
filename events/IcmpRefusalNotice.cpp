/*
 * Builds the advice shown when ICMP echo is refused, with the running program's own path in the
 * setcap command, and shows it at most once per process.
 */
#include "events/IcmpRefusalNotice.h"

#include "platform/gui/MessageBox.h"

#include <atomic>
#include <filesystem>

namespace vq {

namespace {

std::atomic<bool> told{false};

std::string ProgramPath() {
    // Passing an error code keeps a failed lookup from throwing; the path is then empty and the
    // text falls back to PROGRAM.
    std::error_code error;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
    return program.empty() ? "PROGRAM" : program;
}

} // namespace

std::string IcmpRefusalNotice::Text() {
    return "Vorquel may not send ICMP echo, which Auto Discovery, trace route and the active tests need. Any "
           "one of these allows it: run Vorquel as root; or give the program CAP_NET_RAW: as root, `setcap "
           "cap_net_raw,cap_net_admin=eip " +
           ProgramPath() +
           "` and start it again; or let the user's group send ICMP echo by widening "
           "net.ipv4.ping_group_range to include it: as root, "
           "`sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"`.";
}

bool IcmpRefusalNotice::TellOnce(HWND owner) {
    // The flag is set before the box opens, so a second caller, even on another thread, gets false
    // while the box is still showing.
    if (told.exchange(true)) return false;
    ::vq::MessageBox(owner, Text().c_str(), "Vorquel", MB_OK | MB_ICONEXCLAMATION);
    return true;
}

} // namespace vq
