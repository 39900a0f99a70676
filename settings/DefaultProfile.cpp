#include "settings/DefaultProfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace vp {

bool EnsureGameProfile(const std::string& path) {
    // O_EXCL: a profile that appears meanwhile is kept, and no link is followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST;
    const size_t length = std::strlen(kDefaultGameProfile);
    const bool written = ::write(fd, kDefaultGameProfile, length) == static_cast<ssize_t>(length);
    ::close(fd);
    if (!written)
        std::remove(path.c_str());
    return written;
}

} // namespace vp
