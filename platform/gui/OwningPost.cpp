#include "platform/gui/OwningPost.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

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
    auto& table = Table();
    if (table.count == 0 || !parameter) return nullptr;
    void* object = reinterpret_cast<void*>(parameter);
    std::lock_guard guard(table.lock);
    auto found = table.objects.find(object);
    if (found == table.objects.end() || found->second.window != window || found->second.message != message ||
        *found->second.type != type)
        return nullptr;
    table.objects.erase(found);
    table.count = table.objects.size();
    return object;
}

void Release(const MSG& message) {
    auto& table = Table();
    if (table.count == 0) return;
    OwnedObject removed;
    for (std::uintptr_t parameter : {std::uintptr_t(message.lParam), std::uintptr_t(message.wParam)}) {
        void* object = reinterpret_cast<void*>(parameter);
        if (object && table.Remove(object, message.hwnd, message.message, removed)) removed.destroy(object);
    }
}

} // namespace owning_post

void FreePostedObjects() {
    Table().FreeAll();
}

} // namespace vq
