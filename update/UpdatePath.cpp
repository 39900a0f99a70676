/*
 * Judges a listed name by its text alone, and reaches paths on the disk without passing through
 * symbolic links. CheckUpdatePath runs IsSafeUpdatePath first, so its later comparisons can count
 * on non-empty components split by single slashes. FoldersAreReal and OpenWithoutLinks look at the
 * file system instead: the first tests the folders as they are at that moment, while the second
 * holds each folder open on the way down, so a folder swapped midway cannot redirect it.
 */
#include "update/UpdatePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vp {

namespace {

// A name as a case-blind file system that drops trailing dots and blanks would match it.
bool sameName(std::string_view name, std::string_view reserved) {
    // "Temp. ." shrinks to "Temp" and so matches "temp". Only name is folded to lowercase, so
    // reserved must be given in lowercase.
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.remove_suffix(1);
    if (name.size() != reserved.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != reserved[i])
            return false;
    }
    return true;
}

} // namespace

bool IsSafeUpdatePath(std::string_view file) {
    if (file.empty() || file.front() == '/')
        return false;
    if (file.find('\\') != std::string_view::npos || file.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (true) {
        size_t end = file.find('/', start);
        // In "a//b" the second component is empty and in "a/" the last one is, so both are refused
        // below.
        std::string_view component =
            file.substr(start, end == std::string_view::npos ? end : end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        // The downloads are kept in "temp/": a listed file there would be its own download.
        if (start == 0 && sameName(component, "temp"))
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

UpdatePathVerdict CheckUpdatePath(std::string_view file, bool listSigned) {
    if (!IsSafeUpdatePath(file))
        return UpdatePathVerdict::Unsafe;
    // Without a slash, find gives npos and first is the whole name: "gif/a.png" is in a folder,
    // "gif" is not.
    std::string_view first = file.substr(0, file.find('/'));
    bool inFolder = first.size() < file.size();
    if (inFolder
            ? sameName(first, "gif") || sameName(first, "movies")
            : sameName(file, "gif") || sameName(file, "movies") || sameName(file, "vorplex.ini"))
        return UpdatePathVerdict::UsersOwn;
    // Only the top-level file is held back: "data/config.ini" is installable from an unsigned list
    // too.
    if (!inFolder && sameName(file, "config.ini") && !listSigned)
        return UpdatePathVerdict::NeedsSignature;
    return UpdatePathVerdict::Installable;
}

const char* UpdatePathVerdictText(UpdatePathVerdict verdict) {
    switch (verdict) {
    case UpdatePathVerdict::Installable:
        return "installable";
    case UpdatePathVerdict::Unsafe:
        return "not a plain path inside the program's folder";
    case UpdatePathVerdict::UsersOwn:
        return "the user's own file, never replaced by an update";
    case UpdatePathVerdict::NeedsSignature:
        return "names the server, replaced only by a signed list";
    }
    return "refused";
}

bool FoldersAreReal(const std::string& path) {
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        struct stat info {};
        // lstat reports a link as itself, so a link to a folder fails the S_ISDIR test. The last
        // component is not looked at.
        if (::lstat(path.substr(0, slash).c_str(), &info) != 0)
            return errno == ENOENT;
        if (!S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

int OpenWithoutLinks(const std::string& path, int flags, unsigned mode) {
    int folder = AT_FDCWD;
    size_t start = 0;
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        int next = ::openat(folder, path.substr(start, slash - start).c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The parent is no longer needed once openat has used it; AT_FDCWD is a marker, not a
        // descriptor to close.
        if (folder != AT_FDCWD)
            ::close(folder);
        if (next < 0)
            return -1;
        folder = next;
        start = slash + 1;
    }
    int file = ::openat(folder, path.substr(start).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
    if (folder != AT_FDCWD)
        ::close(folder);
    return file;
}

} // namespace vp
