/*
 * Turns a system event's code into the text shown for it. The built-in table is searched first, so
 * its wording wins over a string table entry with the same code.
 */
#include "events/SystemEventInfo.h"

#include "platform/core/StringTable.h"

#include <array>
#include <utility>

namespace vq {
namespace {

// The texts of the events the program records itself. Other codes show the string table's text.
constexpr std::array<std::pair<int, const char*>, 25> kTexts{{
    {280, "The device has no address type, so its display cannot open: "},
    {281, "The event log folder or file could not be made or written"},
    {283, "Mail cannot be sent: this build's mail transfer has no SMTP"},
    {284, "Logging on to the mail server failed"},
    {285, "The mail recipient could not be resolved"},
    {286, "Sending the mail failed"},
    {287, "The notification program could not be started"},
    {411, "Device added for MAC address "},
    {412, "New IP device"},
    {413, "New IPX device"},
    {414, "IP Packet misrouted"},
    {415, "IPX Packet misroute"},
    {416, "Duplicate IP Address"},
    {417, "Duplicate IPX address"},
    {484, "New Local Device "},
    {492, "Monitor has been reset"},
    {493, "Monitor started"},
    {494, "Attemp to start monitor failed."},
    {495, "The history database cannot be used: "},
    {496, "memory limit reached: new conversations are not counted until memory is free"},
    {497, "Frames lost in the interval: "},
    {515, "Monitor reset"},
    {609, "Cannot start data logging for "},
    {660, "Packet capture started"},
    {661, "Packet capture stopped"},
}};

} // namespace

std::string SystemEventText(int code) {
    // The array's declared size must equal its number of entries: a larger one would add pairs of
    // code 0 with a null text, from which no string may be built.
    for (const auto& [known, text] : kTexts)
        if (known == code) return text;
    // A negative code, such as the default -1, gives an empty text; converted to unsigned it would
    // ask the string table for 4294967295.
    return code < 0 ? std::string() : StringTable::Get(std::uint32_t(code));
}

// Returns the code's text alone; the detail is available separately through GetDetail.
std::string SystemEventInfo::GetText() const {
    return SystemEventText(m_Code);
}

} // namespace vq
