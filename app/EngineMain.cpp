// The monitor engine without a window: captures or replays, installs a fixed set of actions and
// prints their replies. See --help.

#include "app/EngineHarness.h"
#include "app/EngineOptions.h"
#include "platform/sys/Heap.h"

#include <cstdio>
#include <exception>
#include <malloc.h>

int main(int argc, char** argv) {
    // One heap for every thread: the monitor fills what the history thread frees, and a heap per
    // thread would keep each one's high-water mark resident on its own.
    mallopt(M_ARENA_MAX, 1);
    // The heap grows in large steps, so that the monitor's advice for huge pages comes before
    // most of a step is touched.
    mallopt(M_TOP_PAD, 16 << 20);
    vq::AdviseHugeHeapPages();
    vq::EngineOptions options;
    if (const auto error = vq::EngineOptions::Parse(argc, argv, options)) {
        std::fprintf(stderr, "vorquel-engine: %s (see --help)\n", error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(vq::EngineOptions::Usage(), stdout);
        return 0;
    }
    try {
        return vq::EngineHarness(options).Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vorquel-engine: %s\n", error.what());
        return 1;
    }
}
