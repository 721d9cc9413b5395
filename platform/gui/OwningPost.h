#pragma once

#include "platform/gui/WindowSystem.h"

#include <memory>
#include <typeinfo>

namespace vq {

// A posted message that owns a heap object. The receiver takes the object with
// TakePostedObject while it handles the message; an object nobody took is freed when its message
// leaves the queue: after its window handled it, when the window was destroyed meanwhile, or when
// the queue is drained with FreePostedObjects. A receiver never casts the parameter itself, so a
// message whose object was freed at a drain finds nothing instead of freed memory.
// Any thread may post; the object is taken on the window's thread.

namespace owning_post {
using Destroy = void (*)(void*);
BOOL Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* object, const std::type_info& type,
          Destroy destroy);
void* Take(HWND window, UINT message, std::uintptr_t parameter, const std::type_info& type);
template <typename T> void Delete(void* object) { delete static_cast<T*>(object); }
} // namespace owning_post

// The object travels in lparam.
template <typename T> BOOL PostOwningMessage(HWND window, UINT message, WPARAM wParam, std::unique_ptr<T> object) {
    T* raw = object.release();
    return owning_post::Post(window, message, wParam, reinterpret_cast<LPARAM>(raw), raw, typeid(T),
                             &owning_post::Delete<T>);
}

// The object travels in wparam.
template <typename T> BOOL PostOwningMessage(HWND window, UINT message, std::unique_ptr<T> object, LPARAM lParam) {
    T* raw = object.release();
    return owning_post::Post(window, message, reinterpret_cast<WPARAM>(raw), lParam, raw, typeid(T),
                             &owning_post::Delete<T>);
}

// The object of the message being handled, given the parameter that carries it; null when that
// parameter holds no owned object of that type for this window and message.
template <typename T> std::unique_ptr<T> TakePostedObject(HWND window, UINT message, std::uintptr_t parameter) {
    return std::unique_ptr<T>(static_cast<T*>(owning_post::Take(window, message, parameter, typeid(T))));
}

// Frees the objects of messages that have not been handled yet; their messages, if still
// dispatched, then carry nothing to take.
void FreePostedObjects();

namespace owning_post {
// Called by the dispatcher as a message leaves the queue, before it is handled or dropped: its
// objects become the handler's to take.
void Claim(const MSG& message);
// Called by the dispatcher once the message was handled or dropped: frees what nobody took.
void Release(const MSG& message);
} // namespace owning_post

} // namespace vq
