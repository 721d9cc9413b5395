/*
 * Converts IPX addresses between raw bytes, text, table keys and a sort order. Text is parsed into
 * a local buffer and then takes the same path as raw bytes, so the kind is worked out in one
 * place. Comparison reads little-endian words, so its order differs from that of the keys, which
 * take the first bytes as highest.
 */
#include "netmodel/IpxAddress.h"

#include "netmodel/AddressText.h"

#include <algorithm>
#include <cstring>

namespace vq {

using namespace address_text;

std::string IpxAddress::FormatText() const {
    char text[Length * MaxGroupText];
    char* end = WriteGroups<HexPairs>(text, GetNetwork(), NetworkLength);
    *end++ = ',';
    end = WriteGroups<HexPairs>(end, GetNode(), NodeLength);
    return std::string(text, size_t(end - text));
}

// Ten bytes do not fit in 64 bits, so bytes 2 to 9 fill the value and the first two the extension:
// network 12345678 gives extension 0x1234, with 5678 above the node in the value.
NameKey IpxAddress::KeyFromBytes(const uint8_t* bytes) {
    uint64_t value = 0;
    for (int i = 2; i < Length; ++i)
        value = value << 8 | bytes[i];
    return {value, uint64_t{bytes[0]} << 8 | bytes[1]};
}

void IpxAddress::SetBytes(const uint8_t* bytes, bool classify) {
    if (bytes == nullptr) {
        Reset(LookupInvalid);
        return;
    }
    std::memcpy(bytes_.data(), bytes, Length);
    kind_ = Unclassified;
    if (classify)
        kind_ = std::all_of(GetNode(), GetNode() + NodeLength, [](uint8_t b) { return b == 0xFF; })
                    ? BroadcastNode
                    : Ordinary;
}

namespace {

// The text from its first hex digit to its last: the node's 12 digits alone, or the network's 8 and
// the node's 12 with anything that is not a hex digit between them.
bool ParseIpx(std::string_view text, uint8_t* bytes) {
    constexpr size_t nodeDigits = 2 * IpxAddress::NodeLength;
    const size_t first = static_cast<size_t>(std::find_if(text.begin(), text.end(), IsHex) - text.begin());
    const size_t last = static_cast<size_t>(std::find_if(text.rbegin(), text.rend(), IsHex) - text.rbegin());
    // Without a hex digit both counts equal the text size and the subtraction below would wrap, so
    // this test comes first.
    if (first == text.size()) return false;
    text = text.substr(first, text.size() - first - last);
    if (text.size() < nodeDigits) return false;
    size_t at = 0;
    if (text.size() == nodeDigits)
        return ReadGroups<HexPairs>(text, at, bytes + IpxAddress::NetworkLength, IpxAddress::NodeLength);
    if (!ReadGroups<HexPairs>(text, at, bytes, IpxAddress::NetworkLength)) return false;
    while (at < text.size() && !IsHex(text[at]))
        ++at;
    return ReadGroups<HexPairs>(text, at, bytes + IpxAddress::NetworkLength, IpxAddress::NodeLength) &&
           at == text.size();
}

} // namespace

bool IpxAddress::SetText(const char* text, bool classify) {
    bytes_.fill(0);
    kind_ = Unclassified;
    const std::string_view given = text != nullptr ? std::string_view(text) : std::string_view();
    uint8_t bytes[Length] = {};
    // A failed parse may have filled the network part of the local buffer already; the object
    // keeps the zeros set above.
    if (!given.empty() && given != "?" && !ParseIpx(given, bytes)) return false;
    SetBytes(bytes, classify);
    return true;
}

namespace {

uint32_t LittleEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

int Order(uint32_t a, uint32_t b) {
    return a < b ? 1 : a > b ? -1 : 0;
}

bool IsZero(const uint8_t* bytes, int count) {
    return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

} // namespace

// Network 01 00 00 00 reads as 1 and 00 00 00 01 as 16777216, so the first sorts before the second
// and gives 1. The wildcard test follows the network test, so it cannot match across networks.
int IpxAddress::Compare(const IpxAddress& other, bool wildcard) const {
    if (int order = Order(LittleEndian(GetNetwork(), 4), LittleEndian(other.GetNetwork(), 4))) return order;
    if (wildcard && (IsZero(GetNode(), NodeLength) || IsZero(other.GetNode(), NodeLength))) return 0;
    if (int order = Order(LittleEndian(GetNode(), 2), LittleEndian(other.GetNode(), 2))) return order;
    return Order(LittleEndian(GetNode() + 2, 4), LittleEndian(other.GetNode() + 2, 4));
}

} // namespace vq
