#pragma once

#include "platform/gui/WindowSystem.h"

#include <string>

namespace vq {

// What the user is told when the system refuses the program ICMP echo: the tools that need it,
// and the three ways to allow it. Told in a message box once per run of the program, whichever
// tool meets the refusal first; the tools' rows say it each time.
class IcmpRefusalNotice {
public:
    // What a tool's row says in place of what it would have found.
    static constexpr const char* kRowText = "ICMP echo not permitted";

    static std::string Text();
    // Shows the box unless it was shown already; true when it is shown now.
    static bool TellOnce(HWND owner);
};

} // namespace vq
