// The desktop's screen-cast restore token, kept in a file of its own in the data folder (the
// settings file keeps its layout). With it the desktop skips its sharing dialog; it is single-use,
// so every session replaces it. Any thread; one session at a time.
#pragma once

#include <string>

namespace vp {

// The token kept in `path`; empty when there is none or it is unreadable.
std::string ReadRestoreToken(const std::string& path);
// Replaces the kept token, private to the user (an empty one removes the file). False when it
// cannot be written; an empty path keeps nothing.
bool WriteRestoreToken(const std::string& path, const std::string& token);

} // namespace vp
