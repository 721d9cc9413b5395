#pragma once

// Reading and printing address texts as groups of digits: which base, how many digits a group
// holds and what stands between two groups is all that tells the families' texts apart. The
// helpers read ASCII only, so no locale and no byte above 0x7F ever counts as a digit or a blank.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vq::address_text {

inline int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

inline bool IsHex(char c) {
    return HexValue(c) >= 0;
}
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// What stands between two groups of digits.
enum class Between { Nothing, Separator, AnyOtherRun };

// How the groups of one address text look, one byte a group, in base 10 or 16. Printing writes at
// least minDigits digits (zeros in front) and the separator only where `between` is Separator.
// Forms are template arguments, so that each family's reader and printer are compiled for it.
struct GroupForm {
    int base;
    size_t minDigits;
    size_t maxDigits;
    Between between;
    char separator = 0;
};

// Hex digits two to a byte, nothing between.
inline constexpr GroupForm HexPairs{16, 2, 2, Between::Nothing};

template <GroupForm Form> int DigitValue(char c) {
    static_assert(Form.base == 10 || Form.base == 16);
    if constexpr (Form.base == 16)
        return HexValue(c);
    else
        return IsDigit(c) ? c - '0' : -1;
}

template <GroupForm Form> bool SkipBetween(std::string_view text, size_t& at) {
    if constexpr (Form.between == Between::Separator) {
        if (at >= text.size() || text[at] != Form.separator) return false;
        ++at;
    } else if constexpr (Form.between == Between::AnyOtherRun) {
        while (at < text.size() && DigitValue<Form>(text[at]) < 0)
            ++at;
    }
    return true;
}

// Reads `count` groups from text[at] on into `bytes` and leaves `at` just after the last digit read.
// False on a group with too few digits, a value above 255 or a missing separator; `bytes` may then
// hold part of the address.
template <GroupForm Form> bool ReadGroups(std::string_view text, size_t& at, uint8_t* bytes, size_t count) {
    for (size_t group = 0; group < count; ++group) {
        if (group > 0 && !SkipBetween<Form>(text, at)) return false;
        unsigned value = 0;
        const size_t start = at;
        while (at - start < Form.maxDigits && at < text.size()) {
            const int digit = DigitValue<Form>(text[at]);
            if (digit < 0) break;
            value = value * unsigned(Form.base) + unsigned(digit);
            if (value > 255) return false;
            ++at;
        }
        if (at - start < Form.minDigits) return false;
        bytes[group] = static_cast<uint8_t>(value);
    }
    return true;
}

// Most characters one group may print: three decimal digits or two hex digits, and a separator.
inline constexpr size_t MaxGroupText = 4;

// Writes `count` bytes as groups at `out`, which has room for count * MaxGroupText characters, and
// returns the end of what it wrote. Every new address is printed once, on the frame that brings it:
// digits by hand into the caller's buffer, no printf and no string growing.
template <GroupForm Form> char* WriteGroups(char* out, const uint8_t* bytes, size_t count) {
    static_assert(Form.base == 10 || Form.base == 16);
    static constexpr char digitText[] = "0123456789abcdef";
    for (size_t group = 0; group < count; ++group) {
        if (Form.between == Between::Separator && group > 0) *out++ = Form.separator;
        const unsigned value = bytes[group];
        if constexpr (Form.base == 16) {
            if (Form.minDigits >= 2 || value >= 0x10) *out++ = digitText[value >> 4];
            *out++ = digitText[value & 0xF];
        } else {
            if (Form.minDigits >= 3 || value >= 100) *out++ = char('0' + value / 100);
            if (Form.minDigits >= 2 || value >= 10) *out++ = char('0' + value / 10 % 10);
            *out++ = char('0' + value % 10);
        }
    }
    return out;
}

} // namespace vq::address_text
