#pragma once

#include <string>

namespace vq {

class HostAddress;

// The caption of one sample of the update rate: "Last 10(seconds)", "Last 1:30 (m:ss)" and so on.
std::string FormatSampleCaption(int seconds);

// The registered part of a host name: the last two labels under a three-letter top level, the last
// three under a two-letter country and second level; otherwise, or for the IP text, the whole name.
std::string DomainSummary(const std::string& name, const std::string& ipText);

// The first non-empty name of the host, trying IP, then IPX, then MAC.
std::string HostDisplayName(const HostAddress& host);
// The host's first address text: IP, then IPX, then MAC.
std::string FirstAddressText(const HostAddress& host);

// The label of a host under a name type; type 4 shows the configured device's name when given.
std::string HostLabel(const HostAddress* host, int nameType, const std::string& deviceName);

} // namespace vq
