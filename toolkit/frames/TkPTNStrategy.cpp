/*
 * Counts nested saves and loads, so that only the outermost scope opens or ends the shared batch
 * or load. Failure flag and node budget are common to all scopes of one run.
 */
#include "toolkit/frames/TkPTNStrategy.h"

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(TkPTNStrategy, Object)

TkPTNStrategy::TkPTNStrategy() = default;
TkPTNStrategy::~TkPTNStrategy() = default;

TkPTNStrategy::SaveScope::SaveScope(TkPTNStrategy& strategy)
    : m_Strategy(strategy), m_Outermost(strategy.m_SaveDepth++ == 0) {
    if (!m_Outermost) return;
    m_Strategy.m_Batch.emplace(m_Strategy.BeginBatch());
    m_Strategy.m_Failed = !m_Strategy.m_Batch->IsOpen();
}

TkPTNStrategy::SaveScope::~SaveScope() {
    --m_Strategy.m_SaveDepth;
    if (m_Outermost) m_Strategy.m_Batch.reset();
}

bool TkPTNStrategy::SaveScope::Finish(bool saved) {
    // A nested save only reports; committing here would store half a tree.
    if (!m_Outermost) return saved && !m_Strategy.m_Failed;
    WriteBatch& batch = *m_Strategy.m_Batch;
    if (saved && !m_Strategy.m_Failed) return batch.Commit();
    batch.Abandon();
    return false;
}

TkPTNStrategy::LoadScope::LoadScope(TkPTNStrategy& strategy) : m_Strategy(strategy) {
    if (m_Strategy.m_LoadDepth++ != 0) return;
    m_Strategy.m_LoadBudget = kMostLoadedNodes;
    m_Strategy.BeginLoad();
}

TkPTNStrategy::LoadScope::~LoadScope() {
    if (--m_Strategy.m_LoadDepth == 0) m_Strategy.EndLoad();
}

bool TkPTNStrategy::LoadScope::Allowed() {
    // The constructor has already counted this level, so the outermost node is at depth 1 and the
    // 65th level is refused.
    if (m_Strategy.m_LoadDepth > kDeepestTree || m_Strategy.m_LoadBudget == 0) return false;
    --m_Strategy.m_LoadBudget;
    return true;
}

} // namespace vq
