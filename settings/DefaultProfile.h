// The product profile a fresh installation starts with: "Game.ini" naming the program "Vorplex",
// without a launcher page or forum button, so that no window is ever titled with an empty name.
// Start-up thread only.
#pragma once

#include <string>

namespace vp {

inline constexpr char kDefaultGameProfile[] = "[main]\nalias=Vorplex\n";

// Writes the default profile to `path` unless a file is there already (an existing profile,
// even an empty one, is the user's). False when the file is missing and cannot be written.
bool EnsureGameProfile(const std::string& path);

} // namespace vp
