#pragma once

namespace vq {

// Names the device and interface documents and the displays' summary views to the application, whose templates make them; called
// once before start-up.
void RegisterDisplayDocuments();

} // namespace vq
