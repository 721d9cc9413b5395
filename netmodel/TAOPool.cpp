#include "netmodel/TAOPool.h"

#include "netmodel/TAO.h"
#include "netmodel/Tuple.h"
#include "platform/core/Format.h"

#include <algorithm>
#include <new>

namespace vq {

TAOPool::TAOPool() = default;

void TAOPool::MakeIndexes() const {
    if (m_Indexes[0]) return;
    struct Spec {
        int32_t bit;
        const char* name;
        unsigned buckets;
    };
    static constexpr Spec specs[IndexCount] = {
        {KEY_Source, "m_SourceIndex", 256},
        {KEY_Destination, "m_DestinationIndex", 256},
        {KEY_Interface, "m_InterfaceIndex", 17},
        {KEY_DataLinkProtocol, "m_DataLinkProtocolIndex", 17},
        {KEY_NetworkProtocol, "m_NetworkProtocolIndex", 17},
        {KEY_TransportProtocol, "m_TransportProtocolIndex", 37},
        {KEY_SessionProtocol, "m_SessionProtocolIndex", 257},
        {KEY_PresentationProtocol, "m_PresentationProtocolIndex", 17},
        {KEY_ApplicationProtocol, "m_ApplicationProtocolIndex", 17},
        {KEY_ReferenceSession, "m_ReferenceSessionIndex", 67},
    };
    // All or none: the first one made stands for the set.
    std::array<std::unique_ptr<TAOIndex>, IndexCount> made;
    for (int i = 0; i < IndexCount; ++i)
        made[size_t(i)] = std::make_unique<TAOIndex>(specs[i].bit, specs[i].name, specs[i].buckets);
    m_Indexes.swap(made);
}

TAOPool::~TAOPool() {
    // Derived pools clear in their own destructors; this catches pools used through the base only.
    Clear();
}

void TAOPool::FileInIndexes(TAO& tao) const {
    int filed = 0;
    try {
        for (; filed < IndexCount; ++filed)
            m_Indexes[size_t(filed)]->Add(tao, true);
    } catch (...) {
        while (filed-- > 0)
            m_Indexes[size_t(filed)]->Remove(tao);
        throw;
    }
}

void TAOPool::UnfileFromIndexes(TAO& tao) const {
    for (int i = IndexCount; i-- > 0;)
        m_Indexes[size_t(i)]->Remove(tao);
}

void TAOPool::FileIndexes() const {
    if (m_Filed) return;
    MakeIndexes();
    try {
        for (TAO* tao : m_List)
            FileInIndexes(*tao);
    } catch (...) {
        for (auto& index : m_Indexes)
            index->Clear();
        throw;
    }
    m_Filed = true;
}

const TAOIndex& TAOPool::GetIndex(int number) const {
    FileIndexes();
    return *m_Indexes[size_t(number)];
}

void TAOPool::SetHostReference(const HostEqualityIndex* reference) {
    // The finder takes a reference only while it holds nothing, which an empty list promises; losing
    // one is always safe to believe.
    FileFinder();
    m_Finder.SetReference(reference);
    if (m_List.empty() || reference == nullptr) m_HasReference = reference != nullptr;
}

void TAOPool::FileEveryTAO() const {
    try {
        for (TAO* tao : m_List)
            m_Finder.Add(*tao);
    } catch (...) {
        m_Finder.Clear();
        throw;
    }
    ClearGroups();
    m_FinderFiled = true;
}

void TAOPool::FileListed(TAO& tao) {
    try {
        FileInIndexes(tao);
    } catch (...) {
        m_List.pop_back();
        throw;
    }
}

void TAOPool::Rerank() {
    OnReranking();
    for (size_t i = 0; i < m_List.size(); ++i)
        m_List[i]->m_PoolOrder = uint32_t(i);
    m_NextOrder = uint32_t(m_List.size());
}

bool TAOPool::Add(TAO* tao) {
    FileFinder();
    Enlist(tao);
    try {
        m_Finder.Add(*tao);
    } catch (...) {
        if (m_Filed) UnfileFromIndexes(*tao);
        m_List.pop_back();
        throw;
    }
    return true;
}

bool TAOPool::AddUnsearched(TAO* tao) {
    // Filing later from the list alone needs a finder that holds nothing and no group in use.
    if (m_Grouped != 0 || (m_FinderFiled && !m_List.empty())) return Add(tao);
    Enlist(tao);
    m_FinderFiled = false;
    return true;
}

bool TAOPool::Remove(TAO* tao) {
    const int position = IndexOf(tao);
    if (position < 0) return false;
    // The finder's removal is what moves the answer token.
    FileFinder();
    // Taking back the latest TAO leaves the indexes as if it had never come, filed or not; any other
    // removal needs them filed, so that elements keep the places their first filing gave them.
    if (size_t(position) + 1 != m_List.size()) FileIndexes();
    if (m_Filed) UnfileFromIndexes(*tao);
    m_Finder.Remove(*tao);
    m_List.erase(m_List.begin() + position);
    OnRemoving(*tao);
    delete tao;
    return true;
}

TAO* TAOPool::FindMatching(const Tuple& tuple, Memory memory) const {
    if (tuple.GetDestination() != nullptr) {
        if (memory != Memory::None) {
            const uint64_t token = m_Finder.GetToken();
            if (TAO* recalled = RecallCounted(tuple, memory, token)) return recalled;
            TAO* found = SearchMatching(tuple);
            // Only a TAO found stays the answer: one added later may answer a search that found none.
            if (found != nullptr)
                tuple.Remember(KeepToken(tuple, *found, memory, token), found, memory == Memory::CountedIn);
            return found;
        }
        return SearchMatching(tuple);
    }
    // A key without a destination matches every destination: the rare case is scanned, in list
    // order, among the TAOs the session index would list under the key's session and source.
    const uint16_t session = tuple.GetField(FieldSession);
    for (TAO* tao : m_List) {
        const Tuple* mine = tao->GetTuple();
        if (mine != nullptr && mine->GetSource() == tuple.GetSource() &&
            mine->GetField(FieldSession) == session && mine->Matches(tuple, -1))
            return tao;
    }
    return nullptr;
}

TAO* TAOPool::SearchMatching(const Tuple& tuple) const {
    if (m_Grouped == 0) FileFinder();
    return m_FinderFiled ? m_Finder.Find(tuple, SimilarTupleFinder::Rule::Matching) : FindInGroup(tuple);
}

TAO* TAOPool::FindInGroup(const Tuple& tuple) const {
    return m_Grouped == 0 ? nullptr : WalkGroup(tuple, GroupHashOf(tuple)).match;
}

void TAOPool::GrowGroups() {
    std::vector<GroupEntry> grown(m_Groups.empty() ? 16 : 2 * m_Groups.size());
    const size_t mask = grown.size() - 1;
    // Each run is moved from its start, just after a free entry, so that the entries of one hash
    // keep their order.
    const size_t size = m_Groups.size();
    size_t start = 0;
    while (start < size && !m_Groups[start].IsFree())
        ++start;
    for (size_t n = 1; n <= size; ++n) {
        const GroupEntry& entry = m_Groups[(start + n) % size];
        if (entry.IsFree()) continue;
        size_t i = entry.hash & mask;
        while (!grown[i].IsFree())
            i = (i + 1) & mask;
        grown[i] = entry;
    }
    m_Groups.swap(grown);
}

void TAOPool::ClearGroups() const {
    if (m_Grouped == 0) return;
    // A table grown for a step far busier than this one would be wiped whole on every tick to come,
    // and hold its room for good: it goes, for one of the size this step grew to. Small tables are
    // wiped cheaply, and kept, lest pools whose steps come and go allocate on every tick.
    constexpr size_t kShrinkFrom = 4096;
    if (m_Groups.size() >= kShrinkFrom && 8 * m_Grouped < m_Groups.size()) {
        try {
            std::vector<GroupEntry>(OpenTableSize(m_Grouped, 16)).swap(m_Groups);
            m_Grouped = 0;
            return;
        } catch (const std::bad_alloc&) {
            // The table is wiped where it is.
        }
    }
    std::fill(m_Groups.begin(), m_Groups.end(), GroupEntry{});
    m_Grouped = 0;
}

void TAOPool::AddCounted(TAO* tao, const Tuple& tuple) {
    if (m_FinderFiled && (!m_List.empty() || !m_HasReference)) {
        Add(tao);
        return;
    }
    // The table grows first, so that only the list below can fail.
    if (4 * (m_Grouped + 1) > 3 * m_Groups.size()) GrowGroups();
    const uint64_t hash = GroupHashOf(tuple);
    const GroupWalk walk = WalkGroup(tuple, hash);
    // A walk stopped at a match has no free entry to give: the finder takes the TAO then too.
    if (walk.match != nullptr || walk.members >= kGroupRoom) {
        Add(tao);
        return;
    }
    AddGrouped(tao, hash, walk.slot);
}

TAO* TAOPool::FindOrAddCounted(const Tuple& tuple) {
    return FindOrAddKept(tuple, tuple, Memory::CountedIn, nullptr);
}

TAO* TAOPool::FindOrAddMerged(const TAO& key, bool* created) {
    *created = false;
    const Tuple* tuple = key.GetTuple();
    if (tuple == nullptr) return FindOrAddMatching(key, created, Memory::MergedInto);
    try {
        return FindOrAddKept(key, *tuple, Memory::MergedInto, created);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

TAO* TAOPool::FindOrAddKept(const TAO& key, const Tuple& tuple, Memory memory, bool* created) {
    // In a pool filing by groups with room for one more (a running step after its first TAO, an
    // interval's first merges) one walk of the group's run both searches it and finds where a new
    // TAO goes. Anything else takes the search and the filing one after the other. A pool holding
    // TAOs added unsearched files them first.
    if (m_Grouped == 0) FileFinder();
    const bool countedIn = memory == Memory::CountedIn;
    if (!CanWalkGroups(tuple)) {
        if (TAO* found = FindMatching(tuple, memory)) return found;
        std::unique_ptr<TAO> made = NewTAO(key);
        AddCounted(made.get(), tuple);
        TAO* added = made.release();
        if (created != nullptr) *created = true;
        RememberAdded(tuple, *added, memory);
        return added;
    }
    const uint64_t token = m_Finder.GetToken();
    if (TAO* recalled = RecallCounted(tuple, memory, token)) return recalled;
    const uint64_t hash = GroupHashOf(tuple);
    const GroupWalk walk = WalkGroup(tuple, hash);
    if (walk.match != nullptr) {
        tuple.Remember(KeepToken(tuple, *walk.match, memory, token), walk.match, countedIn);
        return walk.match;
    }
    std::unique_ptr<TAO> made = NewTAO(key);
    if (walk.members >= kGroupRoom) {
        Add(made.get());
        TAO* added = made.release();
        if (created != nullptr) *created = true;
        RememberAdded(tuple, *added, memory);
        return added;
    }
    AddGrouped(made.get(), hash, walk.slot);
    TAO* added = made.release();
    if (created != nullptr) *created = true;
    // Filing by groups leaves the finder, and so the tokens, as they were.
    if (added->GetTuple() == &tuple)
        tuple.Remember(KeepToken(tuple, *added, memory, token), added, countedIn);
    return added;
}

void TAOPool::RememberAdded(const Tuple& tuple, TAO& added, Memory memory) const {
    // Keys without a destination are scanned for, never remembered.
    if (memory != Memory::None && tuple.GetDestination() != nullptr && added.GetTuple() == &tuple)
        tuple.Remember(KeepToken(tuple, added, memory, m_Finder.GetToken()), &added,
                       memory == Memory::CountedIn);
}

TAO* TAOPool::FindOrAdd(const TAO& key, bool* created) {
    return FindOrAddMatching(key, created, Memory::None);
}

TAO* TAOPool::FindOrAddMatching(const TAO& key, bool* created, Memory memory) {
    if (created != nullptr) *created = false;
    const Tuple* tuple = key.GetTuple();
    if (tuple != nullptr)
        if (TAO* found = FindMatching(*tuple, memory)) return found;
    std::unique_ptr<TAO> made;
    try {
        made = NewTAO(key);
        Add(made.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (created != nullptr) *created = true;
    if (tuple != nullptr) RememberAdded(*tuple, *made, memory);
    return made.release();
}

int TAOPool::IndexOf(const TAO* tao) const {
    if (tao == nullptr || tao->GetOwner() != this) return -1;
    // The list keeps the order in which TAOs were added.
    auto it = std::lower_bound(m_List.begin(), m_List.end(), tao->m_PoolOrder,
                               [](const TAO* item, uint32_t order) { return item->m_PoolOrder < order; });
    return it != m_List.end() && *it == tao ? int(it - m_List.begin()) : -1;
}

TAO* TAOPool::FindEqual(const TAO& key) const {
    FileFinder();
    const Tuple* tuple = key.GetTuple();
    return tuple != nullptr ? m_Finder.Find(*tuple, SimilarTupleFinder::Rule::Similar) : nullptr;
}

TAO* TAOPool::FindSimilar(const Tuple& tuple, bool session) const {
    if (session) {
        FileFinder();
        return m_Finder.Find(tuple, SimilarTupleFinder::Rule::Similar);
    }
    // Not on any per-frame path: the search that ignores the session scans.
    for (TAO* tao : m_List)
        if (tuple.IsSimilar(*tao, false)) return tao;
    return nullptr;
}

void TAOPool::Clear() {
    for (auto& index : m_Indexes)
        if (index) index->Clear();
    m_Filed = false;
    m_Finder.Clear();
    ClearGroups();
    m_FinderFiled = true;
    std::vector<TAO*> list;
    list.swap(m_List);
    Discard(list);
    // The room stays for pools emptied and filled again on every tick.
    list.clear();
    if (m_List.empty()) m_List.swap(list);
}

TAO* TAOPool::GetNextTAO(size_t& position) const {
    if (position >= m_List.size()) return nullptr;
    return m_List[position++];
}

std::string TAOPool::DumpIndexes(const char* poolName) const {
    std::string text;
    FileIndexes();
    for (const auto& index : m_Indexes) {
        text += Format("%s::%s (size %d)\n\n", poolName, index->GetMemberName(), index->GetCount());
        const bool host = index->IsHostIndex();
        text += host ? "index\tsize\tlist...\n" : "index\tsize\tvalue\tlist...\n";
        int number = 0;
        for (const auto& element : index->Ordered()) {
            if (host)
                text += Format("%d\t\t%d\t\t", number++, int(element.lists.size()));
            else
                text +=
                    Format("%d\t\t%d\t\t%u\t\t", number++, int(element.lists.size()), unsigned(element.key));
            bool firstEntry = true;
            for (const TAOList* list : element.lists) {
                for (const TAO* tao : list->Items()) {
                    if (!firstEntry) text += ", ";
                    firstEntry = false;
                    text += Format("%p", static_cast<const void*>(tao));
                    if (tao == nullptr || tao->GetTuple() == nullptr) text += "(INVALID)";
                }
            }
            text += "\n";
        }
    }
    return text;
}

} // namespace vq
