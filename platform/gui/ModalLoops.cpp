#include "platform/gui/ModalLoops.h"

#include <utility>
#include <vector>

namespace vq {
namespace {

struct Registry {
    // Innermost last.
    std::vector<ModalLoop*> running;
    bool ending = false;
    std::function<void()> whenNone;
};

// Modal loops run on the GUI thread only.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

void RunWhenNone() {
    Registry& r = TheRegistry();
    if (!r.ending || !r.running.empty() || !r.whenNone) return;
    std::exchange(r.whenNone, {})();
}

} // namespace

ModalLoop::ModalLoop(std::function<void()> end) : m_End(std::move(end)) {
    Registry& r = TheRegistry();
    r.running.push_back(this);
    if (r.ending && m_End) m_End();
}

ModalLoop::~ModalLoop() {
    Registry& r = TheRegistry();
    for (std::size_t i = r.running.size(); i-- > 0;)
        if (r.running[i] == this) {
            r.running.erase(r.running.begin() + std::ptrdiff_t(i));
            break;
        }
    RunWhenNone();
}

int ModalLoopCount() {
    return int(TheRegistry().running.size());
}

void EndModalLoops(std::function<void()> whenNone) {
    Registry& r = TheRegistry();
    r.ending = true;
    r.whenNone = std::move(whenNone);
    // An ender only posts or sets a flag, so no loop leaves the list while it is walked.
    for (std::size_t i = r.running.size(); i-- > 0;)
        if (r.running[i]->m_End) r.running[i]->m_End();
    RunWhenNone();
}

void ResetModalLoopEnding() {
    Registry& r = TheRegistry();
    r.ending = false;
    r.whenNone = {};
}

bool AreModalLoopsEnding() {
    return TheRegistry().ending;
}

} // namespace vq
