/*
 * Builds four network namespaces joined by veth pairs, so that trace and sweep tests meet a real
 * router, a far host and a populated link without leaving the machine. Build runs a list of ip and
 * sysctl commands in order and stops at the first that fails, handing its message back as the
 * reason. The destructor deletes the namespaces by name, also after a build that stopped halfway.
 * The public names let a test enter a namespace.
 */
#pragma once

#include "tests/events/TestNetwork.h"

#include <string>
#include <unistd.h>

namespace vq::test {

// Namespaces for traces and sweeps: this end (198.51.100.1) behind a router (198.51.100.2 /
// 203.0.113.1) to a far host (203.0.113.2) that can be told to ignore echoes, and on a second link
// a host with 192.0.2.250, 192.0.2.252 and, on a /23, 10.0.0.254 to 10.0.1.1. Needs root.
class TraceNetwork {
public:
    // Only composes names; nothing exists until Build runs. The process id keeps test processes
    // that run side by side from using each other's namespaces.
    TraceNetwork() {
        const std::string id = std::to_string(getpid());
        end = "vq-tr-e" + id;
        router = "vq-tr-r" + id;
        far = "vq-tr-f" + id;
        lan = "vq-tr-l" + id;
    }
    ~TraceNetwork() {
        // Without an attempted build there is nothing to delete. After a partial one some of the
        // names may not exist, so the results of the deletions are ignored.
        if (!m_Tried) return;
        for (const std::string* name : {&end, &router, &far, &lan})
            Failure("ip netns del " + *name);
    }
    // A copy would carry the same names, and its destructor would delete the namespaces while the
    // first object still uses them.
    TraceNetwork(const TraceNetwork&) = delete;
    TraceNetwork& operator=(const TraceNetwork&) = delete;

    // Empty when the network is ready, else the reason it is not.
    std::string Build() {
        if (geteuid() != 0) return "network namespaces need root";
        // Set before the first command, so that a failure midway still gets cleaned up.
        m_Tried = true;
        // Starts with a space because it is appended directly to a namespace name.
        const std::string quietIpv6 = " sysctl -w net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1";
        const std::string commands[] = {
            "ip netns add " + end,
            "ip netns add " + router,
            "ip netns add " + far,
            "ip netns add " + lan,
            "ip netns exec " + end + quietIpv6,
            "ip netns exec " + router + quietIpv6,
            "ip netns exec " + far + quietIpv6,
            "ip netns exec " + lan + quietIpv6,
            "ip -n " + end + " link add e0 type veth peer name r0 netns " + router,
            "ip -n " + router + " link add r1 type veth peer name f0 netns " + far,
            "ip -n " + end + " link add e1 type veth peer name l0 netns " + lan,
            "ip -n " + end + " addr add 198.51.100.1/24 dev e0",
            "ip -n " + router + " addr add 198.51.100.2/24 dev r0",
            "ip -n " + router + " addr add 203.0.113.1/24 dev r1",
            "ip -n " + far + " addr add 203.0.113.2/24 dev f0",
            "ip -n " + end + " addr add 192.0.2.1/24 dev e1",
            "ip -n " + end + " addr add 10.0.0.1/23 dev e1",
            "ip -n " + lan + " addr add 192.0.2.250/24 dev l0",
            "ip -n " + lan + " addr add 192.0.2.252/24 dev l0",
            "ip -n " + lan + " addr add 10.0.0.254/23 dev l0",
            "ip -n " + lan + " addr add 10.0.0.255/23 dev l0",
            "ip -n " + lan + " addr add 10.0.1.0/23 dev l0",
            "ip -n " + lan + " addr add 10.0.1.1/23 dev l0",
            "ip -n " + end + " link set lo up",
            "ip -n " + end + " link set e0 up",
            "ip -n " + end + " link set e1 up",
            "ip -n " + router + " link set r0 up",
            "ip -n " + router + " link set r1 up",
            "ip -n " + far + " link set f0 up",
            "ip -n " + lan + " link set l0 up",
            "ip -n " + end + " route add 203.0.113.0/24 via 198.51.100.2",
            "ip -n " + far + " route add default via 203.0.113.1",
            "ip netns exec " + router + " sysctl -w net.ipv4.ip_forward=1 net.ipv4.icmp_ratelimit=0",
            "ip netns exec " + end + " sysctl -w net.ipv4.ping_group_range='0 2147483647'",
        };
        for (const std::string& command : commands)
            if (std::string failure = Failure(command); !failure.empty())
                return "cannot build the test network: " + failure;
        return "";
    }

    // Whether the far host ignores echoes.
    bool SetFarSilent(bool silent) const {
        // The kernel setting belongs to the far namespace alone, so the router and the other hosts
        // go on answering.
        return Failure("ip netns exec " + far + " sysctl -w net.ipv4.icmp_echo_ignore_all=" + (silent ? "1" : "0"))
            .empty();
    }

    std::string end, router, far, lan;

private:
    bool m_Tried = false;
};

} // namespace vq::test
