#include "update/UpdatePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vp {

bool IsSafeUpdatePath(std::string_view file) {
    if (file.empty() || file.front() == '/')
        return false;
    if (file.find('\\') != std::string_view::npos || file.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (true) {
        size_t end = file.find('/', start);
        std::string_view component =
            file.substr(start, end == std::string_view::npos ? end : end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        // The downloads are kept in "temp/": a listed file there would be its own download.
        if (start == 0 && component == "temp")
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

bool FoldersAreReal(const std::string& path) {
    for (size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        struct stat info {};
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
