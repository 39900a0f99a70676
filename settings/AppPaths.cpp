/*
 * Keeps one process-wide directory string, read from the current directory, and puts it before
 * relative file names. InitStartupDirectory has to run before MakeAppPath, which otherwise hands
 * names back as they are. CreateWorkingFolders works relative to the current directory and uses
 * the stored one only in its message.
 */
#include "settings/AppPaths.h"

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
    // getcwd fails when the path and its terminator exceed the buffer, so a stored directory has
    // at most 259 bytes.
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
    // A path of 259 bytes passes, as its terminator makes 260; one of 260 bytes gives the empty
    // text.
    return path.size() + 1 > kMaxPathBytes ? std::string() : path;
}

std::string CreateWorkingFolders() {
    std::string problems;
    // mkdir also fails for an existing folder, so its result is ignored and the checks after it
    // decide.
    for (const char* folder : {"movies", "gif", "temp"}) {
        ::mkdir(folder, 0777); // the user's umask decides the permissions
        struct stat info {};
        const char* problem = nullptr;
        if (::stat(folder, &info) != 0)
            problem = "cannot be created";
        else if (!S_ISDIR(info.st_mode))
            problem = "is not a folder";
        else if (::access(folder, W_OK | X_OK) != 0)
            problem = "cannot be written into";
        if (problem != nullptr)
            problems += std::string(problems.empty() ? "" : "; ") + "\"" + folder + "\" " + problem;
    }
    if (problems.empty())
        return problems;
    const std::string& directory = StartupDirectory();
    return "Vorplex cannot keep its work in " +
           (directory.empty() ? std::string("its data folder") : directory) + ": " + problems +
           ". New recordings and GIFs will not be saved.";
}

} // namespace vp
