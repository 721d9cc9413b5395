#pragma once

namespace vq {

// Names the documents and frames of the device, interface and class displays to the application,
// whose templates make them; called once before start-up.
void RegisterDisplayDocuments();

} // namespace vq
