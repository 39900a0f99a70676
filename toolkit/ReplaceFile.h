// Writing a whole small file so that it is never found half-written: the bytes go to a new file
// in the same folder, reach the disk, and are renamed over the old file in one step. A crash, a
// full disk or a failed write at any moment leaves either the old file or the new one, whole.
// Any thread; two writers of one path at once are not supported.
#pragma once

#include <string>
#include <string_view>

namespace vp {

// Replaces the content of `path` with `bytes`. The file keeps its permission bits (a new one
// gets 0666 less the umask); when `path` is a symbolic link, the file it leads to is replaced and
// the link stays. Returns the empty text on success, else why it failed, in words (the old file
// is then as it was).
std::string ReplaceFileContents(const std::string& path, std::string_view bytes);

} // namespace vp
