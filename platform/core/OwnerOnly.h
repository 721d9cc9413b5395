#pragma once

#include <string>
#include <sys/types.h>
#include <system_error>

namespace vq {

// The program's own files (databases with passwords, captures with whole frames, logs, settings)
// are for the user who runs it: new ones are made with these modes, which the umask can narrow
// but never widen. Documents the user saves under a name of their choice keep the ordinary mode.
inline constexpr mode_t kOwnerOnlyFileMode = 0600;
inline constexpr mode_t kOwnerOnlyFolderMode = 0700;

// Makes the folder with every missing folder above it, each with kOwnerOnlyFolderMode; folders
// that exist keep their mode. False, with the reason in `error`, unless a folder is there at the end.
bool MakeOwnerOnlyFolders(const std::string& folder, std::error_code& error);

// Takes the rights of group and others from the folder and from every file and folder below it,
// where an earlier version left them wider. Symbolic links are not followed; what cannot be changed
// stays as it is, silently.
void NarrowToOwner(const std::string& folder);
// The same for one open file, which was there before it was opened.
void NarrowToOwner(int descriptor);

// Gives the open file the mode of the file at `path`, where there is one: a file written anew in
// place of another keeps the other's rights, no wider and no narrower. 0, or the errno of the
// failed change.
int TakeModeOf(const std::string& path, int descriptor);

} // namespace vq
