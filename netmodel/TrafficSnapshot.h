#pragma once

#include "netmodel/FrozenEntries.h"
#include "netmodel/Tuple.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vq {

class HostAddress;
class InterfaceInfo;
class InterfaceTable;
class Traffic;

// A closed interval frozen in one pass over its conversations: their counters in order, the key of
// every tuple they name, and private copies of the hosts those tuples and the model's interfaces
// name, with copies of the interfaces. It refers to nothing of the model it was taken from, so the
// thread that takes it may build a model of its own from it (Environment::ImportSnapshot) while the
// source model goes on changing: freezing costs no search and builds no index, importing does the
// rest.
//
// Each source host and each source tuple comes once, whatever number of conversations and
// interfaces name it, so an import that meets a frozen host twice finds its own copy again by the
// host's address, exactly as it would have found it again by the source host's.
class TrafficSnapshot {
public:
    static constexpr uint32_t NoHost = UINT32_MAX;

    // One source tuple: what a copy of it takes, and its hosts by number (NoHost for none, or for a
    // host without addresses, which any import answers with the invalid host).
    struct TupleKey {
        Tuple::Fields fields{};
        int32_t key = 0;
        uint32_t source = NoHost;
        uint32_t destination = NoHost;
    };
    using Entry = FrozenEntries::Entry;

    // Freezes the traffic's conversations (none without traffic) and the interfaces. Out of memory
    // is passed on, with nothing left behind.
    TrafficSnapshot(const Traffic* traffic, const InterfaceTable& interfaces);
    ~TrafficSnapshot();
    TrafficSnapshot(const TrafficSnapshot&) = delete;
    TrafficSnapshot& operator=(const TrafficSnapshot&) = delete;

    // In the source table's order, without its empty places.
    const std::vector<std::unique_ptr<InterfaceInfo>>& GetInterfaces() const { return m_Interfaces; }
    const std::vector<TupleKey>& GetTuples() const { return m_Tuples; }
    // In the source's conversation order.
    const FrozenEntries& GetEntries() const { return m_Entries; }
    // For a caller that keeps the conversations once their tuples are imported.
    FrozenEntries TakeEntries() { return std::move(m_Entries); }
    // Null for NoHost, and for a host released.
    HostAddress* GetHost(uint32_t number) const {
        return number == NoHost ? nullptr : m_Hosts[size_t(number)].get();
    }
    size_t GetHostCount() const { return m_Hosts.size(); }
    // Frees the host of that number, unless an interface names it: for an import that has made its
    // copy and will not ask for it again.
    void ReleaseHost(uint32_t number);
    // The host of that number handed over, unless an interface names it (null then, the host kept):
    // for an import that keeps the host itself and will not ask for it again.
    std::unique_ptr<HostAddress> TakeHost(uint32_t number);

    // Gives the memory back once a model was built from the snapshot.
    void Clear();

private:
    class Freezer;

    std::vector<std::unique_ptr<HostAddress>> m_Hosts;
    std::vector<std::unique_ptr<InterfaceInfo>> m_Interfaces;
    std::vector<TupleKey> m_Tuples;
    FrozenEntries m_Entries;
};

} // namespace vq
