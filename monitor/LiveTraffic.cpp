/*
 * Holds conversations in one of two states: live in a pool, or packed with the pool empty. Frames
 * are matched to a tuple of the environment and counted on that tuple's conversation. Access
 * through Conversations() unpacks first, so even a const call can change the state. Clearing,
 * copying in and walking the conversations avoid that unpacking. Seal packs a store and may pass
 * its emptied pool on to an heir on the same environment.
 */
#include "monitor/LiveTraffic.h"

#include "monitor/CaptureAdapters.h"
#include "netmodel/Environment.h"
#include "netmodel/Tuple.h"

#include <new>

namespace vq {

LiveTraffic::LiveTraffic(int32_t kind, Environment& environment) : m_Kind(kind), m_Environment(environment) {
    MakeEmptyPool();
}

void LiveTraffic::MakeEmptyPool() const {
    m_Traffic = std::make_unique<Traffic>(m_Kind);
    m_Traffic->SetHostReference(&m_Environment.GetHostTable().GetEqualityIndex());
}

void LiveTraffic::AddPacket(const FrameView& frame) {
    Tuple* tuple = m_Environment.TupleForPacket(frame);
    // Without a tuple the frame is not counted, and a sealed store stays sealed.
    if (!tuple) return;
    // The conversation hands the frame on to the actions watching its tuple.
    Conversations().AddPacket(frame, *tuple);
}

void LiveTraffic::Prefetch(const FrameView& frame) const {
    m_Environment.PrefetchStream(frame);
}

void LiveTraffic::Clear() {
    // While sealed the pool is already empty, so dropping the packed form is enough.
    if (m_Sealed.IsEmpty()) {
        m_Traffic->Clear();
        return;
    }
    m_Sealed.Clear();
}

// Every data root of one data set counts on the same model, so the other's conversations share
// its tuples.
void LiveTraffic::CopyFrom(const TrafficStore& other) {
    // Dropped first, since unpacking conversations about to be replaced would be wasted work.
    m_Sealed.Clear();
    if (const Traffic* source = other.GetConversations())
        m_Traffic->CopyFrom(*source);
    else
        m_Traffic->Clear();
}

void LiveTraffic::Add(const TrafficStore& other) {
    if (const Traffic* source = other.GetConversations()) Conversations().Merge(*source);
}

bool LiveTraffic::AsTwoTargets(TrafficStore& first, TrafficStore& second, LiveTraffic*& one,
                               LiveTraffic*& other) const {
    one = dynamic_cast<LiveTraffic*>(&first);
    other = dynamic_cast<LiveTraffic*>(&second);
    // One walk ends as the two merges only into two distinct pools, neither of them this store's.
    return one != nullptr && other != nullptr && one != other && one != this && other != this;
}

void LiveTraffic::AddTo(TrafficStore& first, TrafficStore& second) const {
    LiveTraffic *one, *other;
    if (!AsTwoTargets(first, second, one, other)) {
        TrafficStore::AddTo(first, second);
        return;
    }
    Conversations().MergeInto({&one->Conversations(), &other->Conversations()});
}

void LiveTraffic::SettleAndAddTo(TrafficStore& first, TrafficStore& second) {
    LiveTraffic *one, *other;
    if (!AsTwoTargets(first, second, one, other)) {
        TrafficStore::SettleAndAddTo(first, second);
        return;
    }
    Conversations().SettleAndMergeInto({&one->Conversations(), &other->Conversations()});
}

void LiveTraffic::Seal(TrafficStore* heir) {
    if (!m_Sealed.IsEmpty()) return;
    // With nothing to pack, the empty pool can still go to the heir.
    if (m_Traffic->GetCount() != 0) {
        try {
            if (!m_Sealed.Pack(*m_Traffic)) return;
        } catch (const std::bad_alloc&) {
            // Kept whole: packing only saves memory.
            return;
        }
    }
    auto* next = dynamic_cast<LiveTraffic*>(heir);
    if (next != nullptr && next->CanInherit(*this)) {
        // Emptied before the swap, because the heir must receive no conversations. This store gets
        // the heir's unused pool in return, which MakeEmptyPool then replaces.
        m_Traffic->Clear();
        m_Traffic.swap(next->m_Traffic);
    } else if (m_Sealed.IsEmpty()) {
        return;
    }
    MakeEmptyPool();
}

bool LiveTraffic::CanInherit(const LiveTraffic& other) const {
    return this != &other && &m_Environment == &other.m_Environment && m_Kind == other.m_Kind &&
           m_Sealed.IsEmpty() && m_Traffic->GetCount() == 0;
}

void LiveTraffic::Unseal() const {
    try {
        m_Sealed.UnpackInto(*m_Traffic);
    } catch (...) {
        // Still sealed, as if nothing had been made.
        m_Traffic->Clear();
        throw;
    }
    // Comes only after a full unpacking: until then the packed form is the one complete copy, and
    // a later access can try again.
    m_Sealed.Clear();
}

void LiveTraffic::ForEachConversation(const Visit& visit) const {
    if (m_Sealed.IsEmpty())
        TrafficStore::ForEachConversation(visit);
    else
        m_Sealed.ForEach(visit);
}

void LiveTraffic::SetAdapters(const CaptureAdapters& adapters) {
    m_Traffic->SetAdapters(adapters.GetAdapterList());
}

void LiveTraffic::UpdateAdapters(const CaptureAdapters& adapters) {
    m_Traffic->UpdateAdapters(adapters.GetAdapterList());
}

TrafficStoreFactory LiveTrafficFactory(Environment& environment) {
    // The environment is captured by reference and must outlive the factory and the stores it
    // makes.
    return [&environment](int32_t kind) { return std::make_unique<LiveTraffic>(kind, environment); };
}

} // namespace vq
