#pragma once

#include "netmodel/FlatMap.h"
#include "netmodel/SimilarTupleFinder.h"
#include "netmodel/TAOIndex.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vq {

class TAO;
class Tuple;

// A list of TAOs, which it owns, with an index per key field of their tuples. The ten indexes serve
// the dumps, the integrity check and whoever asks for one; frames and imports find their TAO through
// the finder. So the indexes are filed only once somebody asks, from the list in its order, which
// gives them exactly as filing every TAO on its way in would have; from then on they are kept up to
// date until the pool is emptied.
class TAOPool {
public:
    TAOPool();
    virtual ~TAOPool();
    TAOPool(const TAOPool&) = delete;
    TAOPool& operator=(const TAOPool&) = delete;

    // Appends the TAO, becomes its owner and files it in all ten indexes.
    virtual bool Add(TAO* tao);
    // As Add, but leaves the TAO out of the finder while no search came: for a pool filled as a copy
    // and then only read in list order. The first search files every TAO held so, in list order.
    bool AddUnsearched(TAO* tao);
    // Unfiles, unlists and deletes the TAO; false when it is not in the pool.
    virtual bool Remove(TAO* tao);
    // The TAO whose tuple fully matches the key's, among those with the key's source host; otherwise
    // a new one from NewTAO, filed. Null (created false) when memory runs out making it.
    virtual TAO* FindOrAdd(const TAO& key, bool* created);
    virtual std::unique_ptr<TAO> NewTAO(const TAO& key) = 0;

    // The position in the list, or -1; found by the TAO's pool order, without a scan.
    int IndexOf(const TAO* tao) const;
    // The first TAO equal to the key.
    TAO* FindEqual(const TAO& key) const;
    // The same for a tuple whose hosts the caller names by number, the memo keeping their equals
    // between searches; see SimilarTupleFinder::EqualHostMemo.
    TAO* FindEqual(const Tuple& key, SimilarTupleFinder::EqualHostMemo& memo,
                   const std::array<uint32_t, 2>& hosts) const {
        FileFinder();
        return m_Finder.FindSimilar(key, memo, hosts);
    }
    TAO* FindSimilar(const Tuple& tuple, bool session) const;
    void Clear();
    TAO* GetNextTAO(size_t& position) const;
    int GetCount() const { return int(m_List.size()); }
    const std::vector<TAO*>& GetList() const { return m_List; }

    enum IndexNumber : int {
        SourceIndex = 0,
        DestinationIndex,
        InterfaceIndex,
        DataLinkProtocolIndex,
        NetworkProtocolIndex,
        TransportProtocolIndex,
        SessionProtocolIndex,
        PresentationProtocolIndex,
        ApplicationProtocolIndex,
        ReferenceSessionIndex,
        IndexCount
    };
    // Files the indexes first when nobody asked for them since the pool was last emptied.
    const TAOIndex& GetIndex(int number) const;
    // The model whose host table the TAOs' tuples take their hosts from: its equality index then
    // serves the pool's searches.
    void SetHostReference(const HostEqualityIndex* reference);
    // See SimilarTupleFinder::GetStamp.
    uint64_t GetFinderStamp() const {
        FileFinder();
        return m_Finder.GetStamp();
    }
    // See SimilarTupleFinder::GetOwnAnswerStamp.
    uint64_t GetOwnAnswerStamp() const {
        FileFinder();
        return m_Finder.GetOwnAnswerStamp();
    }

protected:
    // Files in every index, undoing the filings already made when memory runs out.
    void FileInIndexes(TAO& tao) const;
    void UnfileFromIndexes(TAO& tao) const;
    void FileIndexes() const;
    // Called before a removed TAO is deleted.
    virtual void OnRemoving(TAO&) {}
    // Called before the listed TAOs are ranked again from 0 in list order (see Rerank); out of
    // memory it throws, with nothing changed.
    virtual void OnReranking() {}
    // The TAO's rank among those of the pool, and the rank the next TAO listed will take.
    static uint32_t OrderOf(const TAO& tao) { return tao.m_PoolOrder; }
    uint32_t GetNextOrder() const { return m_NextOrder; }
    // Tells OnRemoving of every TAO of an emptied pool, then deletes them; a pool may keep their
    // room for the TAOs to come.
    virtual void Discard(const std::vector<TAO*>& leaving) {
        for (TAO* tao : leaving)
            OnRemoving(*tao);
        for (TAO* tao : leaving)
            delete tao;
    }
    // Whether an answer is kept for the next frame of the same stream (the pool frames are counted
    // in) or the next merge of the same conversation (a pool merged into); see Tuple::Remember.
    enum class Memory : uint8_t { None, CountedIn, MergedInto };
    TAO* FindMatching(const Tuple& tuple, Memory memory = Memory::None) const;
    // The answer of FindMatching(tuple, Memory::CountedIn); when there is none, a TAO from NewTAO
    // added and kept as the tuple's answer. Out of memory it throws, with nothing changed.
    TAO* FindOrAddCounted(const Tuple& tuple);
    // As FindOrAddCounted(tuple), with `make` standing in for NewTAO(tuple): it returns a new TAO of
    // that very tuple, as a unique_ptr. Inlined where frames are counted: nearly every frame of a
    // running step makes a TAO, and the call through NewTAO and the general search around it cost
    // more than making it.
    template <typename Make> TAO* FindOrAddCounted(const Tuple& tuple, Make&& make);
    // FindOrAddMatching(key, created, Memory::MergedInto), for a pool merged into: an emptied one
    // files what it gets as a pool that frames are counted in does.
    TAO* FindOrAddMerged(const TAO& key, bool* created);
    // As FindOrAddMerged(key, created) for a key with a tuple, with `make` standing in for
    // NewTAO(key). Inlined where merges search: every tuple new to an interval comes here.
    template <typename Make> TAO* FindOrAddMerged(const TAO& key, const Tuple& tuple, bool* created, Make&& make);
    // Keeps a TAO just added after FindMatching found none as the tuple's answer: it is the only
    // match, and any TAO added later ranks after it.
    void RememberAdded(const Tuple& tuple, TAO& added, Memory memory) const;
    TAO* FindOrAddMatching(const TAO& key, bool* created, Memory memory);
    // The token answers of this pool are kept under now; see Tuple::Recall.
    uint64_t GetAnswerToken() const { return m_Finder.GetToken(); }
    // The token a merge's answer of the key's very tuple is kept under; see KeepToken.
    uint64_t GetOwnAnswerToken() const { return m_Finder.GetOwnAnswerToken(); }
    TAO* FindSimilarFields(const HostAddress* source, const HostAddress* destination,
                           const Tuple::Fields& fields) const {
        FileFinder();
        return m_Finder.Find(source, destination, fields, SimilarTupleFinder::Rule::Similar);
    }
    std::string DumpIndexes(const char* poolName) const;

    std::vector<TAO*> m_List;

private:
    friend class TAOPoolTestAccess;

    // A pool that frames are counted in is emptied on every tick and then gets nearly every TAO
    // from a frame, each the only match of its tuple: filing them all in the finder would cost more
    // than the few searches that ever need it. An interval opened empty gets its TAOs so too, from
    // the steps merged into it. So such a pool files its TAOs only by their source host and fields,
    // which every full match shares, and files the finder once somebody needs it or a group
    // outgrows its room (one host talking to many in one step).
    //
    // One entry per TAO under the hash of its group, open addressing with linear probing and no
    // removals: the entries of one hash lie along its run in list order. An entry is one word, the
    // low half of the hash (which also places it) and the TAO's place in the list: the list only
    // grows while groups are filed, and any removal files the finder first. A pool merged into on
    // every tick keeps its groups for good, a table of one to three entries per conversation.
    struct GroupEntry {
        uint32_t hash = 0;
        // The position in the list plus one; 0 marks a free entry.
        uint32_t place = 0;
        bool IsFree() const { return place == 0; }
    };
    static constexpr size_t kGroupRoom = 4;
    static uint64_t GroupHashOf(const Tuple& tuple) {
        uint64_t low, high;
        static_assert(sizeof(Tuple::Fields) == sizeof(low) + sizeof(high));
        std::memcpy(&low, tuple.GetFields().data(), sizeof(low));
        std::memcpy(&high, tuple.GetFields().data() + 4, sizeof(high));
        // Each part multiplied by its own odd constant, then one finishing mix.
        return MixBits(reinterpret_cast<uintptr_t>(tuple.GetSource()) * 0x9E3779B97F4A7C15ULL ^
                       low * 0x165667B19E3779F9ULL ^ high * 0xD6E8FEB86659FD93ULL);
    }
    // Whether one walk of the groups can both search them and file a new TAO: the pool files by
    // groups, with room for one more, and the key has a destination.
    bool CanWalkGroups(const Tuple& tuple) const {
        return m_Grouped != 0 && !m_FinderFiled && tuple.GetDestination() != nullptr &&
               4 * (m_Grouped + 1) <= 3 * m_Groups.size();
    }
    // Files every TAO of the list in the finder, in list order, which gives it exactly as filing
    // each on its way in would have. The test is inline: the model's stamp asks it for every frame,
    // and the model's own pool is always filed.
    void FileFinder() const {
        if (!m_FinderFiled) [[unlikely]]
            FileEveryTAO();
    }
    void FileEveryTAO() const;
    TAO* SearchMatching(const Tuple& tuple) const;
    // One walk of the run under the tuple's group hash: the first TAO of its group, in list order,
    // whose tuple fully matches the key's; failing that, the free entry that ends the run, where the
    // tuple's TAO would go, and how many members its group has. Inlined where it is called: every
    // frame of a running step walks a group.
    struct GroupWalk {
        TAO* match = nullptr;
        size_t slot = 0;
        size_t members = 0;
    };
    [[gnu::always_inline]] GroupWalk WalkGroup(const Tuple& tuple, uint64_t hash) const {
        // A full match has the key's very source host and all its fields: its group holds every
        // candidate, in list order, and the first that matches is the finder's answer too.
        const size_t mask = m_Groups.size() - 1;
        GroupWalk walk;
        for (walk.slot = hash & mask; !m_Groups[walk.slot].IsFree(); walk.slot = (walk.slot + 1) & mask) {
            const GroupEntry& entry = m_Groups[walk.slot];
            if (entry.hash != uint32_t(hash)) continue;
            TAO* member = m_List[entry.place - 1];
            const Tuple& memberTuple = *member->GetTuple();
            if (memberTuple.GetSource() != tuple.GetSource()) continue;
            if (memberTuple.Matches(tuple, -1)) {
                walk.match = member;
                return walk;
            }
            if (memberTuple.GetFields() == tuple.GetFields()) ++walk.members;
        }
        return walk;
    }
    TAO* FindInGroup(const Tuple& tuple) const;
    // FindOrAddCounted and FindOrAddMerged, for a key with a tuple: out of memory it throws.
    TAO* FindOrAddKept(const TAO& key, const Tuple& tuple, Memory memory, bool* created);
    // Adds a TAO made for the tuple after FindMatching(tuple, memory) found none.
    void AddCounted(TAO* tao, const Tuple& tuple);
    // Lists the TAO as its owner, ranked after every TAO before it, and files it in the indexes
    // when they are filed; out of memory it throws with nothing listed. Inline: a running step
    // lists a TAO for nearly every frame, and its indexes are rarely filed.
    void Enlist(TAO* tao) {
        if (m_NextOrder == std::numeric_limits<uint32_t>::max()) [[unlikely]]
            Rerank();
        m_List.push_back(tao);
        tao->SetOwner(this);
        tao->m_PoolOrder = m_NextOrder++;
        if (m_Filed) [[unlikely]]
            FileListed(*tao);
    }
    // Files the TAO just listed in every index; out of memory it unlists it and throws.
    void FileListed(TAO& tao);
    // Ranks run out after 2^32 TAOs listed over a pool's life (a step's pool takes a few thousand
    // every tick): before they do, the list is ranked again from 0 in its order, which keeps every
    // comparison of ranks as it was and leaves room above the last.
    void Rerank();
    // What an answer found or added for the tuple is kept under, `token` being the pool's answer
    // token. A pool merged into meets a conversation again only at its next step, long after most
    // changes among the hosts, which move the answer token: a TAO of the key's very tuple is kept
    // under the own-answer token, which only a removal or a widening moves.
    uint64_t KeepToken(const Tuple& tuple, const TAO& answer, Memory memory, uint64_t token) const {
        return memory == Memory::MergedInto && answer.GetTuple() == &tuple ? m_Finder.GetOwnAnswerToken()
                                                                           : token;
    }
    // The answer kept under `token` for a pool frames are counted in. A merge comes here only
    // after its walk looked at the answers kept under both tokens (see Traffic::MergeConversation).
    TAO* RecallCounted(const Tuple& tuple, Memory memory, uint64_t token) const {
        return memory == Memory::CountedIn ? tuple.Recall(token) : nullptr;
    }
    // Lists the TAO and files it in the free entry `slot` of the groups under `hash`.
    void AddGrouped(TAO* tao, uint64_t hash, size_t slot) {
        Enlist(tao);
        m_Groups[slot] = GroupEntry{uint32_t(hash), uint32_t(m_List.size())};
        ++m_Grouped;
        m_FinderFiled = false;
    }
    void GrowGroups();
    void ClearGroups() const;

    // Made by the first search through them: most pools (a step's, an interval's of a ring) are
    // never searched so, and ten empty indexes cost more than an empty pool.
    void MakeIndexes() const;
    mutable std::array<std::unique_ptr<TAOIndex>, IndexCount> m_Indexes;
    // Whether the indexes are made and hold every TAO of the list.
    mutable bool m_Filed = false;
    // Whether the finder holds every TAO of the list; when not, the groups do, or, with no group
    // filed, nothing does and the finder is empty.
    mutable bool m_FinderFiled = true;
    // An answer kept from the groups stays true until a host changes, which only the reference
    // tells of without the finder holding the hosts: pools without one always file the finder.
    bool m_HasReference = false;
    mutable SimilarTupleFinder m_Finder;
    mutable std::vector<GroupEntry> m_Groups;
    mutable size_t m_Grouped = 0;
    uint32_t m_NextOrder = 0;
};

template <typename Make> inline TAO* TAOPool::FindOrAddCounted(const Tuple& tuple, Make&& make) {
    // The walk of FindOrAddKept over the groups, which every frame of a running step after its first
    // takes; anything else goes the general way, which makes its TAO as `make` does.
    if (!CanWalkGroups(tuple)) [[unlikely]]
        return FindOrAddCounted(tuple);
    const uint64_t token = m_Finder.GetToken();
    if (TAO* recalled = tuple.Recall(token)) return recalled;
    const uint64_t hash = GroupHashOf(tuple);
    const GroupWalk walk = WalkGroup(tuple, hash);
    if (walk.match != nullptr) {
        tuple.Remember(token, walk.match, true);
        return walk.match;
    }
    // A full group sends the TAO to the finder, which the general way files first; nothing above
    // changed what it will find.
    if (walk.members >= kGroupRoom) [[unlikely]]
        return FindOrAddCounted(tuple);
    std::unique_ptr<TAO> made = make();
    AddGrouped(made.get(), hash, walk.slot);
    TAO* added = made.release();
    // Filing by groups leaves the finder, and so the token, as it was.
    tuple.Remember(token, added, true);
    return added;
}

template <typename Make>
inline TAO* TAOPool::FindOrAddMerged(const TAO& key, const Tuple& tuple, bool* created, Make&& make) {
    // The walk of FindOrAddKept over the groups, which an interval opened empty takes; anything else
    // goes the general way, which makes its TAO as `make` does.
    if (!CanWalkGroups(tuple)) [[unlikely]]
        return FindOrAddMerged(key, created);
    *created = false;
    const uint64_t token = m_Finder.GetToken();
    const uint64_t hash = GroupHashOf(tuple);
    const GroupWalk walk = WalkGroup(tuple, hash);
    if (walk.match != nullptr) {
        tuple.Remember(KeepToken(tuple, *walk.match, Memory::MergedInto, token), walk.match, false);
        return walk.match;
    }
    if (walk.members >= kGroupRoom) [[unlikely]]
        return FindOrAddMerged(key, created);
    TAO* added;
    try {
        std::unique_ptr<TAO> made = make();
        AddGrouped(made.get(), hash, walk.slot);
        added = made.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    *created = true;
    // Filing by groups leaves the finder, and so the tokens, as they were.
    if (added->GetTuple() == &tuple)
        tuple.Remember(KeepToken(tuple, *added, Memory::MergedInto, token), added, false);
    return added;
}

} // namespace vq
