/*
 * Writes a file under a random hidden name beside its target, then gives it the target's name in a
 * single link or rename. Both commits keep one order: the data is synced and the descriptor
 * closed, the name is placed, and the folder is synced last. A commit therefore ends the writing,
 * since the descriptor is -1 from then on.
 */
#include "platform/db/StagedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace vq::db {
namespace {

[[noreturn]] void ThrowSystemError(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

} // namespace

StagedFile::StagedFile(std::string path, mode_t newFileMode) : m_Path(std::move(path)) {
    std::string stem = FolderOf(m_Path) + "/." + std::filesystem::path(m_Path).filename().string() + ".";
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; m_Descriptor < 0; ++attempt) {
        m_TemporaryPath = stem + std::to_string(random() % 1'000'000'000);
        m_Descriptor = ::open(m_TemporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        // A name already taken (EEXIST) only means drawing another number; any other error, or the
        // 101st clash in a row, ends the search.
        if (m_Descriptor < 0 && (errno != EEXIST || attempt == 100)) ThrowSystemError(errno, m_Path);
    }
}

StagedFile::~StagedFile() {
    if (m_Descriptor >= 0) ::close(m_Descriptor);
    // A rename has used the temporary name up; after CommitNew it is still a second link to the
    // file and is removed here.
    if (!m_Renamed) ::unlink(m_TemporaryPath.c_str());
}

void StagedFile::Write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(m_Descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowSystemError(errno, m_Path);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void StagedFile::Sync() {
    if (::fsync(m_Descriptor) != 0) ThrowSystemError(errno, m_Path);
    // Given up before the close, so the destructor does not repeat a close that failed.
    int descriptor = std::exchange(m_Descriptor, -1);
    if (::close(descriptor) != 0) ThrowSystemError(errno, m_Path);
}

// Without it the new name may not survive a crash even though the data does.
void StagedFile::SyncFolder() const {
    int folder = ::open(FolderOf(m_Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
}

void StagedFile::CommitNew() {
    Sync();
    // link() fails when the target exists, where rename() would replace it.
    if (::link(m_TemporaryPath.c_str(), m_Path.c_str()) != 0) ThrowSystemError(errno, m_Path);
    SyncFolder();
}

void StagedFile::CommitReplace() {
    // Works on the open descriptor, so it has to come before Sync closes it.
    if (const int error = TakeModeOf(m_Path, m_Descriptor)) ThrowSystemError(error, m_Path);
    Sync();
    if (::rename(m_TemporaryPath.c_str(), m_Path.c_str()) != 0) ThrowSystemError(errno, m_Path);
    m_Renamed = true;
    SyncFolder();
}

} // namespace vq::db
