// The monitor engine without a window: captures or replays, installs a fixed set of actions and
// prints their replies. See --help.

#include "app/EngineHarness.h"
#include "app/EngineOptions.h"

#include <cstdio>
#include <exception>
#include <malloc.h>

int main(int argc, char** argv) {
    // Each thread keeps its own heap, as the C library does by default: the monitor and the history
    // thread each make and free model objects by the hundred thousand, and on one shared heap they
    // queued at its lock for every one.
    // Blocks up to 8 MB (the tables and vectors of a model of tens of thousands of tuples, and the
    // copy each checkpoint takes of it) come from the heaps: the pages one checkpoint frees serve
    // the next one's, where a block mapped on its own would be faulted in anew every time, and the
    // monitor's heap is on large pages. Larger blocks (a model of a million tuples) are mapped on
    // their own and given back when freed. Pinned: a threshold that rose after such frees would
    // keep the next ones inside a heap.
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    // A heap keeps this much free at its top when it trims, so that a model that shrinks and grows
    // again does not fault the same pages in anew.
    mallopt(M_TOP_PAD, 16 << 20);
    // And gives pages back only once 64 MB lie free at its top: trimmed at the default, the monitor's
    // heap gave back pages that its pools and tables soon faulted in again, and the kernel's zeroing
    // of them was nearly a third of the monitor thread's time on a scan of a million conversations.
    // The pages kept count as resident, so the memory guard still sees them.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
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
