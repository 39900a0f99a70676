// Moving a work's files to the user's trash as the desktop's file managers keep it, so that they
// can be brought back to their place from there: the trash of the file's own file system (the
// user's trash where it lies on the home's device, else the trash at the top of the file's file
// system), a whole record of where the file was and when it went, and the file itself.
// Windowless; any thread. Paths are absolute or relative to the current directory.
#pragma once

#include <string>

namespace vp {

enum class TrashMove {
    Moved,   // the file is in the trash with its whole record
    NoTrash, // there is no trash for the file's file system, nor can one be made; nothing changed
    Failed,  // the trash could not take the file (a full disk, say); nothing changed
};

// Moves the file into the trash of its own file system. A record is left in that trash only
// complete, and only when the file has gone in with it; whatever fails leaves the file where it
// was.
TrashMove MoveFileToTrash(const std::string& path);

// Moves the file to the trash as MoveFileToTrash does; where there is no trash for it, deletes it.
// A move into a trash that fails leaves the file where it is. False when the file is still there.
bool MoveFileToTrashOrDelete(const std::string& path);

// The trash that takes the file: the folder holding "files" and "info", made when missing (private
// to the user); empty with `noTrash` set when none can be had, or with it clear when one should be
// there but cannot be made now (a full disk, say).
std::string TrashFolderFor(const std::string& path, bool& noTrash);

} // namespace vp
