#pragma once

namespace vq {

// Names the documents, frames and summary views of the device, interface and class displays, and
// the frame and view of the CSV-logging templates, to the application, whose templates make them;
// called once before start-up.
void RegisterDisplayDocuments();

} // namespace vq
