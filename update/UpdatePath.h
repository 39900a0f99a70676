// Which FILE names of the update list may be written. The list comes from the network and the
// name decides where bytes land, so only plain relative paths inside the working directory pass.
#pragma once

#include <string>
#include <string_view>

namespace vp {

// True for a relative path of non-empty components, none of them "." or "..", not starting in
// the download folder "temp" (in any case), with no backslash and no NUL byte ("bin/vorplex",
// "data/a.png"); false for "", "/etc/x", "a/../../b", "a//b", "a/", "./a", "temp/a". Every file
// thus has one name only, so two list entries can never share a download.
bool IsSafeUpdatePath(std::string_view file);

// Why a FILE of the update list is or is not installed. The update replaces the program's own
// files only: the user's works ("gif/", "movies/"), the settings "Vorplex.ini" and the download
// folder "temp/" are never its to write, and "Config.ini", which names the server every later
// update comes from, only when the list is signed with the build's key. Names are compared
// without regard to ASCII case and with trailing dots and blanks of a component ignored, as a
// folder on a case-blind file system would match them.
enum class UpdatePathVerdict {
    Installable,
    Unsafe,         // not a plain relative path (IsSafeUpdatePath)
    UsersOwn,       // a work, the settings or the download folder
    NeedsSignature, // "Config.ini" in a list without a valid signature
};
UpdatePathVerdict CheckUpdatePath(std::string_view file, bool listSigned);
const char* UpdatePathVerdictText(UpdatePathVerdict verdict); // in words, for the report

// False when a folder on the way to the relative path is a symbolic link or not a folder, so a
// link planted in the working directory cannot lead a write or a removal elsewhere. The walk
// stops at the first folder that does not exist: nothing can be opened below it anyway.
bool FoldersAreReal(const std::string& path);

// Opens a relative path without following a symbolic link in any of its components; -1 when
// one is a link or the path cannot be opened. flags and mode as for open(2).
int OpenWithoutLinks(const std::string& path, int flags, unsigned mode = 0);

} // namespace vp
