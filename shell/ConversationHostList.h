#pragma once

#include "shell/CConvData.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vq {

class HostEqualityIndex;

// The host records of a conversation list in the order they came, found by host equality without
// a scan: a reply of thousands of hosts costs one look-up per item.
class ConversationHostList {
public:
    ConversationHostList();
    ConversationHostList(const ConversationHostList&) = delete;
    ConversationHostList& operator=(const ConversationHostList&) = delete;
    ~ConversationHostList();

    // The first record in list order whose host equals the host, or null.
    CConvData* Find(const HostAddress& host) const;
    CConvData& Append(std::unique_ptr<CConvData> record);
    // Starts a merge: no record is seen or changed yet.
    void ClearSeen();
    // Drops the records no reply item marked seen, keeping the others' order.
    void RemoveUnseen();
    void Clear();
    // Notes a record whose values the merge changed, or that it made; each once per merge.
    void MarkChanged(CConvData& record);

    // What the last merge changed, so that a view can follow it without looking at every record:
    // the merges are numbered, and a view that saw the merge before the last one only needs the
    // changed records of the last, unless records went away since.
    std::uint64_t GetMerge() const { return m_Merge; }
    std::uint64_t GetLastRemoval() const { return m_LastRemoval; }
    const std::vector<CConvData*>& GetChanged() const { return m_Changed; }

    std::size_t GetSize() const { return m_Records.size(); }
    const CConvData& Get(std::size_t index) const { return *m_Records[index]; }

private:
    std::vector<std::unique_ptr<CConvData>> m_Records;
    // Held apart, so that the window code including this header never sees the index's own.
    std::unique_ptr<HostEqualityIndex> m_Index;
    std::unordered_map<const HostAddress*, CConvData*> m_ByHost;
    std::uint64_t m_NextOrder = 0;
    std::vector<CConvData*> m_Changed;
    std::uint64_t m_Merge = 0;
    std::uint64_t m_LastRemoval = 0;
};

} // namespace vq
