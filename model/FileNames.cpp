/*
 * Takes paths apart at their last separator, completes database file names with their default
 * extensions, and settles which folder the program's data goes in. Most of it is plain string work
 * without shared state. The history path also reads the installed clock when a stamp is wanted,
 * and the data folder comes from the environment and is created on the way.
 */
#include "model/FileNames.h"

#include "platform/core/OwnerOnly.h"
#include "platform/time/Clock.h"
#include "platform/time/FileTime.h"
#include "platform/time/LocalTime.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace vq {
namespace {

constexpr char kSeparator = '/';

std::string JoinPath(std::string folder, const std::string& name) {
    // An empty folder gives "/name", a path at the root, not a relative one.
    if (folder.empty() || folder.back() != kSeparator) folder += kSeparator;
    return folder + name;
}

std::string LocalStamp() {
    const auto seconds = int64_t((CurrentClock().FileTimeNow() - UnixEpochTicks) / TicksPerSecond);
    std::tm local{};
    // A failed conversion leaves the stamp empty, so the history file then gets its bare name.
    if (!LocalFromUnixSeconds(seconds, local)) return {};
    char text[32];
    return std::string(text, std::strftime(text, sizeof text, "%m-%d-%Y-%H-%M", &local));
}

} // namespace

std::string GetFileNamePart(std::string path) {
    const auto separator = path.rfind(kSeparator);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string SplitPath(std::string path, std::string& folder) {
    folder.clear();
    const auto separator = path.rfind(kSeparator);
    if (separator == std::string::npos) return path;
    folder = path.substr(0, separator + 1);
    return path.substr(separator + 1);
}

std::string MakeConfigFileName(std::string name) {
    if (name.find('.') == std::string::npos) name += ".vqd";
    return name;
}

std::string MakeHistoryFilePath(std::string folder, std::string name, bool stamp) {
    // The stamp holds no dot, so a stamped name always reaches the next line without one and gets
    // ".mdb": "net.old.mdb" is cut to "net" first.
    if (stamp) name = name.substr(0, name.find('.')) + LocalStamp();
    if (name.find('.') == std::string::npos) name += ".mdb";
    return JoinPath(std::move(folder), name);
}

std::string UserDataFolder() {
    std::filesystem::path folder;
    // A variable that is set but empty counts as missing.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folder = std::filesystem::path(data) / "vorquel";
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home ? home : ".") / ".local" / "share" / "vorquel";
    }
    // Only its user may enter it: the databases and logs in it hold passwords and traffic.
    std::error_code ignored;
    // A failure is dropped here and the path is answered all the same, so callers learn of it only
    // when they open a file there.
    MakeOwnerOnlyFolders(folder.string(), ignored);
    return folder.string();
}

} // namespace vq
