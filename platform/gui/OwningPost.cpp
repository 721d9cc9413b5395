#include "platform/gui/OwningPost.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace vq {

namespace {

struct OwnedObject {
    HWND window;
    UINT message;
    const std::type_info* type;
    owning_post::Destroy destroy;
};

// Posts come from any thread, so the table is shared and locked; dispatch looks only when
// something is owned at all.
struct OwnedTable {
    std::mutex lock;
    std::unordered_map<void*, OwnedObject> objects;
    std::atomic<std::size_t> count{0};

    ~OwnedTable() { FreeAll(); }

    void FreeAll() {
        std::unordered_map<void*, OwnedObject> taken;
        {
            std::lock_guard guard(lock);
            taken.swap(objects);
            count = 0;
        }
        for (auto& [object, owned] : taken) owned.destroy(object);
    }

    // Removes the entry when it belongs to that window and message.
    bool Remove(void* object, HWND window, UINT message, OwnedObject& removed) {
        std::lock_guard guard(lock);
        auto found = objects.find(object);
        if (found == objects.end() || found->second.window != window || found->second.message != message)
            return false;
        removed = found->second;
        objects.erase(found);
        count = objects.size();
        return true;
    }
};

OwnedTable& Table() {
    static OwnedTable table;
    return table;
}

// The objects of the messages this thread is handling, innermost last. They leave the shared
// table as their message leaves the queue, so a post made meanwhile that reuses a freed object's
// address is never taken or freed in its place.
struct ClaimedObject {
    void* object;
    OwnedObject owned;
};
thread_local std::vector<ClaimedObject> claimed;

std::vector<ClaimedObject>::iterator FindClaimed(void* object, HWND window, UINT message) {
    for (auto it = claimed.end(); it != claimed.begin();) {
        --it;
        if (it->object == object && it->owned.window == window && it->owned.message == message) return it;
    }
    return claimed.end();
}

std::uintptr_t Parameters(const MSG& message, int which) {
    return which == 0 ? std::uintptr_t(message.lParam) : std::uintptr_t(message.wParam);
}

} // namespace

namespace owning_post {

BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* object, const std::type_info& type,
          Destroy destroy) {
    if (!object) return PostMessage(window, message, wParam, lParam);
    auto& table = Table();
    {
        // Listed before it is posted: the window's thread may handle the message at once.
        std::lock_guard guard(table.lock);
        table.objects[object] = {window, message, &type, destroy};
        table.count = table.objects.size();
    }
    if (PostMessage(window, message, wParam, lParam)) return TRUE;
    OwnedObject removed;
    if (table.Remove(object, window, message, removed)) destroy(object);
    return FALSE;
}

void* Take(HWND window, UINT message, std::uintptr_t parameter, const std::type_info& type) {
    if (!parameter) return nullptr;
    void* object = reinterpret_cast<void*>(parameter);
    const auto found = FindClaimed(object, window, message);
    if (found != claimed.end()) {
        if (*found->owned.type != type) return nullptr;
        claimed.erase(found);
        return object;
    }
    // A message handled without the dispatcher, as a loop of its own may do.
    auto& table = Table();
    if (table.count == 0) return nullptr;
    std::lock_guard guard(table.lock);
    const auto listed = table.objects.find(object);
    if (listed == table.objects.end() || listed->second.window != window || listed->second.message != message ||
        *listed->second.type != type)
        return nullptr;
    table.objects.erase(listed);
    table.count = table.objects.size();
    return object;
}

void Claim(const MSG& message) {
    auto& table = Table();
    if (table.count == 0) return;
    for (int which = 0; which < 2; ++which) {
        void* object = reinterpret_cast<void*>(Parameters(message, which));
        OwnedObject owned;
        if (object && table.Remove(object, message.hwnd, message.message, owned)) claimed.push_back({object, owned});
    }
}

void Release(const MSG& message) {
    for (int which = 0; which < 2; ++which) {
        void* object = reinterpret_cast<void*>(Parameters(message, which));
        if (!object) continue;
        const auto found = FindClaimed(object, message.hwnd, message.message);
        if (found == claimed.end()) continue;
        const owning_post::Destroy destroy = found->owned.destroy;
        claimed.erase(found);
        destroy(object);
    }
}

} // namespace owning_post

void FreePostedObjects() {
    Table().FreeAll();
}

} // namespace vq
