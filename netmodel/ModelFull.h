#pragma once

#include <exception>

namespace vq {

// Thrown where a frame would file a new address, host or tuple in a model that takes nothing new
// (Environment::SetTakingNew): what the frame began is undone as for a failed allocation, and the
// frame is not counted. Frames of what the model holds already are learned as ever.
class ModelFull : public std::exception {
public:
    const char* what() const noexcept override { return "the model takes no new conversation"; }
};

} // namespace vq
