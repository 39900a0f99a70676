#include "toolkit/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vp {

namespace {

std::string reason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// The file a link leads to, so that a settings file kept elsewhere and linked stays linked.
std::string resolveLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return path; // a dangling link: the new file takes its place
    std::string target = real;
    std::free(real);
    return target;
}

} // namespace

std::string ReplaceFileContents(const std::string& path, std::string_view bytes) {
    const std::string target = resolveLink(path);
    const std::string fresh = target + ".tmp";
    struct stat old {};
    const bool keepMode = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // A new file left by an interrupted write is ours; starting from nothing gives it the
    // permissions of a new file rather than whatever the old one had.
    ::unlink(fresh.c_str());
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return reason("cannot create the new file", errno);
    std::string failure;
    if (keepMode && ::fchmod(fd, old.st_mode & 07777) != 0)
        failure = reason("cannot keep the permissions", errno);
    for (size_t done = 0; failure.empty() && done < bytes.size();) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failure = reason("cannot write", written < 0 ? errno : ENOSPC);
        else
            done += static_cast<size_t>(written);
    }
    // The rename must not reach the disk before the content it names.
    if (failure.empty() && ::fsync(fd) != 0)
        failure = reason("cannot flush", errno);
    if (::close(fd) != 0 && failure.empty())
        failure = reason("cannot write", errno);
    if (failure.empty() && std::rename(fresh.c_str(), target.c_str()) != 0)
        failure = reason("cannot replace the old file", errno);
    if (!failure.empty()) {
        ::unlink(fresh.c_str());
        return failure;
    }
    // The rename itself lasts through a crash of the machine only once the folder is synced; a
    // file system that cannot do that has nothing more to do, so its failure changes nothing.
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

} // namespace vp
