#pragma once

#include <string>

namespace vq {

// The text of the program's string resource, empty when there is none.
std::string ResourceString(unsigned id);

} // namespace vq
