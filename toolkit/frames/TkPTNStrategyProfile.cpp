/*
 * Stores each tree node as a section of an INI file. Writes check that names and values can be
 * read back before they reach the file, and go through the batch of the running save. Reads list
 * the keys of a section, fetch each value and sort the results into children and plain values.
 * During a load they are answered from the snapshot in m_Loading, otherwise from the file itself.
 */
#include "toolkit/frames/TkPTNStrategyProfile.h"

#include <cstring>
#include <utility>

namespace vq {

namespace {

constexpr uint32_t kFirstKeyListSize = 512;
constexpr uint32_t kFirstValueSize = 256;

// A NUL counts too, since the text is handed on as a C string and would end there.
bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos || text.find('\0') != std::string::npos;
}

bool IsBlank(char letter) {
    return letter == ' ' || letter == '\t';
}

// A name must survive as one line: blanks at its ends would be trimmed, and a leading ';', '#' or
// '[' would make the line a comment or a section header.
bool ReadsBackAsName(const std::string& name, const char* forbidden) {
    return !name.empty() && !HasLineBreak(name) && name.find_first_of(forbidden) == std::string::npos &&
           !IsBlank(name.front()) && !IsBlank(name.back()) && name.front() != ';' && name.front() != '#' &&
           name.front() != '[';
}

// The file's reader drops blanks around a value and one pair of quotes; a value that would lose
// either is written inside quotes, which the reader then takes off again.
std::string StoredValue(const std::string& value) {
    // A value already in quotes needs a second pair: "a" is written as ""a"", and the reader takes
    // off the outer pair only.
    const bool quoted =
        value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\'');
    if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || quoted))
        return '"' + value + '"';
    return value;
}

} // namespace

VQ_IMPLEMENT_RUNTIME_CLASS(TkPTNStrategyProfile, TkPTNStrategy)

TkPTNStrategyProfile::TkPTNStrategyProfile(std::string file) : m_File(std::move(file)) {}

std::string TkPTNStrategyProfile::BuildSectionName(const Names& path) {
    std::string section;
    // Names come node first, so they are walked backwards: {"Bar1", "Bars"} becomes "Bars.Bar1".
    for (auto name = path.rbegin(); name != path.rend(); ++name) {
        if (!section.empty()) section += kSectionSeparator;
        section += *name;
    }
    return section;
}

WriteBatch TkPTNStrategyProfile::BeginBatch() {
    return WriteBatch::Profile(m_File);
}

void TkPTNStrategyProfile::BeginLoad() {
    m_Loading = PrivateProfileSnapshot::Read(m_File);
}

void TkPTNStrategyProfile::EndLoad() {
    m_Loading.reset();
}

bool TkPTNStrategyProfile::ClearNode(const Names& path) {
    const std::string section = BuildSectionName(path);
    if (section.empty()) return false;
    // A null key name removes the whole section with all its keys.
    return WritePrivateProfileString(section.c_str(), nullptr, nullptr, m_File);
}

bool TkPTNStrategyProfile::WriteValue(const Names& path, const std::string& key, const std::string& value) {
    const std::string section = BuildSectionName(path);
    if (!ReadsBackAsName(section, "]") || !ReadsBackAsName(key, "=") || HasLineBreak(value)) return false;
    return WritePrivateProfileString(section.c_str(), key.c_str(), StoredValue(value).c_str(), m_File);
}

bool TkPTNStrategyProfile::WriteChildList(const Names& path, const Names& childNames) {
    bool written = true;
    // Numbers start at 1. The write stands before "&& written", so a refused child does not keep
    // the later ones from being tried.
    for (size_t i = 0; i < childNames.size(); ++i)
        written = WriteValue(path, kChildKeyPrefix + std::to_string(i + 1), childNames[i]) && written;
    return written;
}

bool TkPTNStrategyProfile::ReadSectionKeys(const std::string& section, Names& keys) {
    keys.clear();
    if (section.empty()) return false;
    if (m_Loading) {
        keys = m_Loading->KeyNames(section);
        return !keys.empty();
    }
    std::vector<char> buffer(kFirstKeyListSize);
    uint32_t length = 0;
    while (true) {
        length = GetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(), uint32_t(buffer.size()),
                                         m_File);
        if (length == 0) return false;
        // A key list that did not fit is reported as the buffer size less 2: 510 for the first 512
        // bytes. The buffer then doubles until the answer is shorter.
        if (length != buffer.size() - 2) break;
        buffer.resize(buffer.size() * 2);
    }
    // The names lie one after another, each ended by a NUL, hence the step of the name's size plus
    // 1.
    for (size_t at = 0; at < length && buffer[at];) {
        keys.emplace_back(buffer.data() + at);
        at += keys.back().size() + 1;
    }
    return !keys.empty();
}

std::string TkPTNStrategyProfile::ReadWholeValue(const std::string& section, const std::string& key) const {
    if (m_Loading) return m_Loading->Value(section, key, "");
    std::vector<char> buffer(kFirstValueSize);
    while (true) {
        const uint32_t length = GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer.data(),
                                                        uint32_t(buffer.size()), m_File);
        // A cut value is reported as the buffer size less 1. A value of exactly 255 characters
        // gives the same answer in 256 bytes, so it is read once more with 512.
        if (length + 1 < buffer.size()) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

bool TkPTNStrategyProfile::ReadNode(const Names& path, Names& childNames, Names& keys, Names& values) {
    childNames.clear();
    keys.clear();
    values.clear();
    const std::string section = BuildSectionName(path);
    Names sectionKeys;
    if (!ReadSectionKeys(section, sectionKeys)) return false;
    const size_t prefixLength = std::strlen(kChildKeyPrefix);
    for (const auto& key : sectionKeys) {
        std::string value = ReadWholeValue(section, key);
        // For a child entry the value is what counts: ptn_Child1=Left adds "Left" to the children,
        // and the key itself is dropped.
        if (key.compare(0, prefixLength, kChildKeyPrefix) == 0) {
            childNames.push_back(std::move(value));
        } else {
            keys.push_back(key);
            values.push_back(std::move(value));
        }
    }
    return true;
}

} // namespace vq
