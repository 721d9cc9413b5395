#include "netmodel/NameTable.h"

#include "netmodel/GrowingRoom.h"
#include "netmodel/NameRequestTable.h"
#include "platform/core/Format.h"

#include <new>
#include <stdexcept>

namespace vq {

NameTable::NameTable(bool lookup, std::unique_ptr<NameRequestTable> requests)
    : lookup_(lookup), requests_(std::move(requests)) {
    heads_.fill(Nil);
}

NameTable::~NameTable() {
    Clear(false);
}

void NameTable::SetRequestTable(std::unique_ptr<NameRequestTable> requests) {
    requests_ = std::move(requests);
}

void NameTable::Attach(ReplyTarget target) {
    target_ = target;
    if (lookup_ && requests_) requests_->SetWindow(target);
}

void NameTable::Tick(const Timestamp& now) {
    if (lookup_ && requests_) requests_->Tick(now);
}

void NameTable::Clear(bool) {
    // The request table goes first: its look-ups refer to the entries.
    requests_.reset();
    ++changes_;
    // The nodes list every filed entry, whether the index is kept or not.
    for (const Node& node : nodes_)
        if (node.entry != nullptr) DeleteOwned(node.entry);
    index_.Release();
    nodes_ = {};
    freeNodes_ = Nil;
    unfiled_ = 0;
    released_ = false;
    heads_.fill(Nil);
    for (NameEntry* entry : displaced_)
        DeleteOwned(entry);
    displaced_ = {};
}

void NameTable::DeleteOwned(NameEntry* entry) {
    if (entry->IsOwnedBy(this)) delete entry;
}

void NameTable::Link(uint32_t index) {
    Node& node = nodes_[index];
    node.previous = Nil;
    node.next = heads_[node.bucket];
    if (node.next != Nil) nodes_[node.next].previous = index;
    heads_[node.bucket] = index;
}

void NameTable::Unlink(uint32_t index) {
    const Node& node = nodes_[index];
    if (node.previous != Nil)
        nodes_[node.previous].next = node.next;
    else
        heads_[node.bucket] = node.next;
    if (node.next != Nil) nodes_[node.next].previous = node.previous;
}

bool NameTable::Add(NameEntry* entry, bool request) {
    if (entry == nullptr) return false;
    // Without the index an entry filed already under the key would not be found, and both would be
    // listed.
    if (released_) throw std::logic_error("an entry is filed into a table whose look-up was released");
    entry->Adopt(this);
    const NameKey key = GetKey(*entry);
    // A free node first, even for a key filed already (the node waits for the next one): running
    // out of memory then leaves no slot without one.
    if (freeNodes_ == Nil) {
        nodes_.emplace_back();
        freeNodes_ = uint32_t(nodes_.size() - 1);
    }
    const size_t hash = NameKeyHash{}(key);
    if (const uint32_t filed = FindNode(key, hash); filed != Nil) {
        NameEntry*& current = nodes_[filed].entry;
        if (current != entry) {
            ++changes_;
            if (current->IsOwnedBy(this)) displaced_.insert(current);
            current = entry;
        }
    } else {
        const uint32_t index = freeNodes_;
        index_.Insert(hash, index);
        freeNodes_ = nodes_[index].next;
        nodes_[index] = Node{entry, Nil, Nil, NameKeyBucket(key) % BucketCount};
        Link(index);
    }
    if (!displaced_.empty()) displaced_.erase(entry);
    if (request && lookup_ && requests_) {
        try {
            requests_->Request(entry);
        } catch (const std::bad_alloc&) {
            // The entry stays filed without its names.
        }
    }
    return true;
}

void NameTable::Reserve(size_t count) {
    index_.Reserve(count);
    ReserveGrowing(nodes_, count);
}

void NameTable::ReleaseLookup() {
    // No key finds its entry any more.
    ++changes_;
    unfiled_ += index_.Size();
    index_.Release();
    released_ = true;
}

uint32_t NameTable::FindNode(const NameKey& key, size_t hash) const {
    // A key found costs the node and the entry beside the slot. Frames of known streams seldom look
    // here (the stream table and the step of the host they named answer them); a new address does,
    // and passes the other keys of its run on their hash bits. A displaced entry's node names the
    // entry that displaced it, under the same key.
    const uint32_t node = index_.Find(hash, NodeOf(key));
    return node == NumberIndex::kNone ? Nil : node;
}

NameEntry* NameTable::Find(const NameKey& key) const {
    const uint32_t node = FindNode(key, NameKeyHash{}(key));
    return node != Nil ? nodes_[node].entry : nullptr;
}

uint32_t NameTable::NumberOf(const NameKey& key) const {
    static_assert(NoNumber == Nil);
    return FindNode(key, NameKeyHash{}(key));
}

bool NameTable::Remove(const NameEntry* entry) {
    if (entry == nullptr) return false;
    if (released_) throw std::logic_error("an entry is unfiled from a table whose look-up was released");
    const NameKey key = GetKey(*entry);
    const uint32_t node = index_.Erase(NameKeyHash{}(key), NodeOf(key));
    if (node == NumberIndex::kNone) return false;
    ++changes_;
    Unlink(node);
    nodes_[node] = Node{nullptr, Nil, freeNodes_, 0};
    freeNodes_ = node;
    if (index_.Size() == 0) {
        index_.Release();
        nodes_ = {};
        freeNodes_ = Nil;
    }
    return true;
}

bool NameTable::OnReply(uint32_t identifier, uint32_t value) {
    return requests_ && requests_->OnReply(identifier, value) != nullptr;
}

NameTable::Position NameTable::GetStartPosition() const {
    for (uint32_t head : heads_)
        if (head != Nil) return PositionOf(head);
    return nullptr;
}

uint32_t NameTable::Successor(uint32_t index) const {
    const Node& node = nodes_[index];
    if (node.next != Nil) return node.next;
    for (unsigned bucket = node.bucket + 1; bucket < BucketCount; ++bucket)
        if (heads_[bucket] != Nil) return heads_[bucket];
    return Nil;
}

NameEntry* NameTable::GetNextEntry(Position& position) const {
    if (position == nullptr) return nullptr;
    const auto index = uint32_t(reinterpret_cast<uintptr_t>(position) - 1);
    position = PositionOf(Successor(index));
    return nodes_[index].entry;
}

std::string NameTable::Dump() const {
    std::string text = Format("NameTable (size %d)\n\n", GetCount());
    text += "index\t\taddress\tname\n";
    int row = 0;
    for (Position position = GetStartPosition(); position != nullptr;) {
        const NameEntry* entry = GetNextEntry(position);
        text += Format("%d\t\t%s\t%s\n", row++, entry->GetText().c_str(), entry->GetName(0).c_str());
    }
    text += "\n";
    return text;
}

} // namespace vq
