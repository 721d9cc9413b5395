#pragma once

namespace vq {

class Tuple;

// The monitor's action pools, offered every tuple the live model makes for a frame.
class TupleOfferSink {
public:
    // The order in which a new tuple meets the pools' actions.
    enum Pool : int { Alarm = 0, Trend, Conversation, Summary, PoolCount };

    virtual ~TupleOfferSink() = default;
    // Lets every installed action of every pool, in the pools' order, attach the tuple when its
    // criteria accept it.
    virtual void AttachTuple(Tuple& tuple) = 0;
};

} // namespace vq
