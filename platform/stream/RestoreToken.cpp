/*
 * Keeps one token as a line of text in a file: reading passes the raw bytes to ParseStoredToken,
 * writing goes through a second file beside the target.
 */
#include "platform/stream/RestoreToken.h"

#include "platform/stream/PortalResults.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vp {

std::string ReadRestoreToken(const std::string& path) {
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return ParseStoredToken(text.str());
}

bool WriteRestoreToken(const std::string& path, const std::string& token) {
    if (path.empty())
        return true;
    std::error_code failed;
    if (token.empty()) {
        std::filesystem::remove(path, failed);
        // Removing a file that is already gone sets no error, so it counts as success.
        return !failed;
    }
    // Written aside and renamed, so a crash never leaves half a token.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << token << '\n';
        // Flushed before the rename, so a full disk shows while the old token is still in place.
        if (!out.flush())
            return false;
    }
    std::filesystem::permissions(
        temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        failed);
    std::filesystem::rename(temporary, path, failed);
    return !failed;
}

} // namespace vp
