/*
 * Remembers the directory that is current when InitStartupDirectory runs and builds paths below
 * it, so a later change of the current directory does not move them; before that call names come
 * back unchanged.
 */
#include "app/AppPaths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vp {

namespace {
std::string& startupDirectory() {
    static std::string directory;
    return directory;
}
} // namespace

bool InitStartupDirectory() {
    char buffer[kMaxPathBytes];
    if (::getcwd(buffer, sizeof buffer) == nullptr) {
        startupDirectory().clear();
        return false;
    }
    startupDirectory() = buffer;
    return true;
}

const std::string& StartupDirectory() {
    return startupDirectory();
}

std::string MakeAppPath(const std::string& name) {
    if (name.find(':') != std::string::npos || (!name.empty() && name.front() == '/'))
        return name;
    const std::string& directory = startupDirectory();
    if (directory.empty())
        return name;
    std::string path = directory;
    if (path.back() != '/')
        path += '/';
    path += name;
    // The 1 counts the terminating zero: a path of kMaxPathBytes - 1 bytes still fits, one byte
    // more gives an empty string.
    return path.size() + 1 > kMaxPathBytes ? std::string() : path;
}

void CreateWorkingFolders() {
    // A folder that already exists makes mkdir fail, which is ignored, so repeated calls do no
    // harm.
    for (const char* folder : {"movies", "gif", "temp"})
        ::mkdir(folder, 0777); // the user's umask decides the permissions
}

} // namespace vp
