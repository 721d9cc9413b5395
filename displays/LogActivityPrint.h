#pragma once

namespace vq {

// Lets the Log Activity window print its rows as text on a printer the user picks.
void InstallLogActivityPrinter();

} // namespace vq
