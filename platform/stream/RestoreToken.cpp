#include "platform/stream/RestoreToken.h"

#include "platform/ReplaceFile.h"
#include "platform/stream/PortalResults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vp {

std::string ReadRestoreToken(const std::string& path) {
    if (path.empty())
        return {};
    // Non-blocking, so that a named pipe at the path fails instead of waiting for a writer; the
    // flag makes no difference to a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<size_t>(info.st_size) <= kRestoreTokenFileMaxBytes) {
        // One byte more than the cap is asked for, so a file that grew since fstat is refused too.
        text.resize(kRestoreTokenFileMaxBytes + 1);
        size_t done = 0;
        bool failed = false;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                failed = got < 0;
                break;
            }
            done += static_cast<size_t>(got);
        }
        text.resize(failed || done > kRestoreTokenFileMaxBytes ? 0 : done);
    }
    ::close(fd);
    return ParseStoredToken(text);
}

bool WriteRestoreToken(const std::string& path, const std::string& token, std::string* error) {
    if (path.empty())
        return true;
    if (token.empty()) {
        std::error_code failed;
        std::filesystem::remove(path, failed);
        return !failed;
    }
    // The token lets the desktop skip asking the user, so it is the user's alone from its first
    // byte, and a link planted at its name is replaced rather than written through.
    const std::string why = ReplaceFileContents(path, token + '\n', ReplaceMode::Private);
    if (!why.empty() && error != nullptr)
        *error = why;
    return why.empty();
}

} // namespace vp
