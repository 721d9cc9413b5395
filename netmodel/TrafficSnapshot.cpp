#include "netmodel/TrafficSnapshot.h"

#include "netmodel/FlatMap.h"
#include "netmodel/HostAddress.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/InterfaceTable.h"
#include "netmodel/Traffic.h"

namespace vq {

// Numbers each source host and tuple the first time it is met; lives only while the snapshot is taken.
class TrafficSnapshot::Freezer {
public:
    explicit Freezer(TrafficSnapshot& snapshot) : m_Snapshot(snapshot) {}

    void TakeInterfaces(const InterfaceTable& interfaces) {
        for (int i = 0; i < interfaces.GetCount(); ++i) {
            const InterfaceInfo* interface = interfaces.GetAt(i);
            if (interface == nullptr) continue;
            auto copy = std::make_unique<InterfaceInfo>(*interface, NullCopy);
            copy->SetHost(m_Snapshot.GetHost(FreezeHost(interface->GetHost())));
            m_Snapshot.m_Interfaces.push_back(std::move(copy));
        }
    }

    void TakeConversations(const Traffic& traffic) {
        const auto count = size_t(traffic.GetCount());
        m_Snapshot.m_Tuples.reserve(count);
        m_Tuples.Reserve(count);
        size_t position = 0;
        while (const Conversation* conversation = traffic.GetNextConversation(position)) {
            const Tuple* tuple = conversation->GetTuple();
            if (tuple == nullptr) continue;
            const TrafficCounters& counts = conversation->GetTraffic();
            m_Snapshot.m_Entries.Add(
                Entry{FreezeTuple(*tuple), counts.m_Counters, counts.m_FirstTime, counts.m_LastTime});
        }
        m_Snapshot.m_Entries.Trim();
    }

private:
    uint32_t FreezeTuple(const Tuple& tuple) {
        auto [number, added] = m_Tuples.Emplace(&tuple);
        if (!added) return *number;
        const auto frozen = uint32_t(m_Snapshot.m_Tuples.size());
        *number = frozen;
        m_Snapshot.m_Tuples.push_back(TupleKey{tuple.GetFields(), tuple.GetKey(), FreezeHost(tuple.GetSource()),
                                               FreezeHost(tuple.GetDestination())});
        return frozen;
    }

    uint32_t FreezeHost(const HostAddress* host) {
        // A host without addresses imports as the invalid host, whoever it is.
        if (host == nullptr || host->GetValidVector() == 0) return NoHost;
        auto [number, added] = m_Hosts.Emplace(host);
        if (!added) return *number;
        // A deep copy owns copies of the addresses, which the source host shares with its model. Owned
        // by the snapshot, so no tuple or interface that names it while importing takes it over.
        auto copy = std::make_unique<HostAddress>(*host, DeepCopy);
        copy->SetOwner(&m_Snapshot);
        m_Snapshot.m_Hosts.push_back(std::move(copy));
        *number = uint32_t(m_Snapshot.m_Hosts.size() - 1);
        return *number;
    }

    TrafficSnapshot& m_Snapshot;
    FlatMap<const void*, uint32_t, PointerHash> m_Hosts;
    FlatMap<const void*, uint32_t, PointerHash> m_Tuples;
};

TrafficSnapshot::TrafficSnapshot(const Traffic* traffic, const InterfaceTable& interfaces) {
    Freezer freezer(*this);
    freezer.TakeInterfaces(interfaces);
    if (traffic != nullptr) freezer.TakeConversations(*traffic);
}

TrafficSnapshot::~TrafficSnapshot() {
    Clear();
}

void TrafficSnapshot::ReleaseHost(uint32_t number) {
    TakeHost(number).reset();
}

std::unique_ptr<HostAddress> TrafficSnapshot::TakeHost(uint32_t number) {
    std::unique_ptr<HostAddress>& host = m_Hosts[size_t(number)];
    // An interface's host goes with the interface, which reads it as it goes.
    for (const auto& interface : m_Interfaces)
        if (interface->GetHost() == host.get()) return nullptr;
    return std::move(host);
}

void TrafficSnapshot::Clear() {
    auto release = [](auto& items) { std::remove_reference_t<decltype(items)>().swap(items); };
    // The interfaces name the hosts: they go first.
    release(m_Interfaces);
    m_Entries.Clear();
    release(m_Tuples);
    release(m_Hosts);
}

} // namespace vq
