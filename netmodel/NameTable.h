#pragma once

#include "netmodel/NameEntry.h"
#include "netmodel/NameKey.h"
#include "netmodel/NumberIndex.h"
#include "netmodel/WinSockIf.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vq {

class NameRequestTable;
class Timestamp;

// Files the one shared address object of each distinct address under its key, and can drive
// background name look-ups for what it files. Iteration and the dump visit the entries by dump
// bucket (NameKeyBucket), ascending, and within a bucket the most recently filed entry first.
class NameTable {
public:
    // An iteration position; null once the last entry was taken.
    using Position = const void*;

    NameTable(bool lookup, std::unique_ptr<NameRequestTable> requests);
    virtual ~NameTable();
    NameTable(const NameTable&) = delete;
    NameTable& operator=(const NameTable&) = delete;

    // Points the look-ups of this table at the thread that handles their replies.
    virtual void Attach(ReplyTarget target);
    virtual void Tick(const Timestamp& now);
    // Abandons every look-up in flight, then deletes the entries the table owns.
    virtual void Clear(bool recreate);
    virtual std::string Dump() const;
    virtual NameKey GetKey(const NameEntry& entry) const { return entry.GetTableKey(); }

    // Files the entry under its key (the table adopts it when nobody owns it) and, when asked and
    // look-ups are on, requests its names. An entry it displaces stays owned by the table, since
    // hosts and look-ups may still point at it, and is deleted with the others.
    bool Add(NameEntry* entry, bool request);
    NameEntry* Find(const NameKey& key) const;
    // Starts loading where a look-up of the key begins, for one a little later.
    [[gnu::always_inline]] void Prefetch(const NameKey& key) const { index_.Prefetch(NameKeyHash{}(key)); }
    // The number the entry filed under the key is listed at, or NoNumber. Numbers are dense from 0
    // and one is given again only after its entry is removed, so a caller that removes nothing can
    // keep what it knows of each entry in an array by number rather than a map by entry.
    static constexpr uint32_t NoNumber = UINT32_MAX;
    uint32_t NumberOf(const NameKey& key) const;
    // Room for `count` entries in all, so that filing up to them never grows the table.
    void Reserve(size_t count);
    // Keeps the entries in their order but no longer files them by key, and gives the index's room
    // back: for a table whose entries are only listed from now on. Find then finds none, and Add and
    // Remove refuse, until a Clear.
    void ReleaseLookup();
    // Unfiles the entry filed under the given entry's key, without deleting it.
    bool Remove(const NameEntry* entry);
    // A reply to one of this table's look-ups; true when it belonged to a request.
    bool OnReply(uint32_t identifier, uint32_t value);

    int GetCount() const { return static_cast<int>(index_.Size() + unfiled_); }
    // Moves on whenever a key stops finding the entry it found: a removal, a displacement, a clear.
    // New keys leave it: what was found before is found still.
    uint64_t GetChanges() const { return changes_; }
    bool GetLookup() const { return lookup_; }
    void SetLookup(bool lookup) { lookup_ = lookup; }
    NameRequestTable* GetRequestTable() const { return requests_.get(); }
    bool CheckIntegrity(bool) const { return true; }

    Position GetStartPosition() const;
    NameEntry* GetNextEntry(Position& position) const;

protected:
    void SetRequestTable(std::unique_ptr<NameRequestTable> requests);
    const ReplyTarget& GetReplyTarget() const { return target_; }

private:
    // The iteration order is a list per dump bucket, linked by position in `nodes_`: no node is
    // allocated on its own, and a position stays valid while the table grows.
    static constexpr uint32_t Nil = UINT32_MAX;
    struct Node {
        NameEntry* entry = nullptr;
        uint32_t previous = Nil;
        uint32_t next = Nil;
        uint32_t bucket = 0;
    };
    static constexpr unsigned BucketCount = 256;

    void Link(uint32_t node);
    void Unlink(uint32_t node);
    uint32_t Successor(uint32_t node) const;
    void DeleteOwned(NameEntry* entry);
    static Position PositionOf(uint32_t node) {
        return node == Nil ? nullptr : reinterpret_cast<Position>(uintptr_t(node) + 1);
    }

    // The node of the entry filed under a key, or Nil.
    uint32_t FindNode(const NameKey& key, size_t hash) const;
    // Whether a node's entry is filed under the key, for the index's probes.
    auto NodeOf(const NameKey& key) const {
        return [this, &key](uint32_t node) { return GetKey(*nodes_[node].entry) == key; };
    }

    // Files each entry by the number of its node, the key read from the entry: a word a key, where
    // slots holding the key, the entry and the node took four.
    NumberIndex index_;
    std::vector<Node> nodes_;
    // Nodes of removed entries, linked by `next` and taken again before `nodes_` grows.
    uint32_t freeNodes_ = Nil;
    // Entries listed while the index is released: a table with the index gone counts them here.
    size_t unfiled_ = 0;
    bool released_ = false;
    std::array<uint32_t, BucketCount> heads_;
    std::unordered_set<NameEntry*> displaced_;
    bool lookup_ = false;
    uint64_t changes_ = 0;
    std::unique_ptr<NameRequestTable> requests_;
    ReplyTarget target_;
};

// A table of one address family: the typed finds and the shared FindOrAdd.
template <typename Address> class AddressTable : public NameTable {
public:
    using NameTable::Find;
    using NameTable::NumberOf;

    Address* Find(const Address& address) const { return static_cast<Address*>(Find(address.GetTableKey())); }
    uint32_t NumberOf(const Address& address) const { return NumberOf(address.GetTableKey()); }
    Address* Find(const uint8_t* bytes) const {
        return static_cast<Address*>(Find(Address::KeyFromBytes(bytes)));
    }
    using NameTable::Prefetch;
    [[gnu::always_inline]] void Prefetch(const uint8_t* bytes) const {
        Prefetch(Address::KeyFromBytes(bytes));
    }
    // The entry filed under the bytes, or a new classified address filed (and its names requested
    // when asked); none for no bytes.
    Address* FindOrAdd(const uint8_t* bytes, bool request) {
        if (bytes == nullptr) return nullptr;
        if (Address* found = Find(bytes)) return found;
        auto address = std::make_unique<Address>(bytes, true);
        Add(address.get(), request);
        return address.release();
    }
    Address* GetNextEntry(Position& position) const {
        return static_cast<Address*>(NameTable::GetNextEntry(position));
    }

protected:
    AddressTable(bool lookup, std::unique_ptr<NameRequestTable> requests)
        : NameTable(lookup, std::move(requests)) {}
};

} // namespace vq
