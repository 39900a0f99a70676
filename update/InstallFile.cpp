#include "update/InstallFile.h"

#include "update/Md5.h"
#include "update/UpdatePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace vp {

namespace {

constexpr const char* kTempFolder = "temp/";

// Makes a rename in the file's folder survive a crash of the machine. A file system that cannot
// sync a folder has nothing more to do, so a failure changes nothing.
void syncFolderOf(const std::string& file) {
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A name beside `file` that nothing has: the new content is written there before it is renamed.
std::string newFileNameBeside(const std::string& file) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::string name = file + ".new-";
        for (int i = 0; i < 6; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0 && errno == ENOENT)
            return name;
    }
    return {};
}

bool isRegular(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isMissing(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

} // namespace

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

int OpenRegularFile(const std::string& path, int flags, unsigned mode) {
    int file = OpenWithoutLinks(path, flags | O_NONBLOCK, mode);
    if (file < 0)
        return -1;
    struct stat info {};
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file);
        return -1;
    }
    return file;
}

std::string Md5WithoutLinks(const std::string& path) {
    int file = OpenRegularFile(path, O_RDONLY);
    if (file < 0)
        return {};
    std::string digest = DescriptorMd5(file);
    ::close(file);
    return digest;
}

bool CopyIntoNewFile(const std::string& from, const std::string& to, unsigned mode) {
    mode &= 0777;
    int source = OpenRegularFile(from, O_RDONLY);
    if (source < 0)
        return false;
    int target = OpenRegularFile(to, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (target < 0) {
        ::close(source);
        return false;
    }
    // The umask must not take bits from a replaced file: the program itself stays executable.
    bool ok = ::fchmod(target, mode) == 0;
    char buffer[65536];
    while (ok) {
        ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = WriteAll(target, buffer, static_cast<size_t>(got));
    }
    // The file is renamed over the old one right after this: its content must be on the disk
    // first, or a crash could leave a file of the right name and no content.
    ok = ok && ::fsync(target) == 0;
    ::close(source);
    return ::close(target) == 0 && ok;
}

bool InstallByRename(const std::string& from, const std::string& file, unsigned mode,
                     const InstallCopy& copy) {
    std::string fresh = newFileNameBeside(file);
    if (fresh.empty())
        return false;
    if (!copy(from, fresh, mode) || std::rename(fresh.c_str(), file.c_str()) != 0) {
        if (FoldersAreReal(fresh))
            std::remove(fresh.c_str());
        return false;
    }
    syncFolderOf(file);
    return true;
}

void RestoreInterruptedInstalls(const std::function<void(const std::string&)>& report) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Links inside "temp/" are not followed: only downloads the update wrote there count.
    fs::recursive_directory_iterator it(kTempFolder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code entryError; // an odd entry is passed over; the walk goes on
        if (it->symlink_status(entryError).type() != fs::file_type::regular)
            continue;
        std::string file = it->path().lexically_relative(kTempFolder).generic_string();
        // The settings file was never the update's, but what an earlier version replaced of the
        // server's address was the user's own before: putting it back is always right.
        UpdatePathVerdict verdict = CheckUpdatePath(file, true);
        std::string old = file + ".old";
        if (verdict != UpdatePathVerdict::Installable || !FoldersAreReal(old) || !isRegular(old))
            continue;
        std::string download = kTempFolder + file;
        if (isMissing(file) ||
            (isRegular(file) && Md5WithoutLinks(file) != Md5WithoutLinks(download))) {
            if (std::rename(old.c_str(), file.c_str()) == 0) {
                syncFolderOf(file);
                report("an interrupted update left " + file + " incomplete; " + old +
                       " was put back");
            }
        } else if (isRegular(file)) {
            std::remove(old.c_str()); // the copy had finished: the old content is no longer needed
        }
    }
}

} // namespace vp
