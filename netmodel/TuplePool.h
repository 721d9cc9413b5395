#pragma once

#include "netmodel/ReferenceSessionMap.h"
#include "netmodel/TAOPool.h"
#include "netmodel/Tuple.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vq {

class FrameView;
class TupleOfferSink;

// The tuples of one network model: for every captured frame the tuple of its stream, made and
// offered to the monitor's action pools when the stream is new.
class TuplePool : public TAOPool {
public:
    explicit TuplePool(uint8_t live, TupleOfferSink* offers = nullptr);
    ~TuplePool() override;

    void SetOfferSink(TupleOfferSink* offers) { m_Offers = offers; }
    uint8_t GetLive() const { return m_Live; }
    // A pool that takes no new tuple throws ModelFull where a frame would make one.
    void SetTakingNew(bool taking) { m_TakingNew = taking; }

    Tuple* FindOrAddForFrame(const FrameView& frame, HostAddress* source, HostAddress* destination,
                             uint16_t interfaceNumber) {
        return FindOrAddForFields(source, destination, FieldsForFrame(frame, interfaceNumber));
    }
    // The two halves of FindOrAddForFrame, for a caller that learns the frame's hosts in between.
    // The reference sessions the frame stores wait for the tuple: FindOrAddForFields ties them,
    // AbandonFrame drops them when the frame fails on the way.
    Tuple::Fields FieldsForFrame(const FrameView& frame, uint16_t interfaceNumber);
    // A tuple the finder answered for its own hosts and fields, and the finder's own-answer stamp
    // then: while the stamp holds, a search for that key answers it again (see
    // SimilarTupleFinder::GetOwnAnswerStamp).
    struct FoundEarlier {
        Tuple* tuple = nullptr;
        uint64_t finderStamp = 0;
    };
    Tuple* FindOrAddForFields(HostAddress* source, HostAddress* destination, const Tuple::Fields& fields) {
        return FindOrAddForFields(source, destination, fields, FoundEarlier{});
    }
    // `earlier`, when it still stands for this key, is the answer without a search.
    Tuple* FindOrAddForFields(HostAddress* source, HostAddress* destination, const Tuple::Fields& fields,
                              const FoundEarlier& earlier);
    void AbandonFrame() { m_ReferenceSessions.Abandon(); }
    // A tuple with the key's kind, interface and ids and no hosts.
    std::unique_ptr<TAO> NewTAO(const TAO& key) override;
    Tuple* GetNextTuple(size_t& position) const { return static_cast<Tuple*>(GetNextTAO(position)); }

    ReferenceSessionMap& GetReferenceSessions() { return m_ReferenceSessions; }
    const ReferenceSessionMap& GetReferenceSessions() const { return m_ReferenceSessions; }
    // Empties the pool and the reference-session map.
    void Reset();

    std::string Dump() const;
    // False with IntegrityText() set at the first violation.
    bool CheckIntegrity(bool force);

private:
    friend class TuplePoolTestAccess;

    void OnRemoving(TAO& tao) override;
    void OnReranking() override;
    void Discard(const std::vector<TAO*>& leaving) override;
    // A tuple's number in the reference sessions: its rank, counted from the first rank listed
    // since the pool was last emptied or ranked again, so that the numbers stay as dense as the
    // list.
    uint32_t NumberOf(const TAO& tao) const { return OrderOf(tao) - m_FirstOrder; }
    bool StillFound(const FoundEarlier& earlier, const HostAddress* source, const HostAddress* destination,
                    const Tuple::Fields& fields) const;
    void Offer(Tuple& tuple);

    using CheckMarks = std::array<int32_t, IndexCount>;

    uint8_t m_Live;
    bool m_TakingNew = true;
    TupleOfferSink* m_Offers;
    ReferenceSessionMap m_ReferenceSessions;
    uint32_t m_FirstOrder = 0;
    // Where the last integrity check found each tuple in each index, for the dump: kept here, not in
    // the tuples, as every tuple of every model and copy would carry room for a check rarely run.
    std::unordered_map<const Tuple*, CheckMarks> m_CheckMarks;
};

} // namespace vq
