/*
 * Keeps the names and look-up state of an address, and judges look-up result codes and host names
 * before they are used. The name list is allocated only when a first name is stored, so a null
 * pointer and an empty list both count as no names. Readers fall back to a built-in name or the
 * address text, depending on the method called.
 */
#include "netmodel/NameEntry.h"

#include "runtime/NotificationThreadMessage.h"

#include <cstdio>
#include <cstring>

namespace vq {

namespace {

std::unique_ptr<std::vector<std::string>> CopyOf(const std::unique_ptr<std::vector<std::string>>& names) {
    return names ? std::make_unique<std::vector<std::string>>(*names) : nullptr;
}

} // namespace

NameEntry::NameEntry(const NameEntry& other) : SafeObject(other) {
    if (other.IsValid()) names_ = CopyOf(other.names_);
    lookupState_ = other.lookupState_;
}

// Names are copied only from a valid source, so the "unknown" of an invalid constant does not
// spread, while the look-up state is copied either way. The SafeObject part is not assigned, so
// the target keeps its own object state.
NameEntry& NameEntry::operator=(const NameEntry& other) {
    if (this == &other) return *this;
    if (other.IsValid())
        names_ = CopyOf(other.names_);
    else
        names_.reset();
    lookupState_ = other.lookupState_;
    return *this;
}

void NameEntry::Reset(int lookupState) {
    lookupState_ = lookupState;
    names_.reset();
}

std::vector<std::string>& NameEntry::Names() const {
    if (!names_) names_ = std::make_unique<std::vector<std::string>>();
    return *names_;
}

bool NameEntry::MakeInvalidConstant() {
    SetObjectState(ObjectConstant);
    Names().assign(1, "unknown");
    return true;
}

// With no names yet, a built-in name is returned whatever the index and is also stored as name 0,
// so this const call can change the entry. An index outside the stored names gives the address
// text, where GetNameAt gives an empty string.
std::string NameEntry::GetName(int index) const {
    if (GetNameCount() == 0) {
        if (auto builtIn = GetBuiltInName()) {
            Names().push_back(*builtIn);
            return *builtIn;
        }
    } else if (index >= 0 && index < GetNameCount()) {
        return (*names_)[static_cast<size_t>(index)];
    }
    return GetText();
}

std::string NameEntry::GetNameAt(int index) const {
    if (index < 0 || index >= GetNameCount()) return {};
    return (*names_)[static_cast<size_t>(index)];
}

// On an entry without names the index is ignored and the name becomes name 0. Otherwise only an
// existing slot is replaced: an index past the end changes nothing and does not append.
void NameEntry::SetNameAt(std::string_view name, int index) {
    if (GetNameCount() == 0) {
        Names().emplace_back(name);
    } else if (index >= 0 && index < GetNameCount()) {
        (*names_)[static_cast<size_t>(index)] = name;
    }
}

void NameEntry::AddAlias(std::string_view name) {
    Names().emplace_back(name);
}

std::string NameEntry::GetDisplayText(int mode) const {
    if ((mode & 3) == 3) return GetName(0) + "(" + GetText() + ")";
    return GetText();
}

// The value 0x27470400 splits into error 10055 and 1024 required bytes, and is reported without a
// retry. The value 0x2AFA0000 is error 11002, which is worth a retry and reports nothing.
LookupErrorVerdict JudgeLookupError(uint32_t replyValue) {
    const unsigned error = replyValue >> 16;
    const unsigned required = replyValue & 0xFFFF;
    char text[96];
    switch (error) {
    case 0:
        return {true, false, {}};
    case 10035:
    case 10036:
    case 10050:
    case 11002:
        return {false, true, {}};
    case 10004:
    case 11001:
    case 11003:
    case 11004:
        return {false, false, {}};
    case 10014:
        return {false, false, "WSAEFAULT: addr or buf is not in a valid part of the process address space"};
    case 10047:
        return {false, false, "WSAEAFNOSUPPORT: address family not supported"};
    case 10055:
        std::snprintf(text, sizeof text, "WSAENOBUFS: buffer space too small (%d bytes required)",
                      static_cast<int>(required));
        return {false, false, text};
    case 10093:
        return {false, false, "WSANOTINITIALISED: WSAStartup() not run or was not successful"};
    default:
        std::snprintf(text, sizeof text, "Unexpected WSAGETASYNCERROR result: %d", static_cast<int>(error));
        return {false, false, text};
    }
}

bool NameEntry::CheckError(uint32_t replyValue, bool& retry) {
    const LookupErrorVerdict verdict = JudgeLookupError(replyValue);
    if (!verdict.report.empty())
        PostNotification(7, 0, verdict.report.c_str(), "NameEntry", "CheckError", nullptr, nullptr, -1);
    retry = verdict.retry;
    return verdict.success;
}

namespace {

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

// The empty text fails on its first character, the terminator. The length then picks the rule:
// "printer room" passes with 12 characters, but "second printer 1" has 16 and fails on its space.
bool IsValidHostName(const char* text) {
    if (text == nullptr || !IsAsciiAlnum(static_cast<unsigned char>(text[0]))) return false;
    const size_t length = std::strlen(text);
    if (length <= 15) {
        for (size_t i = 1; i < length; ++i)
            if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
        return true;
    }
    if (length > 253) return false;
    for (size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!IsAsciiAlnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

} // namespace vq
