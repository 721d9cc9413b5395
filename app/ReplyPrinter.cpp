/*
 * Writes what the engine's actions answer to stdout, one line per reply, as plain text or as JSON.
 * Print takes the kind from the message id, gets the reply out of the message by its class, looks
 * up the action's name by its identifier and lets Figures sum the counts. Print and
 * PrintMemoryNote return false, with nothing written, for a message that is not theirs. The start
 * line and the formatting of rates are here too.
 */
#include "app/ReplyPrinter.h"

#include "monitor/ConversationElement.h"
#include "monitor/MonitorActionMessage.h"
#include "monitor/MonitorAlarmReply.h"
#include "monitor/MonitorConversationReply.h"
#include "monitor/MonitorStatisticReply.h"
#include "monitor/MonitorSummary.h"
#include "monitor/StatisticArray.h"
#include "monitor/StatisticElement.h"
#include "monitor/SummaryElement.h"
#include "runtime/MessageIds.h"
#include "runtime/NotificationThreadMessage.h"
#include "runtime/TimeUnits.h"

#include <cstdio>
#include <string>

namespace vq {

namespace {

// A text as the inside of a JSON string.
std::string JsonEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

struct Counts {
    int64_t packets = 0;
    int64_t octets = 0;
};

// Works on a copy and returns the sum, so callers have to assign the result back.
Counts Add(Counts counts, const TrafficCounters& data) {
    counts.packets += data.Get(TrafficData::Packets);
    counts.octets += data.Get(TrafficData::Octets);
    return counts;
}

// The first answer of an action and its later ones share a kind; IsInitialize tells them apart. A
// new reply id must be added here, or Print drops its messages before looking at them.
const char* KindOf(uint32_t id) {
    switch (id) {
    case WM_Trend_Initialize:
    case WM_Trend_Update:
        return "trend";
    case WM_Alarm_Initialize:
    case WM_Alarm_Triggered:
        return "alarm";
    case WM_Conversation_Initialize:
    case WM_Conversation_Update:
        return "conversations";
    case WM_Summary_Initialize:
    case WM_Summary_Update:
        return "summary";
    default:
        return nullptr;
    }
}

bool IsInitialize(uint32_t id) {
    return id == WM_Trend_Initialize || id == WM_Alarm_Initialize || id == WM_Conversation_Initialize ||
           id == WM_Summary_Initialize;
}

// The id alone does not prove the class of the message, so both casts are checked. nullptr comes
// back for another class, and Print also allows for a message without a reply.
const MonitorDataReply* ReplyOf(const ThreadMessage& message) {
    if (auto* initialize = dynamic_cast<const MonitorActionInitializeMessage*>(&message))
        return initialize->GetReply();
    if (auto* update = dynamic_cast<const MonitorActionUpdateMessage*>(&message)) return update->GetReply();
    return nullptr;
}

// What a reply counted: the statistic elements summed, or per summary window its items summed.
std::string Figures(const MonitorDataReply& reply, bool json) {
    // Each piece starts with its own separator, a comma or a space, so Print can append the text
    // straight after the range. A reply of another class, or a summary without items, gives an
    // empty text and the JSON object stays well formed.
    std::string text;
    char cell[160];
    // Alarm replies are handled inside this branch: the summed counts come first, then the current
    // value of each threshold. A statistic reply without an array still prints, with zero packets
    // and octets.
    if (auto* statistic = dynamic_cast<const MonitorStatisticReply*>(&reply)) {
        Counts counts;
        if (const StatisticArray* array = statistic->GetArray())
            for (std::size_t i = 0; i < array->GetSize(); ++i)
                counts = Add(counts, array->GetAt(i).GetStatistic());
        std::snprintf(cell, sizeof cell,
                      json ? ",\"packets\":%lld,\"octets\":%lld" : " packets %lld octets %lld",
                      static_cast<long long>(counts.packets), static_cast<long long>(counts.octets));
        text = cell;
        if (auto* alarm = dynamic_cast<const MonitorAlarmReply*>(&reply))
            for (std::size_t i = 0; i < alarm->GetThresholdCount(); ++i) {
                std::snprintf(cell, sizeof cell, json ? ",\"value\":%.3f" : " value %.3f",
                              alarm->GetThreshold(i).m_CurrentValue);
                text += cell;
            }
        return text;
    }
    if (auto* partners = dynamic_cast<const MonitorConversationReply*>(&reply)) {
        // Adds the item counts of all elements, so a partner listed in two elements counts twice.
        int32_t items = 0;
        for (std::size_t i = 0; i < partners->GetSize(); ++i)
            items += partners->GetElement(i).GetItemCount();
        std::snprintf(cell, sizeof cell, json ? ",\"partners\":%d" : " partners %d", items);
        return cell;
    }
    if (auto* summary = dynamic_cast<const MonitorSummaryReply*>(&reply)) {
        // Keyed by the window's length in minutes, so the windows print from shortest to longest.
        // Items of the same length are summed across elements: 10 packets in one 5-minute item and
        // 20 in another give "5 min: packets 30".
        std::map<int64_t, Counts> windows;
        if (const SummaryArray* array = summary->GetArray())
            for (std::size_t i = 0; i < array->GetSize(); ++i)
                for (const SummaryItem& item : array->GetAt(i).GetList())
                    windows[item.GetTime().GetUnits(Unit::Minutes)] =
                        Add(windows[item.GetTime().GetUnits(Unit::Minutes)], item.GetStatistic());
        for (const auto& [minutes, counts] : windows) {
            std::snprintf(cell, sizeof cell,
                          json ? ",\"%lldmin\":{\"packets\":%lld,\"octets\":%lld}"
                               : " %lld min: packets %lld octets %lld",
                          static_cast<long long>(minutes), static_cast<long long>(counts.packets),
                          static_cast<long long>(counts.octets));
            text += cell;
        }
    }
    return text;
}

} // namespace

// The identifier is compared as an address and not read through. One that was not registered gives
// an empty name, for which the text output shows the kind and the JSON output an empty action.
std::string ReplyPrinter::NameOf(const void* identifier) const {
    const auto found = m_Names.find(identifier);
    return found == m_Names.end() ? std::string() : found->second;
}

bool ReplyPrinter::Print(uint32_t id, const ThreadMessage& message) const {
    // The kind is settled from the id alone, before any cast or name lookup.
    const char* kind = KindOf(id);
    // Most messages are no reply (a flood sends one per new host): the casts are left to replies.
    if (!kind) return false;
    const MonitorDataReply* reply = ReplyOf(message);
    if (!reply) return false;
    const std::string name = NameOf(reply->GetIdentifier());
    // Live replies carry no range; those from the history say what they cover.
    const TimeRange& covered = reply->GetRange();
    const std::string range = covered.GetStart() == NULL_TIME
                                  ? std::string()
                                  : covered.GetStart().Format("%Y-%m-%d %H:%M:%S") + " - " +
                                        covered.GetEnd().Format("%Y-%m-%d %H:%M:%S");
    // Only an alarm has an event of its own; the later replies of the other kinds are all updates.
    const char* event = IsInitialize(id) ? "initialize" : id == WM_Alarm_Triggered ? "triggered" : "update";
    if (m_Json)
        std::printf("{\"reply\":\"%s\",\"action\":\"%s\",\"event\":\"%s\",\"range\":\"%s\"%s}\n", kind,
                    name.c_str(), event, range.c_str(), Figures(*reply, true).c_str());
    else
        // An action's name starts with its kind: said once.
        std::printf("%s %s%s%s\n", name.empty() ? kind : name.c_str(), event,
                    range.empty() ? "" : (" [" + range + "]").c_str(), Figures(*reply, false).c_str());
    // Stdout is block buffered when it goes to a pipe or file; without the flush a reader there
    // would see replies late and in bursts.
    std::fflush(stdout);
    return true;
}

// The skipped count appears only when it is not 0, in both formats, so a JSON reader must take a
// missing "skipped" as none.
void ReplyPrinter::PrintStarted(int capturing, int skipped) const {
    if (m_Json && skipped == 0)
        std::printf("{\"started\":{\"capturing\":%d}}\n", capturing);
    else if (m_Json)
        std::printf("{\"started\":{\"capturing\":%d,\"skipped\":%d}}\n", capturing, skipped);
    else if (skipped == 0)
        std::printf("started: %d %s capturing\n", capturing, capturing == 1 ? "adapter" : "adapters");
    else
        std::printf("started: %d %s capturing, %d skipped (down)\n", capturing,
                    capturing == 1 ? "adapter" : "adapters", skipped);
    std::fflush(stdout);
}

std::string ReplyPrinter::FormatRate(uint64_t count, double seconds) {
    // Written as a negation so that NaN is caught along with zero and negative times, before the
    // division.
    if (!(seconds > 0.0)) return "0";
    // 3 frames in 40 seconds give "0.075" and 1234 in 10 seconds give "123". Below 0.0001 the
    // short form turns to an exponent: 1 in 100000 seconds reads "1e-05".
    const double rate = static_cast<double>(count) / seconds;
    char text[32];
    // Two significant digits below ten, so that a quiet link does not read as none.
    std::snprintf(text, sizeof text, rate < 10.0 ? "%.2g" : "%.0f", rate);
    return text;
}

// Reports are recognised by the class and method names they carry, not by their text. Renaming one
// of these methods where the report is made, without changing the table, would make its note
// vanish without an error.
bool ReplyPrinter::PrintMemoryNote(const NotificationThreadMessage& report) const {
    static constexpr struct {
        const char* className;
        const char* methodName;
        const char* state;
    } kNotes[] = {{"Monitor", "CompactHeap", "paused"},
                  {"Monitor", "ResetMemoryLevel", "resumed"},
                  {"Monitor", "StopTakingNew", "new conversations lost"},
                  {"Monitor", "CheckMemory", "new conversations counted"}};
    // Both names must match, so another report from the same class falls through to false. The
    // report's text is escaped for JSON, while the states are fixed words that need none.
    for (const auto& note : kNotes) {
        if (report.GetClassNameText() != note.className || report.GetMethodName() != note.methodName) continue;
        if (m_Json)
            std::printf("{\"memory\":\"%s\",\"text\":\"%s\"}\n", note.state, JsonEscaped(report.GetText()).c_str());
        else
            std::printf("memory %s: %s\n", note.state, report.GetText().c_str());
        return true;
    }
    return false;
}

} // namespace vq
