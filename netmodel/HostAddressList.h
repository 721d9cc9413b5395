#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace vq {

class HostAddress;

// Hosts filed together in an index element; the element does not own them, and none is null.
// Nearly every list holds one host, which is kept in place: such a list costs no allocation of its
// own, and reading it no second look-up. A list is one word, one per index element and network
// address: the one host, or the hosts' own array marked in its low bit, which no host's address has
// set.
class HostAddressList {
public:
    using value_type = HostAddress*;
    using iterator = HostAddress**;
    using const_iterator = HostAddress* const*;

    HostAddressList() = default;
    HostAddressList(std::initializer_list<HostAddress*> hosts) {
        for (HostAddress* host : hosts)
            push_back(host);
    }
    HostAddressList(HostAddressList&& other) noexcept : m_One(std::exchange(other.m_One, nullptr)) {}
    HostAddressList& operator=(HostAddressList&& other) noexcept {
        if (this != &other) {
            delete More();
            m_One = std::exchange(other.m_One, nullptr);
        }
        return *this;
    }
    ~HostAddressList() { delete More(); }

    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    size_t size() const {
        const std::vector<HostAddress*>* more = More();
        return more != nullptr ? more->size() : size_t(m_One != nullptr);
    }
    bool empty() const { return size() == 0; }
    HostAddress* front() const { return *begin(); }
    HostAddress* operator[](size_t index) const { return begin()[index]; }

    // Strong guarantee: out of memory leaves the list as it was.
    void push_back(HostAddress* host) {
        if (std::vector<HostAddress*>* more = More()) {
            more->push_back(host);
            return;
        }
        if (m_One == nullptr) {
            m_One = host;
            return;
        }
        auto more = std::make_unique<std::vector<HostAddress*>>();
        more->reserve(2);
        more->push_back(m_One);
        more->push_back(host);
        m_One = reinterpret_cast<HostAddress*>(reinterpret_cast<uintptr_t>(more.release()) | kMore);
    }
    void pop_back() { erase(end() - 1); }
    iterator erase(iterator position) {
        std::vector<HostAddress*>* more = More();
        if (more == nullptr) {
            m_One = nullptr;
            return begin();
        }
        const auto offset = position - more->data();
        more->erase(more->begin() + offset);
        return more->data() + offset;
    }

    friend bool operator==(const HostAddressList& a, const HostAddressList& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

private:
    static constexpr uintptr_t kMore = 1;

    std::vector<HostAddress*>* More() const {
        const auto word = reinterpret_cast<uintptr_t>(m_One);
        return (word & kMore) != 0 ? reinterpret_cast<std::vector<HostAddress*>*>(word & ~kMore) : nullptr;
    }
    HostAddress** data() {
        std::vector<HostAddress*>* more = More();
        return more != nullptr ? more->data() : &m_One;
    }
    HostAddress* const* data() const { return const_cast<HostAddressList*>(this)->data(); }

    // One host until a second comes; from then on, the address of all of them in an array of
    // their own, marked.
    HostAddress* m_One = nullptr;
};

} // namespace vq
