// MD5 digests of downloads and installed files as the update file list writes them: 32
// lowercase hexadecimal digits. Pure functions, any thread.
#pragma once

#include <string>
#include <string_view>

namespace vp {

std::string Md5Hex(std::string_view bytes);
// The digest of a file's content; the empty text for a file that is missing, empty or cannot be
// read, so such a file never matches a listed digest.
std::string FileMd5(const std::string& path);
// The same for an open file, read from its current position to the end; the caller closes it.
std::string DescriptorMd5(int file);

} // namespace vp
