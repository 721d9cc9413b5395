#pragma once

#include <algorithm>
#include <string>

namespace vq {

// The widths the configuration's names and descriptions are held to, in bytes: a box that edits one
// takes no more, so nothing typed is lost on the way to the record.
inline constexpr int kCfgNameWidth = 32;
inline constexpr int kCfgDescriptionWidth = 60;

// The name rule of classes, devices and network interfaces: they never hold a "/", which is
// stored as "-". Log groups, levels, reports and owner names keep their text.
inline std::string CfgObjectName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

} // namespace vq
