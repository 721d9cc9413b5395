/*
 * Reads string resources through a fixed 1024-byte buffer, so longer texts are cut; a failed load
 * gives an empty string.
 */
#include "shell/ShellTexts.h"

#include "platform/res/Resources.h"

#include <array>

namespace vq {

std::string ResourceString(unsigned id) {
    std::array<char, 1024> buffer{};
    const int length = LoadString(id, buffer.data(), int(buffer.size()));
    return std::string(buffer.data(), std::size_t(length > 0 ? length : 0));
}

} // namespace vq
