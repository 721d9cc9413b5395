#pragma once

#include <string>

namespace vq {

// Gives the calling thread a name the system shows (/proc/PID/task/TID/comm, debuggers, top -H):
// at most its first 15 bytes are kept. A name the system refuses is left out.
void NameCurrentThread(const std::string& name);

} // namespace vq
