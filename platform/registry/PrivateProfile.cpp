/*
 * Reads and changes INI-style profile files line by line. A file is split into lines that carry
 * both their raw text and a parsed meaning: lookups search the meanings, while writes replace,
 * insert or erase whole lines and join the raw text again, so that untouched comments and odd
 * lines come through as they were. While a batch is open for a path, reads and writes work on a
 * copy in memory, shared by the process under a mutex, and the commit puts it on disk. A snapshot
 * indexes a file once for repeated lookups.
 */
#include "platform/registry/PrivateProfile.h"

#include "platform/registry/RegistryTree.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <strings.h>
#include <vector>

namespace vq {

namespace {

// A larger file counts as unreadable, for lookups and for changes alike.
constexpr size_t kLargestFile = 16 * 1024 * 1024;
constexpr long kMissing = 2;

// Strips spaces and tabs at both ends; a text of nothing else gives an empty string.
std::string Trim(std::string_view text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return std::string(text.substr(start, end - start + 1));
}

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// The key under which names that SameName takes as one are filed.
std::string Folded(const std::string& name) {
    std::string folded(name);
    for (char& letter : folded)
        if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
    return folded;
}

// One line as read, with what it means; unreadable lines keep their text and mean nothing.
struct ProfileLine {
    // What is written back: the line without its line feed, but with its carriage return if it had
    // one.
    std::string raw;
    enum class Kind { Other, Section, Entry } kind = Kind::Other;
    std::string name;
    // Trimmed, with its quotes still on.
    std::string value;
};

struct ProfileFile {
    std::vector<ProfileLine> lines;

    // The meaning comes from the trimmed text without a trailing carriage return. The first equals
    // sign splits an entry, so " Key = a=b " has the name Key and the value a=b. A line that
    // starts with an equals sign, or a bracket that is not closed, stays Other.
    static ProfileLine Parse(const std::string& raw) {
        ProfileLine line;
        line.raw = raw;
        std::string text =
            Trim(!raw.empty() && raw.back() == '\r' ? std::string_view(raw).substr(0, raw.size() - 1)
                                                    : std::string_view(raw));
        if (text.starts_with('[')) {
            size_t close = text.find(']');
            if (close != std::string::npos) {
                line.kind = ProfileLine::Kind::Section;
                // The name's length is close - 1: in [Main] the closing bracket is at 5, which
                // leaves 4 letters. Text after the bracket has no meaning but stays in the raw
                // line.
                line.name = Trim(std::string_view(text).substr(1, close - 1));
            }
        } else if (!text.starts_with(';') && !text.starts_with('#')) {
            size_t equals = text.find('=');
            if (equals != std::string::npos && equals > 0) {
                line.kind = ProfileLine::Kind::Entry;
                line.name = Trim(std::string_view(text).substr(0, equals));
                line.value = Trim(std::string_view(text).substr(equals + 1));
            }
        }
        return line;
    }

    static std::optional<ProfileFile> Read(const std::string& path) {
        // An open batch goes before the disk, so that a lookup sees writes not yet committed.
        if (auto batched = Batched(path)) return batched;
        std::string text;
        if (ReadWholeFile(path, text) != 0 || text.size() > kLargestFile) return std::nullopt;
        return FromText(text);
    }

    // The file to change: empty when it does not exist yet, none when it exists but cannot be
    // read, so that a write never replaces a file it could not read.
    static std::optional<ProfileFile> ReadForWrite(const std::string& path) {
        if (auto batched = Batched(path)) return batched;
        std::string text;
        const long result = ReadWholeFile(path, text);
        if (result == kMissing) return ProfileFile{};
        if (result != 0 || text.size() > kLargestFile) return std::nullopt;
        return FromText(text);
    }

    // A last line without a line feed still counts, and a final line feed adds no empty line:
    // "a\nb" and "a\nb\n" both give two lines.
    static ProfileFile FromText(const std::string& text) {
        ProfileFile file;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            file.lines.push_back(Parse(text.substr(start, end - start)));
            start = end + 1;
        }
        return file;
    }

    // Each line gets a line feed, so a file whose last line had none gains one when it is written.
    std::string Text() const {
        std::string text;
        for (const auto& line : lines)
            text += line.raw + '\n';
        return text;
    }

    bool Write(const std::string& path) const {
        if (KeepInBatch(path, *this)) return true;
        return WriteWholeFile(path, Text(), true) == 0;
    }

    static std::optional<ProfileFile> Batched(const std::string& path);
    static bool KeepInBatch(const std::string& path, const ProfileFile& file);

    // The lines of a section: from its header (or end() when missing) to the next header.
    std::pair<size_t, size_t> Section(const char* name) const {
        // The first section of the name is the one used. When there is none, both indexes are the
        // line count, which callers compare with to tell that it is missing.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != ProfileLine::Kind::Section || !SameName(lines[i].name, name)) continue;
            size_t end = i + 1;
            while (end < lines.size() && lines[end].kind != ProfileLine::Kind::Section)
                ++end;
            return {i, end};
        }
        return {lines.size(), lines.size()};
    }

    std::optional<size_t> Entry(const char* section, const char* key) const {
        // For a missing section the loop starts past its end and does not run. Of entries with the
        // same name the first counts.
        auto [header, end] = Section(section);
        for (size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == ProfileLine::Kind::Entry && SameName(lines[i].name, key)) return i;
        return std::nullopt;
    }
};

// The files with an open write batch: their contents as the batch's writes left them.
struct ProfileBatch {
    ProfileFile file;
    // Set by a write, so that committing an untouched batch leaves the file on disk alone.
    bool changed = false;
};

struct ProfileBatches {
    // Guards the map and the batches in it. It is not recursive, so code that holds it must not
    // call Batched or KeepInBatch, which take it themselves.
    std::mutex mutex;
    std::map<std::string, ProfileBatch> open;
};

ProfileBatches& Batches() {
    static ProfileBatches batches;
    return batches;
}

// One file named two ways shares one batch.
std::string BatchName(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::absolute(path, ignored).lexically_normal().string();
}

std::optional<ProfileFile> ProfileFile::Batched(const std::string& path) {
    ProfileBatches& batches = Batches();
    std::lock_guard lock(batches.mutex);
    auto found = batches.open.find(BatchName(path));
    if (found == batches.open.end()) return std::nullopt;
    // A copy, so the caller can search or change it after the lock is released; KeepInBatch brings
    // a changed one back.
    return found->second.file;
}

bool ProfileFile::KeepInBatch(const std::string& path, const ProfileFile& file) {
    ProfileBatches& batches = Batches();
    std::lock_guard lock(batches.mutex);
    auto found = batches.open.find(BatchName(path));
    if (found == batches.open.end()) return false;
    found->second.file = file;
    found->second.changed = true;
    return true;
}

// A line break inside a name or value would make the rest of it a line of its own, which could
// read as another key or section.
bool BreaksLine(const char* text) {
    // Null passes, since a null key or value has a meaning of its own to
    // WritePrivateProfileString.
    return text && std::strpbrk(text, "\r\n") != nullptr;
}

std::string Unquote(const std::string& value) {
    // One matching pair comes off, so "'a'" in double quotes keeps its single ones. The size test
    // leaves a lone quote as it is, which would otherwise match itself.
    if (value.size() >= 2 &&
        ((value.front() == '"' && value.back() == '"') || (value.front() == '\'' && value.back() == '\'')))
        return value.substr(1, value.size() - 2);
    return value;
}

// Gives the characters copied, without the final zero: hello into a buffer of 4 leaves hel and
// gives 3.
uint32_t CopyText(const std::string& text, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    uint32_t count = uint32_t(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = 0;
    return count;
}

// Copies zero-terminated names and a final zero; a list cut to the buffer ends in two zeros.
uint32_t CopyList(const std::vector<std::string>& names, char* buffer, uint32_t size) {
    if (!buffer || size == 0) return 0;
    // There is no room for two zeros here, and size - 2 below would wrap.
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    std::string list;
    for (const auto& name : names) {
        list += name;
        list += '\0';
    }
    // Names a and bc make 5 bytes with their zeros. A buffer of 6 takes them with the final zero
    // and the result is 5; a buffer of 5 gets a, its zero, b and two zeros, and the result is 3.
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = 0;
        return uint32_t(list.size() == 0 ? 0 : list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = 0;
    buffer[size - 1] = 0;
    return size - 2;
}

// Goes through Parse so that the line means in memory what a later read of its text would find.
ProfileLine EntryLine(const std::string& key, const std::string& value) {
    return ProfileFile::Parse(key + "=" + value);
}

} // namespace

// Without a section this lists the section names, without a key the entry names of the section,
// and with both it copies one value without its quotes. A file that cannot be read gives an empty
// list or the default.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 uint32_t size, const std::string& path) {
    std::optional<ProfileFile> file = ProfileFile::Read(path);
    if (!section || !key) {
        std::vector<std::string> names;
        if (file) {
            auto [header, end] =
                section ? file->Section(section) : std::pair<size_t, size_t>{0, file->lines.size()};
            if (section && header == file->lines.size()) end = header;
            auto wanted = section ? ProfileLine::Kind::Entry : ProfileLine::Kind::Section;
            for (size_t i = section ? header + 1 : 0; i < end; ++i)
                if (file->lines[i].kind == wanted) names.push_back(file->lines[i].name);
        }
        return CopyList(names, buffer, size);
    }
    if (file) {
        if (auto entry = file->Entry(section, key))
            return CopyText(Unquote(file->lines[*entry].value), buffer, size);
    }
    std::string fallback = defaultValue ? defaultValue : "";
    // Trailing spaces are dropped. For an empty or blank default the search gives npos, and npos +
    // 1 wraps to 0, so the whole text is erased.
    fallback.erase(fallback.find_last_not_of(' ') + 1);
    return CopyText(fallback, buffer, size);
}

uint32_t GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                              const std::string& path) {
    std::optional<ProfileFile> file = ProfileFile::Read(path);
    if (!file || !section || !key) return uint32_t(defaultValue);
    auto entry = file->Entry(section, key);
    if (!entry) return uint32_t(defaultValue);
    std::string value = Unquote(file->lines[*entry].value);
    bool negative = value.starts_with('-');
    uint32_t number = 0;
    // Stops at the first character that is not a digit: 12ab gives 12, and abc gives 0 rather than
    // the default, which stands in for a missing entry and not for an odd value.
    for (size_t i = negative ? 1 : 0; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10 + uint32_t(value[i] - '0');
    // Negated as unsigned, which wraps by definition: -5 gives 4294967291, the bits of a 32-bit
    // -5.
    return negative ? uint32_t(0) - number : number;
}

// Lists the entries as name=value, without the blanks around the equals sign but with the value's
// quotes, which the lookup of a single value takes off. A missing section gives an empty list.
uint32_t GetPrivateProfileSection(const char* section, char* buffer, uint32_t size, const std::string& path) {
    std::optional<ProfileFile> file = ProfileFile::Read(path);
    std::vector<std::string> pairs;
    if (file && section) {
        auto [header, end] = file->Section(section);
        for (size_t i = header + 1; i < end; ++i)
            if (file->lines[i].kind == ProfileLine::Kind::Entry)
                pairs.push_back(file->lines[i].name + "=" + file->lines[i].value);
    }
    return CopyList(pairs, buffer, size);
}

// A null key removes the whole section and a null value one entry; removing what is not there
// succeeds without a write. Otherwise the entry is replaced where it stands, added to its section,
// or put under a new header at the end of the file.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path) {
    if (!section || BreaksLine(section) || BreaksLine(key) || BreaksLine(value)) return false;
    std::optional<ProfileFile> read = ProfileFile::ReadForWrite(path);
    if (!read) return false;
    ProfileFile& file = *read;
    auto [header, end] = file.Section(section);
    if (!key) {
        if (header == file.lines.size()) return true;
        // The range runs up to the next header, so comments and blank lines inside the section go
        // with it.
        file.lines.erase(file.lines.begin() + long(header), file.lines.begin() + long(end));
        return file.Write(path);
    }
    std::optional<size_t> entry = file.Entry(section, key);
    if (!value) {
        if (!entry) return true;
        file.lines.erase(file.lines.begin() + long(*entry));
        return file.Write(path);
    }
    if (entry) {
        // The name keeps the spelling it has in the file, whatever case the caller used.
        file.lines[*entry] = EntryLine(file.lines[*entry].name, value);
    } else if (header == file.lines.size()) {
        file.lines.push_back(ProfileFile::Parse(std::string("[") + section + "]"));
        file.lines.push_back(EntryLine(key, value));
    } else {
        // After the section's last entry, so that blank lines and comments stay between sections.
        size_t at = header + 1;
        // With the header at 3, entries at 4 and 6 and a blank line at 7, the new entry goes in at
        // 7. A section without entries gets it right below its header.
        for (size_t i = header + 1; i < end; ++i)
            if (file.lines[i].kind == ProfileLine::Kind::Entry) at = i + 1;
        file.lines.insert(file.lines.begin() + long(at), EntryLine(key, value));
    }
    return file.Write(path);
}

// Puts the given lines in place of the section's entries, or adds the section at the end when it
// is missing.
bool WritePrivateProfileSection(const char* section, const char* pairs, const std::string& path) {
    if (!section || !pairs || BreaksLine(section)) return false;
    std::optional<ProfileFile> read = ProfileFile::ReadForWrite(path);
    if (!read) return false;
    ProfileFile& file = *read;
    std::vector<ProfileLine> entries;
    // Each text ends in a zero and an empty one ends the list, so the caller must close it with a
    // second zero: "A=1\0B=2\0\0" gives two lines.
    for (const char* text = pairs; *text; text += std::strlen(text) + 1) {
        if (BreaksLine(text)) return false;
        entries.push_back(ProfileFile::Parse(text));
    }
    auto [header, end] = file.Section(section);
    if (header == file.lines.size()) {
        file.lines.push_back(ProfileFile::Parse(std::string("[") + section + "]"));
        file.lines.insert(file.lines.end(), entries.begin(), entries.end());
    } else {
        std::vector<ProfileLine> kept;
        // Comments, blank lines and unreadable ones are kept and go below the new entries.
        for (size_t i = header + 1; i < end; ++i)
            if (file.lines[i].kind != ProfileLine::Kind::Entry) kept.push_back(file.lines[i]);
        // The header itself stays, so its index still holds for the insert below.
        file.lines.erase(file.lines.begin() + long(header) + 1, file.lines.begin() + long(end));
        entries.insert(entries.end(), kept.begin(), kept.end());
        file.lines.insert(file.lines.begin() + long(header) + 1, entries.begin(), entries.end());
    }
    return file.Write(path);
}

bool BeginPrivateProfileBatch(const std::string& path) {
    // Must come before the lock: ReadForWrite takes the same mutex through Batched and would block
    // on it.
    std::optional<ProfileFile> file = ProfileFile::ReadForWrite(path);
    ProfileBatches& batches = Batches();
    std::lock_guard lock(batches.mutex);
    if (!file) return false;
    // A batch already open for the path stays as it is and the result is false, so batches do not
    // nest.
    return batches.open.try_emplace(BatchName(path), ProfileBatch{std::move(*file), false}).second;
}

bool CommitPrivateProfileBatch(const std::string& path) {
    ProfileBatch batch;
    {
        ProfileBatches& batches = Batches();
        std::lock_guard lock(batches.mutex);
        auto found = batches.open.find(BatchName(path));
        if (found == batches.open.end()) return false;
        // Taken out of the map first, so that the disk is written without holding the lock. The
        // batch is closed whether or not that write succeeds.
        batch = std::move(found->second);
        batches.open.erase(found);
    }
    return !batch.changed || WriteWholeFile(path, batch.file.Text(), true) == 0;
}

// Drops the batch's writes and leaves the disk as it is; without an open batch it does nothing.
void AbandonPrivateProfileBatch(const std::string& path) {
    ProfileBatches& batches = Batches();
    std::lock_guard lock(batches.mutex);
    batches.open.erase(BatchName(path));
}

// Names are filed folded, so that lookups ignore case without going through the lines again. A
// file that cannot be read gives an empty snapshot, which answers with defaults.
PrivateProfileSnapshot PrivateProfileSnapshot::Read(const std::string& path) {
    PrivateProfileSnapshot snapshot;
    std::optional<ProfileFile> file = ProfileFile::Read(path);
    if (!file) return snapshot;
    Section* current = nullptr;
    for (const ProfileLine& line : file->lines) {
        if (line.kind == ProfileLine::Kind::Section) {
            // A later section of a taken name is never read, as the lookups above stop at the first.
            auto [at, added] = snapshot.m_Sections.try_emplace(Folded(line.name));
            // Null makes the branch below skip the entries of a repeated section, just as it skips
            // those ahead of the first header.
            current = added ? &at->second : nullptr;
        } else if (line.kind == ProfileLine::Kind::Entry && current) {
            // The list keeps repeats and spelling, while the first value stays: a=1 followed by
            // A=2 lists both a and A, and either name gives 1.
            current->keys.push_back(line.name);
            current->values.try_emplace(Folded(line.name), Unquote(line.value));
        }
    }
    return snapshot;
}

const PrivateProfileSnapshot::Section* PrivateProfileSnapshot::Find(const std::string& section) const {
    auto found = m_Sections.find(Folded(section));
    return found == m_Sections.end() ? nullptr : &found->second;
}

const std::vector<std::string>& PrivateProfileSnapshot::KeyNames(const std::string& section) const {
    // Static, so that the reference given for a missing section outlives the call.
    static const std::vector<std::string> none;
    const Section* found = Find(section);
    return found ? found->keys : none;
}

std::string PrivateProfileSnapshot::Value(const std::string& section, const std::string& key,
                                          const std::string& defaultValue) const {
    if (const Section* found = Find(section)) {
        auto value = found->values.find(Folded(key));
        if (value != found->values.end()) return value->second;
    }
    // The default loses its trailing spaces as in GetPrivateProfileString, so both ways of reading
    // give the same text.
    std::string fallback = defaultValue;
    fallback.erase(fallback.find_last_not_of(' ') + 1);
    return fallback;
}

} // namespace vq
