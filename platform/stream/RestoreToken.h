// The desktop's screen-cast restore token, kept in a file of its own in the data folder (the
// settings file keeps its layout). With it the desktop skips its sharing dialog; it is single-use,
// so every session replaces it. Any thread; one session at a time.
#pragma once

#include <cstddef>
#include <string>

namespace vp {

// A token is a few hundred characters at most: a larger file is not one of ours and is not read.
inline constexpr size_t kRestoreTokenFileMaxBytes = 4096;

// The token kept in `path`; empty when there is none, it is unreadable, not a regular file or
// larger than kRestoreTokenFileMaxBytes.
std::string ReadRestoreToken(const std::string& path);
// Replaces the kept token, private to the user from the start and never written through a link
// at the path (an empty one removes the file). False, with the reason in `error` when given, when
// it cannot be written; an empty path keeps nothing.
bool WriteRestoreToken(const std::string& path, const std::string& token,
                       std::string* error = nullptr);

} // namespace vp
