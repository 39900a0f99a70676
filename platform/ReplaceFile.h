// Writing a whole file so that it is never found half-written: the bytes go to a new file in the
// same folder, reach the disk, and are renamed over the old file in one step. A crash, a full disk
// or a failed write at any moment leaves either the old file or the new one, whole.
// Any thread; two writers of one path at once are not supported.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vp {

// What the replaced file is and how a symbolic link at its path is treated.
enum class ReplaceMode {
    // A file the user may keep elsewhere and link (the settings file): when the path is a
    // symbolic link, the file it leads to is replaced and the link stays. The file keeps its
    // permission bits; a new one gets 0666 less the umask.
    FollowLink,
    // A file of the program's own: a symbolic link at the path is replaced by the file itself and
    // never followed. Permissions of a new file, 0666 less the umask.
    Own,
    // As Own, and only the user may read it: 0600 from its first byte.
    Private,
};

// Writes the new content to `fd`; false with errno set when it cannot.
using FileContentWriter = std::function<bool(int fd)>;

// Replaces the content of `path` with what `write` puts in the new file. Returns the empty text on
// success, else why it failed, in words (the old file is then as it was and nothing stays beside
// it).
std::string ReplaceFileWith(const std::string& path, ReplaceMode mode,
                            const FileContentWriter& write);

// Replaces the content of `path` with `bytes`, as ReplaceFileWith.
std::string ReplaceFileContents(const std::string& path, std::string_view bytes, ReplaceMode mode);

// Writes the whole buffer to `fd` through interruptions and short writes; false with errno set
// (ENOSPC when the file system took nothing) when it cannot.
bool WriteAllBytes(int fd, const void* bytes, size_t length);

} // namespace vp
