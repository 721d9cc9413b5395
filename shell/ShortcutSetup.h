#pragma once

#include <string>
#include <vector>

namespace vq {

// The shortcut panel as a saved workspace holds it, from the workspace's opening until the
// shortcut window builds its bars from it.
struct ShortcutSetupItem {
    std::string name;
    // The object's kind: 0 device, 1 network interface, 2 class, 3 log group.
    int type = 0;
};

struct ShortcutSetupBar {
    std::string title;
    std::vector<ShortcutSetupItem> items;
};

struct ShortcutSetupMain {
    int activeBar = 0;
    std::vector<ShortcutSetupBar> bars;
};

} // namespace vq
