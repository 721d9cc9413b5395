#pragma once

namespace vq {

// Names every editor window's classes to the application; the program calls it before start-up.
void RegisterEditors();

} // namespace vq
