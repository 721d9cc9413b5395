/*
 * Builds the short texts that caption a sample length and label a host. HostLabel picks one of the
 * other host functions by name type; its domain form passes the host's name and IP text to
 * DomainSummary, which cuts the name at its dots. Nothing is kept between calls.
 */
#include "displays/TrendTexts.h"

#include "netmodel/HostAddress.h"
#include "netmodel/IpAddress.h"
#include "netmodel/IpxAddress.h"
#include "netmodel/MacAddress.h"
#include "platform/core/Format.h"

#include <vector>

namespace vq {

// 90 splits into 0 h, 1 m, 30 s, passes every test and gives "Last 1:30 (m:ss)". The seconds test
// must stay ahead of the last return, which would show 45 as 0:45.
std::string FormatSampleCaption(int seconds) {
    const int h = seconds / 3600;
    const int m = seconds % 3600 / 60;
    const int s = seconds % 60;
    if (seconds >= 36000) return Format("Last %02d:%02d:%02d(hh:mm:ss)", h, m, s);
    if (seconds >= 3600) return Format("Last %01d:%02d:%02d(h:mm:ss)", h, m, s);
    if (seconds >= 600) return Format("Last %02d:%02d(mm:ss)", m, s);
    if (seconds < 60) return Format("Last %d(seconds)", s);
    return Format("Last %01d:%02d (m:ss)", m, s);
}

namespace {

// An empty name still yields one empty label, so DomainSummary can index the last label without a
// check.
std::vector<std::string> SplitLabels(const std::string& name) {
    std::vector<std::string> labels;
    std::string::size_type start = 0;
    for (;;) {
        const auto dot = name.find('.', start);
        labels.push_back(name.substr(start, dot - start));
        if (dot == std::string::npos) return labels;
        start = dot + 1;
    }
}

// count must not exceed the number of labels, or the unsigned start index wraps round;
// DomainSummary tests n before each call.
std::string LastLabels(const std::vector<std::string>& labels, std::size_t count) {
    std::string joined;
    for (std::size_t i = labels.size() - count; i < labels.size(); ++i)
        joined += (joined.empty() ? "" : ".") + labels[i];
    return joined;
}

} // namespace

std::string DomainSummary(const std::string& name, const std::string& ipText) {
    if (name == ipText) return name;
    const std::vector<std::string> labels = SplitLabels(name);
    const std::size_t n = labels.size();
    if (labels[n - 1].size() == 3) return n <= 2 ? name : LastLabels(labels, 2);
    if (n >= 2 && labels[n - 1].size() == 2 && labels[n - 2].size() == 2)
        return n <= 3 ? name : LastLabels(labels, 3);
    return name;
}

// The first kind of address present decides, even if its name is empty; FirstAddressText moves on
// past an empty text.
std::string HostDisplayName(const HostAddress& host) {
    if (host.HasIp()) return host.GetIp().GetName(0);
    if (host.HasIpx()) return host.GetIpx().GetName(0);
    if (host.HasMac()) return host.GetMac().GetName(0);
    return {};
}

std::string FirstAddressText(const HostAddress& host) {
    // An address formats its text on every call: each is formatted once here.
    if (host.HasIp())
        if (std::string text = host.GetIp().GetText(); !text.empty()) return text;
    if (host.HasIpx())
        if (std::string text = host.GetIpx().GetText(); !text.empty()) return text;
    return host.HasMac() ? host.GetMac().GetText() : std::string();
}

namespace {

std::string MacText(const HostAddress& host) { return host.HasMac() ? host.GetMac().GetText() : std::string(); }

} // namespace

std::string HostLabel(const HostAddress* host, int nameType, const std::string& deviceName) {
    if (!host) return "???";
    switch (nameType) {
    case 0:
        return MacText(*host);
    case 1:
        return FirstAddressText(*host);
    case 2:
        return HostDisplayName(*host);
    case 3:
        return DomainSummary(HostDisplayName(*host), host->HasIp() ? host->GetIp().GetText() : std::string());
    case 4:
        return deviceName.empty() ? HostDisplayName(*host) : deviceName;
    case 5:
        return host->HasIp() ? host->GetIp().GetText() : MacText(*host);
    case 6:
        return host->HasIpx() ? host->GetIpx().GetText() : std::string();
    default:
        return "???";
    }
}

} // namespace vq
