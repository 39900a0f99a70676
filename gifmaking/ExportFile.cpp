/*
 * Carries an encoder's output through a temporary file next to the destination. The create step
 * picks an unused name and closes the descriptor, so the encoder opens the file by its path.
 * Commit then syncs it, renames it over the output and syncs the folder. A non-empty m_path means
 * a temporary file is still owned, and discard, which the destructor also calls, removes it.
 */
#include "gifmaking/ExportFile.h"

#include "gifmaking/ExportTexts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vp {

namespace {

// Keeping the slash makes "/a.gif" give "/" rather than an empty path; a bare "a.gif" gives ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The permissions of a file the user made: 0666 less the umask, read without changing it.
mode_t userFileMode() {
    // Stays in force when /proc cannot be read: 0666 & ~022 is 0644.
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

} // namespace

ExportFile::ExportFile(std::string outputPath) : m_outputPath(std::move(outputPath)) {}

ExportFile::~ExportFile() {
    discard();
}

bool ExportFile::create(std::string& error) {
    discard();
    // mkstemps makes the file only where nothing is, so no link planted there is written through.
    std::string pattern = m_outputPath + ".XXXXXX.part";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // The 5 is the length of ".part", which mkstemps leaves alone while it replaces the X's in the
    // buffer.
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) {
        error = ExportText(ExportTextId::WriteFailed, m_outputPath, std::strerror(errno));
        return false;
    }
    ::fchmod(fd, userFileMode());
    ::close(fd);
    m_path = name.data();
    return true;
}

uint64_t ExportFile::bytes() const {
    struct stat info {};
    if (m_path.empty() || ::stat(m_path.c_str(), &info) != 0)
        return 0;
    return static_cast<uint64_t>(info.st_size);
}

bool ExportFile::commit(std::string& error) {
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    int failure = fd < 0 ? errno : 0;
    // The rename must not reach the disk before the content it names.
    if (fd >= 0 && ::fsync(fd) != 0)
        failure = errno;
    if (fd >= 0)
        ::close(fd);
    if (failure == 0 && std::rename(m_path.c_str(), m_outputPath.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        error = ExportText(ExportTextId::WriteFailed, m_outputPath, std::strerror(failure));
        discard();
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking
    // that path.
    m_path.clear();
    // Syncing the folder makes the rename itself durable; a failure here is ignored, since the
    // output is already in place.
    const int folderFd = ::open(folderOf(m_outputPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

void ExportFile::discard() {
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
}

} // namespace vp
