/*
 * Carries an explorer object through text without putting a pointer in it. MakeToken writes a tag,
 * the run's id, the object's kind, its list index and its name; Resolve reads them back and
 * answers the object only if every part still fits the list.
 */
#include "shell/ExplorerClipboard.h"

#include "config/CCfgClass.h"
#include "config/CCfgDevice.h"
#include "config/CCfgNet.h"
#include "model/COstrelixSystemDoc.h"
#include "model/ExplorerInfo.h"

#include <charconv>
#include <random>

namespace vq {
namespace {

constexpr std::string_view kTag = "explorer-object";

// The name of the object's configuration record; empty without one.
std::string RecordName(const ExplorerInfo& object) {
    if (const CCfgDevice* device = object.GetDevice()) return device->GetName();
    if (const CCfgNet* network = object.GetNetwork()) return network->GetName();
    if (const CCfgClass* cfgClass = object.GetClass()) return cfgClass->GetName();
    return {};
}

// Reads one space-ended number from the front of the text.
template <class Number> bool TakeNumber(std::string_view& text, Number& value, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end is tested before the character there is read; a number that closes the text is
    // refused.
    if (error != std::errc() || end == text.data() + text.size() || *end != ' ') return false;
    text.remove_prefix(std::size_t(end - text.data()) + 1);
    return true;
}

} // namespace

std::uint64_t ExplorerClipboard::InstanceId() {
    // Drawn once per process, so a token from another run does not match.
    static const std::uint64_t id = [] {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ device();
    }();
    return id;
}

std::string ExplorerClipboard::MakeToken(const ExplorerInfo& object, const ExplorerObjectList& objects) {
    const auto& records = objects.GetRecords();
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (records[index].get() != &object) continue;
        // 64 bits take at most 16 hex digits; the last zero ends the text.
        char instance[17] = {};
        std::to_chars(instance, instance + 16, InstanceId(), 16);
        // The name comes last because it may hold spaces, as in "explorer-object 1f 2 5 Main
        // Hall".
        return std::string(kTag) + ' ' + instance + ' ' + std::to_string(object.m_Kind) + ' ' +
               std::to_string(index) + ' ' + object.m_Name;
    }
    return {};
}

ExplorerInfo* ExplorerClipboard::Resolve(const std::string& token, int kind, const ExplorerObjectList& objects) {
    std::string_view text = token;
    if (text.substr(0, kTag.size()) != kTag || text.size() == kTag.size() || text[kTag.size()] != ' ')
        return nullptr;
    text.remove_prefix(kTag.size() + 1);
    std::uint64_t instance = 0;
    int tokenKind = -1;
    std::size_t index = 0;
    if (!TakeNumber(text, instance, 16) || !TakeNumber(text, tokenKind) || !TakeNumber(text, index)) return nullptr;
    if (instance != InstanceId() || tokenKind != kind || index >= objects.GetCount()) return nullptr;
    ExplorerInfo* object = objects.GetRecords()[index].get();
    // Only the name is left in the text now. Comparing it catches a list that changed and has
    // another object at this index.
    if (object->m_Kind != kind || object->m_Root || object->m_Name != text) return nullptr;
    const std::string recordName = RecordName(*object);
    if (recordName.empty()) return nullptr;
    const bool configured = object->IsValid() && recordName == object->m_Name;
    // A cut object is known by its record's name, the prefix followed by the object's own name;
    // IsValid is not required of it.
    const bool cut = recordName == COstrelixSystemDoc::kCutPrefix + object->m_Name;
    return configured || cut ? object : nullptr;
}

} // namespace vq
