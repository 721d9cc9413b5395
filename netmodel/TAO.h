#pragma once

#include "netmodel/SafeObject.h"

#include <cstdint>

namespace vq {

class Tuple;

// A traffic accounting object: what pools and their indexes hold. A tuple answers itself, a
// conversation its tuple.
class TAO : public SafeObject {
    friend class TAOPool;
    friend class SimilarTupleFinder;
    // Rank in the pool's list: list order without a position to keep up to date. First, so that it
    // takes the word the object's state leaves free: a TAO is held once per tuple and pool.
    uint32_t m_PoolOrder = 0;

public:
    ~TAO() override = default;

    // The tuples compare equal.
    virtual bool IsEqual(const TAO& other) const;
    virtual bool IsSimilar(const TAO& other, bool session) const;
    virtual Tuple* GetTuple() const = 0;
};

} // namespace vq
