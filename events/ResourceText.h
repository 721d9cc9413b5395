#pragma once

#include "platform/res/Resources.h"

#include <algorithm>
#include <array>
#include <string>

namespace vq {

// A string of the program's resources; `fallback` where the program has none (tests that run
// without its resources).
inline std::string ResourceText(unsigned id, const char* fallback) {
    std::array<char, 512> buffer{};
    const int length = LoadString(id, buffer.data(), int(buffer.size()));
    return length > 0 ? std::string(buffer.data(), std::size_t(length)) : std::string(fallback);
}

} // namespace vq
