#include "library/UserTrash.h"

#include "platform/PercentEncoding.h"
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace vp {

namespace {

// Where a folder cannot be made for these reasons, no trash can be had there at all; any other
// reason (a full disk, or a folder of the trash that is not fit for it) is a trash that fails now.
bool meansNoTrash(int error) {
    return error == ENOTDIR || error == EACCES || error == EPERM || error == EROFS ||
           error == ENOENT || error == ELOOP;
}

// A real folder (no link) of this user's that nobody else may enter, made when missing. False
// with errno set otherwise: EEXIST when something unfit for a trash holds its place.
bool privateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        errno = EEXIST;
        return false;
    }
    return true;
}

// Makes every missing folder of the trash's path, each private to the user. A file in the way
// above the trash means there is no trash (ENOTDIR).
bool privateFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        struct stat info = {};
        if (::stat(part.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue; // a folder above the trash is the user's to arrange
            errno = ENOTDIR;
            return false;
        }
        if (!privateFolder(part))
            return false;
    }
    return privateFolder(path);
}

// The trash's two folders, made when missing. Empty on failure, errno set.
std::string withItsFolders(const std::string& trash) {
    if (!privateFolders(trash + "/files") || !privateFolders(trash + "/info"))
        return {};
    return trash;
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.find_last_not_of('/') == std::string::npos
                             ? std::string::npos
                             : path.rfind('/', path.find_last_not_of('/'));
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string absolute(const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr)
        return path;
    return std::string(here) + "/" + path;
}

std::string userTrash() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/Trash";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/share/Trash";
    return {};
}

// The device of the nearest part of the path that exists: where the user's trash is still to be
// made, the folder it would be made in.
bool deviceOfNearest(std::string path, dev_t& device) {
    struct stat info = {};
    while (::stat(path.c_str(), &info) != 0) {
        if (path == "/")
            return false;
        path = parentOf(path);
    }
    device = info.st_dev;
    return true;
}

// The top folder of the file system the folder lies on: the last folder up its path on the same
// device.
std::string topFolderOf(const std::string& folder, dev_t device) {
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr)
        return {};
    std::string top = resolved;
    while (top != "/") {
        const std::string up = parentOf(top);
        struct stat info = {};
        if (::stat(up.c_str(), &info) != 0 || info.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// The trash at the top of another file system: "$top/.Trash/$uid" where the administrator made
// "$top/.Trash" a shared folder (sticky, and no link, since a link there could send the user's
// files anywhere), else "$top/.Trash-$uid".
std::string topTrash(const std::string& top, bool& noTrash) {
    const std::string base = top == "/" ? "" : top;
    const std::string uid = std::to_string(::getuid());
    struct stat shared = {};
    if (::lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0)
        if (std::string trash = withItsFolders(base + "/.Trash/" + uid); !trash.empty())
            return trash;
    std::string trash = withItsFolders(base + "/.Trash-" + uid);
    noTrash = trash.empty() && meansNoTrash(errno);
    return trash;
}

std::string recordOf(const std::string& absolutePath) {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    char date[32] = {};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + PercentEncodePath(absolutePath) + "\nDeletionDate=" + date +
           "\n";
}

// The name the file takes in the trash, the n-th try: "w.gif", "w.2.gif", "w.3.gif", ...
std::string nameInTrash(const std::string& name, int attempt) {
    if (attempt == 1)
        return name;
    const size_t dot = name.rfind('.');
    const std::string number = "." + std::to_string(attempt);
    if (dot == std::string::npos || dot == 0)
        return name + number;
    return name.substr(0, dot) + number + name.substr(dot);
}

// Puts the whole record in place under a name nobody holds; false with errno EEXIST when the name
// is taken. A file system without hard links takes it by a rename that replaces nothing.
bool claimRecord(const std::string& whole, const std::string& record) {
    if (::link(whole.c_str(), record.c_str()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return ::renameat2(AT_FDCWD, whole.c_str(), AT_FDCWD, record.c_str(), RENAME_NOREPLACE) == 0;
}

// Moves the file in without replacing one of the trash's own.
bool moveIn(const std::string& path, const std::string& target) {
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat info = {};
    if (::lstat(target.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(path.c_str(), target.c_str()) == 0;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

TrashMove moveInto(const std::string& trash, const std::string& path) {
    const std::string full = absolute(path);
    const std::string name = full.substr(full.rfind('/') + 1);
    static std::atomic<unsigned> s_written{0};
    // The record is written whole under a name no trash reader takes for a record, then given its
    // own name in one step: the trash never holds half a record, nor one for a file not in it.
    const std::string whole = trash + "/info/.vorplex-" + std::to_string(::getpid()) + "-" +
                              std::to_string(s_written++) + ".part";
    if (!ReplaceFileContents(whole, recordOf(full), ReplaceMode::Private).empty()) {
        ::unlink(whole.c_str());
        return TrashMove::Failed;
    }
    TrashMove result = TrashMove::Failed;
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const std::string inTrash = nameInTrash(name, attempt);
        const std::string record = trash + "/info/" + inTrash + ".trashinfo";
        if (!claimRecord(whole, record)) {
            if (errno == EEXIST)
                continue;
            break;
        }
        syncFolder(trash + "/info");
        if (moveIn(path, trash + "/files/" + inTrash)) {
            syncFolder(trash + "/files");
            result = TrashMove::Moved;
            break;
        }
        const bool taken = errno == EEXIST; // a file of the trash without its record
        ::unlink(record.c_str());
        if (!taken)
            break;
        // claimRecord may have renamed the whole record away: it is written again for the next.
        if (::access(whole.c_str(), F_OK) != 0 &&
            !ReplaceFileContents(whole, recordOf(full), ReplaceMode::Private).empty())
            break;
    }
    ::unlink(whole.c_str());
    return result;
}

} // namespace

std::string TrashFolderFor(const std::string& path, bool& noTrash) {
    noTrash = false;
    struct stat file = {};
    if (::lstat(path.c_str(), &file) != 0) {
        noTrash = true;
        return {};
    }
    const std::string home = userTrash();
    dev_t homeDevice = 0;
    if (!home.empty() && deviceOfNearest(home, homeDevice) && homeDevice == file.st_dev) {
        std::string trash = withItsFolders(home);
        noTrash = trash.empty() && meansNoTrash(errno);
        return trash;
    }
    const std::string top = topFolderOf(parentOf(absolute(path)), file.st_dev);
    if (top.empty()) {
        noTrash = true;
        return {};
    }
    return topTrash(top, noTrash);
}

TrashMove MoveFileToTrash(const std::string& path) {
    bool noTrash = false;
    const std::string trash = TrashFolderFor(path, noTrash);
    if (trash.empty())
        return noTrash ? TrashMove::NoTrash : TrashMove::Failed;
    return moveInto(trash, path);
}

bool MoveFileToTrashOrDelete(const std::string& path) {
    switch (MoveFileToTrash(path)) {
    case TrashMove::Moved:
        return true;
    case TrashMove::NoTrash:
        return ::unlink(path.c_str()) == 0;
    case TrashMove::Failed:
        break;
    }
    // With a trash at hand the user expects the file back from it: a move that fails leaves the
    // file where it is rather than losing it.
    return false;
}

} // namespace vp
