#pragma once

#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace vq::test {

// Runs a command; empty when it succeeds, else the command and what it said.
inline std::string Failure(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (const size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, count);
        if (::pclose(pipe) == 0) return {};
    }
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return "`" + command + "` failed: " + (output.empty() ? "no message" : output);
}

// Three network namespaces made for one test: ours (pinger) with a link to a host that answers
// and routes (target, 192.0.2.2, which has no route to 203.0.113.0/24) and a link to a host that
// ignores echoes (quiet, 198.51.100.2). Needs root; Build says why it could not be made.
class TestNetwork {
public:
    TestNetwork() {
        const std::string id = std::to_string(getpid());
        pinger = "vq-ping-p" + id;
        target = "vq-ping-t" + id;
        quiet = "vq-ping-q" + id;
        link = "vqpt" + id;
    }
    ~TestNetwork() {
        if (!m_Tried) return;
        for (const std::string* name : {&pinger, &target, &quiet})
            Failure("ip netns del " + *name);
    }
    TestNetwork(const TestNetwork&) = delete;
    TestNetwork& operator=(const TestNetwork&) = delete;

    // Empty when the network is ready, else the reason it is not.
    std::string Build() const {
        if (geteuid() != 0) return "network namespaces need root";
        m_Tried = true;
        const std::string commands[] = {
            "ip netns add " + pinger,
            "ip netns add " + target,
            "ip netns add " + quiet,
            // A fresh link sends IPv6 router solicitations and neighbour discovery of its own for
            // seconds after it comes up: with IPv6 off, the links send only what a test sends.
            "ip netns exec " + pinger + " sysctl -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1",
            "ip netns exec " + target + " sysctl -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1",
            "ip netns exec " + quiet + " sysctl -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1",
            "ip -n " + pinger + " link add " + link + " type veth peer name t0 netns " + target,
            "ip -n " + pinger + " link add q" + link + " type veth peer name q0 netns " + quiet,
            "ip -n " + pinger + " addr add 192.0.2.1/24 dev " + link,
            "ip -n " + pinger + " addr add 198.51.100.1/24 dev q" + link,
            "ip -n " + target + " addr add 192.0.2.2/24 dev t0",
            "ip -n " + quiet + " addr add 198.51.100.2/24 dev q0",
            "ip -n " + pinger + " link set lo up",
            "ip -n " + pinger + " link set " + link + " up",
            "ip -n " + pinger + " link set q" + link + " up",
            "ip -n " + target + " link set t0 up",
            "ip -n " + quiet + " link set q0 up",
            "ip -n " + pinger + " route add 203.0.113.0/24 via 192.0.2.2",
            "ip netns exec " + target + " sysctl -w net.ipv4.ip_forward=1",
            "ip -n " + target + " route add unreachable 203.0.113.0/24",
            "ip netns exec " + quiet + " sysctl -w net.ipv4.icmp_echo_ignore_all=1",
            "ip netns exec " + pinger + " sysctl -w net.ipv4.ping_group_range='0 2147483647'",
        };
        for (const std::string& command : commands)
            if (std::string failure = Failure(command); !failure.empty())
                return "cannot build the test network: " + failure;
        return "";
    }

    std::string pinger, target, quiet, link;

private:
    mutable bool m_Tried = false;
};

// Moves the calling thread into a named network namespace for its lifetime; threads it starts
// meanwhile are born there.
class InNetworkNamespace {
public:
    explicit InNetworkNamespace(const std::string& name)
        : m_Own(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
        const int target = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        m_Entered = m_Own >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
        if (target >= 0) close(target);
    }
    ~InNetworkNamespace() {
        if (m_Entered) setns(m_Own, CLONE_NEWNET);
        if (m_Own >= 0) close(m_Own);
    }
    InNetworkNamespace(const InNetworkNamespace&) = delete;
    InNetworkNamespace& operator=(const InNetworkNamespace&) = delete;
    bool Entered() const { return m_Entered; }

private:
    int m_Own;
    bool m_Entered = false;
};

} // namespace vq::test
