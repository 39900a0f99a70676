// The start-up directory and the paths below it. The program reads its current directory once at
// start; every data file it opens lies below it ("movies", "gif", "temp", the INI files).
// Set on the user-interface thread before any other thread starts; read-only afterwards.
#pragma once

#include "settings/SettingsTexts.h"

#include <string>

namespace vp {

constexpr size_t kMaxPathBytes = 260; // a path and its terminator must fit into this many bytes

// Reads the current directory as the start-up directory. Returns false when it cannot be read
// or is too long; MakeAppPath then leaves names relative to the current directory.
bool InitStartupDirectory();
const std::string& StartupDirectory();

// The name made absolute against the start-up directory. A name that is absolute already (it
// starts with "/" or names a scheme or drive with ":") is returned unchanged; a result that would
// not fit kMaxPathBytes with its terminator is the empty text, so opening it fails.
std::string MakeAppPath(const std::string& name);

// Creates "movies", "gif" and "temp" in the current directory; existing folders are fine. Returns
// what keeps the program from working in them (one that cannot be made, is not a folder or
// cannot be written into), in words for the user (in Chinese, or as `word` puts them), or the
// empty text when all is well.
std::string CreateWorkingFolders(Wording word = ChineseText);

} // namespace vp
