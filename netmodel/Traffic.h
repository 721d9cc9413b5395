#pragma once

#include "netmodel/Conversation.h"
#include "netmodel/TAOPool.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vq {

class AdapterList;
class FrameView;
class Tuple;

// The conversations of one data root, which it owns, with the ten indexes of a pool.
class Traffic : public TAOPool {
public:
    explicit Traffic(int32_t kind);
    ~Traffic() override;

    int32_t GetKind() const { return m_Kind; }

    // A conversation sharing the key's tuple: a copy of the key when it is a conversation, else
    // one with no traffic yet.
    std::unique_ptr<TAO> NewTAO(const TAO& key) override;
    using TAOPool::FindOrAdd;
    Conversation* FindOrAdd(const Conversation& other, bool* created);
    // Files the conversation, or adds its traffic to the one of its tuple already here.
    void Absorb(const Conversation& conversation);

    // Counts the frame on the conversation of its tuple (made on the first frame).
    Conversation* AddPacket(const FrameView& frame, Tuple& tuple);
    void CopyFrom(const Traffic& source);
    // Every conversation becomes what CopyFrom would have made of it in another pool.
    void SettleAsCopy();
    void Merge(const Traffic& source) { source.MergeInto({this}); }
    // Adds every conversation to each target as Merge(*this) on each target in turn would, in one
    // walk: each conversation and its tuple are read once for all targets. A target's searches and
    // filings come in the same order as in its own merge, and an answer a tuple keeps names its pool
    // by the pool's token, so each target ends as its own merge would leave it, as long as the
    // targets are distinct pools and none is this one.
    template <size_t N> void MergeInto(Traffic* const (&targets)[N]) const;
    // SettleAsCopy and then MergeInto(targets), in one walk: each conversation settles once merged,
    // which reads nothing settling changes.
    template <size_t N> void SettleAndMergeInto(Traffic* const (&targets)[N]);

    Conversation* GetNextConversation(size_t& position) const {
        return static_cast<Conversation*>(GetNextTAO(position));
    }

    // Told the adapters when they are set and again on every tick. Counting needs nothing of them,
    // so both are hooks without effect.
    void SetAdapters(const AdapterList*) {}
    void UpdateAdapters(const AdapterList*) {}

private:
    // A conversation kept from those that left, renewed, when there is one. Inlined where it is
    // called: a running step makes one for nearly every frame.
    template <typename... Args> [[gnu::always_inline]] std::unique_ptr<Conversation> Make(Args&&... args);
    // Conversations need no word before they go, so an emptied pool takes them back without a
    // call for each.
    void OnRemoving(TAO&) final {}
    void Discard(const std::vector<TAO*>& leaving) override;
    // The tokens a merge into this pool recalls kept answers under (see TAOPool::KeepToken).
    struct MergeTokens {
        uint64_t pool = 0;
        uint64_t own = 0;
    };
    MergeTokens GetMergeTokens() const { return {GetAnswerToken(), GetOwnAnswerToken()}; }
    // An answer a merge walk recalled ahead, while loading the counters it names, under the
    // own-answer token then in force; token 0, which no pool gives, when none was recalled.
    struct Recalled {
        uint64_t token = 0;
        TAO* answer = nullptr;
    };
    // One conversation of a merge into this pool, under the pool's answer tokens, which filing a new
    // conversation may move; the answer recalled ahead serves while its token holds.
    void MergeConversation(const Conversation& conversation, MergeTokens& tokens, const Recalled& ahead);
    void MergeSearched(const Conversation& conversation, MergeTokens& tokens);
    // The walk of MergeInto, handing each conversation to `done` once merged into every target.
    template <size_t N, typename Done> void MergeWalk(Traffic* const (&targets)[N], Done&& done) const;
    void FreeRoom(size_t keep);

    int32_t m_Kind;
    // The conversations the last emptying took out, owning no tuple, kept whole: pools emptied on
    // every tick (the running step, the last sample, a closing interval) fill again with as many,
    // and renewing one costs less than destroying it and constructing another.
    std::vector<std::unique_ptr<Conversation>> m_Room;
};

} // namespace vq
