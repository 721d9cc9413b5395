#pragma once

#include "netmodel/InterfaceInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vq {

class AdapterList;

// One interface per capture adapter, slot i for adapter i. Owns its interfaces.
class InterfaceTable {
public:
    InterfaceTable() = default;
    explicit InterfaceTable(const AdapterList& adapters) { Build(adapters); }
    ~InterfaceTable();
    InterfaceTable(const InterfaceTable&) = delete;
    InterfaceTable& operator=(const InterfaceTable&) = delete;

    // Appends one interface per adapter; callers empty the table first.
    void Build(const AdapterList& adapters);
    // Replaces the contents with copies sharing the other's hosts.
    void CopyFrom(const InterfaceTable& other);
    // At the slot of its number, deleting what was there; beyond the last slot it is appended.
    void SetAt(InterfaceInfo* interface);
    // Appends at the end.
    void Add(InterfaceInfo* interface);
    // The first interface with the number; a bare one appended when there is none. Every frame
    // asks, nearly always for the interface the last frame came from: that slot is checked first.
    InterfaceInfo* FindOrAdd(int16_t number) {
        if (InterfaceInfo* last = FindLast(number)) return last;
        return FindOrAddSlow(number);
    }
    // The interface the last frame came from, when it has the number; else null, adding nothing.
    InterfaceInfo* FindLast(int16_t number) const {
        return m_Last < m_Items.size() && m_Items[m_Last]->GetNumber() == number ? m_Items[m_Last] : nullptr;
    }
    bool Remove(InterfaceInfo* interface);
    InterfaceInfo* GetAt(int index) const { return m_Items[size_t(index)]; }
    int IndexOf(const InterfaceInfo* interface) const;
    InterfaceInfo* FindEqual(const InterfaceInfo& interface) const;
    // Same number and exactly the same name; hosts not looked at.
    InterfaceInfo* FindExact(int16_t number, const std::string& name) const;
    void Clear();
    int GetCount() const { return int(m_Items.size()); }
    bool CheckIntegrity(bool) const { return true; }
    std::string Dump() const;

private:
    static constexpr size_t kNoSlot = SIZE_MAX;

    InterfaceInfo* FindOrAddSlow(int16_t number);
    // Any change but an append may put the number into an earlier slot or move the kept one.
    void ForgetLast() { m_Last = kNoSlot; }

    std::vector<InterfaceInfo*> m_Items;
    // The slot of the last answer; appending never makes it stale.
    size_t m_Last = kNoSlot;
};

} // namespace vq
