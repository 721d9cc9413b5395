/*
 * Creates folders for the owner alone and strips group and other rights from what already exists.
 * The mode helpers drop the file type bits that stat reports beside the permissions, and the
 * narrowing calls change only entries that still grant something to others.
 */
#include "platform/core/OwnerOnly.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace vq {
namespace {

constexpr mode_t kOthersRights = 077;

// For a regular file with mode 0100644 this gives 0600.
mode_t WithoutOthers(mode_t mode) {
    return mode & 07777 & ~kOthersRights;
}

void Narrow(const std::filesystem::path& path, const struct stat& info) {
    if (info.st_mode & kOthersRights) ::chmod(path.c_str(), WithoutOthers(info.st_mode));
}

} // namespace

bool MakeOwnerOnlyFolders(const std::string& folder, std::error_code& error) {
    error.clear();
    std::vector<std::filesystem::path> missing;
    std::filesystem::path at = std::filesystem::path(folder).lexically_normal();
    struct stat info {};
    // Climbs until a level exists: with only "a" present, "a/b/c" collects "a/b/c" and then "a/b".
    while (!at.empty() && ::stat(at.c_str(), &info) != 0 && errno == ENOENT) {
        missing.push_back(at);
        if (!at.has_relative_path() || at.parent_path() == at) break;
        at = at.parent_path();
    }
    // Walks backwards so that parents are made first. EEXIST is accepted because another process
    // may have made the level, and because "a/b/" is collected both with and without its slash.
    for (auto level = missing.rbegin(); level != missing.rend(); ++level)
        if (::mkdir(level->c_str(), kOwnerOnlyFolderMode) != 0 && errno != EEXIST) {
            error.assign(errno, std::generic_category());
            return false;
        }
    if (::stat(folder.c_str(), &info) != 0) {
        error.assign(errno, std::generic_category());
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    return true;
}

void NarrowToOwner(const std::string& folder) {
    struct stat info {};
    // lstat does not follow a link, so a folder given as a symbolic link is left alone.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    Narrow(folder, info);
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (::lstat(entry->path().c_str(), &info) != 0) continue;
        if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) Narrow(entry->path(), info);
    }
}

void NarrowToOwner(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) == 0 && (info.st_mode & kOthersRights))
        ::fchmod(descriptor, WithoutOthers(info.st_mode));
}

int TakeModeOf(const std::string& path, int descriptor) {
    struct stat replaced {};
    // With no file to copy from, the descriptor keeps its mode and this counts as success.
    if (::stat(path.c_str(), &replaced) != 0) return 0;
    return ::fchmod(descriptor, replaced.st_mode & 07777) == 0 ? 0 : errno;
}

} // namespace vq
