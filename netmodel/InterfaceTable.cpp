/*
 * Keeps an owned list of adapter descriptions, filled from the adapter list or from another table,
 * and looks them up by number, name or identity. Build, CopyFrom and FindOrAddSlow hold a new
 * object in a unique_ptr until the list has it, so a failed append leaks nothing. SetAt, Remove
 * and Clear drop the remembered slot, because FindLast could otherwise answer from a stale
 * position.
 */
#include "netmodel/InterfaceTable.h"

#include "netmodel/AdapterList.h"
#include "netmodel/HostAddress.h"
#include "netmodel/InterfaceInfo.h"
#include "netmodel/MacAddress.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <memory>

namespace vq {

InterfaceTable::~InterfaceTable() {
    Clear();
}

// Numbers start at 0 even when the table already has entries, so slot and number agree only if it
// was empty.
void InterfaceTable::Build(const AdapterList& adapters) {
    const size_t first = m_Items.size();
    try {
        for (int i = 0; i < adapters.GetAdapterCount(); ++i) {
            const MacAddress physical(adapters.GetCurrentAddress(i), false);
            auto made = std::make_unique<InterfaceInfo>(
                int16_t(i), adapters.GetServiceName(i), adapters.GetDescription(i), adapters.GetMedium(i),
                adapters.GetMaximumTotalSize(i), adapters.GetLinkSpeed(i), adapters.GetIpAddressText(i),
                physical.GetText(), &HostAddress::Invalid());
            m_Items.push_back(made.get());
            made.release();
        }
    } catch (...) {
        // Entries from before the call stay; only those this call appended are freed, so a failure
        // leaves the table as it was.
        for (size_t i = first; i < m_Items.size(); ++i)
            delete m_Items[i];
        m_Items.resize(first);
        throw;
    }
}

// The old entries go first, so the other table must not be this one. On failure the table ends up
// empty, not restored.
void InterfaceTable::CopyFrom(const InterfaceTable& other) {
    Clear();
    try {
        for (const InterfaceInfo* interface : other.m_Items) {
            auto copy = std::make_unique<InterfaceInfo>(*interface, PointerAssignment);
            m_Items.push_back(copy.get());
            copy.release();
        }
    } catch (...) {
        Clear();
        throw;
    }
}

void InterfaceTable::SetAt(InterfaceInfo* interface) {
    ForgetLast();
    // A negative number turns into a large index: -1 becomes 65535, which lies past the end of any
    // smaller table and so is appended.
    const size_t index = uint16_t(interface->GetNumber());
    if (index >= m_Items.size()) {
        m_Items.push_back(interface);
        return;
    }
    // Storing the object already in the slot must not free it first.
    if (m_Items[index] == interface) return;
    delete m_Items[index];
    m_Items[index] = interface;
}

void InterfaceTable::Add(InterfaceInfo* interface) {
    m_Items.push_back(interface);
}

// Scans from the front, so the first of several entries with one number wins, and remembers the
// slot for FindLast.
InterfaceInfo* InterfaceTable::FindOrAddSlow(int16_t number) {
    for (size_t i = 0; i < m_Items.size(); ++i) {
        if (m_Items[i]->GetNumber() != number) continue;
        m_Last = i;
        return m_Items[i];
    }
    auto made = std::make_unique<InterfaceInfo>(number);
    m_Items.push_back(made.get());
    m_Last = m_Items.size() - 1;
    return made.release();
}

bool InterfaceTable::Remove(InterfaceInfo* interface) {
    auto it = std::find(m_Items.begin(), m_Items.end(), interface);
    if (it == m_Items.end()) return false;
    ForgetLast();
    m_Items.erase(it);
    delete interface;
    return true;
}

int InterfaceTable::IndexOf(const InterfaceInfo* interface) const {
    auto it = std::find(m_Items.begin(), m_Items.end(), interface);
    return it == m_Items.end() ? -1 : int(it - m_Items.begin());
}

// The stored interface is the left side of IsEqual, so an empty name or missing host in the
// argument acts as a wildcard.
InterfaceInfo* InterfaceTable::FindEqual(const InterfaceInfo& interface) const {
    for (InterfaceInfo* stored : m_Items)
        if (stored->IsEqual(interface)) return stored;
    return nullptr;
}

InterfaceInfo* InterfaceTable::FindExact(int16_t number, const std::string& name) const {
    for (InterfaceInfo* stored : m_Items)
        if (stored->GetNumber() == number && stored->GetName() == name) return stored;
    return nullptr;
}

void InterfaceTable::Clear() {
    ForgetLast();
    for (InterfaceInfo* interface : m_Items)
        delete interface;
    m_Items.clear();
}

std::string InterfaceTable::Dump() const {
    std::string text = Format("InterfaceTable (size %d)\n\n", GetCount());
    text += "item\tifnum\tifhost\t\tifname\n";
    for (size_t i = 0; i < m_Items.size(); ++i) {
        const InterfaceInfo* interface = m_Items[i];
        if (interface == nullptr)
            text += Format("%d\t\t\tINVALID (address %p)\n", int(i), static_cast<const void*>(interface));
        else
            text += Format("%d\t%s\n", int(i), interface->GetText().c_str());
    }
    return text + "\n";
}

} // namespace vq
