#pragma once

#include <memory>

namespace vq {

class Conversation;
class FrameView;

// The monitor actions that watch a tuple, grouped by their target. Tuples watched by the same
// actions may share one: each tuple holds a counted reference, and the last holder to let go ends
// it.
class ActionSets {
public:
    // Hands a frame counted on the tuple to every action of the sets.
    virtual void AddPacket(const FrameView& frame, Conversation* target) = 0;
    // Gives back one holder's reference.
    virtual void Release() = 0;

    struct Releaser {
        void operator()(ActionSets* sets) const { sets->Release(); }
    };
    // What a tuple holds: one reference, given back when the tuple lets go.
    using Holder = std::unique_ptr<ActionSets, Releaser>;

protected:
    // Only Release ends a set.
    virtual ~ActionSets() = default;
};

} // namespace vq
