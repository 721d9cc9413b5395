#include "netmodel/MacAddress.h"

#include "netmodel/AddressText.h"
#include "netmodel/MacAddressRange.h"

#include <cstring>

namespace vq {

using namespace address_text;

namespace {

// Six groups of one or two hex digits, anything that is not a hex digit between them.
constexpr GroupForm LooseGroups{16, 1, 2, Between::AnyOtherRun};
constexpr GroupForm ColonPairs{16, 2, 2, Between::Separator, ':'};

} // namespace

std::string MacAddress::FormatText() const {
    char text[Length * MaxGroupText];
    const char* end = WriteGroups<ColonPairs>(text, bytes_.data(), Length);
    return std::string(text, size_t(end - text));
}

void MacAddress::SetBytes(const uint8_t* bytes, bool classify) {
    if (bytes == nullptr) {
        Reset(LookupInvalid);
        return;
    }
    std::memcpy(bytes_.data(), bytes, Length);
    kind_ = Unclassified;
    if (classify) Classify();
}

int32_t MacAddress::ClassifyBytes(const uint8_t* bytes) {
    // Broadcast and every well-known multicast address are group addresses: an individual
    // address (group bit clear) needs no search.
    if ((bytes[0] & 1) == 0) return Ordinary;
    MacAddress address;
    std::memcpy(address.bytes_.data(), bytes, Length);
    address.Classify();
    return address.kind_;
}

void MacAddress::Classify() {
    // As in ClassifyBytes: an individual address (group bit clear) is in neither table.
    if ((bytes_[0] & 1) == 0)
        kind_ = Ordinary;
    else if (RangeTableContains(BroadcastRange(), *this))
        kind_ = Broadcast;
    else if (RangeTableContains(WellKnownMulticastTable(), *this))
        kind_ = WellKnownMulticast;
    else
        kind_ = Ordinary;
}

bool MacAddress::SetText(const char* text, bool classify) {
    bytes_.fill(0);
    kind_ = Unclassified;
    std::string_view rest = SkipBlanks(text != nullptr ? std::string_view(text) : std::string_view());
    if (rest.empty()) return false;

    // Twelve hex digits or more in a row read as six groups of two: the first twelve are the address.
    uint8_t bytes[Length];
    size_t at = 0;
    if (!ReadGroups<LooseGroups>(rest, at, bytes, Length)) return false;
    SetBytes(bytes, classify);
    return true;
}

int MacAddress::Compare(const MacAddress& other) const {
    const int order = std::memcmp(bytes_.data(), other.bytes_.data(), Length);
    return order < 0 ? 1 : order > 0 ? -1 : 0;
}

} // namespace vq
