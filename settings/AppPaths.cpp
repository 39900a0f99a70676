/*
 * Remembers the directory the process started in and resolves data file names against it.
 * InitStartupDirectory has to run first: while the stored text is empty, MakeAppPath hands
 * relative names back as they are. CreateWorkingFolders works relative to the current directory
 * and uses the stored one only to word its message, so the two agree only while the process stays
 * in that directory.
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
    // A colon anywhere counts, so a relative name such as "a:b" is returned unchanged too.
    if (name.find(':') != std::string::npos || (!name.empty() && name.front() == '/'))
        return name;
    const std::string& directory = startupDirectory();
    if (directory.empty())
        return name;
    std::string path = directory;
    if (path.back() != '/')
        path += '/';
    path += name;
    // The + 1 counts the terminator: a path of 259 bytes passes, one of 260 gives the empty text.
    return path.size() + 1 > kMaxPathBytes ? std::string() : path;
}

std::string CreateWorkingFolders(Wording word) {
    std::string problems;
    for (const char* folder : {"movies", "gif", "temp"}) {
        ::mkdir(folder, 0777); // the user's umask decides the permissions
        struct stat info {};
        const char* problem = nullptr;
        if (::stat(folder, &info) != 0)
            problem = VP_TRANSLATE_NOOP("Settings", "“%1”无法创建");
        else if (!S_ISDIR(info.st_mode))
            problem = VP_TRANSLATE_NOOP("Settings", "“%1”不是文件夹");
        else if (::access(folder, W_OK | X_OK) != 0)
            problem = VP_TRANSLATE_NOOP("Settings", "“%1”无法写入");
        if (problem == nullptr)
            continue;
        if (!problems.empty())
            problems += word({"Settings", VP_TRANSLATE_NOOP("Settings", "；")});
        problems += word({"Settings", problem, {folder}});
    }
    if (problems.empty())
        return problems;
    const std::string& directory = StartupDirectory();
    const std::string where = directory.empty()
                                  ? word({"Settings", VP_TRANSLATE_NOOP("Settings", "数据文件夹")})
                                  : directory;
    return word({"Settings",
                 VP_TRANSLATE_NOOP("Settings",
                                   "Vorplex 无法把作品保存在 %1：%2。新的录像和动图将不会被保存。"),
                 {where, problems}});
}

} // namespace vp
