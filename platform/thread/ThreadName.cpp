#include "platform/thread/ThreadName.h"

#include <pthread.h>

namespace vq {

void NameCurrentThread(const std::string& name) {
    // The kernel keeps 15 bytes and a terminator; a longer name is refused whole.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

} // namespace vq
