#include "monitor/SelectorIndex.h"

#include "monitor/MonitorActionElement.h"
#include "netmodel/Tuple.h"

#include <algorithm>
#include <bit>

namespace vq {

namespace {

bool IsHostKey(int32_t key) {
    return key == KEY_Source || key == KEY_Destination;
}

} // namespace

SelectorIndex::SelectorIndex() = default;

SelectorIndex::~SelectorIndex() = default;

void SelectorIndex::Add(MonitorActionElement& element, uint64_t order) {
    if (m_GivenUp) return;
    // A scan passes over an element without a selector: it matches nothing.
    const Tuple* selector = element.GetSelector();
    if (!selector) return;
    const int32_t key = selector->GetKey();
    const int field = FieldOfKey(key);
    if (std::popcount(uint32_t(key)) != 1 || (m_Key != 0 && key != m_Key) || (!IsHostKey(key) && field < 0)) {
        GiveUp();
        return;
    }
    m_Key = key;
    m_Field = field;
    const Filed filed{&element, order};
    if (!IsHostKey(key)) {
        // An element filed after another of the same value is never the first match: give up rather
        // than keep a queue of them.
        if (!m_ByValue.emplace(selector->GetField(field), filed).second) GiveUp();
        return;
    }
    HostAddress* host = selector->GetKeyHost(key);
    if (!host) {
        m_Open.push_back(filed);
        return;
    }
    // A shared host (the invalid one every open tuple holds) belongs to every thread: filing it
    // would make this index one of its observers, which no other thread expects to change.
    if (host->IsShared() || !m_ByHost.emplace(host, filed).second) {
        GiveUp();
        return;
    }
    m_Hosts.Insert(*host, order);
}

void SelectorIndex::Remove(MonitorActionElement& element) {
    const Tuple* selector = element.GetSelector();
    if (m_GivenUp || !selector) return;
    if (!IsHostKey(m_Key)) {
        const auto found = m_ByValue.find(selector->GetField(m_Field));
        if (found != m_ByValue.end() && found->second.element == &element) m_ByValue.erase(found);
        return;
    }
    HostAddress* host = selector->GetKeyHost(m_Key);
    if (!host) {
        std::erase_if(m_Open, [&](const Filed& filed) { return filed.element == &element; });
        return;
    }
    const auto found = m_ByHost.find(host);
    if (found == m_ByHost.end() || found->second.element != &element) return;
    m_ByHost.erase(found);
    m_Hosts.Remove(*host);
}

void SelectorIndex::Clear() {
    m_Hosts.Clear();
    m_ByHost.clear();
    m_Open.clear();
    m_ByValue.clear();
    m_Key = 0;
    m_Field = -1;
    m_GivenUp = false;
}

void SelectorIndex::GiveUp() {
    Clear();
    m_GivenUp = true;
}

bool SelectorIndex::MatchesEvery(const Tuple& tuple) const {
    return IsHostKey(m_Key) && tuple.GetKeyHost(m_Key) == nullptr;
}

MonitorActionElement* SelectorIndex::Find(const Tuple& tuple) const {
    if (m_GivenUp || m_Key == 0) return nullptr;
    if (!IsHostKey(m_Key)) {
        const auto found = m_ByValue.find(tuple.GetField(m_Field));
        return found == m_ByValue.end() ? nullptr : found->second.element;
    }
    const Filed* best = m_Open.empty() ? nullptr : &m_Open.front();
    if (const HostAddress* host = tuple.GetKeyHost(m_Key))
        if (const HostAddress* equal = m_Hosts.FindFirstEqual(*host)) {
            const Filed& filed = m_ByHost.find(equal)->second;
            if (!best || filed.order < best->order) best = &filed;
        }
    return best ? best->element : nullptr;
}

} // namespace vq
