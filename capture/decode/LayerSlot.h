#pragma once

#include "capture/GenericPacket.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace vq {

// Room inside a packet for one decoded layer of any class of one layer family, so decoding a
// frame allocates nothing. Each family states a size that holds its largest class; a class that
// outgrows it fails to compile where it is made. The slot also keeps what the layer names above
// it: it knows the class it made, so that is asked without a virtual call, and the layer above is
// made for it on every frame.
template <typename Base, std::size_t Size> class LayerSlot {
public:
    LayerSlot() = default;
    LayerSlot(const LayerSlot&) = delete;
    LayerSlot& operator=(const LayerSlot&) = delete;

    // Inline where it is used, so that a layer's constructor, made inline into its family's
    // factory for the common protocols, is not called through one more frame.
    template <typename T, typename... Args> [[gnu::always_inline]] T& Emplace(Args&&... args) {
        static_assert(std::is_base_of_v<Base, T>, "a slot holds layers of its own family");
        static_assert(sizeof(T) <= Size, "the layer family's slot is too small for this class");
        static_assert(alignof(T) <= alignof(std::max_align_t));
        static_assert(std::is_trivially_destructible_v<T>, "a layer holds nothing to free");
        Reset();
        T* made = ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
        object_ = made;
        next_ = made->T::HasNextLayer() ? NextProtocol(made->T::GetNextProtocol()) : std::nullopt;
        return *made;
    }

    // Every class a slot holds is trivially destructible (checked where it is made), so ending
    // the layer is forgetting it: a packet's end costs no virtual call per layer.
    void Reset() {
        object_ = nullptr;
        next_.reset();
    }

    Base* get() const { return object_; }
    Base& operator*() const { return *object_; }
    Base* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // What the layer made here names above it (its GetNextLayer()); absent when the slot is empty.
    NextProtocol GetNextLayer() const { return next_; }

private:
    alignas(std::max_align_t) std::byte storage_[Size];
    Base* object_ = nullptr;
    NextProtocol next_;
};

} // namespace vq
