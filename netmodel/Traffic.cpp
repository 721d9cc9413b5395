#include "netmodel/Traffic.h"

#include "netmodel/Tuple.h"
#include "platform/core/Prefetch.h"

#include <array>
#include <new>
#include <typeinfo>
#include <utility>

namespace vq {
namespace {

// Merging reads and writes the whole conversation: its times and its counters.
void PrefetchWhole(const TAO& conversation) {
    const auto* bytes = reinterpret_cast<const char*>(&conversation);
    for (size_t offset = 0; offset < sizeof(Conversation); offset += 64)
        PrefetchLineForWrite(bytes + offset);
}

} // namespace

Traffic::Traffic(int32_t kind) : m_Kind(kind) {}

Traffic::~Traffic() {
    Clear();
}

template <typename... Args> inline std::unique_ptr<Conversation> Traffic::Make(Args&&... args) {
    if (m_Room.empty()) return std::make_unique<Conversation>(std::forward<Args>(args)...);
    // Whole at every point of a renewal, so a failed one is deleted like any conversation.
    std::unique_ptr<Conversation> kept = std::move(m_Room.back());
    m_Room.pop_back();
    kept->Renew(std::forward<Args>(args)...);
    return kept;
}

void Traffic::Discard(const std::vector<TAO*>& leaving) {
    FreeRoom(leaving.size());
    // The room ends as large as the list that left, topped up by the first conversations in it.
    size_t keep = leaving.size() - m_Room.size();
    try {
        m_Room.reserve(leaving.size());
    } catch (const std::bad_alloc&) {
        keep = 0;
    }
    // The conversations, met a step ago, have mostly left the cache: each is loaded a few ahead,
    // lest every look at its tuple wait for memory. A kept one is read only for whether its tuple
    // was copied, which lies past the counters, lines away from where the conversation starts.
    constexpr size_t kConversationAhead = 16;
    TAO* const* taos = leaving.data();
    for (size_t i = 0; i < keep; ++i) {
        // Every TAO of a traffic pool is a conversation; conversations have no subclasses.
        if (i + kConversationAhead < keep)
            static_cast<const Conversation*>(taos[i + kConversationAhead])->PrefetchCopiedTuple();
        auto* conversation = static_cast<Conversation*>(taos[i]);
        // A tuple of its own goes now, when destroying the conversation would have taken it.
        if (conversation->CopiedTuple()) conversation->ReleaseTuple();
        m_Room.emplace_back(conversation);
    }
    for (size_t i = keep; i < leaving.size(); ++i)
        delete static_cast<Conversation*>(leaving[i]);
}

void Traffic::FreeRoom(size_t keep) {
    if (m_Room.size() > keep) m_Room.resize(keep);
}

std::unique_ptr<TAO> Traffic::NewTAO(const TAO& key) {
    // A tuple answers itself: the frames' tuples, keys of nearly every conversation made, are told
    // apart so before a comparison of types, which compares their names.
    Tuple* tuple = key.GetTuple();
    if (tuple == &key) return Make(tuple);
    // Conversation is final: comparing the type answers as a cast would, without walking the
    // hierarchy for every conversation a merge or an import makes.
    if (typeid(key) == typeid(Conversation))
        return Make(static_cast<const Conversation&>(key), PointerAssignment);
    return Make(tuple);
}

Conversation* Traffic::FindOrAdd(const Conversation& other, bool* created) {
    return static_cast<Conversation*>(TAOPool::FindOrAdd(other, created));
}

void Traffic::Absorb(const Conversation& conversation) {
    bool created = false;
    Conversation* found = FindOrAdd(conversation, &created);
    if (found != nullptr && !created) found->AddConversation(conversation);
}

Conversation* Traffic::AddPacket(const FrameView& frame, Tuple& tuple) {
    // A conversation made here shares the tuple, as NewTAO of a tuple makes it.
    auto* conversation = static_cast<Conversation*>(FindOrAddCounted(tuple, [&] { return Make(&tuple); }));
    // An existing conversation is filed already: filing it again changes no index.
    conversation->AddPacket(frame);
    return conversation;
}

void Traffic::CopyFrom(const Traffic& source) {
    Clear();
    size_t position = 0;
    while (Conversation* conversation = source.GetNextConversation(position)) {
        try {
            auto copy = Make(*conversation, PointerAssignment);
            Add(copy.get());
            copy.release();
        } catch (const std::bad_alloc&) {
            // Keeps what was copied so far.
            return;
        }
    }
}

void Traffic::SettleAsCopy() {
    size_t position = 0;
    while (Conversation* conversation = GetNextConversation(position))
        conversation->SettleAsCopy();
}

inline void Traffic::MergeConversation(const Conversation& conversation, MergeTokens& tokens,
                                       const Recalled& ahead) {
    // A pool merged into on every tick meets the same conversations again and again: the answer its
    // search kept is taken here as the search would take it (keys without a destination are never
    // kept), without the search's way in. Nearly every answer kept is a conversation of the key's
    // own tuple, kept under the own-answer token. An answer recalled ahead under the token still in
    // force is what recalling it again would give: only the tuple's own merge keeps another, and
    // the place a recall marks as used last stays marked by the other targets' recalls that followed.
    // A miss is asked again: a pool listing the tuple twice may have kept an answer since.
    if (const Tuple* tuple = conversation.GetTuple();
        tuple != nullptr && tuple->GetDestination() != nullptr) {
        TAO* kept = ahead.token == tokens.own ? ahead.answer : nullptr;
        if (kept == nullptr) kept = tuple->Recall(tokens.own);
        if (kept == nullptr) kept = tuple->Recall(tokens.pool);
        if (kept != nullptr) {
            static_cast<Conversation*>(kept)->AddConversation(conversation);
            return;
        }
    }
    MergeSearched(conversation, tokens);
}

void Traffic::MergeSearched(const Conversation& conversation, MergeTokens& tokens) {
    bool created = false;
    // A conversation made here shares the tuple, as NewTAO of a conversation makes it.
    const Tuple* tuple = conversation.GetTuple();
    auto* found = static_cast<Conversation*>(
        tuple != nullptr
            ? FindOrAddMerged(conversation, *tuple, &created, [&] { return Make(conversation, PointerAssignment); })
            : FindOrAddMerged(conversation, &created));
    if (found != nullptr && !created) found->AddConversation(conversation);
    // Filing a conversation may file a host the finder did not hold yet, which moves the tokens;
    // nothing else here does.
    if (created) tokens = GetMergeTokens();
}

template <size_t N, typename Done> void Traffic::MergeWalk(Traffic* const (&targets)[N], Done&& done) const {
    // The conversations merged into, and their tuples, lie all over memory: each step's merge first
    // starts loading a tuple's kept answers, then a few conversations later the counters they name
    // in every target, so that the merge itself rarely waits. A guess gone stale costs a wasted
    // load, never a result.
    constexpr size_t kTupleAhead = 8;
    constexpr size_t kCountersAhead = 4;
    // What was recalled for each conversation ahead, in a ring: the place a conversation's answers
    // are written is read kCountersAhead turns later, before any turn writes it again.
    constexpr size_t kRecalledRing = 8;
    static_assert(kRecalledRing > kCountersAhead && (kRecalledRing & (kRecalledRing - 1)) == 0);
    std::array<std::array<Recalled, N>, kRecalledRing> ahead{};
    // Read afresh on every turn: a merge of a pool into itself may grow it.
    const std::vector<TAO*>& list = GetList();
    // Every TAO of a traffic pool is a conversation: the final class reads its tuple without a call.
    auto conversationAt = [&list](size_t i) -> Conversation& { return *static_cast<Conversation*>(list[i]); };
    std::array<MergeTokens, N> tokens;
    for (size_t t = 0; t < N; ++t)
        tokens[t] = targets[t]->GetMergeTokens();
    for (size_t i = 0; i < list.size(); ++i) {
        if (i + kTupleAhead < list.size())
            if (const Tuple* tuple = conversationAt(i + kTupleAhead).GetTuple()) tuple->PrefetchAnswers();
        if (i + kCountersAhead < list.size()) {
            const Tuple* tuple = conversationAt(i + kCountersAhead).GetTuple();
            std::array<Recalled, N>& recalled = ahead[(i + kCountersAhead) & (kRecalledRing - 1)];
            for (size_t t = 0; t < N; ++t) {
                recalled[t] =
                    tuple != nullptr ? Recalled{tokens[t].own, tuple->Recall(tokens[t].own)} : Recalled{};
                if (recalled[t].answer != nullptr) PrefetchWhole(*recalled[t].answer);
            }
        }
        Conversation& conversation = conversationAt(i);
        const std::array<Recalled, N>& recalled = ahead[i & (kRecalledRing - 1)];
        for (size_t t = 0; t < N; ++t)
            targets[t]->MergeConversation(conversation, tokens[t], recalled[t]);
        done(conversation);
    }
}

template <size_t N> void Traffic::MergeInto(Traffic* const (&targets)[N]) const {
    MergeWalk(targets, [](const Conversation&) {});
}

template <size_t N> void Traffic::SettleAndMergeInto(Traffic* const (&targets)[N]) {
    MergeWalk(targets, [](Conversation& conversation) { conversation.SettleAsCopy(); });
}

template void Traffic::MergeInto<1>(Traffic* const (&)[1]) const;
template void Traffic::MergeInto<2>(Traffic* const (&)[2]) const;
template void Traffic::SettleAndMergeInto<2>(Traffic* const (&)[2]);

} // namespace vq
