/*
 * Picks the data folder from the environment, creates it when missing and makes it the current
 * directory. EnterDataDirectory relies on CreateDataDirectory for the creation and the reason of
 * its failure. Both ask DataDirectoryPath afresh, so the environment must stay the same between
 * the two calls.
 */
#include "settings/DataDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace vp {

std::string DataDirectoryPath() {
    // A relative XDG_DATA_HOME is ignored, as freedesktop programs do.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An unset or empty variable fails this test as well, and HOME is tried next.
    if (dataHome && dataHome[0] == '/')
        return std::string(dataHome) + "/Vorplex";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/Vorplex";
    return {};
}

bool CreateDataDirectory(std::string& error) {
    const std::string path = DataDirectoryPath();
    if (path.empty()) {
        error = "neither XDG_DATA_HOME nor HOME names a folder for the data";
        return false;
    }
    std::error_code code;
    // Only a folder made here has its permissions set; an existing one keeps those it has.
    if (!std::filesystem::exists(path, code)) {
        std::filesystem::create_directories(path, code);
        if (code) {
            error = path + ": " + code.message();
            return false;
        }
        // The works and settings belong to this user alone.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, code);
    }
    return true;
}

bool EnterDataDirectory(std::string& error) {
    if (!CreateDataDirectory(error))
        return false;
    const std::string path = DataDirectoryPath();
    if (::chdir(path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace vp
