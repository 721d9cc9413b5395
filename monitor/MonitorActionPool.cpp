/*
 * Keeps installed actions in a list that owns them and in an index from identifier to list
 * position; the two must change together. Adding an action joins it to the tuples the environment
 * already has, while AttachTuple offers a new tuple to the actions already installed. Remove hands
 * the action back undeleted and detaches it from the tuples, whereas DeleteAll destroys without
 * detaching. The tick and send loops step through GetNext, which moves on before the action runs.
 */
#include "monitor/MonitorActionPool.h"

#include "monitor/MonitorAction.h"
#include "monitor/MonitorActionSet.h"

#include <algorithm>
#include <new>

namespace vq {

VQ_IMPLEMENT_RUNTIME_CLASS(MonitorActionPool, Describable)

MonitorActionPool::~MonitorActionPool() {
    DeleteAll();
}

bool MonitorActionPool::Add(std::unique_ptr<MonitorAction> action) {
    if (!action) return false;
    // A second install under one identifier would leave the first action counting in the tuples'
    // sets, unreachable and never freed.
    if (MonitorAction* old = Find(action->GetIdentifier())) {
        // Remove frees the identifier and leaves the old action alive, so Uninstall can still be
        // called on it.
        Remove(*old);
        old->Uninstall();
    }
    MonitorAction& added = *action;
    // The action counts as installed only after it has joined the existing tuples, at the end of
    // this method.
    added.SetInstalled(false);
    added.SetPool(this);
    m_Actions.push_back(std::move(action));
    const Position position = std::prev(m_Actions.end());
    try {
        m_ByIdentifier[added.GetIdentifier()] = position;
        if (m_Environment) MonitorActionSets::AttachToEnvironment(added, *m_Environment);
    } catch (const std::bad_alloc&) {
        // Undoes the steps above before passing the failure on. Erasing an identifier that was not
        // entered yet does nothing, and erasing the list node deletes the action.
        m_ByIdentifier.erase(added.GetIdentifier());
        added.SetPool(nullptr);
        m_Actions.erase(position);
        throw;
    }
    added.SetInstalled(true);
    return true;
}

bool MonitorActionPool::Remove(MonitorAction& action) {
    const auto found = m_ByIdentifier.find(action.GetIdentifier());
    // Another action under the same identifier is not the one to remove, so the address must match
    // too.
    if (found == m_ByIdentifier.end() || found->second->get() != &action) return false;
    const Position position = found->second;
    m_ByIdentifier.erase(found);
    action.SetPool(nullptr);
    // Without the release, erasing the node would delete the action while it is still needed below
    // and by the caller.
    position->release();
    m_Actions.erase(position);
    // The result speaks of the tuples: without an environment it is false although the action has
    // left the pool.
    return m_Environment && MonitorActionSets::DetachFromEnvironment(action, *m_Environment);
}

bool MonitorActionPool::UpdateAll(const Timestamp& now) {
    Position position = Begin();
    // The position already stands on the next action when OnTick runs, so an action may leave the
    // pool during its own tick.
    while (MonitorAction* action = GetNext(position))
        action->OnTick(now);
    return true;
}

MonitorAction* MonitorActionPool::Find(const void* identifier) const {
    const auto found = m_ByIdentifier.find(identifier);
    return found == m_ByIdentifier.end() ? nullptr : found->second->get();
}

MonitorAction* MonitorActionPool::GetNext(Position& position) {
    if (position == m_Actions.end()) return nullptr;
    return (position++)->get();
}

bool MonitorActionPool::ResetAll() {
    // Here the loop stands on the action being reset, so Reset must not take it out of the pool.
    for (const auto& action : m_Actions)
        action->Reset(true);
    return true;
}

void MonitorActionPool::DeleteAll() {
    // The index goes first, as its positions point into the list.
    m_ByIdentifier.clear();
    m_Actions.clear();
}

void MonitorActionPools::SetEnvironment(Environment* environment) {
    for (MonitorActionPool& pool : m_Pools)
        pool.SetEnvironment(environment);
}

void MonitorActionPools::AttachTuple(Tuple& tuple) {
    // One membership for all the pools: the tuple takes its final sets in one look-up, not a set
    // per pool on the way.
    MonitorActionSets::Membership membership(tuple);
    for (MonitorActionPool& pool : m_Pools) {
        MonitorActionPool::Position position = pool.Begin();
        while (MonitorAction* action = pool.GetNext(position))
            membership.Join(*action, tuple);
    }
    // Until here the tuple is untouched, so running out of memory in a join leaves it with the
    // sets it had.
    membership.SettleOn(tuple);
}

void MonitorActionPools::UpdateAll(const Timestamp& now) {
    for (MonitorActionPool& pool : m_Pools)
        pool.UpdateAll(now);
}

void MonitorActionPools::SendWaitingUpdates() {
    for (MonitorActionPool& pool : m_Pools) {
        MonitorActionPool::Position position = pool.Begin();
        while (MonitorAction* action = pool.GetNext(position))
            action->SendWaitingUpdate();
    }
}

std::optional<std::uint64_t> MonitorActionPools::OldestTuplesShown() {
    // The first value found is compared with itself and so becomes the start: 40, then 25, then 30
    // gives 25. Actions without a value are passed over.
    std::optional<std::uint64_t> oldest;
    for (MonitorActionPool& pool : m_Pools) {
        MonitorActionPool::Position position = pool.Begin();
        while (const MonitorAction* action = pool.GetNext(position))
            if (const std::optional<std::uint64_t> shown = action->GetTuplesShown())
                oldest = std::min(oldest.value_or(*shown), *shown);
    }
    return oldest;
}

void MonitorActionPools::DeleteAll() {
    for (MonitorActionPool& pool : m_Pools)
        pool.DeleteAll();
}

} // namespace vq
