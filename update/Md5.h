// MD5 digests of downloads and installed files as the update file list writes them: 32
// lowercase hexadecimal digits. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>

namespace vp {

// One rule for every digest of the update, so a download and the file installed from it always
// agree: the MD5 of the content, an empty content included.
std::string Md5Hex(std::string_view bytes);
// The digest of a regular file's content; the empty text for a file that is missing, cannot be
// read or is not a regular file (a FIFO or a device is never read, so nothing blocks), so such a
// file never matches a listed digest.
std::string FileMd5(const std::string& path);
// The same for an open file, read from its current position to the end; the caller closes it.
std::string DescriptorMd5(int file);

} // namespace vp
