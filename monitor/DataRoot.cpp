/*
 * Wraps a traffic store that may be absent, so that callers need not ask for it. The factory makes
 * the store once, in the constructor; clearing, copying, adding and importing pass through to it,
 * and the combined forms fall back to the single ones when a store is missing. m_Time stands
 * apart: copying, taking over and clearing here leave it as it is, so it changes only through
 * SetTime.
 */
#include "monitor/DataRoot.h"

#include "netmodel/Environment.h"

namespace vq {

DataRoot::DataRoot(int32_t kind, const TrafficStoreFactory& factory)
    : m_Kind(kind), m_Traffic(factory ? factory(kind) : nullptr) {}

DataRoot::~DataRoot() = default;

void DataRoot::BindAdapters(const CaptureAdapters& adapters) {
    if (m_Traffic) m_Traffic->SetAdapters(adapters);
}

void DataRoot::UpdateAdapters(const CaptureAdapters& adapters) {
    if (m_Traffic) m_Traffic->UpdateAdapters(adapters);
}

void DataRoot::AddPacket(const FrameView& frame) {
    if (m_Traffic) m_Traffic->AddPacket(frame);
}

void DataRoot::ResetClear() {
    if (m_Traffic) m_Traffic->Clear();
}

void DataRoot::RestartClear() {
    if (m_Traffic) m_Traffic->Clear();
}

void DataRoot::CopyFrom(const DataRoot& other) {
    if (!m_Traffic) return;
    // A source without a store counts as empty, so older counts here are cleared rather than kept.
    if (other.m_Traffic)
        m_Traffic->CopyFrom(*other.m_Traffic);
    else
        m_Traffic->Clear();
}

void DataRoot::TakeOver(DataRoot& other, bool settle) {
    if (!m_Traffic || !other.m_Traffic) {
        CopyFrom(other);
        return;
    }
    m_Traffic.swap(other.m_Traffic);
    if (settle) m_Traffic->SettleAsCopy();
}

void DataRoot::Add(const DataRoot& other) {
    if (m_Traffic && other.m_Traffic) m_Traffic->Add(*other.m_Traffic);
}

void DataRoot::AddTo(DataRoot& first, DataRoot& second) const {
    if (m_Traffic && first.m_Traffic && second.m_Traffic) {
        m_Traffic->AddTo(*first.m_Traffic, *second.m_Traffic);
        return;
    }
    // Each target is tried by itself, so one without a store does not cost the other its share.
    first.Add(*this);
    second.Add(*this);
}

void DataRoot::SettleAndAddTo(DataRoot& first, DataRoot& second) {
    if (m_Traffic && first.m_Traffic && second.m_Traffic) {
        m_Traffic->SettleAndAddTo(*first.m_Traffic, *second.m_Traffic);
        return;
    }
    // Settling has to come before the addition, because AddTo does not settle counters taken over
    // unsettled.
    if (m_Traffic) m_Traffic->SettleAsCopy();
    AddTo(first, second);
}

void DataRoot::Import(const DataRoot& other, Environment& live) {
    Traffic* mine = m_Traffic ? m_Traffic->GetConversations() : nullptr;
    const Traffic* theirs = other.m_Traffic ? other.m_Traffic->GetConversations() : nullptr;
    // Unless both stores give conversations, the live model is left untouched.
    if (mine && theirs) live.ImportTraffic(*theirs, *mine, 0);
}

} // namespace vq
