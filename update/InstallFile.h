// The file operations of the update's installation. A listed file is replaced by writing its new
// content into a new file in the same folder and renaming that over it, so at every moment the
// file holds either its old content or its new one whole, whatever happens to the process or the
// machine. All paths are relative to the working directory and reached without following links.
// User-interface thread (the update run's), no state of their own.
#pragma once

#include <functional>
#include <string>

namespace vp {

// Copies `from` into the new file `to`, which it creates, with the permission bits `mode`.
using InstallCopy =
    std::function<bool(const std::string& from, const std::string& to, unsigned mode)>;

// Opens a file without following links and without blocking (a FIFO without its other end would
// otherwise hold the user-interface thread); -1 unless it is a regular file.
int OpenRegularFile(const std::string& path, int flags, unsigned mode = 0);
// Writes all bytes, going on after interrupted writes; false on any failure.
bool WriteAll(int fd, const char* data, size_t size);
// The digest of a file reached without following links; empty for anything but a regular file.
std::string Md5WithoutLinks(const std::string& path);

// Creates `to` (it must not exist yet) with the content of `from`; regular files only, no link
// followed, no bits beyond 0777 whatever the umask, and on the disk before it returns true.
bool CopyIntoNewFile(const std::string& from, const std::string& to, unsigned mode);

// Puts the content of `from` in place as `file`: `copy` writes it into a new file with a name of
// its own beside `file`, which is then renamed over `file`. False, with `file` as it was and no
// new file left behind, when the copy or the rename fails.
bool InstallByRename(const std::string& from, const std::string& file, unsigned mode,
                     const InstallCopy& copy);

// An installation of an older version of the program moved FILE aside to FILE.old, then copied
// the download "temp/FILE" onto FILE: an interruption left FILE missing or torn. For each
// download still in "temp/" with a FILE.old beside its FILE, this puts FILE.old back when FILE is
// missing or differs from the download (the copy never finished), and removes FILE.old when FILE
// is the download whole. Never touches the user's own files (CheckUpdatePath). Each file put
// back is passed to `report` with what was done, in words.
void RestoreInterruptedInstalls(const std::function<void(const std::string&)>& report);

} // namespace vp
