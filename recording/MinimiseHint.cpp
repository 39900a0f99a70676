/*
 * Chooses the text that tells the user how to get the panel back after minimising. FindWaysBack
 * gathers the facts and MinimiseHint picks from them in order: tray, menu entry, terminal command.
 * The environment is read through a function the caller passes in; the one-argument overload
 * supplies the process's own environment and executable path.
 */
#include "recording/MinimiseHint.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vp {

namespace {

constexpr char kCommandName[] = "vorplex";

// Empty entries are dropped: "/a::/b" gives "/a" and "/b".
std::vector<std::string> splitFolders(const std::string& list) {
    std::vector<std::string> folders;
    size_t start = 0;
    for (;;) {
        const size_t colon = list.find(':', start);
        // For the last entry colon is npos, and the huge length makes substr take the rest of the
        // list.
        const std::string folder = list.substr(start, colon - start);
        if (!folder.empty())
            folders.push_back(folder);
        if (colon == std::string::npos)
            return folders;
        start = colon + 1;
    }
}

bool readableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

// The regular-file test matters because a searchable folder passes X_OK too.
bool executableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The user's folder is searched before the system ones; HOME counts only when XDG_DATA_HOME is
// empty.
bool menuEntryInstalled(const std::function<std::string(const char*)>& environment) {
    std::vector<std::string> dataFolders;
    if (std::string user = environment("XDG_DATA_HOME"); !user.empty())
        dataFolders.push_back(user);
    else if (std::string home = environment("HOME"); !home.empty())
        dataFolders.push_back(home + "/.local/share");
    std::string system = environment("XDG_DATA_DIRS");
    for (const std::string& folder :
         splitFolders(system.empty() ? "/usr/local/share:/usr/share" : system))
        dataFolders.push_back(folder);
    for (const std::string& folder : dataFolders)
        if (readableFile(folder + "/applications/" + kMenuEntryFileName))
            return true;
    return false;
}

} // namespace

WaysBack FindWaysBack(bool trayAvailable,
                      const std::function<std::string(const char*)>& environment,
                      const std::string& programPath) {
    WaysBack ways;
    ways.trayAvailable = trayAvailable;
    ways.menuEntryInstalled = menuEntryInstalled(environment);
    ways.command = programPath;
    // The first PATH folder with a match shortens the command to its bare name; otherwise the full
    // path stays.
    for (const std::string& folder : splitFolders(environment("PATH")))
        if (executableFile(folder + "/" + kCommandName)) {
            ways.command = kCommandName;
            break;
        }
    return ways;
}

WaysBack FindWaysBack(bool trayAvailable) {
    std::error_code error;
    // With an error code given, a failed read throws nothing and leaves the path empty.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
    return FindWaysBack(
        trayAvailable,
        [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value != nullptr ? value : "");
        },
        self);
}

ShownText MinimiseHint(const WaysBack& ways, const std::string& displayName) {
    if (ways.trayAvailable)
        return {"Recording", VP_TRANSLATE_NOOP("Recording", "最小化")};
    // An empty command would leave a gap in the terminal text, so the menu text covers that case
    // too.
    if (ways.menuEntryInstalled || ways.command.empty())
        return {"Recording",
                VP_TRANSLATE_NOOP("Recording", "最小化（再次从应用程序菜单启动%1即可找回面板）"),
                {displayName}};
    return {"Recording",
            VP_TRANSLATE_NOOP("Recording", "最小化（在终端再次运行 %1 即可找回面板）"),
            {ways.command}};
}

} // namespace vp
