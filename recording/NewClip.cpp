#include "recording/NewClip.h"

#include "recording/RecorderLabels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vp {

namespace {

constexpr int kSecondsToTry = 24 * 60 * 60;

// Anything at the path, even a dangling link, holds the name.
bool pathTaken(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

bool CreateNewClip(std::time_t when, const std::function<bool(const std::string&)>& taken,
                   NewClip& clip) {
    clip = {};
    for (int second = 0; second < kSecondsToTry; ++second) {
        const std::string name = RecordingNameAt(when + second);
        // The GIF "gif/<name>.gif" of a finished work: the tile of the new recording would
        // convert into it.
        if ((taken && taken(name)) || pathTaken("gif/" + name + ".gif"))
            continue;
        const std::string path = ClipPathOf(name);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            clip.error = errno;
            return false;
        }
        ::close(fd);
        clip.name = name;
        clip.path = path;
        return true;
    }
    clip.error = EEXIST;
    return false;
}

} // namespace vp
