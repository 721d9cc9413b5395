/*
 * Keeps a tree of named nodes, each with an ordered list of text values, and moves it to and from
 * a store through a strategy. Integers, booleans and binary blocks are all turned into text and
 * pass through SetValue and GetValue. Create must come first: until then a node takes neither
 * values nor children, and Save and Load return 0. Save and Load work on one node and then call
 * themselves on its children, with the strategy's scopes joining the calls into one operation.
 * Nodes made by Load belong to the factory of the node that loaded them.
 */
#include "toolkit/frames/TkPersistentTreeNode.h"

#include "toolkit/frames/TkPTNStrategy.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace vq {

namespace {

constexpr size_t kLongestUnsplitText = 250;
constexpr const char* kBinCount = "_BinCount";
constexpr const char* kBinValue = "_BinVal";
// Far beyond any block the toolkit writes; a stored count above it is damage, not data.
constexpr i32 kMostBinaryChunks = 4096;

// Key "Layout" and number 0 give "Layout_BinVal0".
std::string ChunkName(const std::string& key, i32 number) {
    return key + kBinValue + std::to_string(number);
}

// Skips leading space, takes one sign and stops at the first other character: " -12px" gives -12,
// and text without digits gives 0.
i32 ParseInt(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // The negative limit is one larger than the positive, 2147483648 against 2147483647. Clamping
    // after each digit keeps the 64-bit number from overflowing, however long the text is.
    const int64_t limit =
        negative ? -int64_t(std::numeric_limits<i32>::min()) : std::numeric_limits<i32>::max();
    int64_t number = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        number = std::min<int64_t>(number * 10 + (text[at] - '0'), limit);
    return i32(negative ? -number : number);
}

} // namespace

VQ_IMPLEMENT_DYNCREATE(TkPersistentTreeNode, Object)

TkPersistentTreeNode::TkPersistentTreeNode() = default;

// Children merely listed here are not deleted; they only forget this node, and this node leaves
// its parent's list, so that neither side keeps a pointer to the other once it is gone.
TkPersistentTreeNode::~TkPersistentTreeNode() {
    // This must happen in the body: m_Factory deletes the children it owns only afterwards, and by
    // then they must not call Unlink on this node.
    for (TkPersistentTreeNode* child : m_Children)
        child->m_Parent = nullptr;
    m_Children.clear();
    m_ChildByName.clear();
    if (m_Parent) m_Parent->Unlink(this);
}

void TkPersistentTreeNode::Reindex(TkPersistentTreeNode* child, const std::string& oldName) {
    // The entry goes only if it is this child's own. Several unnamed nodes can be listed at once,
    // while the index holds just the first of them under the empty name.
    if (auto it = m_ChildByName.find(oldName); it != m_ChildByName.end() && it->second == child)
        m_ChildByName.erase(it);
    m_ChildByName.emplace(child->m_Name, child);
}

void TkPersistentTreeNode::Unlink(TkPersistentTreeNode* child) {
    std::erase(m_Children, child);
    if (auto it = m_ChildByName.find(child->m_Name); it != m_ChildByName.end() && it->second == child)
        m_ChildByName.erase(it);
}

int TkPersistentTreeNode::Create(const std::string& name, TkPersistentTreeNode* parent) {
    if (name.empty()) return kNoName;
    if (m_Created) return kAlreadyCreated;
    // The name is set before AddChild, which checks for duplicates and indexes by it. If linking
    // fails it is cleared again, so Create can be retried with another name.
    m_Name = name;
    if (parent) {
        const int linked = parent->AddChild(this);
        if (linked != 0) {
            m_Name.clear();
            return linked == kChildExists ? kChildExists : kOtherFailure;
        }
        m_Parent = parent;
    } else if (m_Parent) {
        // A parent that listed this node before it had a name finds it by its name from now on.
        m_Parent->Reindex(this, std::string());
    }
    m_Created = true;
    return 0;
}

int TkPersistentTreeNode::AddChild(TkPersistentTreeNode* child) {
    if (!m_Created) return kNotCreated;
    if (!child) return kNoName;
    // FindChild finds nothing for an empty name, so a node not yet named is accepted here and
    // indexed properly by its later Create.
    if (FindChild(child->GetName())) return kChildExists;
    m_Children.push_back(child);
    m_ChildByName.emplace(child->GetName(), child);
    // A child listed here must be able to leave the list when it goes.
    if (!child->m_Parent) child->m_Parent = this;
    return 0;
}

int TkPersistentTreeNode::SetIntValue(const std::string& key, i32 value, bool overwrite) {
    return SetValue(key, std::to_string(value), overwrite);
}

// The errors are flags and are collected before anything changes: an empty key on a node not yet
// created returns kNotCreated and kEmptyKey together.
int TkPersistentTreeNode::SetValue(const std::string& key, const std::string& value, bool overwrite) {
    TkPersTreeNodeKeyValuePair* pair = FindPair(key);
    int error = 0;
    if (!m_Created) error |= kNotCreated;
    if (key.empty()) error |= kEmptyKey;
    if (pair && !overwrite) error |= kKeyExists;
    if (error) return error;
    if (pair)
        pair->value = value;
    else
        m_Pairs.push_back(
            std::make_unique<TkPersTreeNodeKeyValuePair>(TkPersTreeNodeKeyValuePair{key, value}));
    return 0;
}

int TkPersistentTreeNode::SetBoolValue(const std::string& key, bool value, bool overwrite) {
    return SetValue(key, value ? "True" : "False", overwrite);
}

int TkPersistentTreeNode::SetBinaryValue(const std::string& key, const u8* data, u32 count, bool overwrite) {
    if (!data) return kNoBuffer;
    const std::string letters = EncodeBinary(data, count);
    // A count of 0 encodes to no letters and is refused, so an empty block is never stored.
    if (letters.empty()) return kNoData;
    return SetTextBinary(key, letters, overwrite);
}

// A block is kept in one form only: the other form's values would be read back in its place.
int TkPersistentTreeNode::SetTextBinary(const std::string& key, const std::string& letters, bool overwrite) {
    // Each byte takes two letters: 125 bytes make 250 and stay one value, 126 bytes make 252 and
    // are split.
    if (letters.size() > kLongestUnsplitText) {
        const int error = SplitBinaryValue(key, letters);
        if (error == 0) RemoveValue(key);
        return error;
    }
    // A block stored in chunks has no value under the plain key, so SetValue would not notice that
    // it exists.
    if (!overwrite && FindPair(key + kBinCount)) return kKeyExists | (m_Created ? 0 : kNotCreated);
    const int error = SetValue(key, letters, overwrite);
    if (error == 0) RemoveBinaryChunks(key, 0);
    return error;
}

// Removes the chunks numbered `from` and up. From 0 the count goes as well, and the block is gone;
// otherwise the count stays for the caller to replace. Without a stored count there is nothing to
// do.
void TkPersistentTreeNode::RemoveBinaryChunks(const std::string& key, i32 from) {
    i32 count = 0;
    if (GetIntValue(key + kBinCount, count, 0) != 0) return;
    if (from == 0) RemoveValue(key + kBinCount);
    // The stored count may be damaged, so the loop is bounded by the largest accepted number.
    for (i32 number = from; number < std::min(count, kMostBinaryChunks); ++number)
        RemoveValue(ChunkName(key, number));
}

int TkPersistentTreeNode::SplitBinaryValue(const std::string& key, const std::string& letters) {
    std::vector<std::string> chunks;
    size_t at = 0;
    // The test is "greater than", so the rest is never empty: 500 letters make two full chunks,
    // 252 make one of 250 and one of 2.
    while (letters.size() - at > kLongestUnsplitText) {
        chunks.push_back(letters.substr(at, kLongestUnsplitText));
        at += kLongestUnsplitText;
    }
    chunks.push_back(letters.substr(at));
    const i32 count = i32(chunks.size());
    // This must come before the new count is written, because the old count tells how many chunks
    // there are. Going from 4 chunks to 2 removes numbers 2 and 3.
    RemoveBinaryChunks(key, count);
    // Once the count is accepted the chunk writes cannot be refused: the node is created, their
    // keys are not empty and they overwrite.
    if (const int error = SetIntValue(key + kBinCount, count, true); error != 0) return error;
    for (i32 number = 0; number < count; ++number)
        SetValue(ChunkName(key, number), chunks[size_t(number)], true);
    return 0;
}

int TkPersistentTreeNode::JoinBinaryValue(const std::string& key, std::string& letters) {
    i32 count = 0;
    // No count means the block was short enough to be kept as one plain value.
    if (GetIntValue(key + kBinCount, count, 0) != 0) return GetValue(key, letters, "");
    if (count < 0 || count > kMostBinaryChunks) return kOtherFailure;
    std::string joined;
    for (i32 number = 0; number < count; ++number) {
        if (const TkPersTreeNodeKeyValuePair* chunk = FindPair(ChunkName(key, number)))
            joined += chunk->value;
    }
    letters = std::move(joined);
    return 0;
}

int TkPersistentTreeNode::RemoveValue(const std::string& key) {
    auto found =
        std::find_if(m_Pairs.begin(), m_Pairs.end(), [&](const auto& pair) { return pair->key == key; });
    if (key.empty() || found == m_Pairs.end()) return kNoValue;
    m_Pairs.erase(found);
    return 0;
}

int TkPersistentTreeNode::GetValue(const std::string& key, std::string& value,
                                   const std::string& defaultValue) {
    // Set first, so the caller has the default even when kNoValue is returned.
    value = defaultValue;
    const TkPersTreeNodeKeyValuePair* pair = FindPair(key);
    if (!pair) return kNoValue;
    value = pair->value;
    return 0;
}

int TkPersistentTreeNode::GetIntValue(const std::string& key, i32& value, i32 defaultValue) {
    value = defaultValue;
    std::string text;
    const int error = GetValue(key, text, "");
    // The default stands only for a missing key; a stored text that is no number gives 0.
    if (error == 0) value = ParseInt(text);
    return error;
}

int TkPersistentTreeNode::GetIntValue(const std::string& key, u32& value, u32 defaultValue) {
    i32 signedValue = 0;
    const int error = GetIntValue(key, signedValue, i32(defaultValue));
    // The value travels as signed, so a stored "-1" comes back as 4294967295.
    value = u32(signedValue);
    return error;
}

int TkPersistentTreeNode::GetBoolValue(const std::string& key, bool& value, bool defaultValue) {
    value = defaultValue;
    std::string text;
    const int error = GetValue(key, text, "");
    if (error != 0) return error;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char letter) { return char(std::toupper(letter)); });
    // The word is compared in upper case; any other stored text reads as false, not as the
    // default.
    value = text == "TRUE";
    return 0;
}

int TkPersistentTreeNode::GetBinaryValue(const std::string& key, std::unique_ptr<u8[]>* data, u32* count) {
    if (!data || !count) return kNoBuffer;
    std::string letters;
    if (const int error = JoinBinaryValue(key, letters); error != 0) return error;
    std::vector<u8> bytes = DecodeBinary(letters);
    // The outputs are written only after this point, so on an error the caller's pointer and count
    // are unchanged.
    if (bytes.empty()) return kOtherFailure;
    *data = std::make_unique<u8[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data->get());
    *count = u32(bytes.size());
    return 0;
}

std::string TkPersistentTreeNode::EncodeBinary(const u8* data, u32 count) {
    std::string letters;
    if (!data) return letters;
    letters.reserve(size_t(count) * 2);
    for (u32 i = 0; i < count; ++i) {
        // The low half of the byte comes first: 0x4F gives 'P' for 15 and then 'E' for 4.
        // DecodeBinary relies on the same order.
        letters += char('A' + (data[i] & 0x0F));
        letters += char('A' + (data[i] >> 4));
    }
    return letters;
}

// Letters outside A to P are no fault of the reader's: they give their value modulo 256.
std::vector<u8> TkPersistentTreeNode::DecodeBinary(const std::string& letters) {
    // A last letter without a partner is dropped by the division.
    std::vector<u8> bytes(letters.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int low = static_cast<unsigned char>(letters[2 * i]) - 'A';
        const int high = static_cast<unsigned char>(letters[2 * i + 1]) - 'A';
        bytes[i] = u8(unsigned(high * 16 + low) & 0xFF);
    }
    return bytes;
}

int TkPersistentTreeNode::Save(TkPTNStrategy* strategy) {
    if (!m_Created || !strategy) return 0;
    TkPTNStrategy::SaveScope scope(*strategy);
    if (!scope.Writable()) return scope.Finish(false) ? 1 : 0;
    const std::vector<std::string> path = GetPathNames();
    // Cleared first, so that values and children removed since the last save do not stay in the
    // store. The result is not checked: a node saved for the first time may have nothing to clear.
    strategy->ClearNode(path);
    for (const auto& pair : m_Pairs) {
        if (!strategy->WriteValue(path, pair->key, pair->value)) scope.Fail();
    }
    if (!strategy->WriteChildList(path, GetChildNames())) scope.Fail();
    bool saved = true;
    // Save is called before `saved` is looked at, so each child is visited. Once the save has
    // failed, those calls return at the Writable test without writing.
    for (TkPersistentTreeNode* child : std::vector<TkPersistentTreeNode*>(m_Children))
        saved = child->Save(strategy) == 1 && saved;
    return scope.Finish(saved) ? 1 : 0;
}

int TkPersistentTreeNode::Load(TkPTNStrategy* strategy) {
    if (!m_Created || !strategy) return 0;
    TkPTNStrategy::LoadScope scope(*strategy);
    if (!scope.Allowed()) return 0;
    const std::vector<std::string> path = GetPathNames();
    std::vector<std::string> childNames;
    std::vector<std::string> keys;
    std::vector<std::string> values;
    if (!strategy->ReadNode(path, childNames, keys, values)) return 0;
    // Loading adds to what the node holds: stored keys replace equal ones, and other values stay.
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
        SetValue(keys[i], values[i], true);
    for (const auto& name : childNames) {
        if (scope.Exhausted()) break;
        // CreateNode links the child to this node, which gives it the path its own Load needs. A
        // name listed twice makes one child, as the second is refused with null. A child that
        // cannot be read stays in the tree without values.
        if (TkPersistentTreeNode* child = m_Factory.CreateNode(name, this)) child->Load(strategy);
    }
    return 1;
}

TkPersistentTreeNode* TkPersistentTreeNode::FindChild(const std::string& name) const {
    if (name.empty()) return nullptr;
    auto found = m_ChildByName.find(name);
    return found == m_ChildByName.end() ? nullptr : found->second;
}

TkPersistentTreeNode::TkPersTreeNodeKeyValuePair*
TkPersistentTreeNode::FindPair(const std::string& key) const {
    if (key.empty()) return nullptr;
    auto found =
        std::find_if(m_Pairs.begin(), m_Pairs.end(), [&](const auto& pair) { return pair->key == key; });
    return found == m_Pairs.end() ? nullptr : found->get();
}

std::vector<std::string> TkPersistentTreeNode::GetPathNames() const {
    std::vector<std::string> names;
    // The node's own name comes first and the root's last, the order in which the strategies
    // expect a path.
    for (const TkPersistentTreeNode* node = this; node; node = node->m_Parent)
        names.push_back(node->m_Name);
    return names;
}

std::vector<std::string> TkPersistentTreeNode::GetChildNames() const {
    std::vector<std::string> names;
    names.reserve(m_Children.size());
    for (const TkPersistentTreeNode* child : m_Children)
        names.push_back(child->m_Name);
    return names;
}

// Start with position 0 and pass it back unchanged until the answer is false, which leaves key and
// value as they were. Removing a value between calls moves the later ones down, and the walk would
// then skip one.
bool TkPersistentTreeNode::GetNextPair(size_t& position, std::string& key, std::string& value) const {
    if (position >= m_Pairs.size()) return false;
    key = m_Pairs[position]->key;
    value = m_Pairs[position]->value;
    ++position;
    return true;
}

} // namespace vq
