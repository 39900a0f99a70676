#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

} // namespace

bool WriteAllBytes(int fd, const void* bytes, size_t length) {
    const auto* next = static_cast<const char*>(bytes);
    while (length > 0) {
        const ssize_t written = ::write(fd, next, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        next += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

std::string ReplaceFileWith(const std::string& path, ReplaceMode mode,
                            const FileContentWriter& write) {
    const std::string target = mode == ReplaceMode::FollowLink ? resolveLink(path) : path;
    const std::string fresh = target + ".tmp";
    struct stat old {};
    const bool keepMode = mode == ReplaceMode::FollowLink && ::stat(target.c_str(), &old) == 0 &&
                          S_ISREG(old.st_mode);

    // A new file left by an interrupted write is ours, and so is whatever else sits at that name:
    // it is removed, never written through (unlink takes a link away, not what it leads to), and
    // the new file is made only where nothing is, so a link planted in between fails the write
    // instead of redirecting it. A private file, and one whose old permission bits come back
    // below, starts as 0600 so that nobody else can open it in the meantime.
    ::unlink(fresh.c_str());
    const mode_t created =
        mode == ReplaceMode::Own || (mode == ReplaceMode::FollowLink && !keepMode) ? 0666 : 0600;
    const int fd =
        ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created);
    if (fd < 0)
        return reason("cannot create the new file", errno);
    std::string failure;
    if (keepMode && ::fchmod(fd, old.st_mode & 07777) != 0)
        failure = reason("cannot keep the permissions", errno);
    if (failure.empty() && !write(fd))
        failure = reason("cannot write", errno);
    // The rename must not reach the disk before the content it names.
    if (failure.empty() && ::fsync(fd) != 0)
        failure = reason("cannot flush", errno);
    if (::close(fd) != 0 && failure.empty())
        failure = reason("cannot write", errno);
    // rename replaces a link at the target by the new file; it never writes through one.
    if (failure.empty() && std::rename(fresh.c_str(), target.c_str()) != 0)
        failure = reason("cannot replace the old file", errno);
    if (!failure.empty()) {
        ::unlink(fresh.c_str());
        return failure;
    }
    // The rename itself lasts through a crash of the machine only once the folder is synced; a
    // file system that cannot do that has nothing more to do, so its failure changes nothing.
    const int folderFd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

std::string ReplaceFileContents(const std::string& path, std::string_view bytes, ReplaceMode mode) {
    return ReplaceFileWith(
        path, mode, [bytes](int fd) { return WriteAllBytes(fd, bytes.data(), bytes.size()); });
}

} // namespace vp
